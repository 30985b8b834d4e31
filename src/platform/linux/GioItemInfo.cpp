/*
 * Asks GIO for the hidden and backup attributes of a path in one query and answers true when
 * either is set. Both GObjects sit in smart pointers, so their references are dropped on the early
 * return too.
 */
#include "platform/linux/GioItemInfo.h"

#include <gio/gio.h>

#include <memory>

namespace platform::GioItemInfo {
namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPointer = std::unique_ptr<T, ObjectUnref>;

} // namespace

bool hidesItem(const std::string& path)
{
    const GObjectPointer<GFile> file(g_file_new_for_path(path.c_str()));
    // The two null arguments leave the query without a way to cancel it and without an error
    // report.
    const GObjectPointer<GFileInfo> info(g_file_query_info(
        file.get(), G_FILE_ATTRIBUTE_STANDARD_IS_HIDDEN "," G_FILE_ATTRIBUTE_STANDARD_IS_BACKUP,
        G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info) {
        return false;
    }
    return g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_STANDARD_IS_HIDDEN) ||
           g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_STANDARD_IS_BACKUP);
}

} // namespace platform::GioItemInfo
