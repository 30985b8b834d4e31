// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLabel>

namespace kit {

// A text field that shows a text and takes none (NSTextField as a label).
// What sets it apart from QLabel is what a screen reader gets: its text
// through the Text interface (AccessibleTextField), so that it can be read
// word by word, and not only as a name.
class TextField : public QLabel {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);
};

} // namespace kit
