// SPDX-License-Identifier: Apache-2.0
// Whether a ".hidden" file lists a name, however its bytes arrive.

#include "formats/HiddenList.h"

#include <gtest/gtest.h>

TEST(HiddenList, ListsANameOnALineOfItsOwnWhereverThePiecesBreak)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"Tool\n", "Tool", true},         {"a\nTool", "Tool", true},
        {"a\n\nTool\nb\n", "Tool", true}, {"", "Tool", false},
        {"Tool \n", "Tool", false},       {" Tool\n", "Tool", false},
        {"Tool\r\n", "Tool", false},      {"Tools\nToo\n", "Tool", false},
        {"ToolTool\n", "Tool", false},    {"xTool\nTool_\n", "Tool_", true},
    };
    for (const auto& [contents, name, listed] : cases) {
        const std::string_view text = contents;
        formats::HiddenList whole(name);
        whole.feed(text);
        EXPECT_EQ(whole.listsName(), listed) << contents;
        // The same bytes one at a time, as a read may hand them over.
        formats::HiddenList byByte(name);
        for (std::size_t i = 0; i < text.size(); ++i) {
            byByte.feed(text.substr(i, 1));
        }
        EXPECT_EQ(byByte.listsName(), listed) << contents;
    }
}
