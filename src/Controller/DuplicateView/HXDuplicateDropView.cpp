// SPDX-License-Identifier: Apache-2.0
#include "Controller/DuplicateView/HXDuplicateDropView.h"

#include "Common/Extesion/NSColor+Extension.h"
#include "Controller/DuplicateView/AccessibleDuplicateDropView.h"
#include "Controller/DuplicateView/HXDuplicateBackLayer.h"
#include "kit/NamedImage.h"
#include "kit/QuartzColor.h"
#include "kit/Screen.h"
#include "kit/Transaction.h"

#include <QAccessible>

namespace {

// Shows a scan's progress and result by changing layers, and tells accessibility clients about the
// changes. awakeFromNib builds the tree: a root layer, the ring, then the picture in front. Until
// then both layer pointers are null, so the state changes skip the drawing but still record
// progress and scanning. Starting, stopping and resetting all go through setScanning, which
// announces real changes only.
constexpr QRectF pictureFrame(0, 0, 200, 200);

kit::QuartzColor backgroundColour()
{
    return CGColor::colorWithHex(HEX::windowWhite, 0.9);
}

} // namespace

HXDuplicateDropView::HXDuplicateDropView(QWidget* parent)
    : kit::LayerHostView(parent)
{
    AccessibleDuplicateDropView::install();
}

HXDuplicateDropView::~HXDuplicateDropView() = default;

void HXDuplicateDropView::awakeFromNib()
{
    // The root must be in place first, since layer() is dereferenced just below and both sublayers
    // hang from it.
    setLayer(std::make_unique<kit::Layer>());
    // Dragged files are taken in and left alone: no drop does anything.
    setAcceptDrops(true);
    kit::Layer& root = *layer();
    root.setBackgroundColor(backgroundColour());

    _duplicateBackLayer =
        root.addSublayer(std::make_unique<HXDuplicateBackLayer>(QRectF(0, 0, width(), height())));

    auto picture = std::make_unique<kit::Layer>();
    picture->setFrame(pictureFrame);
    picture->setContents(kit::NamedImage::imageNamed(QStringLiteral("defaults")));
    picture->setContentsGravity(kit::Layer::ContentsGravity::Center);
    picture->setContentsScale(kit::Screen::mainBackingScaleFactor());
    _imageLayer = root.addSublayer(std::move(picture));
}

void HXDuplicateDropView::showDefatulsState()
{
    _closeProgressLayer();
    showPicture("defaults");
    setScanning(false);
}

void HXDuplicateDropView::startScanAnimation(const Completion&)
{
    setScanning(true);
}

void HXDuplicateDropView::stopScanAnimation(bool found)
{
    // The ring is closed before the picture is swapped, so the swap also happens with actions
    // disabled.
    _closeProgressLayer();
    showPicture(found ? "warn" : "good");
    setScanning(false);
}

void HXDuplicateDropView::setProgressValue(double progressValue)
{
    // Stored even before the view is awake, and before announceValue, which computes the
    // percentage from it.
    _progressValue = progressValue;
    if (_duplicateBackLayer)
        _duplicateBackLayer->setProgressValue(progressValue, true);
    announceValue();
}

void HXDuplicateDropView::setScanning(bool scanning)
{
    // A repeated stop or reset ends here, so clients hear of each change of state once.
    if (scanning == _scanning)
        return;
    // Set before any event goes out, because a client that answers by querying state() or the
    // value reads this flag.
    _scanning = scanning;
    if (QAccessible::isActive()) {
        // The event's state marks which bits changed, not their new values, so busy is set here
        // for the end of a scan as well as the start.
        QAccessible::State busy;
        busy.busy = true;
        QAccessibleStateChangeEvent event(this, busy);
        QAccessible::updateAccessibility(&event);
    }
    // The flag alone can change the reported value: at a fraction of 0.4, stopping takes it from
    // 40 to 0.
    announceValue();
}

void HXDuplicateDropView::announceValue()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(this, AccessibleDuplicateDropView::percentOf(*this));
    QAccessible::updateAccessibility(&event);
}

void HXDuplicateDropView::_closeProgressLayer()
{
    // Needed although false is passed below: for 0 the ring returns before it reaches its own
    // setDisableActions call, so the arc would otherwise be free to animate away.
    kit::Transaction::setDisableActions(true);
    if (_duplicateBackLayer)
        _duplicateBackLayer->setProgressValue(0.0, false);
}

void HXDuplicateDropView::showPicture(const char* name)
{
    if (_imageLayer)
        _imageLayer->setContents(kit::NamedImage::imageNamed(QString::fromLatin1(name)));
}
