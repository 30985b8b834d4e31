// SPDX-License-Identifier: Apache-2.0
#include "Controller/MainWindow/HXOpaqueWindow.h"

#include "Common/Extesion/NSColor+Extension.h"
#include "kit/Application.h"
#include "kit/NamedImage.h"
#include "kit/WindowButton.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// Gives the window its painted title bar, its own drag handling and image versions of the title
// bar buttons. The constructor only makes the window non-opaque; the title bar's height, text
// colour and painter are set in awakeFromNib, so they apply once the window is woken. Dragging
// runs a nested event loop inside mouseDragged, which returns when the button is released.
constexpr std::uint32_t titleColour = 0x616C72;

// The release must be in the mask, or the drag loop would never see the event that ends it. A
// further press is taken from the queue too and handled like a movement.
constexpr kit::EventMask dragLoopMask =
    kit::EventMask::LeftMouseDown | kit::EventMask::LeftMouseUp | kit::EventMask::LeftMouseDragged;

const QString inactiveImageName = QStringLiteral("inactive-disabled-color");

// The image names that differ from button to button; the inactive image is the same for all three
// and is not listed.
struct WindowButtonImages {
    QString active;
    QString pressed;
    QString rollover;
};

// Loads the images by name and assigns one to each button state. The caller hands the new button
// to the window and hides the standard one.
kit::WindowButton* makeWindowButton(const WindowButtonImages& names)
{
    auto* button = new kit::WindowButton(kit::TitleBarWindow::buttonSize);
    const auto image = [](const QString& name) { return kit::NamedImage::imageNamed(name); };
    button->setActiveImage(image(names.active));
    // The active image serves here too, so the button looks the same when its window is active but
    // not key; setupZoomButton overrides this for a window of fixed size.
    button->setActiveNotKeyWindowImage(image(names.active));
    button->setInactiveImage(image(inactiveImageName));
    button->setPressedImage(image(names.pressed));
    button->setRolloverImage(image(names.rollover));
    return button;
}

} // namespace

HXOpaqueWindow::HXOpaqueWindow(const QRect& contentRect, unsigned styleMask, kit::BackingStoreType,
                               bool, QWidget* parent)
    : kit::TitleBarWindow(contentRect, styleMask, kit::BackingStoreType::Buffered, false, parent)
{
    setOpaque(false);
}

HXOpaqueWindow::~HXOpaqueWindow() = default;

void HXOpaqueWindow::awakeFromNib()
{
    setTitleBarHeight(titleBarHeightInPoints);
    setShowsTitle(true);
    setTitleTextColor(HEX::colorWithHex(titleColour));
    // drawTitleBar is static, so the block holds no pointer to this window and the painter depends
    // on its arguments alone.
    setTitleBarDrawingBlock(&HXOpaqueWindow::drawTitleBar);
    setMovableByWindowBackground(true);
}

void HXOpaqueWindow::drawTitleBar(bool, const QRectF& drawingRect, const kit::CGPath& clippingPath,
                                  QPainter& context)
{
    // Intersecting narrows any clip the painter already has instead of replacing it, and leaves
    // the corners outside the path unpainted.
    context.setClipPath(clippingPath.toPainterPath(), Qt::IntersectClip);
    const QColor colour = HEX::colorWithHex(HEX::windowWhite);
    // A gradient at 90 degrees between two equal stops: a flat fill, one
    // point taller than the bar so no seam shows above the content.
    const QRectF area(drawingRect.x(), drawingRect.y(), drawingRect.width(),
                      drawingRect.height() + 1.0);
    QLinearGradient gradient(area.bottomLeft(), area.topLeft());
    gradient.setColorAt(0.0, colour);
    gradient.setColorAt(1.0, colour);
    context.fillRect(area, gradient);
}

void HXOpaqueWindow::mouseDragged(QMouseEvent*)
{
    // Both starting points are taken once, and each position is worked out from them rather than
    // added to the last, so rounding cannot build up. With the origin at (100, 100) and the
    // pointer going from (300, 200) to (310, 205), the window moves to (110, 105).
    const QPointF startPointer = kit::Application::mouseLocation();
    const QPointF startOrigin = frameOrigin();
    // The loop also ends when no event is returned, leaving the window where the last movement put
    // it.
    while (const auto event = kit::Application::nextEventMatchingMask(dragLoopMask)) {
        if (event->type == kit::EventType::LeftMouseUp)
            break;
        // The pointer now, not where the event was: the window moves under
        // the event's own coordinates.
        setFrameOrigin(startOrigin + kit::Application::mouseLocation() - startPointer);
    }
}

void HXOpaqueWindow::setupCloseButton()
{
    setCloseButton(
        makeWindowButton({QStringLiteral("close-active-color"), QStringLiteral("close-pd-color"),
                          QStringLiteral("close-rollover-color")}));
    // Without this the standard button would still show alongside the image button.
    standardWindowButton(WindowButtonKind::Close)->setHidden(true);
}

void HXOpaqueWindow::setupMinimizeButton()
{
    setMinimizeButton(makeWindowButton({QStringLiteral("minimize-active-color"),
                                        QStringLiteral("minimize-pd-color"),
                                        QStringLiteral("minimize-rollover-color")}));
    standardWindowButton(WindowButtonKind::Miniaturize)->setHidden(true);
}

void HXOpaqueWindow::setupZoomButton()
{
    kit::WindowButton* button =
        makeWindowButton({QStringLiteral("zoom-active-color"), QStringLiteral("zoom-pd-color"),
                          QStringLiteral("zoom-rollover-color")});
    setZoomButton(button);
    // A window without the resizable bit cannot zoom, so its button is disabled and the active
    // image set by makeWindowButton for the non-key state gives way to the inactive one.
    if (!(styleMask() & kit::ResizableWindowMask)) {
        button->setActiveNotKeyWindowImage(kit::NamedImage::imageNamed(inactiveImageName));
        zoomButton()->setEnabled(false);
    }
    standardWindowButton(WindowButtonKind::Zoom)->setHidden(true);
}
