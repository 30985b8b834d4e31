// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/AttributedString.h"
#include "kit/DeferredImage.h"
#include "kit/TrackingArea.h"

#include <QImage>
#include <QPainterPath>
#include <QPushButton>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kit {

// The platform push button (NSButton) with what the program's controls rely
// on: a title, an integer tag, an enabled flag and an action.
//
// Subclasses (the title-colour button and its family) replace title,
// enabled state and mouse handling, so those are virtual here. They call
// through Button:: (or the control*() pair) to reach the platform control's
// own state; a subclass may keep an enabled flag of its own and leave the
// control enabled underneath.
//
// Mouse handling follows AppKit's names. AppKit's mouseDown: runs the whole
// press and returns when the button is released; Qt delivers the press and
// the release separately, so here mouseDown() starts the press and mouseUp()
// ends it, sending the action when the pointer is released inside. Code that
// AppKit runs after [super mouseDown:] belongs after Button::mouseUp().
// A subclass that refuses a press simply does not call Button::mouseDown();
// the release then does nothing.
//
// Titles and pictures. The title may carry attributes (a font, an
// alignment, a colour per range). The alternate title and the alternate
// picture are what the button shows while it is pressed, each where it is
// set (an empty alternate title or a null alternate picture leaves the
// ordinary one in place during the press). The picture is drawn centred at
// its size in points, shrunk proportionally when it is larger than the
// button; the title is drawn centred vertically over it (AppKit's
// overlapping image position). A bordered button draws the style's bezel
// underneath; a borderless one (QPushButton's flat) only its picture and
// title.
//
// Focus: a borderless button that has the keyboard focus draws a ring just
// inside its edge (a widget paints only within its bounds), the shape and
// colour of which a subclass may give; a bordered one shows the style's own.
// A press on the button stays the button's until the release, whatever the
// pointer does meanwhile: it never reaches the views or the window behind.
//
// Tracking areas: mouseEntered() and mouseExited() reach the button only
// through the tracking areas it holds, one notice per area as the pointer
// crosses its edge. Areas are not kept up to date by themselves: the
// button's updateTrackingAreas() is called whenever its size changes (Qt
// reports the size of a hidden widget when it is shown) and when it is
// shown, so that a subclass can lay its areas out again. While a mouse
// button is held, crossings are held back until the release, as on the Mac,
// where the press tracking runs before any enter or leave event.
class Button : public QPushButton {
    Q_OBJECT
public:
    // The action: called with the button as sender when the button is
    // clicked (or activated from the keyboard) while isEnabled().
    using Action = std::function<void(Button* sender)>;

    explicit Button(QWidget* parent = nullptr);
    explicit Button(const QString& title, QWidget* parent = nullptr);

    virtual QString title() const;
    // A plain title: no colours, the button's font, centred.
    virtual void setTitle(const QString& title);

    // The title with its attributes. A title that came in through
    // QAbstractButton::setText (as uic sets it) reads as plain.
    AttributedString attributedTitle() const;
    void setAttributedTitle(const AttributedString& title);

    // Shown instead of the title while the button is pressed; empty at
    // first. setAlternateTitle gives a plain one.
    QString alternateTitle() const { return alternateTitle_.string(); }
    void setAlternateTitle(const QString& title);
    AttributedString attributedAlternateTitle() const { return alternateTitle_; }
    void setAttributedAlternateTitle(const AttributedString& title);

    // The picture, and the one shown while pressed; null for none. A picture
    // given as a drawing is drawn when first shown or asked for.
    QImage image() const { return image_.image(); }
    void setImage(const DeferredImage& image);
    QImage alternateImage() const { return alternateImage_.image(); }
    void setAlternateImage(const DeferredImage& image);

    bool isBordered() const { return !isFlat(); }
    void setBordered(bool bordered) { setFlat(!bordered); }

    // What the button draws now: the alternate title and picture while
    // pressed (where set), else the ordinary ones.
    AttributedString displayedTitle() const;
    QImage displayedImage() const;

    // The areas in the order added. Removing takes away one area equal to
    // the one given.
    std::vector<TrackingArea> trackingAreas() const;
    void addTrackingArea(const TrackingArea& area);
    void removeTrackingArea(const TrackingArea& area);
    // Called when the button's size changes and when it is shown; does
    // nothing here.
    virtual void updateTrackingAreas();

    // An integer for the owner's use; 0 at creation.
    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }

    // Hide QWidget's non-virtual pair on purpose: code that holds a Button
    // reaches the subclass's notion of being enabled.
    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);

    void setAction(Action action) { action_ = std::move(action); }
    // The target/action form: target->*action(sender). The target is not
    // owned and must outlive the button or be replaced first.
    template <class Target, class Sender>
    void setAction(Target* target, void (Target::*action)(Sender*))
    {
        action_ = [target, action](Button* sender) { (target->*action)(sender); };
    }
    bool hasAction() const { return static_cast<bool>(action_); }

    // Sends the action as a click would: only while isEnabled().
    void sendAction();

    // The focus ring's width, and how opaque its colour is drawn.
    static constexpr double focusRingWidth = 3.0;
    static constexpr double focusRingOpacity = 0.55;

protected:
    // The focus ring's centre line, in the button's coordinates: by default
    // a rectangle with corners of 4 points, half the ring's width inside the
    // edge. And its colour, before focusRingOpacity: the palette's highlight.
    virtual QPainterPath focusRingShape() const;
    virtual QColor focusRingColor() const;

    // The platform control's own enabled state, whatever a subclass keeps.
    bool isControlEnabled() const { return QWidget::isEnabled(); }
    void setControlEnabled(bool enabled) { QWidget::setEnabled(enabled); }

    virtual void mouseDown(QMouseEvent* event);
    virtual void mouseUp(QMouseEvent* event);
    virtual void mouseEntered(QEnterEvent* event);
    virtual void mouseExited(QEvent* event);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct InstalledArea {
        TrackingArea area;
        bool inside;
    };

    bool isLive(const TrackingArea& area) const;
    bool pointerIsIn(const TrackingArea& area) const;
    // Compares every area with the pointer and sends the crossings.
    void sendCrossings();
    void drawImage(QPainter& painter, const QImage& image) const;
    void drawFocusRing(QPainter& painter) const;
    void drawTitle(QPainter& painter, const AttributedString& title, const QRect& rect) const;

    std::int64_t tag_ = 0;
    Action action_;
    AttributedString title_;
    AttributedString alternateTitle_;
    DeferredImage image_;
    DeferredImage alternateImage_;
    std::vector<InstalledArea> trackingAreas_;
    // Where the pointer is, in the button's coordinates, while it is over
    // the button.
    std::optional<QPointF> pointer_;
};

} // namespace kit
