/*
 * Drives the repeat-task screens through their widgets against a test server and checks what ends
 * up in the form, the list, the local tables and the requests. The fixture puts one book and one
 * category in place, then the tests push a route, act by keys or mouse, and wait until the page or
 * the server shows the result. Pages open and load asynchronously, so an action is followed by a
 * wait on the top route's name or on the form before the next step. A value typed in a dialog goes
 * to the submit page's form, from there to the server on Save, and comes back as a card in the
 * list.
 */
#include "common/records/record_services.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/cycle/repeattask/repeat_task_list_presenter_impl.h"
#include "core/functions.h"
#include "core/l10n/app_locale.h"
#include "core/routes/route_names.h"
#include "core/startup/service_wiring.h"
#include "cycle_flow_support.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "database/repeat_task_dao.h"
#include "generated/l10n/s.h"
#include "generated/l10n/s_base.h"
#include "peer/repeat_peer.h"
#include "support/bill_rows.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/common/discard_guard.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/cycle/bill_flag_setting_widget.h"
#include "ui/cycle/repeat_task_tab_page.h"
#include "ui/cycle/repeattask/detail/repeat_task_detail_page.h"
#include "ui/cycle/repeattask/list/repeat_task_list_model.h"
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"
#include "ui/cycle/repeattask/submit/bill_money_input_dialog.h"
#include "ui/cycle/repeattask/submit/repeat_task_submit_page.h"
#include "ui/cycle/repeattask/widget/repeat_task_repeat_picker.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/input_v2.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QUrl>

namespace {

// Holds what the tests share: the signed-in user's book and category, the server's repeat-task
// side, and helpers that return a loaded page or null. The helpers return pointers, where gtest's
// fatal ASSERT macros cannot be used, so callers assert on the result themselves.
class RepeatTaskFlowTest : public CycleFlowHost<PresenterFixture> {
protected:
    // The book that the tasks, the category and the ordinary bill of these tests belong to. The
    // hidden book of one test takes the next id, 8.
    static constexpr qint64 kBook = 7;

    void SetUp() override
    {
        UiHost<PresenterFixture>::SetUp();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        // Bill titles in the loaded language, as the app wires them.
        heldText = RecordServices::instance().text;
        // The previous resolver is saved first because RecordServices is shared by the whole
        // process; TearDown puts it back.
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
        // Built on the peer by reference, so the base SetUp has to run before this line.
        repeat = std::make_unique<RepeatPeer>(*peer);
        Book book(kBook, uid);
        book.name = QStringLiteral("Daily");
        awaitTask(BookDao().update(book));
        // The book goes to both the local table and the server, while the category below is stored
        // locally only.
        peer->putItem(uid, "books", book.toJson());
        Category food(0);
        // The id that task JSON carries as "cateid" and that a submitted task is expected to send.
        food.id = 70;
        food.bookId = kBook;
        food.name = QStringLiteral("Food");
        awaitTask(CategoryDao().saveNewList(uid, { food }, 0, true));
        // Keys reach the focused control, as in the app's active window.
        QApplication::setActiveWindow(host.get());
    }
    void TearDown() override
    {
        // The theme is process-wide state too, and a test may have ended while shot() had the dark
        // one on.
        ThemeState::instance().setThemeId(kThemeIdLight);
        UiHost<PresenterFixture>::TearDown();
        // Only once the server has stopped: a late request (a list refresh)
        // would otherwise reach the operations of a freed peer.
        repeat.reset();
        RecordServices::instance().text = heldText;
    }

