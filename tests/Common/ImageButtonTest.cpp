// SPDX-License-Identifier: Apache-2.0
// The image button: which picture it shows, and which it shows pressed,
// through enter, leave, enable and disable; the refused press; the pictures
// it takes from the interface file.

#include "qtsupport/ColorNames.h"
#include "qtsupport/MouseEvents.h"
#include "qtsupport/QtPrinters.h"
#include "qtsupport/TestApplication.h"

#include "Common/Button/HXImageButton.h"

#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <string>
#include <vector>

namespace {

QImage picture(const QColor& color)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

const QColor defaultTitle(200, 0, 0);
const QColor hoverTitle(0, 200, 0);

// A button as the interface file makes it: its picture and pressed picture
// come with it; hover and disabled pictures are given after it wakes.
class ImageButtonTest : public testing::Test {
protected:
    ImageButtonTest()
    {
        button.setGeometry(0, 0, 100, 30);
        button.setText(QStringLiteral("开始扫描"));
        button.setImage(pictures.at("default"));
        button.setAlternateImage(pictures.at("down"));
        button.awakeFromNib();
        button.setHoverImage(pictures.at("hover"));
        button.setDisableImage(pictures.at("disable"));
        button.setDefaultTitleColor(defaultTitle);
        button.setHoverTitleColor(hoverTitle);
        button.setAction([this](kit::Button*) { ++actions; });
        button.show(); // the button lays out its tracking when it appears
    }

    // Which of the pictures this is (copies of a picture share it).
    std::string nameOf(const QImage& image) const
    {
        if (image.isNull())
            return "none";
        for (const auto& [name, known] : pictures) {
            if (known.cacheKey() == image.cacheKey())
                return name;
        }
        return "unknown";
    }

    std::map<std::string, QImage> pictures{{"default", picture(Qt::red)},
                                           {"hover", picture(Qt::green)},
                                           {"disable", picture(Qt::gray)},
                                           {"down", picture(Qt::blue)}};
    HXImageButton button;
    int actions = 0;
};

enum class Step { Enter, Leave, Disable, Enable };

struct PictureCase {
    const char* name;
    std::vector<Step> steps;
    const char* shown;
    const char* pressed;
    QColor title;
};

void PrintTo(const PictureCase& c, std::ostream* out)
{
    *out << c.name;
}

class PictureStates : public ImageButtonTest, public testing::WithParamInterface<PictureCase> {};

} // namespace

TEST_P(PictureStates, ThePictureFollowsTheState)
{
    for (Step step : GetParam().steps) {
        switch (step) {
        case Step::Enter:
            sendEnter(button);
            break;
        case Step::Leave:
            sendLeave(button);
            break;
        case Step::Disable:
            button.setEnabled(false);
            break;
        case Step::Enable:
            button.setEnabled(true);
            break;
        }
    }
    EXPECT_EQ(nameOf(button.image()), GetParam().shown);
    EXPECT_EQ(nameOf(button.alternateImage()), GetParam().pressed);
    if (GetParam().title.isValid()) {
        EXPECT_EQ(hex(button.attributedTitle().foregroundColorAt(0)), hex(GetParam().title));
    }
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    HXImageButton, PictureStates,
    testing::Values(
        PictureCase{"AtRest", {}, "default", "down", defaultTitle},
        PictureCase{"Inside", {S::Enter}, "hover", "down", hoverTitle},
        PictureCase{"InsideThenOutside", {S::Enter, S::Leave}, "default", "down", defaultTitle},
        PictureCase{"Disabled", {S::Disable}, "disable", "disable", {}},
        PictureCase{"DisabledWhileInside", {S::Enter, S::Disable}, "disable", "disable", {}},
        PictureCase{"EnabledAgainWhileInside",
                    {S::Enter, S::Disable, S::Enable},
                    "hover",
                    "down",
                    defaultTitle},
        // The picture knows the mouse came in while disabled; the title does
        // not.
        PictureCase{"EnteredWhileDisabledThenEnabled",
                    {S::Disable, S::Enter, S::Enable},
                    "hover",
                    "down",
                    defaultTitle},
        PictureCase{"InAndOutWhileDisabledThenEnabled",
                    {S::Disable, S::Enter, S::Leave, S::Enable},
                    "default",
                    "down",
                    defaultTitle}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ImageButtonTest, WithoutAHoverPictureItShowsNoneWhileTheMouseIsOver)
{
    button.setHoverImage(QImage());
    sendEnter(button);
    EXPECT_EQ(nameOf(button.image()), "none");
    EXPECT_EQ(nameOf(button.displayedImage()), "none");
    sendLeave(button);
    EXPECT_EQ(nameOf(button.image()), "default");
}

TEST_F(ImageButtonTest, ADisabledButtonShowsNoChangeOnAPressAndSendsNothing)
{
    button.setEnabled(false);
    sendPress(button);
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(nameOf(button.displayedImage()), "disable");
    sendRelease(button);
    EXPECT_EQ(actions, 0);

    // A new down picture goes in as the pressed picture at once, though the
    // button stays disabled and still takes no press.
    const QImage newDown = picture(Qt::yellow);
    button.setDownImage(newDown);
    EXPECT_EQ(button.alternateImage().cacheKey(), newDown.cacheKey());
    sendClick(button);
    EXPECT_EQ(actions, 0);

    button.setEnabled(true);
    sendPress(button);
    EXPECT_EQ(button.displayedImage().cacheKey(), newDown.cacheKey());
    sendRelease(button);
    EXPECT_EQ(actions, 1);
}

TEST_F(ImageButtonTest, TracksTheMouseOverItsBoundsWithoutAHoverTitleColour)
{
    button.setHoverTitleColor(QColor()); // takes the title-colour tracking away
    EXPECT_TRUE(button.trackingAreas().empty());
    button.resize(140, 42); // a new layout: the image button's own area
    ASSERT_EQ(button.trackingAreas().size(), 1u);
    EXPECT_EQ(button.trackingAreas()[0].rect(), QRectF(0, 0, 140, 42));
    EXPECT_EQ(button.trackingAreas()[0].options(), 0x81u);
    sendEnter(button);
    EXPECT_EQ(nameOf(button.image()), "hover");
}
