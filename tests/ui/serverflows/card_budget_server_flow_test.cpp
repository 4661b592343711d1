// Bank cards and budgets through their pages against dovane-server: what the
// pages save is what the server answers the next time it is asked.
#include "core/book/book_list_presenter.h"
#include "core/budget/budget_view_rules.h"
#include "core/card/card_manage_presenter_impl.h"
#include "core/network/api/budget_api.h"
#include "core/network/api/card_api.h"
#include "core/records/local_records.h"
#include "core/routes/route_names.h"
#include "generated/l10n/s.h"
#include "real_server_app_fixture.h"
#include "ui/budget/budget_manage_page.h"
#include "ui/budget/full_budget_widget.h"
#include "ui/card/card_manage_page.h"
#include "ui/card/card_submit_page.h"
#include "ui/navigator/named_routes.h"
#include "ui/v2/components/input_v2.h"
#include "ui/widget/dv_process_button.h"

#include <QLineEdit>

namespace {

// Drives the card and budget pages with clicks and key presses, then asks the server separately
// and compares the answer with what the page holds. Each test signs up first, because the later
// requests need userId, then pushes a route and takes the page object from the top of the
// navigator. Clicks and requests finish later than the call that starts them, so each step waits
// for a visible sign, such as a page closing or a flag clearing, before the next one reads or
// clicks. The budget test also pops and reopens its page, so that the values come from a fresh
// load and not from the old widget.
class CardBudgetServerFlowTest : public RealServerAppFixture {
protected:
    // What the server holds, asked as the pages ask it.
    QList<Card> serverCards() { return awaitTask(CardAPI().list(userId)).data.value_or(QList<Card>()); }

    // Types `text` into the one visible line edit of the top route and presses Enter.
    void answerDialog(const QString &text)
    {
        QLineEdit *edit = nullptr;
        ASSERT_TRUE(waitFor([&] {
            // Cleared on every poll, so that an edit that was visible in an earlier round and has
            // gone since is not used. If several are visible, the last one found wins.
            edit = nullptr;
            for (QLineEdit *e : nav()->top()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    edit = e;
            return edit != nullptr;
        })) << topName().toStdString();
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(CardBudgetServerFlowTest, ACardAddedAndDeletedOnItsPagesIsAddedAndDeletedOnTheServer)
{
    // A fatal assertion inside a helper only returns from that helper. The wrapper ends the test
    // too, so that nothing below runs without a signed-up user.
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com")));
    NamedRoutes::push(Routes::kCardManage);
    ASSERT_TRUE(onTopRoute(Routes::kCardManage));
    auto *page = qobject_cast<CardManage *>(nav()->top()->content());
    ASSERT_TRUE(page);
    // Without this wait the empty list checked next could just mean that the cards had not arrived
    // yet.
    ASSERT_TRUE(waitFor([&] { return page->loaded(); }));
    EXPECT_TRUE(page->presenter()->allCards().empty());

    ASSERT_NO_FATAL_FAILURE(tapOnTop(QStringLiteral("card_add_button")));
    CardSubmitPage *editor = nullptr;
    // The condition assigns `editor` as it polls, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(waitFor(
        [&] { return (editor = find<CardSubmitPage>(QStringLiteral("card_submit_page"))) != nullptr; }));
    QTest::keyClicks(editor->nameField()->lineEdit(), QStringLiteral("ICBC"));
    QTest::keyClicks(editor->numberField()->lineEdit(), QStringLiteral("6222021234"));
    QTest::mouseClick(find(QStringLiteral("card_save_button")), Qt::LeftButton);
    // The editor closing is the sign that the save went through. If it stays open, the toasts
    // collected so far are printed with the failure.
    ASSERT_TRUE(waitFor([&] { return find<CardSubmitPage>(QStringLiteral("card_submit_page")) == nullptr; }))
        << toasts.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return page->presenter()->allCards().size() == 1; }));
    const QList<Card> stored = serverCards();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].cardno, QStringLiteral("6222021234"));
    EXPECT_EQ(stored[0].bank, QStringLiteral("ICBC"));
    // Equal ids show that the page's row and the server's record are the same card, not just two
    // with the same text.
    EXPECT_EQ(stored[0].id, page->presenter()->allCards()[0].id);

    QListView *list = page->listView();
    const QRect row = list->visualRect(list->model()->index(0, 0));
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the list
    // itself. The point lies 30 pixels in and 20 down from the row's top left corner.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 30, row.top() + 20));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("card_delete")) != nullptr; }));
    tap(find(QStringLiteral("card_delete")));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("card_delete_dialog")) != nullptr; }));
    tap(find(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return page->presenter()->allCards().empty(); }))
        << toasts.join('|').toStdString();
    EXPECT_TRUE(serverCards().isEmpty());
}