    // The server holds only `task`: the task tab's list once it shows it.
    RepeatTaskListPage *listOfOnly(const Json &task)
    {
        // The task has to be on the server before the tab opens, since the list gets it from
        // there.
        repeat->putTask(uid, task);
        NamedRoutes::push(Routes::kRepeatTaskTab, { { QStringLiteral("tab"), 1 } }, home);
        RepeatTaskListPage *list = nullptr;
        waitFor([&] {
            return (list = find<RepeatTaskListPage>(QStringLiteral("repeat_task_list_page")))
                && list->model()->taskCount() == 1;
        });
        // The wait's own result is dropped, so the condition is tested again here: a timeout gives
        // null, not a list that is still empty or holds other tasks.
        return list && list->model()->taskCount() == 1 ? list : nullptr;
    }
    // Shift+Return on the list's first card opens its records, once they load.
    RepeatTaskDetailPage *openRecordsOfFirstCard(RepeatTaskListPage *list)
    {
        // The key acts on the list's current row, so focus and row are both set before it is sent.
        list->listView()->setFocus(Qt::TabFocusReason);
        list->listView()->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list->listView(), Qt::Key_Return, Qt::ShiftModifier);
        RepeatTaskDetailPage *records = nullptr;
        // The page is looked up again on each poll, because it does not exist until the route has
        // opened.
        waitFor([&] {
            return (records = find<RepeatTaskDetailPage>(QStringLiteral("repeat_task_detail_page")))
                && records->loaded();
        });
        return records && records->loaded() ? records : nullptr;
    }
    // Waits for the submit page to be on top with its initial data loaded; before that, form
    // values and rows may not be filled in. A timeout is recorded as a failure but the last page
    // seen is still returned, so callers also assert that it is not null.
    RepeatTaskSubmitPage *editor()
    {
        RepeatTaskSubmitPage *page = nullptr;
        EXPECT_TRUE(waitFor([&] {
            page = topName() == Routes::kRepeatTaskSubmit
                ? qobject_cast<RepeatTaskSubmitPage *>(nav->top()->content())
                : nullptr;
            return page && page->initLoaded();
        }));
        return page;
    }
    // Saves the window in both themes when DOVANE_SHOT_DIR is set, and otherwise does nothing, not
    // even a theme change. For "repeat_task_list" it writes repeat_task_list_light.png and
    // repeat_task_list_dark.png.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
        if (dir.isEmpty())
            return;
        for (const QString &theme : { kThemeIdLight, kThemeIdDark }) {
            ThemeState::instance().setThemeId(theme);
            // Colours are read at paint time; what the change posted runs first.
            QCoreApplication::processEvents();
            host->grab().save(
                dir + QLatin1Char('/') + name + (theme == kThemeIdDark ? "_dark" : "_light") + ".png");
        }
        // The steps after a picture go on in the light theme, with the change already processed.
        ThemeState::instance().setThemeId(kThemeIdLight);
        QCoreApplication::processEvents();
    }

    // The date the card of a monthly task on the 15th, starting today, names.
    static QDate nextFifteenth()
    {
        const QDate today = QDate::currentDate();
        const QDate here(today.year(), today.month(), 15);
        // The 15th itself counts as past: on 10 March this is 15 March, on 15 March it is 15
        // April. addMonths carries the year, so 20 December gives 15 January.
        return today < here ? here : here.addMonths(1);
    }

    // As a member it is constructed before SetUp loads English and destroyed after TearDown has
    // run.
    TextStateGuard texts;
    // The title resolver found at SetUp, kept for TearDown.
    std::function<QString(const QString &)> heldText;
    // A pointer, so that it can be made after the base SetUp and freed after the base TearDown.
    std::unique_ptr<RepeatPeer> repeat;
};

