// SPDX-License-Identifier: Apache-2.0
// The main thread's implicit transaction: its settings hold for one turn of
// the event loop, and a stroke-end change animates over the transaction's
// duration unless its actions are disabled.

#include "qtsupport/ManualAnimationClock.h"
#include "qtsupport/TestApplication.h"

#include "kit/MainQueue.h"
#include "kit/ShapeLayer.h"
#include "kit/Transaction.h"

#include <gtest/gtest.h>

using kit::Transaction;

namespace {

// Checks the transaction's settings and the stroke-end animations that read them. The settings are
// static state shared by the whole process, so the fixture flushes before and after a test to keep
// one test's duration or disabled flag out of the next. Tests of the turn's lifetime run the real
// event loop; tests of animation move a manual clock instead and never wait.
class ImplicitTransaction : public testing::Test {
protected:
    ImplicitTransaction()
    {
        testApplication();
        Transaction::flush();
    }
    ~ImplicitTransaction() override { Transaction::flush(); }
};

struct Seen {
    // No valid duration is negative, so -1 shows that the task has not filled this in.
    double duration = -1;
    bool disabled = false;
    bool ran = false;
};

Seen seenNow()
{
    return {Transaction::animationDuration(), Transaction::disableActions(), true};
}

} // namespace

TEST_F(ImplicitTransaction, SettingsHoldForTheRestOfTheTurnAndThenReturnToDefaults)
{
    EXPECT_EQ(Transaction::animationDuration(), Transaction::defaultAnimationDuration);
    EXPECT_FALSE(Transaction::disableActions());

    // Two tasks that run in the same turn: the second sees what the first set.
    Seen second;
    // Both tasks are queued before the loop runs, which is what puts them in one turn. Running the
    // loop between them would end the transaction and lose the settings.
    kit::MainQueue::async([] {
        Transaction::setAnimationDuration(2.0);
        Transaction::setDisableActions(true);
    });
    kit::MainQueue::async([&] { second = seenNow(); });
    ASSERT_TRUE(runEventLoopUntil([&] { return second.ran; }));
    EXPECT_EQ(second.duration, 2.0);
    EXPECT_TRUE(second.disabled);

    // The next turn starts afresh.
    Seen later;
    // Queued only after the loop has returned, so this task cannot share the turn of the first
    // two.
    kit::MainQueue::async([&] { later = seenNow(); });
    ASSERT_TRUE(runEventLoopUntil([&] { return later.ran; }));
    EXPECT_EQ(later.duration, Transaction::defaultAnimationDuration);
    EXPECT_FALSE(later.disabled);
}

TEST_F(ImplicitTransaction, FlushEndsItAtOnce)
{
    Transaction::setDisableActions(true);
    Transaction::setAnimationDuration(5);
    Transaction::flush();
    EXPECT_FALSE(Transaction::disableActions());
    EXPECT_EQ(Transaction::animationDuration(), Transaction::defaultAnimationDuration);
}

TEST_F(ImplicitTransaction, AStrokeEndChangeAnimatesOverTheCurrentDuration)
{
    ManualAnimationClock clock;
    kit::ShapeLayer layer;
    // A new layer's stroke end is 1.0. With actions off it goes to 0.0 without an animation,
    // giving the one below a known start.
    Transaction::setDisableActions(true);
    layer.setStrokeEnd(0.0);
    Transaction::flush();

    Transaction::setAnimationDuration(2.0);
    Transaction::setDisableActions(false);
    layer.setStrokeEnd(0.8);
    EXPECT_EQ(layer.strokeEnd(), 0.8); // the model value changes at once
    EXPECT_EQ(layer.presentationStrokeEnd(), 0.0);
    EXPECT_TRUE(layer.isAnimatingStrokeEnd());

    clock.advance(1000);
    // Half of the 2000 ms has passed. The bounds are wide so that the test does not depend on the
    // easing curve; a linear one would give 0.4.
    EXPECT_GT(layer.presentationStrokeEnd(), 0.1);
    EXPECT_LT(layer.presentationStrokeEnd(), 0.79);
    // 1000 + 999 = 1999 ms, one short of the end, so the next single millisecond must finish it
    // exactly on 0.8.
    clock.advance(999);
    EXPECT_TRUE(layer.isAnimatingStrokeEnd());
    clock.advance(1);
    EXPECT_EQ(layer.presentationStrokeEnd(), 0.8);
    EXPECT_FALSE(layer.isAnimatingStrokeEnd());
}

TEST_F(ImplicitTransaction, WithActionsDisabledAChangeShowsAtOnceAndStopsARunningAnimation)
{
    ManualAnimationClock clock;
    kit::ShapeLayer layer;
    Transaction::setAnimationDuration(2.0);
    layer.setStrokeEnd(0.2); // from 1.0, animated
    clock.advance(500);
    ASSERT_TRUE(layer.isAnimatingStrokeEnd());

    Transaction::setDisableActions(true);
    layer.setStrokeEnd(0.0);
    EXPECT_EQ(layer.presentationStrokeEnd(), 0.0);
    EXPECT_FALSE(layer.isAnimatingStrokeEnd());
    // Goes past the time at which the stopped animation would have ended, to show that it no
    // longer writes its values.
    clock.advance(2000);
    EXPECT_EQ(layer.presentationStrokeEnd(), 0.0);
}

TEST_F(ImplicitTransaction, ANewValueRetargetsFromWhatIsOnScreen)
{
    ManualAnimationClock clock;
    kit::ShapeLayer layer;
    Transaction::setDisableActions(true);
    layer.setStrokeEnd(0.0);
    Transaction::setDisableActions(false);
    Transaction::setAnimationDuration(1.0);
    layer.setStrokeEnd(0.4);
    clock.advance(500);
    const double halfWay = layer.presentationStrokeEnd();
    ASSERT_GT(halfWay, 0.0);

    layer.setStrokeEnd(0.8);
    EXPECT_EQ(layer.presentationStrokeEnd(), halfWay); // no jump back to 0 or on to 0.4
    // The second change gets a full second of its own from here, not the 500 ms left of the first.
    clock.advance(1000);
    EXPECT_EQ(layer.presentationStrokeEnd(), 0.8);
}
