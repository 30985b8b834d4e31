// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/NibObject.h"
#include "kit/Window.h"

#include <QPointer>

class HXColorBackgroundView;

// A window whose own background is clear and not opaque; what shows is the
// colour its background view paints, once it has one. Made with a colour, it
// installs the view at once; from the interface file, on waking; with the
// four-argument constructor, never by itself (call initViews).
class HXTransparentWindow : public kit::Window, public kit::NibObject {
    Q_OBJECT
public:
    // Always made at once: defer is taken as false whatever is asked.
    HXTransparentWindow(const QRect& contentRect, unsigned styleMask, kit::BackingStoreType backing,
                        bool defer, QWidget* parent = nullptr);
    // The same, then initViews and the background view's colour (invalid
    // for none).
    HXTransparentWindow(const QRect& contentRect, unsigned styleMask, kit::BackingStoreType backing,
                        bool defer, const QColor& backColor, QWidget* parent = nullptr);
    ~HXTransparentWindow() override;

    // Makes the content view a colour background view: the one already
    // there when it is one (nothing in the window changes), else a new,
    // colourless one of the content view's frame in its place (the former
    // content view and all it holds leave the window and are deleted).
    void initViews();
    void awakeFromNib() override;

    // The background view's colour; with no background view, setting does
    // nothing and reading gives none (invalid).
    void setBackViewColor(const QColor& color);
    QColor backViewColor() const;

    // Null until initViews has run (and again should the content view be
    // replaced by another).
    HXColorBackgroundView* backgroundView() const { return m_backgroundView; }

private:
    QPointer<HXColorBackgroundView> m_backgroundView;
};
