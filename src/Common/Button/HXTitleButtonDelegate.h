// SPDX-License-Identifier: Apache-2.0
#pragma once

class HXTitleColorButton;

// Told when the mouse enters or leaves an enabled title-colour button. Both
// notices are optional: a delegate overrides the ones it wants, and the
// others cost nothing.
class HXTitleButtonDelegate {
public:
    virtual ~HXTitleButtonDelegate() = default;

    virtual void buttonDidMouseEntered(HXTitleColorButton* button) { (void)button; }
    virtual void buttonDidMouseExited(HXTitleColorButton* button) { (void)button; }
};
