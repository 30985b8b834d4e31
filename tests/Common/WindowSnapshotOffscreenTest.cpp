// SPDX-License-Identifier: Apache-2.0
// Window snapshots where no window system stands behind Qt.

#include "Common/Extesion/NSWindow+Extesion.h"
#include "qtsupport/TestApplication.h"

#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Checks that on Qt's offscreen platform a snapshot is a null image and the window's visibility
// stays as it was. The event filter counts show events, so a window shown and hidden again within
// the call is noticed, which isVisible() alone would miss.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        shows += event->type() == QEvent::Show;
        return false;
    }
};

TEST(WindowSnapshotOffscreen, GivesNoPictureAndLeavesTheWindowAlone)
{
    // The null images below are expected of this platform only.
    ASSERT_EQ(testApplication().platformName(), "offscreen");

    QWidget visible;
    visible.resize(120, 80);
    visible.show();
    EXPECT_TRUE(Extesion::copyWindowImageShot(visible).isNull());
    EXPECT_TRUE(Extesion::windowImage(visible).isNull());
    EXPECT_TRUE(visible.isVisible());

    QWidget hidden;
    hidden.resize(120, 80);
    ShowCounter counter;
    hidden.installEventFilter(&counter);
    EXPECT_TRUE(Extesion::windowImage(hidden).isNull());
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_EQ(counter.shows, 0);
}

} // namespace
