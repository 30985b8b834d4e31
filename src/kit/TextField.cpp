// SPDX-License-Identifier: Apache-2.0
#include "kit/TextField.h"

#include "kit/AccessibleTextField.h"

namespace kit {

// Builds a plain label and calls the accessibility install on every construction.
TextField::TextField(QWidget* parent)
    : QLabel(parent)
{
    AccessibleTextField::install();
}

} // namespace kit
