// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/LayerHostView.h"
#include "kit/NibObject.h"

#include <functional>

class HXDuplicateBackLayer;

namespace kit {
class Layer;
}

// Where a scan stands: a status picture framed by the progress ring. Built
// from layers only (the view draws nothing itself) when the interface file
// wakes it; the layers are laid out once, from the view's size at that
// moment. The picture layer is 200 x 200 points at the view's origin, so a
// 200 x 200 view centres both picture and ring.
//
// The scan controller drives it through the four operations below, on the
// main thread.
class HXDuplicateDropView : public kit::LayerHostView, public kit::NibObject {
    Q_OBJECT
public:
    using Completion = std::function<void()>;

    explicit HXDuplicateDropView(QWidget* parent = nullptr);
    ~HXDuplicateDropView() override;

    void awakeFromNib() override;

    // Back to idle: arc hidden at once, picture "defaults".
    virtual void showDefatulsState();
    // Changes nothing: the arc and the picture stay as they are.
    virtual void startScanAnimation(const Completion& completion);
    // The end of a scan: arc hidden at once, picture "warn" when something
    // was found, else "good".
    virtual void stopScanAnimation(bool found);
    // Moves the arc to the fraction (0 to 1), animated.
    virtual void setProgressValue(double progressValue);

    double progressValue() const { return _progressValue; }
    // From startScanAnimation to stopScanAnimation or showDefatulsState.
    bool isScanning() const { return _scanning; }
    // Null until the view is awake.
    const HXDuplicateBackLayer* duplicateBackLayer() const { return _duplicateBackLayer; }
    const kit::Layer* imageLayer() const { return _imageLayer; }

private:
    void _closeProgressLayer();
    void showPicture(const char* name);
    void setScanning(bool scanning);
    // Tells a screen reader the value it reads has changed.
    void announceValue();

    HXDuplicateBackLayer* _duplicateBackLayer = nullptr; // owned by the root layer
    double _progressValue = 0.0;
    bool _scanning = false;
    kit::Layer* _imageLayer = nullptr; // owned by the root layer
};