// Takes one task through its whole life: create, show, suspend, delete. The parts build on each
// other, so a step that fails with ASSERT ends the test instead of letting later parts act on the
// wrong page.
TEST_F(RepeatTaskFlowTest, MonthlyTaskByKeysFromTheListThroughEditorAndPickerThenPausedAndDeleted)
{
    NamedRoutes::push(Routes::kRepeatTaskTab, { { QStringLiteral("tab"), 1 } }, home);
    RepeatTaskListPage *list = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (list = find<RepeatTaskListPage>(QStringLiteral("repeat_task_list_page"))) && list->loaded();
    }));
    // With no local tasks the list has nothing to show, and exactly one request is expected, not a
    // repeated one.
    EXPECT_TRUE(waitFor([&] { return repeat->calls("list") == 1; })) << "an empty table asks the server";
    EXPECT_EQ(list->model()->taskCount(), 0);
    EXPECT_FALSE(list->sortItem()) << "no sort with 3 tasks or fewer";

    // A fatal failure inside a helper returns from that helper alone; ASSERT_NO_FATAL_FAILURE is
    // what stops the test as well.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_task_add")));
    RepeatTaskSubmitPage *page = editor();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->toggleButton()) << "a new task has no Suspend";
    EXPECT_EQ(page->valueOf(QStringLiteral("repeat_type_row"))->text(), S::spend());

    // Save on a fresh page names the first thing missing.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_task_save")));
    // Nothing has been filled in yet, so the page has to hold the task back before any submit
    // reaches the server.
    EXPECT_TRUE(repeat->submitted().isEmpty());

    // Start date: today, confirmed with Enter.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_start_row")));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("date_picker_sheet_confirm")) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("date_picker_sheet_confirm")));
    // The form takes the date after the sheet is confirmed, and not necessarily within the key
    // press, hence the wait before the optional is read.
    ASSERT_TRUE(waitFor([&] { return page->form().start.has_value(); }));
    EXPECT_EQ(*page->form().start, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

    // Rule: Monthly on the 15th.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_rule_row")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_month_15")));
    auto *picker = find<RepeatTaskRepeatPicker>(QStringLiteral("repeat_task_repeat_picker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->hintLabel()->text(), S::repeattask_repeat_month_hint());
    shot(QStringLiteral("repeat_rule_picker"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_picker_sheet_confirm")));
    ASSERT_TRUE(waitFor([&] { return page->form().repeat.has_value(); }));
    EXPECT_EQ(page->form().repeat->type, "month");
    // The days are kept as a list of strings, so the 15th is "15" and not a number.
    EXPECT_EQ(page->form().repeat->value, QStringList { "15" });

    // Type and category: the type row first wants a book.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_type_row")));
    // A category belongs to a book, so without one no type sheet may open and the editor stays on
    // top.
    EXPECT_EQ(topName(), Routes::kRepeatTaskSubmit);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_book_row")));
    ASSERT_NO_FATAL_FAILURE(chooseInTopList(QStringLiteral("Daily")));
    ASSERT_TRUE(waitFor([&] { return page->form().book.has_value(); }));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_type_row")));
    // Choosing the type leads on to a second list, the categories of the chosen book; the form has
    // its category once that list is answered too.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_type_sheet_0")));
    ASSERT_NO_FATAL_FAILURE(chooseInTopList(QStringLiteral("Food")));
    ASSERT_TRUE(waitFor([&] { return page->form().category.has_value(); }));
    EXPECT_EQ(page->valueOf(QStringLiteral("repeat_type_row"))->text(), S::spend() + "-Food");

    // Amount: 100 with a coupon of 10; Tab walks from the total to the coupon, Enter confirms.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_money_row")));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("money_input_total_edit")) != nullptr; }));
    auto *total = find<QLineEdit>(QStringLiteral("money_input_total_edit"));
    // Focus arrives some time after the field exists. Tab moves from the focused field, so typing
    // waits for it.
    ASSERT_TRUE(waitFor([&] { return total->hasFocus(); })) << "the total takes the keyboard";
    QTest::keyClicks(total, QStringLiteral("100"));
    QTest::keyClick(total, Qt::Key_Tab);
    auto *coupon = find<QLineEdit>(QStringLiteral("money_input_coupon_edit"));
    ASSERT_TRUE(waitFor([&] { return coupon->hasFocus(); })) << "Tab moves on to the coupon";
    QTest::keyClicks(coupon, QStringLiteral("10"));
    QTest::keyClick(coupon, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return page->form().total == 100; }));
    // A coupon is held as a negative fee: 10 typed as coupon becomes -10, while the total stays at
    // the 100 typed.
    EXPECT_DOUBLE_EQ(page->form().fee, -10);
    EXPECT_FALSE(page->moneyHint()->text().isEmpty());
    shot(QStringLiteral("repeat_task_editor"));

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_task_save")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kRepeatTaskTab; }));
    ASSERT_EQ(repeat->submitted().size(), 1);
    const Json sent = repeat->submitted().front();
    // The server gets the net amount, total plus fee: 100 + (-10) = 90. The fee goes along, so the
    // total can be worked out again on reading.
    EXPECT_DOUBLE_EQ(sent["data"]["money"].get<double>(), 90);
    EXPECT_DOUBLE_EQ(sent["data"]["fee"].get<double>(), -10);
    EXPECT_EQ(sent["data"]["cateid"], 70);
    EXPECT_EQ(sent["data"]["bookid"], kBook);

    // The card, with the next run on the 15th.
    ASSERT_TRUE(waitFor([&] { return list->model()->taskCount() == 1; }));
    // The card as it is right after the save. Later checks call cardAt again, because the row
    // changes when the task is suspended.
    const RepeatTaskCard &card = list->model()->cardAt(0);
    EXPECT_EQ(card.status, RepeatTaskCard::Status::Running);
    EXPECT_TRUE(card.nextLine.contains(nextFifteenth().toString(QStringLiteral("yyyy-MM-dd"))))
        << card.nextLine.toStdString();
    EXPECT_TRUE(card.extraText.contains(S::coupon_short()));
    shot(QStringLiteral("repeat_task_list"));

    // The card's records: nothing yet.
    RepeatTaskDetailPage *records = openRecordsOfFirstCard(list);
    ASSERT_TRUE(records);
    // The task has just been made and has not run, so there is no bill to list.
    EXPECT_TRUE(records->emptyHint()->isVisible());
    nav->pop();
    // Keys for the list are sent once the records page is gone from the top.
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kRepeatTaskTab; }));

    // Suspend from the editor: asked first, then the button turns into Continue.
    list->listView()->setFocus(Qt::TabFocusReason);
    list->listView()->setCurrentIndex(list->model()->index(0, 0));
    // Plain Return opens the editor of the current card, where Shift+Return opened its records.
    QTest::keyClick(list->listView(), Qt::Key_Return);
    page = editor();
    ASSERT_TRUE(page);
    // Now the task exists, so the button that a new task lacks has to be there.
    ASSERT_TRUE(page->toggleButton());
    EXPECT_EQ(page->toggleButton()->options().text, S::repeattask_suspend());
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_task_toggle")));
    ASSERT_NO_FATAL_FAILURE(confirmDialog(QStringLiteral("repeat_suspend_dialog")));
    ASSERT_TRUE(waitFor([&] { return page->toggleButton()->options().text == S::repeattask_continue(); }));
    // Status 0 on the server is a suspended task. This checks that the change was stored there and
    // not just shown on the button.
    EXPECT_EQ(repeat->tasks(uid).front()["status"], 0);
    nav->pop();
    // The list behind the editor has to pick up the change by itself; the test does not reload it.
    ASSERT_TRUE(waitFor([&] {
        return list->model()->taskCount() == 1
            && list->model()->cardAt(0).status == RepeatTaskCard::Status::Suspended;
    }));
    EXPECT_TRUE(list->model()->cardAt(0).nextLine.isEmpty()) << "a suspended task has no status line";

    // Delete, confirmed: the page closes and the card goes.
    list->listView()->setFocus(Qt::TabFocusReason);
    // Focus and current row are set again, as the editor had the keyboard in between and the
    // list's content has changed.
    list->listView()->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list->listView(), Qt::Key_Return);
    page = editor();
    ASSERT_TRUE(page);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_task_delete")));
    ASSERT_NO_FATAL_FAILURE(confirmDialog(QStringLiteral("repeat_delete_dialog")));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kRepeatTaskTab; }));
    ASSERT_TRUE(waitFor([&] { return list->model()->taskCount() == 0; }));
    // The card could vanish from the list alone, so the server's table is checked as well.
    EXPECT_TRUE(repeat->tasks(uid).empty());
}

