// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/DeferredImage.h"

#include <QAbstractButton>
#include <QImage>
#include <QString>

namespace kit {

class WindowButtonGroup;

// A custom window button (close, minimise, zoom) for the title-bar window
// shell: a fixed-size button made of five pictures.
//
// It shows:
// - the inactive image while disabled (pictures are never dimmed);
// - the pressed image while pressed;
// - the rollover image while the pointer is inside the area of any visible
//   button of its group (each button's bounds enlarged by 4 points on every
//   side), so that all enabled buttons of a group roll over together;
// - otherwise the active image when its window is the key (active) window,
//   and the active-while-not-key image when it is not.
// A look whose picture is not set shows nothing. A picture given as a
// drawing (DeferredImage) is drawn the first time its look is shown or asked
// for, so a button draws none of the looks it never shows. Pictures are
// drawn centred at their size in points (the image's devicePixelRatio is
// respected).
//
// Buttons made without a group identifier join the default group. Install
// one in a window with TitleBarWindow::setCloseButton and its siblings.
class WindowButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { Active, ActiveNotKeyWindow, Inactive, Pressed, Rollover };

    explicit WindowButton(QSize size, const QString& groupIdentifier = QString(),
                          QWidget* parent = nullptr);
    ~WindowButton() override;

    static QString defaultGroupIdentifier();
    QString groupIdentifier() const { return groupIdentifier_; }

    QImage activeImage() const { return activeImage_.image(); }
    void setActiveImage(const DeferredImage& image);
    QImage activeNotKeyWindowImage() const { return activeNotKeyWindowImage_.image(); }
    void setActiveNotKeyWindowImage(const DeferredImage& image);
    QImage inactiveImage() const { return inactiveImage_.image(); }
    void setInactiveImage(const DeferredImage& image);
    QImage pressedImage() const { return pressedImage_.image(); }
    void setPressedImage(const DeferredImage& image);
    QImage rolloverImage() const { return rolloverImage_.image(); }
    void setRolloverImage(const DeferredImage& image);

    // What the button shows now, and its picture.
    Look look() const;
    QImage displayedImage() const;

    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setImage(DeferredImage& slot, const DeferredImage& image);

    QSize size_;
    QString groupIdentifier_;
    WindowButtonGroup& group_;
    DeferredImage activeImage_;
    DeferredImage activeNotKeyWindowImage_;
    DeferredImage inactiveImage_;
    DeferredImage pressedImage_;
    DeferredImage rolloverImage_;
};

} // namespace kit
