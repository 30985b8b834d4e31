// SPDX-License-Identifier: Apache-2.0
#include "Controller/DuplicateView/HXDuplicateBackLayer.h"

#include "Common/Extesion/NSBezierPath+Extension.h"
#include "Common/Extesion/NSColor+Extension.h"
#include "kit/BezierPath.h"
#include "kit/QuartzColor.h"
#include "kit/Transaction.h"

namespace {

constexpr std::uint32_t ringColour = 0xD0DBE0;
constexpr double lineWidth = 1.0;

// Core Animation shows a new layer as it was set up, with no animation from
// its defaults; the stand-in animates whatever changes, so the set-up turns
// actions off for a moment, leaving the transaction as it found it.
class ActionsDisabled {
public:
    ActionsDisabled()
        : previous_(kit::Transaction::disableActions())
    {
        kit::Transaction::setDisableActions(true);
    }
    ~ActionsDisabled() { kit::Transaction::setDisableActions(previous_); }
    ActionsDisabled(const ActionsDisabled&) = delete;
    ActionsDisabled& operator=(const ActionsDisabled&) = delete;

private:
    bool previous_;
};

} // namespace

HXDuplicateBackLayer::HXDuplicateBackLayer(const QRectF& frame)
{
    setFrame(frame);
    _backLayer = addSublayer(borderLayer(HEX::colorWithHex(ringColour)));
    auto progress = borderLayer(HEX::colorWithHex(HEX::accentGreen));
    {
        const ActionsDisabled settingUp;
        progress->setStrokeEnd(0.0);
    }
    _progressLayer = addSublayer(std::move(progress));
}

std::unique_ptr<kit::ShapeLayer> HXDuplicateBackLayer::borderLayer(const QColor& strokeColor) const
{
    auto shape = std::make_unique<kit::ShapeLayer>();
    const QRectF area = bounds();
    // The radius follows the width, so a view that is not square still gets a
    // circle; the 1 point keeps the line inside the frame.
    const QPointF centre(area.x() + area.width() / 2.0, area.y() + area.height() / 2.0);
    const double radius = frame().width() / 2.0 - 1.0;

    kit::BezierPath circle;
    circle.appendBezierPathWithArcWithCenter(centre, radius, 90.0, -270.0, true);
    if (auto path = Quartz::copyQuartzPath(circle))
        shape->setPath(*path);

    shape->setLineWidth(lineWidth);
    shape->setStrokeColor(CGColor::convertToCGColor(strokeColor));
    shape->setFillColor(kit::QuartzColor::genericGray(1.0, 0.0));
    shape->setStrokeStart(0.0);
    shape->setStrokeEnd(1.0);
    return shape;
}

void HXDuplicateBackLayer::setProgressValue(double progressValue, bool animation)
{
    if (progressValue == _progressValue)
        return;
    _progressValue = progressValue;

    if (progressValue == 0.0) {
        _progressLayer->setHidden(true);
        _progressLayer->setStrokeEnd(0.0);
        return;
    }
    _progressLayer->setHidden(false);
    kit::Transaction::setAnimationDuration(arcAnimationDuration);
    kit::Transaction::setDisableActions(!animation);
    _progressLayer->setStrokeEnd(progressValue);
}
