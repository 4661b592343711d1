/*
 * Drives a search field by typing, clearing and submitting, and compares the texts it reports with
 * the expected list. Settling waits are queued in the fixture instead of running on a timer, and
 * settleAll runs them in the order they were queued. A test first calls make, which wires the
 * callback to the list of reports, then types, and settles when it chooses.
 */
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/common/search_widget_in_list.h"
#include "ui/v2/kit_fixture.h"

#include <QVBoxLayout>

namespace {
// Runs the settling waits when the test says, instead of after 200 ms.
class SearchTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        SearchWidgetInList::setScheduler([this](QObject *, int ms, std::function<void()> run) {
            EXPECT_EQ(ms, SearchWidgetInList::kSettleMs);
            pending.push_back(std::move(run));
        });
    }
    void TearDown() override
    {
        // The scheduler is static and its lambda holds this fixture, so it is reset before the
        // fixture goes away.
        SearchWidgetInList::setScheduler({});
        KitFixture::TearDown();
    }
    SearchWidgetInList *make(const QString &initial, bool asYouType = true)
    {
        controller = new TextEditingController(initial, home);
        SearchWidgetInListOptions o;
        o.hint = "Search bills";
        o.controller = controller;
        o.onChanged = [this](const QString &t) { reported << t; };
        o.searchAsYouType = asYouType;
        o.fieldIdentifier = "search_input";
        o.clearIdentifier = "search_clear_button";
        auto *w = new SearchWidgetInList(o, home);
        w->resize(400, 60);
        w->show();
        pumpEvents(1);
        return w;
    }
    void type(const QString &text)
    {
        auto *field = find<QLineEdit>("search_input");
        field->setText(text);
        // QLineEdit::setText does not emit textEdited, so the signal is sent by hand to pass for a
        // user's edit.
        emit field->textEdited(text);
    }
    void settleAll()
    {
        // The queue is moved out first, so a run that schedules another wait adds to a fresh queue
        // and not to the one being looped over.
        auto runs = std::move(pending);
        pending.clear();
        for (auto &r : runs)
            r();
    }
    std::vector<std::function<void()>> pending;
    QStringList reported;
    TextEditingController *controller = nullptr;
};
} // namespace

TEST_F(SearchTest, QuickTypingReportsOnlyTheTextThatSettled)
{
    make("");
    type("a");
    type("ab");
    type("abc");
    settleAll();
    // Three waits run, but those begun at "a" and "ab" no longer match the field's "abc" and stay
    // silent.
    EXPECT_EQ(reported, QStringList { "abc" });
}

TEST_F(SearchTest, WaitsThatStartedWithTheSameTextBothReport)
{
    make("");
    type("ab");
    type("a");
    type("ab");
    settleAll();
    // With "ab" in the field at the end, the first and third waits match and the middle one, "a",
    // does not. Equal reports are not merged.
    EXPECT_EQ(reported, QStringList({ "ab", "ab" }));
}

TEST_F(SearchTest, ClearingReportsEmptyAtOnceAndThePendingWaitReportsNothing)
{
    make("");
    type("rent");
    auto *clear = find<DVTappable>("search_clear_button");
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->accessibleName(), S::a11y_search_clear());
    tap(clear);
    EXPECT_EQ(reported, QStringList { "" });
    EXPECT_EQ(controller->text(), "");
    EXPECT_FALSE(clear->isVisible());
    // The wait begun at "rent" is still queued and now runs against an empty field, so the list
    // must not grow.
    settleAll();
    EXPECT_EQ(reported, QStringList { "" });
}

TEST_F(SearchTest, TheClearControlShowsAtOnceForATrimmedInitialText)
{
    auto *w = make("  x ");
    EXPECT_EQ(w->currentText(), "x");
    EXPECT_TRUE(find<DVTappable>("search_clear_button")->isVisible());
    // Activated by key, as assistive technology does.
    QTest::keyClick(find<DVTappable>("search_clear_button"), Qt::Key_Space);
    EXPECT_EQ(reported, QStringList { "" });
}

TEST_F(SearchTest, WithoutSearchAsYouTypeOnlyASubmitReports)
{
    make("", false);
    type("tax");
    settleAll();
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_FALSE(find<DVTappable>("search_clear_button")->isVisible()) << "typing alone does not rebuild";
    EXPECT_EQ(controller->text(), "tax");
    QTest::keyClick(find<QLineEdit>("search_input"), Qt::Key_Return);
    // Run after the submit too, so a leftover wait that reported "tax" a second time would show
    // up.
    settleAll();
    EXPECT_EQ(reported, QStringList { "tax" });
    EXPECT_TRUE(find<DVTappable>("search_clear_button")->isVisible());
}