TEST_F(CardBudgetServerFlowTest, AWholeBudgetSavedOnItsPageIsTheServersAndShowsOnThePageOpenedAgain)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("amy@example.com")));
    NamedRoutes::push(Routes::kBudgetManage);
    ASSERT_TRUE(onTopRoute(Routes::kBudgetManage));
    // A QPointer turns null when the page is destroyed, which the waits after each pop rely on.
    QPointer<BudgetManagePage> page = qobject_cast<BudgetManagePage *>(nav()->top()->content());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->loaded() && !page->loading(); }))
        << toasts.join('|').toStdString();
    EXPECT_FALSE(page->set().getFullBudget());

    QTest::mouseClick(page->fullCard(), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("800.5")));
    // The typed amount has to reach the page as an unsaved edit before the save button is clicked.
    ASSERT_TRUE(waitFor([&] { return page->edited(); }));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // Both flags count: a save that ended but left the edit pending does not pass.
    ASSERT_TRUE(waitFor([&] { return !page->saving() && !page->edited(); }, 15000))
        << toasts.join('|').toStdString();

    // Period and book are read from the running app, so the request asks for the same budget the
    // page has just saved.
    const DateFilter period = page->period();
    const qint64 book = BookManager::instance().getCurrentBookId();
    const auto stored = awaitTask(BudgetAPI().list(userId, book, period, std::nullopt));
    ASSERT_TRUE(stored.isSuccess());
    ASSERT_EQ(stored.data->size(), 1);
    EXPECT_DOUBLE_EQ(stored.data->at(0).money, 800.5);

    // A page that reads the period from the server again shows it.
    nav()->pop();
    ASSERT_TRUE(waitFor([&] { return !page; }));
    NamedRoutes::push(Routes::kBudgetManage);
    ASSERT_TRUE(onTopRoute(Routes::kBudgetManage));
    page = qobject_cast<BudgetManagePage *>(nav()->top()->content());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->loaded() && !page->loading() && page->set().getFullBudget(); }));
    EXPECT_DOUBLE_EQ(page->set().getFullBudget()->money, 800.5);
    // Captures `page` by reference and so reads whichever page is open at the time of the call. A
    // missing page or label gives an empty string, which fails the comparison instead of crashing.
    auto title = [&] {
        auto *l = page ? page->fullCard()->findChild<QLabel *>(QStringLiteral("budget_full_title")) : nullptr;
        return l ? l->text() : QString();
    };
    EXPECT_EQ(title(), BudgetViewRules::fullTitle(S::book_default_name()));

    // In a shared book the page says whose budgets it shows: that book's, none yet.
    const qint64 shared = real.createBook(elsewhere, QStringLiteral("Family"));
    ASSERT_GT(shared, 0);
    BookListPresenterImpl books;
    // The book was made through another session, so the list is refreshed before the book is
    // looked up in the local records.
    ASSERT_TRUE(awaitTask(books.refresh(BookVisibility::kAll, true)).ok());
    const auto family = awaitTask(LocalRecords::book(shared));
    ASSERT_TRUE(family.ok() && family.value());
    nav()->pop();
    ASSERT_TRUE(waitFor([&] { return !page; }));
    // The switch happens while no budget page is open, so the page pushed next loads for the
    // shared book from the start.
    ASSERT_TRUE(BookManager::instance().switchBook(*family.value(), false));
    NamedRoutes::push(Routes::kBudgetManage);
    ASSERT_TRUE(onTopRoute(Routes::kBudgetManage));
    page = qobject_cast<BudgetManagePage *>(nav()->top()->content());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->loaded() && !page->loading(); }));
    // The 800.5 was saved under the default book and must not show up here.
    EXPECT_FALSE(page->set().getFullBudget());
    EXPECT_EQ(title(), BudgetViewRules::fullTitle(QStringLiteral("Family")));
}

} // namespace
