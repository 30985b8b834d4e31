// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QImage>

#include <functional>
#include <memory>

namespace kit {

// A picture that is drawn the first time it is looked at, as an NSImage made
// with a drawing handler is, or one that is there already. A control can be
// given all its pictures when it is set up and draw only those it shows, when
// it shows them: before a window is first mapped, nothing.
//
// Copies share the one drawing and hand out the same QImage, so pictures
// still compare by identity (QImage::cacheKey).
class DeferredImage {
public:
    DeferredImage() = default;
    // A picture there already.
    DeferredImage(const QImage& image); // NOLINT(google-explicit-constructor): as it is
    static DeferredImage drawnBy(std::function<QImage()> draw);

    // Draws it, the first time.
    QImage image() const;
    // Whether it is known to be no picture: a drawing not drawn yet counts as
    // one, and stays undrawn.
    bool isNull() const;
    // The same picture: one drawing, drawn or not, or the same image.
    bool isSameAs(const DeferredImage& other) const;

private:
    struct State {
        std::function<QImage()> draw;
        QImage image;
    };

    std::shared_ptr<State> state_;
};

} // namespace kit
