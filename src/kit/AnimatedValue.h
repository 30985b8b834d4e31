// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <memory>

class QVariantAnimation;

namespace kit {

// A number a layer shows that changes through implicit animations: the
// model value is what was last set, the presentation value what is on
// screen now. Setting a value animates from the presentation value over the
// current transaction's duration unless the transaction disables actions
// (or there is no application, hence no event loop to animate with).
// Used by ShapeLayer; not part of the kit's surface.
class AnimatedValue {
public:
    AnimatedValue(double initial, std::function<void()> changed);
    ~AnimatedValue();
    AnimatedValue(const AnimatedValue&) = delete;
    AnimatedValue& operator=(const AnimatedValue&) = delete;

    double value() const { return model_; }
    double presentationValue() const { return presented_; }
    bool isAnimating() const;

    void set(double value);

private:
    void show(double value);

    double model_;
    double presented_;
    std::function<void()> changed_;
    std::unique_ptr<QVariantAnimation> animation_;
};

} // namespace kit