// A task may book into a hidden book: the editor's book sheet lists it.
TEST_F(RepeatTaskFlowTest, TheBookSheetListsHiddenBooks)
{
    Book archive(kBook + 1, uid);
    archive.name = QStringLiteral("Archive");
    // 0 marks the book as hidden. It is stored locally and on the server like the visible one.
    archive.visible = 0;
    awaitTask(BookDao().update(archive));
    peer->putItem(uid, "books", archive.toJson());
    NamedRoutes::push(Routes::kRepeatTaskTab, { { QStringLiteral("tab"), 1 } }, home);
    ASSERT_TRUE(waitFor([&] {
        auto *list = find<RepeatTaskListPage>(QStringLiteral("repeat_task_list_page"));
        return list && list->loaded();
    }));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_task_add")));
    // A QPointer turns null if the page is destroyed, so the wait below can test it before reading
    // the form.
    QPointer<RepeatTaskSubmitPage> page = editor();
    ASSERT_TRUE(page);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_book_row")));
    ASSERT_NO_FATAL_FAILURE(chooseInTopList(QStringLiteral("Archive")));
    ASSERT_TRUE(waitFor([&] { return page && page->form().book.has_value(); }));
    // The id tells the hidden book, 8, from the visible one, 7.
    EXPECT_EQ(page->form().book->bookId, kBook + 1);
}

