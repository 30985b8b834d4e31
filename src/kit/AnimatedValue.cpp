// SPDX-License-Identifier: Apache-2.0
#include "kit/AnimatedValue.h"

#include "kit/Transaction.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QPointF>
#include <QVariantAnimation>

#include <cmath>

namespace kit {

namespace {

// Core Animation's default curve for implicit animations
// (kCAMediaTimingFunctionDefault): control points (0.25, 0.1), (0.25, 1).
QEasingCurve defaultTimingFunction()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

// Both values start equal and nothing is announced: changed runs first from a later set().
AnimatedValue::AnimatedValue(double initial, std::function<void()> changed)
    : model_(initial)
    , presented_(initial)
    , changed_(std::move(changed))
{
}

AnimatedValue::~AnimatedValue()
{
    // The connected lambdas capture this, so they are cut off before the members they use are
    // destroyed.
    if (animation_)
        animation_->disconnect();
}

bool AnimatedValue::isAnimating() const
{
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

void AnimatedValue::show(double value)
{
    // Stored before the callback runs, so a callback that reads presentationValue() gets the new
    // number.
    presented_ = value;
    if (changed_)
        changed_();
}

void AnimatedValue::set(double value)
{
    const bool wasAnimating = isAnimating();
    // Setting the same target again is not skipped during an animation: with model 1 and 0.4 on
    // screen, set(1) starts afresh from 0.4 over the current duration, or jumps to 1 when actions
    // are disabled.
    if (value == model_ && !wasAnimating)
        return;
    model_ = value;
    if (animation_) {
        // Stopped here, deleted later: set() may run inside one of its signals.
        animation_->disconnect();
        animation_->stop();
        // Ownership passes to the event loop here, which leaves animation_ null if no new
        // animation follows.
        animation_.release()->deleteLater();
    }

    const double seconds = Transaction::animationDuration();
    const bool animates = !Transaction::disableActions() && seconds > 0.0 &&
                          QCoreApplication::instance() && presented_ != value;
    if (!animates) {
        show(value);
        return;
    }
    animation_ = std::make_unique<QVariantAnimation>();
    animation_->setStartValue(presented_);
    animation_->setEndValue(value);
    // Seconds become whole milliseconds, at least one: 0.25 gives 250, while 0.0002 rounds to 0
    // and is raised to 1.
    animation_->setDuration(std::max(1, static_cast<int>(std::lround(seconds * 1000.0))));
    animation_->setEasingCurve(defaultTimingFunction());
    QObject::connect(animation_.get(), &QVariantAnimation::valueChanged,
                     [this](const QVariant& shown) { show(shown.toDouble()); });
    QObject::connect(animation_.get(), &QAbstractAnimation::finished, [this] { show(model_); });
    animation_->start();
}

} // namespace kit
