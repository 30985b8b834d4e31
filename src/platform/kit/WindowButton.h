#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QString>

#include <array>
#include <cstddef>
#include <functional>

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
// A look whose picture is not set shows nothing, unless the button has a
// painter: that draws a look's picture the first time the look is shown or
// asked for, so a button draws none of the looks it never shows (a window's
// buttons draw nothing before the window is mapped). A picture set by hand
// takes the place of the painter's for its look. Pictures are drawn centred
// at their size in points (the image's devicePixelRatio is respected).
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

    QImage activeImage() const { return imageOf(Look::Active); }
    void setActiveImage(const QImage& image);
    QImage activeNotKeyWindowImage() const { return imageOf(Look::ActiveNotKeyWindow); }
    void setActiveNotKeyWindowImage(const QImage& image);
    QImage inactiveImage() const { return imageOf(Look::Inactive); }
    void setInactiveImage(const QImage& image);
    QImage pressedImage() const { return imageOf(Look::Pressed); }
    void setPressedImage(const QImage& image);
    QImage rolloverImage() const { return imageOf(Look::Rollover); }
    void setRolloverImage(const QImage& image);

    // Draws the picture of each look not set by hand, when it is first needed.
    using Painter = std::function<QImage(Look look)>;
    void setPainter(Painter painter);

    // What the button shows now, and its picture.
    Look look() const;
    QImage displayedImage() const;

    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    static constexpr std::size_t lookCount = 5;

    struct Picture {
        enum class From { Nowhere, Hand, Painter };
        QImage image;
        From from = From::Nowhere;
    };

    QImage imageOf(Look look) const;
    void setImage(Look look, const QImage& image);

    QSize size_;
    QString groupIdentifier_;
    WindowButtonGroup& group_;
    Painter painter_;
    // Drawn on demand, by the const getters too.
    mutable std::array<Picture, lookCount> pictures_;
};

} // namespace kit
