// SPDX-License-Identifier: Apache-2.0
#include "kit/Interface.h"

#include "kit/NibObject.h"

#include <algorithm>
#include <unordered_set>

namespace kit {

// Owns an interface's top-level objects, and collects the NibObjects among them and their QObject
// descendants to wake them in that order.
Interface::Interface() = default;

// The loop is explicit because std::vector promises no order when destroying its elements.
Interface::~Interface()
{
    // Later objects (a controller) may refer to earlier ones (its window).
    while (!entries_.empty())
        entries_.pop_back();
}

std::vector<NibObject*> Interface::nibObjects() const
{
    std::vector<NibObject*> found;
    std::unordered_set<NibObject*> seen;
    const auto note = [&](NibObject* object) {
        if (object && seen.insert(object).second)
            found.push_back(object);
    };
    for (const Entry& entry : entries_) {
        note(entry.nibObject);
        if (!entry.qobject)
            continue;
        for (QObject* descendant : entry.qobject->findChildren<QObject*>())
            note(dynamic_cast<NibObject*>(descendant));
    }
    return found;
}

void Interface::awakeFromNib() const
{
    // The list is complete before the first call, so objects created while waking are not sent the
    // message.
    for (NibObject* object : nibObjects())
        object->awakeFromNib();
}

} // namespace kit
