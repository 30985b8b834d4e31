// SPDX-License-Identifier: Apache-2.0
// A ".hidden" file comes straight from a scanned folder and is read in
// pieces: wherever a read breaks it, the answer is the one for the whole file.

#include "formats/HiddenList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte says how long the name is and where the file is broken.
    if (size < 2) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t nameLength = (data[0] & 0x0F) % rest.size() + 1;
    const std::string_view name = rest.substr(0, nameLength);
    const std::string_view file = rest.substr(nameLength);
    const std::size_t cut = file.empty() ? 0 : (data[0] >> 4) * file.size() / 16;

    formats::HiddenList whole(name);
    whole.feed(file);
    formats::HiddenList pieces(name);
    pieces.feed(file.substr(0, cut));
    pieces.feed(file.substr(cut));

    // What the browser does: split on newlines and look for the name.
    bool listed = false;
    for (std::size_t start = 0; start <= file.size() && !listed;) {
        const std::size_t end = std::min(file.find('\n', start), file.size());
        listed = file.substr(start, end - start) == name;
        start = end + 1;
    }
    if (whole.listsName() != listed || pieces.listsName() != listed) {
        std::abort();
    }
    return 0;
}
