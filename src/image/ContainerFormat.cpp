// SPDX-License-Identifier: Apache-2.0
#include "image/ContainerFormat.h"

namespace image {
namespace {

constexpr std::string_view ewfSignature("EVF\x09\x0d\x0a\xff\x00", 8);
constexpr std::string_view ewf2Signature("EVF2\x0d\x0a\x81\x00", 8);
constexpr std::string_view vmdkSparseSignature = "KDMV";
constexpr std::string_view vmdkDescriptor = "# Disk DescriptorFile";
constexpr std::string_view vhdFooterSignature = "conectix";

} // namespace

TSK_IMG_TYPE_ENUM containerFormat(std::string_view head, std::string_view tail)
{
    if (head.starts_with(ewfSignature) || head.starts_with(ewf2Signature)) {
        return TSK_IMG_TYPE_EWF_EWF;
    }
    if (head.starts_with(vmdkSparseSignature) || head.starts_with(vmdkDescriptor)) {
        return TSK_IMG_TYPE_VMDK_VMDK;
    }
    // A dynamic VHD begins with a copy of the footer a fixed one ends with.
    if (head.starts_with(vhdFooterSignature) || tail.starts_with(vhdFooterSignature)) {
        return TSK_IMG_TYPE_VHD_VHD;
    }
    return TSK_IMG_TYPE_RAW;
}

} // namespace image