// A mouse click depends on where the button lies and on what covers it, unlike a key press on a
// focused control, so it is tried at a wide and at a tall, narrow window size.
TEST_F(RepeatTaskFlowTest, TheAddPillTakesAMouseClickWideAndNarrow)
{
    for (const QSize size : { QSize(1400, 800), QSize(500, 900) }) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        resizeHost(size);
        NamedRoutes::push(Routes::kRepeatTaskTab, { { QStringLiteral("tab"), 1 } }, home);
        ASSERT_TRUE(waitFor([&] {
            auto *list = find<RepeatTaskListPage>(QStringLiteral("repeat_task_list_page"));
            return list && list->loaded();
        }));
        ASSERT_NO_FATAL_FAILURE(clickThroughWindow(QStringLiteral("repeat_task_add")));
        ASSERT_TRUE(editor());
        shot(QStringLiteral("repeat_task_add_click_%1").arg(size.width()));
        // The second size has to start from the root; otherwise its tab would be pushed on top of
        // the editor left by the first.
        nav->popUntilNamed(QStringLiteral("/"));
        ASSERT_TRUE(waitFor([&] { return topName() == QLatin1String("/"); }));
    }
}

// A save that the server refuses must leave three things alone: the open editor, the list's copy
// of the task, and the row in the local table.
TEST_F(RepeatTaskFlowTest, FailedSaveLeavesTheListAndTheEditorAsTheyWere)
{
    // The stored money is net of a coupon of 10, so the editor has to show 90 - (-10) = 100. The
    // time is stored unpadded, which lets the checks tell the form's "09:05" from the untouched
    // "9:5".
    Json task { { "id", 11 }, { "userid", uid.toStdString() }, { "createtime", 1700000000 }, { "type", 0 },
        { "count", 2 }, { "status", 1 }, { "packid", 110 },
        { "data",
            Json { { "start", "2026-01-01" },
                { "repeat", Json { { "type", "day" }, { "value", Json::array() } } }, { "bookid", kBook },
                { "cateid", 70 }, { "money", 90.0 }, { "fee", -10.0 }, { "time", "9:5" },
                { "remark", "lunch" } } } };
    RepeatTaskListPage *list = listOfOnly(task);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->model()->taskCount(), 1);
    list->openEditor(list->model()->taskAt(0));
    RepeatTaskSubmitPage *page = editor();
    ASSERT_TRUE(page);
    // The stored net amount reads back as the total typed.
    EXPECT_DOUBLE_EQ(page->form().total, 100);
    EXPECT_EQ(page->form().time, QStringLiteral("09:05"));
    ASSERT_TRUE(page->form().category.has_value()) << "read by its id after the delay";

    // The fault hits the next request to this path, so it is set right before Save.
    peer->failNext("/repeat_task/submit", ApiFault::EmptyMessage);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_task_save")));
    // Both halves are needed: the request is counted before its answer has been handled, and
    // saving() is also false before the save has begun.
    ASSERT_TRUE(
        waitFor([&] { return server.requestsTo("/repeat_task/submit").size() == 1 && !page->saving(); }));
    EXPECT_EQ(topName(), Routes::kRepeatTaskSubmit) << "the page stays open";
    EXPECT_EQ(list->model()->taskAt(0).data->remark, QStringLiteral("lunch"));
    // Reads the table itself, not the model. Had the editor written its form before the answer
    // came, the time here would be "09:05".
    const auto rows = rowsOf(RepeatTaskDao::kTable);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(RepeatTask::fromJson(rows[0]).data->time, QStringLiteral("9:5"))
        << "the row is as the server sent it";
}

