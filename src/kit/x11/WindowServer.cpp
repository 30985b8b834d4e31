// SPDX-License-Identifier: Apache-2.0
#include "kit/x11/WindowServer.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef KIT_WITH_XCB
#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#endif

namespace kit {

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

#ifdef KIT_WITH_XCB

namespace {

// xcb replies are malloc'd and the caller frees them.
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_connection_t* connection()
{
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct Placement {
    xcb_window_t root = XCB_NONE;
    // The window's ancestor that is a child of the root: the window
    // manager's frame when there is one, else the window itself.
    xcb_window_t topLevel = XCB_NONE;
};

std::optional<Placement> placementOf(xcb_connection_t* c, xcb_window_t window)
{
    Placement placement;
    placement.topLevel = window;
    // A window manager nests a window a few levels deep at most; the bound
    // keeps a broken tree from holding us.
    for (int depth = 0; depth < 16; ++depth) {
        const auto tree =
            owned(xcb_query_tree_reply(c, xcb_query_tree(c, placement.topLevel), nullptr));
        if (!tree)
            return std::nullopt;
        placement.root = tree->root;
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            return placement;
        placement.topLevel = tree->parent;
    }
    return std::nullopt;
}

int screenNumberOf(xcb_connection_t* c, xcb_window_t root)
{
    int number = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == root)
            return number;
        ++number;
    }
    return 0;
}

xcb_atom_t atomNamed(xcb_connection_t* c, const std::string& name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// The visual of a window, when it is the plain 24-bit colour layout that a
// QImage reads as it is.
std::optional<std::uint8_t> plainDepthOf(xcb_connection_t* c, xcb_window_t window)
{
    const auto attributes =
        owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    const auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!attributes || !geometry)
        return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return std::nullopt;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t& v = *visuals.data;
                if (v.visual_id != attributes->visual)
                    continue;
                const bool plain =
                    v.red_mask == 0xFF0000 && v.green_mask == 0x00FF00 && v.blue_mask == 0x0000FF;
                const bool depth = geometry->depth == 24 || geometry->depth == 32;
                return plain && depth ? std::optional(geometry->depth) : std::nullopt;
            }
        }
    }
    return std::nullopt;
}

bool hasComposite(xcb_connection_t* c)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_composite_id);
    if (!extension || !extension->present)
        return false;
    // Naming a window's pixmap came with version 0.2.
    const auto version = owned(xcb_composite_query_version_reply(
        c, xcb_composite_query_version(c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION),
        nullptr));
    return version && (version->major_version > 0 || version->minor_version >= 2);
}

constexpr char keptApartProperty[] = "kit.windowServer.keptApart";

} // namespace

bool WindowServer::composites(const QWidget& widget)
{
    if (!onX11())
        return true;
    xcb_connection_t* c = connection();
    const QWidget& window = *widget.window();
    if (!c)
        return false;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (window.windowHandle() && window.internalWinId()) {
        if (const auto placement = placementOf(c, static_cast<xcb_window_t>(window.winId())))
            root = placement->root;
    }
    // A compositing manager owns the selection _NET_WM_CM_Sn of its screen
    // while it runs (EWMH).
    const xcb_atom_t selection =
        atomNamed(c, "_NET_WM_CM_S" + std::to_string(screenNumberOf(c, root)));
    if (selection == XCB_NONE)
        return false;
    const auto owner =
        owned(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_NONE;
}

QImage WindowServer::composedWindowImage(const QWidget& widget)
{
    QWidget& window = *const_cast<QWidget*>(widget.window());
    if (!onX11() || !window.isVisible() || !window.windowHandle() ||
        !window.windowHandle()->isExposed())
        return {};
    xcb_connection_t* c = connection();
    if (!c || !hasComposite(c))
        return {};
    const auto placement = placementOf(c, static_cast<xcb_window_t>(window.winId()));
    if (!placement)
        return {};
    const xcb_window_t frame = placement->topLevel;
    const auto depth = plainDepthOf(c, frame);
    if (!depth)
        return {};

    if (window.property(keptApartProperty).toUInt() != frame) {
        // Automatic redirection: the server goes on showing the window as
        // before and keeps its picture apart. That picture starts as the
        // screen showed it, so the window paints itself into it at once;
        // requests on one connection are carried out in order, so the
        // capture below sees the paint.
        xcb_composite_redirect_window(c, frame, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        window.setProperty(keptApartProperty, frame);
        window.repaint();
    }

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const auto named =
        owned(xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, frame, pixmap)));
    if (named)
        return {};
    const auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
    QImage image;
    if (geometry && geometry->width > 0 && geometry->height > 0) {
        const auto pixels =
            owned(xcb_get_image_reply(c,
                                      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0,
                                                    geometry->width, geometry->height, ~0u),
                                      nullptr));
        const int stride = geometry->width * 4;
        if (pixels && xcb_get_image_data_length(pixels.get()) >= stride * geometry->height) {
            // Without an alpha channel the padding byte is not one.
            const QImage::Format format =
                *depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
            image = QImage(xcb_get_image_data(pixels.get()), geometry->width, geometry->height,
                           stride, format)
                        .copy();
        }
    }
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    return image;
}

#else // no xcb headers at build time: nothing to ask the X server

bool WindowServer::composites(const QWidget&)
{
    return !onX11();
}

QImage WindowServer::composedWindowImage(const QWidget&)
{
    return {};
}

#endif

} // namespace kit
