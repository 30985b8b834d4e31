// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace kit {

// An object that finishes its set-up when the interface file that made it
// has been loaded (AppKit's awakeFromNib). Derive from it beside the Qt
// class (class MyView : public QWidget, public kit::NibObject) and the
// application main function calls awakeFromNib once, after the loader has
// created every object of the interface and made every connection, and
// before the window is shown. Objects that do not derive from it get no
// call. The order among the objects of one interface is not promised.
class NibObject {
public:
    virtual ~NibObject() = default;
    virtual void awakeFromNib() = 0;

protected:
    NibObject() = default;
    NibObject(const NibObject&) = default;
    NibObject& operator=(const NibObject&) = default;
};

} // namespace kit