// A refresh the server does not answer says so over the kept list, naming
// the address, and Try again loads once it is back.
TEST_F(RepeatTaskFlowTest, ARefreshWithoutTheServerSaysSoInTheListAndTryAgainLoads)
{
    Json task { { "id", 12 }, { "userid", uid.toStdString() }, { "createtime", 1700000000 }, { "type", 0 },
        { "count", 0 }, { "status", 1 },
        { "data",
            Json { { "start", "2026-01-01" },
                { "repeat", Json { { "type", "day" }, { "value", Json::array() } } }, { "bookid", kBook },
                { "cateid", 70 }, { "money", 9.0 }, { "time", "9:5" } } } };
    RepeatTaskListPage *list = listOfOnly(task);
    ASSERT_TRUE(list);
    ServerUnreachableNotice *notice = list->loadNotice();
    ASSERT_TRUE(notice);
    // The notice exists from the start and is merely hidden, so the pointer stays usable for the
    // checks before and after the failure.
    EXPECT_FALSE(notice->isVisible());

    ApiHttpClient::shared();
    server.stop();
    // Cleared after the stop and before the refresh, so the later check covers just the toasts of
    // the failed refresh.
    toasts.clear();
    list->startRefresh();
    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
    EXPECT_TRUE(notice->text().contains(QUrl(server.baseUrl()).host())) << notice->text().toStdString();
    // The failure is told in one place, the notice over the list, and not a second time as a
    // toast.
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
    EXPECT_EQ(list->model()->taskCount(), 1) << "the list stays";

    ASSERT_TRUE(server.restart());
    // Counted right before the click, so that a larger number afterwards proves a new request and
    // not one from an earlier load.
    const qsizetype asked = server.requestsTo("/repeat_task/list").size();
    QWidget *retry = notice->findChild<QWidget *>(QStringLiteral("server_load_retry"));
    ASSERT_TRUE(retry);
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    EXPECT_TRUE(waitFor(
        [&] { return server.requestsTo("/repeat_task/list").size() > asked && !notice->isVisible(); }));
}

// A task the server sent without a pack has made no bills: its records page
// says so instead of listing the ordinary bills, which carry no pack either.
TEST_F(RepeatTaskFlowTest, ATaskWithoutAPackShowsNoRecords)
{
    // An ordinary bill in the same book, which would turn up if a missing pack were matched
    // against bills that have none.
    awaitTask(
        BillDao().insertOrReplace(billAt(401, uid, kBook, Bill::Spend, 12, 1700000000, Bill::StatusSynced)));
    // There is no "packid" here, unlike the task of the failed-save test, which has 110.
    Json task { { "id", 12 }, { "userid", uid.toStdString() }, { "createtime", 1700000000 }, { "type", 0 },
        { "count", 0 }, { "status", 1 },
        { "data",
            Json { { "start", "2026-01-01" },
                { "repeat", Json { { "type", "day" }, { "value", Json::array() } } }, { "bookid", kBook },
                { "cateid", 70 }, { "money", 9.0 }, { "time", "9:5" } } } };
    RepeatTaskListPage *list = listOfOnly(task);
    ASSERT_TRUE(list);
    RepeatTaskDetailPage *records = openRecordsOfFirstCard(list);
    ASSERT_TRUE(records);
    EXPECT_TRUE(records->emptyHint()->isVisible());
}

