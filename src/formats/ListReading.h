// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace formats {

// How far a reader of property lists got through the top-level dictionary.
enum class ListReading {
    // To the dictionary's end: a wanted key not found is not there.
    Complete,
    // A bound of the reader's own stopped it first: what was read is good,
    // but a wanted key may still come later, or come again and count instead.
    Cut,
    // Not a list whose top object is a dictionary, malformed where read, or
    // unreadable: nothing reliable in the values.
    Malformed,
};

} // namespace formats
