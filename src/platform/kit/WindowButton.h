#pragma once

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
// A look whose picture is not set shows nothing. Pictures are drawn centred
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

    QImage activeImage() const { return activeImage_; }
    void setActiveImage(const QImage& image);
    QImage activeNotKeyWindowImage() const { return activeNotKeyWindowImage_; }
    void setActiveNotKeyWindowImage(const QImage& image);
    QImage inactiveImage() const { return inactiveImage_; }
    void setInactiveImage(const QImage& image);
    QImage pressedImage() const { return pressedImage_; }
    void setPressedImage(const QImage& image);
    QImage rolloverImage() const { return rolloverImage_; }
    void setRolloverImage(const QImage& image);

    // What the button shows now, and its picture.
    Look look() const;
    QImage displayedImage() const;

    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setImage(QImage& slot, const QImage& image);

    QSize size_;
    QString groupIdentifier_;
    WindowButtonGroup& group_;
    QImage activeImage_;
    QImage activeNotKeyWindowImage_;
    QImage inactiveImage_;
    QImage pressedImage_;
    QImage rolloverImage_;
};

} // namespace kit