// Shows the dialog by itself, without the editor, to check the rule between its inputs and what
// the callback gets. Fee and coupon share one number, so one of them has to be empty: a positive
// number is a fee, a negative one a coupon.
TEST_F(RepeatTaskFlowTest, AmountDialogKeepsOneOfFeeAndCouponAndCancelPassesNothing)
{
    // Counted and not just flagged, so a second call for one confirm, or a call on Cancel, shows
    // up.
    int confirmed = 0;
    std::optional<std::pair<double, double>> result;
    BillMoneyInputDialog::Options o;
    o.billType = 2;
    // Total first, then the signed fee: the dialog opens with total 100, fee 2 and an empty
    // coupon.
    o.money = { 100, 2 };
    o.onMoneyConfirmed = [&](BillMoneyInputDialog::Money m) {
        ++confirmed;
        result = m;
    };
    BillMoneyInputDialog::show(home, o);
    BillMoneyInputDialog *dialog = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (dialog = find<BillMoneyInputDialog>(QStringLiteral("bill_money_input_dialog"))); }));
    EXPECT_EQ(dialog->totalInput()->lineEdit()->text(), "100");
    EXPECT_EQ(dialog->feeInput()->lineEdit()->text(), "2");
    EXPECT_TRUE(dialog->couponInput()->lineEdit()->text().isEmpty());
    // A coupon above 0 empties the fee; 0 empties nothing.
    dialog->couponInput()->lineEdit()->setFocus();
    QTest::keyClicks(dialog->couponInput()->lineEdit(), QStringLiteral("0"));
    EXPECT_EQ(dialog->feeInput()->lineEdit()->text(), "2");
    // The 0 is removed first, or the field would go on to read "04".
    QTest::keyClick(dialog->couponInput()->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(dialog->couponInput()->lineEdit(), QStringLiteral("4"));
    EXPECT_TRUE(dialog->feeInput()->lineEdit()->text().isEmpty());
    // The fee input's Enter confirms.
    dialog->feeInput()->lineEdit()->setFocus();
    QTest::keyClick(dialog->feeInput()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return confirmed == 1; }));
    // The coupon of 4 comes back as -4, and the total is the 100 typed, not the net 96.
    EXPECT_EQ(*result, std::make_pair(100.0, -4.0));
    // The content and its frame must both be gone before the dialog is shown again, or the next
    // lookup could find the old one.
    ASSERT_TRUE(waitFor([&] {
        return !find<BillMoneyInputDialog>(QStringLiteral("bill_money_input_dialog"))
            && !dialogNamed(QStringLiteral("bill_money_input"));
    }));

    // Cancel: nothing comes back.
    BillMoneyInputDialog::show(home, o);
    DVDialogV2 *frame = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (frame = dialogNamed(QStringLiteral("bill_money_input"))) && frame->cancelButton(); }));
    QTest::mouseClick(frame->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !dialogNamed(QStringLiteral("bill_money_input")); }));
    // Still the one call from the first dialog.
    EXPECT_EQ(confirmed, 1);
}

// The editor's amount and run-count dialogs as a keyboard user meets them:
// Enter applies and closes, Esc closes and changes nothing.
TEST_F(RepeatTaskFlowTest, TheEditorsDialogsApplyOnEnterAndCloseOnEsc)
{
    NamedRoutes::push(Routes::kRepeatTaskSubmit, {}, home);
    RepeatTaskSubmitPage *page = editor();
    ASSERT_TRUE(page);
    // Types into whichever field has the focus, then waits until the editor is on top again. Its
    // asserts end the lambda alone, so calls to it are wrapped in ASSERT_NO_FATAL_FAILURE.
    const auto typeInDialog = [&](const QString &name, const QString &text, Qt::Key key) {
        ASSERT_TRUE(waitFor([&] {
            // The focused field must lie inside the top route. While the dialog opens, focus can
            // still be on the page below, and the keys would go there.
            QWidget *f = QApplication::focusWidget();
            return topName() == name && f && qobject_cast<QLineEdit *>(f) && nav->top()->isAncestorOf(f);
        })) << "the dialog's field has the keys: "
            << name.toStdString();
        if (!text.isEmpty())
            QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_TRUE(waitFor([&] { return topName() == QLatin1String("RepeatTaskSubmitPage"); }))
            << name.toStdString() << " stays open";
    };

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_money_row")));
    ASSERT_NO_FATAL_FAILURE(
        typeInDialog(QStringLiteral("bill_money_input"), QStringLiteral("12"), Qt::Key_Return));
    EXPECT_DOUBLE_EQ(page->form().total, 12);
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_money_row")));
    // The dialog opens over an amount already applied, and Esc drops the typed 9, so the form
    // keeps 12.
    ASSERT_NO_FATAL_FAILURE(
        typeInDialog(QStringLiteral("bill_money_input"), QStringLiteral("9"), Qt::Key_Escape));
    EXPECT_DOUBLE_EQ(page->form().total, 12);

    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_end_row")));
    // This choice asks for a number of runs in a dialog of its own, and the answer ends up in
    // end->count.
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_end_sheet_2")));
    ASSERT_NO_FATAL_FAILURE(
        typeInDialog(QStringLiteral("text_field_dialog_v2"), QStringLiteral("5"), Qt::Key_Return));
    ASSERT_TRUE(page->form().end.has_value());
    EXPECT_EQ(page->form().end->count, 5);
    // The second time by the mouse, as a pointer user reaches it.
    ASSERT_NO_FATAL_FAILURE(clickThroughWindow(QStringLiteral("repeat_end_row")));
    ASSERT_NO_FATAL_FAILURE(clickThroughWindow(QStringLiteral("repeat_end_sheet_2")));
    ASSERT_NO_FATAL_FAILURE(
        typeInDialog(QStringLiteral("text_field_dialog_v2"), QStringLiteral("7"), Qt::Key_Escape));
    EXPECT_EQ(page->form().end->count, 5);
}

