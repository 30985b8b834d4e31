// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <type_traits>
#include <vector>

namespace kit {

class ApplicationDelegate;
class NibObject;

// The objects an interface file describes, as the application's interface
// loader builds them: the loader creates the window with its views, the
// controller and whatever else, connects them, and hands the top-level ones
// to the Interface, which owns them from then on. Objects inside a top-level
// QObject (a window's views, the children of any QObject) are owned by Qt
// as usual and need not be added.
//
//     void loadMainMenu(kit::Interface& nib)
//     {
//         auto* window = nib.add(std::make_unique<MyWindow>(...));
//         auto* delegate = nib.add(std::make_unique<MyDelegate>());
//         delegate->window = window; ...
//         nib.setMainWindow(window);
//         nib.setApplicationDelegate(delegate);
//     }
//
// Top-level objects are destroyed in the reverse order they were added.
class Interface {
public:
    Interface();
    ~Interface();
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    // Takes ownership of a top-level object and returns it. It may be a
    // QObject, a NibObject, both, or neither.
    template <class Object>
    Object* add(std::unique_ptr<Object> object)
    {
        Object* added = object.get();
        QObject* asQObject = nullptr;
        if constexpr (std::is_base_of_v<QObject, Object>)
            asQObject = added;
        NibObject* asNibObject = nullptr;
        if constexpr (std::is_polymorphic_v<Object>)
            asNibObject = dynamic_cast<NibObject*>(added);
        entries_.push_back({std::shared_ptr<void>(std::move(object)), asQObject, asNibObject});
        return added;
    }

    // The window to show once the interface is awake; not owned by this
    // call (add it too).
    void setMainWindow(QWidget* window) { mainWindow_ = window; }
    QWidget* mainWindow() const { return mainWindow_; }

    // The application's delegate; not owned by this call (add it too).
    void setApplicationDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
    ApplicationDelegate* applicationDelegate() const { return delegate_; }

    // Every object of the interface that defines awakeFromNib: the
    // top-level objects and, inside top-level QObjects, all their
    // descendants; each once.
    std::vector<NibObject*> nibObjects() const;
    // Sends awakeFromNib to each of them.
    void awakeFromNib() const;

private:
    struct Entry {
        std::shared_ptr<void> owner;
        QObject* qobject;
        NibObject* nibObject;
    };

    std::vector<Entry> entries_;
    QPointer<QWidget> mainWindow_;
    ApplicationDelegate* delegate_ = nullptr;
};

} // namespace kit
