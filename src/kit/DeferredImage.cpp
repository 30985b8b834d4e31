// SPDX-License-Identifier: Apache-2.0
#include "kit/DeferredImage.h"

namespace kit {

// Keeps a picture, or the function that draws it, in a state shared by all copies. The first
// image() call on one copy stores the result for the others; a null picture gets no state.
DeferredImage::DeferredImage(const QImage& image)
    : state_(image.isNull() ? nullptr : std::make_shared<State>(State{nullptr, image}))
{
}

DeferredImage DeferredImage::drawnBy(std::function<QImage()> draw)
{
    DeferredImage deferred;
    deferred.state_ = std::make_shared<State>(State{std::move(draw), QImage()});
    return deferred;
}

QImage DeferredImage::image() const
{
    if (!state_)
        return {};
    if (state_->draw) {
        state_->image = state_->draw();
        // Clearing the function marks the drawing as done, even if it came out null.
        state_->draw = nullptr;
    }
    return state_->image;
}

bool DeferredImage::isNull() const
{
    return !state_ || (!state_->draw && state_->image.isNull());
}

bool DeferredImage::isSameAs(const DeferredImage& other) const
{
    if (state_ == other.state_)
        return true;
    // A drawing still to be drawn can only be itself.
    if ((state_ && state_->draw) || (other.state_ && other.state_->draw))
        return false;
    // Neither side has a drawing pending here, so image() draws nothing.
    return image().cacheKey() == other.image().cacheKey();
}

} // namespace kit