// Leaving an editor that holds an amount asks first, by "<" as by Esc;
// Cancel keeps it, Discard closes it without a request.
TEST_F(RepeatTaskFlowTest, LeavingAChangedEditorAsksFirst)
{
    NamedRoutes::push(Routes::kRepeatTaskSubmit, {}, home);
    // The last step destroys the page; the QPointer turning null is how the test sees that.
    QPointer<RepeatTaskSubmitPage> page = editor();
    ASSERT_TRUE(page);
    // The amount is entered once the guard is watching, so that the change cannot come too early
    // for it to notice.
    ASSERT_TRUE(waitFor([&] { return DiscardGuard::of(page) && DiscardGuard::of(page)->watching(); }));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("repeat_money_row")));
    ASSERT_TRUE(waitFor([&] { return topName() == QLatin1String("bill_money_input"); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("30"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return topName() == QLatin1String("RepeatTaskSubmitPage"); }));

    QWidget *back = page->findChild<QWidget *>(QStringLiteral("dv_app_bar_back_button"));
    ASSERT_TRUE(back);
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    ASSERT_TRUE(waitFor([&] { return topName() == QLatin1String("discard_input_confirm"); }));
    DVDialogV2 *question = dialogNamed(QStringLiteral("dv_dialog_v2"));
    ASSERT_TRUE(question && question->cancelButton());
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return topName() == QLatin1String("RepeatTaskSubmitPage"); }));
    EXPECT_DOUBLE_EQ(page->form().total, 30) << "Cancel keeps what was entered";

    // The question had the keyboard, so focus goes back to the page before Esc is sent to it.
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return topName() == QLatin1String("discard_input_confirm"); }));
    // Looked up again, because the first question was closed by Cancel and its pointer must not be
    // used any more.
    question = dialogNamed(QStringLiteral("dv_dialog_v2"));
    ASSERT_TRUE(question);
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page; }));
    // Covers the whole test: neither entering the amount nor discarding it may submit anything.
    EXPECT_TRUE(server.requestsTo("/repeat_task/submit").isEmpty());
}

TEST_F(RepeatTaskFlowTest, BillFlagRowShowsItsFlagAndReportsEveryConfirm)
{
    struct Case {
        int flag;
        QString label;
    };
    // Flag 3 is 1 and 2 together and has its own label. A value outside 0 to 3, here 7, gets that
    // same label, and 0 gets none.
    for (const Case &c : std::vector<Case> { { 0, QString() }, { 1, S::bill_flag_not_count() },
             { 2, S::bill_flag_not_budget() }, { 3, S::bill_flag_both() }, { 7, S::bill_flag_both() } })
        EXPECT_EQ(BillFlagSettingWidget::labelOf(c.flag), c.label) << c.flag;

    QList<std::pair<bool, int>> reports;
    BillFlagSettingWidget row(std::nullopt, 0, [&](bool on, int flag) { reports.append({ on, flag }); });
    EXPECT_EQ(row.flag(), 0);
    row.onResult(true, 2);
    // The same result a second time is reported again; the row does not filter out a confirm that
    // changes nothing.
    row.onResult(true, 2);
    EXPECT_EQ(row.flag(), 2);
    // Switched off in the sheet: the row keeps its flag, the editor hears (false, 0).
    row.onResult(false, 0);
    EXPECT_EQ(row.flag(), 2);
    EXPECT_EQ(reports, (QList<std::pair<bool, int>> { { true, 2 }, { true, 2 }, { false, 0 } }));
}
} // namespace
