#include "../../core/core/snyc/sync_fixture.h"
#include "account/account_manager.h"
#include "bean/category.h"
#include "book/book_manager.h"
#include "core/configkit/config_kit.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/l10n/app_locale.h"
#include "core/notice/change_log_rows.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "generated/l10n/s_base.h"
#include "ui/base/dv_tappable.h"
#include "ui/billentry/category/choose_category_page.h"
#include "ui/billentry/submit_bill_page.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/home/home_page.h"
#include "ui/home/list/main_bill_list_for_pc.h"
#include "ui/home/pc/home_page_for_pc.h"
#include "ui/main/app_shell.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QApplication>
#include <QListView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The app as it starts, through the shipped start-up wiring, over a scratch
// database and settings file, signed in on the API stand-in with one book
// of two categories.
class WideHomeFlowTest : public SyncFixture {
protected:
    static constexpr qint64 kBook = 7;

    void SetUp() override
    {
        SyncFixture::SetUp();
        Book book(kBook, uid);
        book.name = QStringLiteral("Daily");
        book.cover = QStringLiteral("-");
        awaitTask(BookDao().update(book));
        KV::saveUserInt(BookManager::kCurrentBookKey, kBook);
        for (const int type : { 0, 1 }) {
            Category root(type);
            root.id = 70 + type;
            root.bookId = kBook;
            root.name = type == 0 ? QStringLiteral("Food") : QStringLiteral("Salary");
            std::vector<Category> roots { root };
            awaitTask(CategoryDao().saveNewList(uid, roots, type, true));
        }
        // This build's change log was seen before; its sheet would cover the home.
        KV::saveSysBool(upgradeLogShownKey(QString::fromLatin1(DeviceInfoCompat::kBuildNumber)), true);
        // The remote configuration comes from the stand-in too (which has none).
        KV::saveSysString(QString::fromLatin1(ConfigKit::kCurUrlKey), server.baseUrl() + "/configkit.json");
    }
    void TearDown() override
    {
        window.reset();
        pumpEvents(20);
        DataSyncerV2::instance().interrupt();
        AccountManager::resetForTest();
        BookManager::resetForTest();
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        LeftSideIndexProvider::resetForTest();
        ThemeState::instance().setThemeId(QString());
        S::load(AppLocale::of(QStringLiteral("en")));
        SyncFixture::TearDown();
    }

    void start()
    {
        AppShellHooks h = AppShell::defaultHooks();
        const QString user = uid;
        const std::optional<QString> token = heldToken();
        // The held account is this fixture's; requests keep going to the stand-in.
        h.init.readAccount = [user, token] {
            Json record = Json::object();
            record["id"] = user.toStdString();
            record["name"] = "Amy";
            AccountManager::instance().onPreLogin(record, token);
        };
        h.init.installProxyOverride = [] {};
        h.init.schedule = [](int, std::function<void()>) {};
        h.initCatcher = {};
        window.reset(awaitTask(AppShell::start(h, QSize(1400, 800)), 30000));
        ASSERT_TRUE(window);
        // The test screen is smaller than a desktop window: size it as a user would.
        window->resize(1400, 800);
        pumpEvents(5);
        // The interface texts in English, whatever the system's language.
        S::load(AppLocale::of(QStringLiteral("en")));
        QApplication::setActiveWindow(window.get());
    }
    bool waitFor(const std::function<bool()> &done, int ms = 8000)
    {
        for (int waited = 0; waited < ms && !done(); waited += 10)
            QTest::qWait(10);
        return done();
    }
    Navigator *nav() const { return window->navigator(); }
    QString topName() const { return nav()->top() ? nav()->top()->name() : QString(); }
    HomePageForPC *desktopHome() const { return window->findChild<HomePageForPC *>(); }
    QList<double> shownMoney() const
    {
        QList<double> out;
        const BillListModel *m = desktopHome()->billList()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->rowAt(r).bill)
                out << m->rowAt(r).bill->money;
        return out;
    }
    QString spent() const { return desktopHome()->totals()->preview().second.amount; }

    SubmitBillPage *entryPage()
    {
        if (!waitFor(
                [&] { return nav()->top() && nav()->top()->name() == QStringLiteral("SubmitBillPage"); }))
            return nullptr;
        auto *page = qobject_cast<SubmitBillPage *>(nav()->top()->content());
        if (!page)
            return nullptr;
        waitFor([&] {
            for (ChooseCategoryPage *g : page->findChildren<ChooseCategoryPage *>())
                if (g->loading())
                    return false;
            return true;
        });
        page->setFocus();
        return page;
    }
    // Keys go where the window's focus is, as a user's would.
    static void keys(SubmitBillPage *page, const QList<Qt::Key> &sequence)
    {
        for (const Qt::Key k : sequence) {
            QWidget *target = QApplication::focusWidget();
            if (!target || !page->isAncestorOf(target))
                target = page;
            QTest::keyClick(target, k);
        }
    }
    void tap(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    template<typename T = QWidget> T *find(const QString &name) const { return nav()->findChild<T *>(name); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(WideHomeFlowTest, ABillAddedByKeysShowsInTheListAndTotalsThenIsEditedAndDeleted)
{
    start();
    auto *home = window->findChild<HomePage *>();
    ASSERT_TRUE(home);
    ASSERT_EQ(home->layoutChoice().kind, HomeLayoutChoice::Kind::Desktop);
    ASSERT_TRUE(waitFor([&] { return desktopHome() != nullptr; }));
    QTest::qWait(200);
    EXPECT_TRUE(shownMoney().isEmpty());

    // Add: the new-bill button, then amount and save by keys.
    tap(find(QStringLiteral("add_transaction_button")));
    SubmitBillPage *page = entryPage();
    ASSERT_TRUE(page);
    keys(page, { Qt::Key_1, Qt::Key_2, Qt::Key_Period, Qt::Key_5 });
    keys(page, { Qt::Key_Return });
    ASSERT_TRUE(waitFor([&] { return shownMoney() == QList<double> { 12.5 }; }))
        << "shown: " << shownMoney().size();
    EXPECT_EQ(spent(), QStringLiteral("12.50"));
    EXPECT_TRUE(waitFor([&] { return nav()->depth() == 1; }))
        << "the entry page closes after the save; on top: " << topName().toStdString();

    // Edit: the row opens the preview, whose edit opens the entry page again.
    QListView *list = desktopHome()->billList()->view();
    const BillListModel *m = desktopHome()->billList()->model();
    int row = -1;
    for (int r = 0; r < m->rowCount() && row < 0; ++r)
        if (m->rowAt(r).bill)
            row = r;
    ASSERT_GE(row, 0);
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("transaction_edit_button")) != nullptr; }));
    tap(find(QStringLiteral("transaction_edit_button")));
    page = entryPage();
    ASSERT_TRUE(page);
    keys(page,
        { Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace,
            Qt::Key_3, Qt::Key_0 });
    keys(page, { Qt::Key_Return });
    ASSERT_TRUE(waitFor([&] { return shownMoney() == QList<double> { 30 }; }))
        << "shown: " << shownMoney().size();
    EXPECT_EQ(spent(), QStringLiteral("30.00"));

    // Delete from the preview, confirmed.
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("transaction_delete_button")) != nullptr; }));
    tap(find(QStringLiteral("transaction_delete_button")));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("confirm_delete_button")) != nullptr; }));
    tap(find(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return shownMoney().isEmpty(); }));
    EXPECT_EQ(spent(), QStringLiteral("0.00"));
}
} // namespace
