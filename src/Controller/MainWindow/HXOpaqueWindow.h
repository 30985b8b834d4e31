// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/NibObject.h"
#include "kit/TitleBarWindow.h"
// TitleBarWindow's inline button getters need the complete type.
#include "kit/WindowButton.h"

class QMouseEvent;

// The main window: a 40-point title bar painted flat near-white inside its
// rounded clipping path, the title in slate grey, a window that is not
// opaque (so the rounded corners show what lies behind) and that follows the
// pointer through a drag loop of its own. The interface file makes it and
// wakes it; nothing else in the program creates one.
class HXOpaqueWindow : public kit::TitleBarWindow, public kit::NibObject {
    Q_OBJECT
public:
    static constexpr double titleBarHeightInPoints = 40.0;

    // The window is always buffered and never deferred, whatever is asked.
    HXOpaqueWindow(const QRect& contentRect, unsigned styleMask, kit::BackingStoreType backing,
                   bool defer, QWidget* parent = nullptr);
    ~HXOpaqueWindow() override;

    void awakeFromNib() override;

    // Follows the pointer until the left button is released; that release is
    // taken here and reaches no view.
    void mouseDragged(QMouseEvent* event) override;

    // Each replaces one of the shell's window buttons with a 14 x 16 image
    // button of the default group. Nothing calls them yet: the window keeps
    // the shell's own buttons.
    void setupCloseButton();
    void setupMinimizeButton();
    void setupZoomButton();

    // The title bar as the window paints it: flat 0xFCFDFD inside the
    // clipping path, the same in every state.
    static void drawTitleBar(bool drawsAsMainWindow, const QRectF& drawingRect,
                             const kit::CGPath& clippingPath, QPainter& context);
};
