// The chain of steps on its panels: button states, moving with Next and Back, one attached
// step per panel, events freed, failures of a click shown in a box, and Exit.
#include "VerificationTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace verif_test;
using components::Answer;

// The first two steps share one panel and the third has its own, so the tests cover moves within a
// panel and between panels. The form and the panels are declared before the steps that point to
// them and so outlive them.
struct Chain : ::testing::Test {
    fake_form form;
    text_panel text{form, 3};
    text_panel picture{form, 0};
    acts_base first{&picture, "первый"};
    acts_base second{&picture, "второй"};
    acts_base third{&text, "третий"};
    test_support::ScriptedMessageService boxes;

    Chain()
    {
        // Linking forward also links backward: the tests go Back from the second step with no
        // other call made.
        first.set_next(&second);
        second.set_next(&third);
    }
};

TEST_F(Chain, FirstStepHasNoBackAndLastNoNext)
{
    first.activate();
    EXPECT_TRUE(form.next);
    EXPECT_FALSE(form.back);
    EXPECT_TRUE(form.exit);
    EXPECT_EQ(form.memo, "первый");
    picture.on_next_click();
    picture.on_next_click();
    EXPECT_TRUE(third.is_current());
    EXPECT_FALSE(form.next);
    EXPECT_TRUE(form.back);
    // Page 0 is listed twice because each activation shows its page, even when the panel stays the
    // same.
    EXPECT_EQ(form.pages_shown, (std::vector<int>{0, 0, 3}));
}

TEST_F(Chain, EnablingWithoutNeighbourIsRefused)
{
    third.activate();
    // A button can be on only if there is a step to go to. The request is dropped without an
    // exception, and both the step's state and the form stay off.
    third.enable_next(true);
    EXPECT_FALSE(third.is_next_enabled());
    EXPECT_FALSE(form.next);
    first.enable_back(true);
    EXPECT_FALSE(first.is_back_enabled());
}

TEST_F(Chain, ConsecutiveStepsOnOnePanelLeaveOneAttached)
{
    first.activate();
    picture.on_next_click();
    EXPECT_TRUE(second.is_current());
    EXPECT_FALSE(first.is_current());
    picture.on_back_click();
    EXPECT_TRUE(first.is_current());
    EXPECT_FALSE(second.is_current());
}

TEST_F(Chain, DetachOfAnUnattachedStepThrows)
{
    EXPECT_THROW(picture.detach(&first), std::exception);
}

TEST_F(Chain, ErrorStepConstructorTurnsEveryButtonOff)
{
    acts_base error_step(&text);
    // This activation turns Next and Exit on in the shared form, so the checks below cannot pass
    // merely on the form's initial false values.
    first.activate();
    picture.detach(&first);
    error_step.activate();
    EXPECT_FALSE(form.next);
    EXPECT_FALSE(form.back);
    EXPECT_FALSE(form.exit);
    EXPECT_EQ(form.memo, "");
}

struct counted_event : subscriber_base_event {
    counted_event(int code, int& deleted) : subscriber_base_event(code), deleted(deleted) {}
    ~counted_event() override { ++deleted; }
    // Refers to the test's own counter, which can still be read after the event is gone and must
    // outlive it.
    int& deleted;
};

TEST_F(Chain, UnknownCodeCallsNoHookAndFreesTheEvent)
{
    first.activate();
    int deleted = 0;
    // notify() takes the event over and deletes it even when no hook matches the code. The caller
    // must not delete it as well; a count of 1 shows it was freed exactly once.
    picture.notify(new counted_event(7, deleted));
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(first.is_current());
}

// A step whose Next fails the way a device step's does.
struct failing_step : acts_base {
    using acts_base::acts_base;
    void on_next() override { throw std::runtime_error("thread == NULL"); }
};

TEST_F(Chain, FailingClickIsShownAndTheStepStays)
{
    failing_step step(&text, "шаг");
    step.set_next(&third);
    step.activate();
    // The exception does not leave the click: its text goes into the box, and the move to the
    // third step does not happen.
    text.on_next_click();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"thread == NULL"}));
    EXPECT_EQ(boxes.shown.at(0).icon, components::Icon::Error);
    EXPECT_TRUE(step.is_current());
}

TEST_F(Chain, ExitAsksAndEndsTheProcedure)
{
    acts_base end_step(&text);
    procedure_exit exit(&end_step);
    for (acts_base* step : {&first, &second, &third})
        step->set_exit(&exit);
    second.activate();
    // The answers are used in order: the first click gets No and leaves the second step current,
    // the second gets Yes and moves to the end step.
    boxes.answers = {Answer::No, Answer::Yes};
    picture.on_exit_click();
    EXPECT_TRUE(second.is_current());
    picture.on_exit_click();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Прервать поверку?", "Прервать поверку?"}));
    EXPECT_FALSE(second.is_current());
    EXPECT_TRUE(end_step.is_current());
    EXPECT_EQ(form.memo, "Поверка прервана. Отчет не сформирован.");
    EXPECT_FALSE(form.next);
    EXPECT_FALSE(form.back);
    EXPECT_FALSE(form.exit);
}

TEST_F(Chain, ClickWithoutCurrentStepHasNoEffect)
{
    // No step has been activated, so the panel has nothing to pass the click to, and Exit does not
    // even ask its question.
    text.on_next_click();
    text.on_exit_click();
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
