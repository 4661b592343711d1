#include "../../core/core/snyc/sync_fixture.h"
#include "account/account_manager.h"
#include "bean/category.h"
#include "book/book_manager.h"
#include "core/configkit/config_kit.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_mobile_rules.h"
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
#include "ui/home/list/main_bill_list_top_header_mobile.h"
#include "ui/home/mobile/home_bill_sub_page_v2.h"
#include "ui/home/mobile/home_page_for_mobile_v2.h"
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

// The app as it starts in a narrow window, through the shipped start-up
// wiring, over a scratch database and settings file, signed in on the API
// stand-in with one book of two categories.
class NarrowHomeFlowTest : public SyncFixture {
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
        window.reset(awaitTask(AppShell::start(h, QSize(420, 760)), 30000));
        ASSERT_TRUE(window);
        window->resize(420, 760);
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
    HomeBillSubPageV2 *billTab() const { return window->findChild<HomeBillSubPageV2 *>(); }
    QList<double> shownMoney() const
    {
        QList<double> out;
        const BillListModel *m = billTab()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->rowAt(r).bill)
                out << m->rowAt(r).bill->money;
        return out;
    }
    QString periodLine(int which) const
    {
        auto *header = qobject_cast<MainBillListTopHeaderMobile *>(
            billTab()->headCard(HomeMobileRules::kPeriodHeader));
        if (!header)
            return QString();
        const auto p = header->header()->preview();
        return which == 0 ? p.second.amount : p.first.amount;
    }
    void openFirstBill()
    {
        const BillListModel *m = billTab()->model();
        int row = -1;
        for (int r = 0; r < m->rowCount() && row < 0; ++r)
            if (m->rowAt(r).bill)
                row = r;
        ASSERT_GE(row, 0);
        QListView *list = billTab()->listView();
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }
    // With DOVANE_SHOT_DIR set, the window as it looks now, for a person to look at.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
        if (!dir.isEmpty())
            window->grab().save(dir + QLatin1Char('/') + name);
    }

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

TEST_F(NarrowHomeFlowTest, ABillAddedOnTheBillTabIsOpenedEditedAndDeletedFromItsDetailSheet)
{
    start();
    auto *home = window->findChild<HomePage *>();
    ASSERT_TRUE(home);
    ASSERT_EQ(home->layoutChoice().kind, HomeLayoutChoice::Kind::Mobile);
    ASSERT_TRUE(waitFor([&] { return billTab() && billTab()->loaded(); }));
    ASSERT_TRUE(window->findChild<HomePageForMobileV2 *>());
    EXPECT_TRUE(shownMoney().isEmpty());

    // Add: the floating add button (minimal navigation without the asset
    // tab) or the tab bar's, then keys.
    QWidget *add = find(QStringLiteral("add_transaction_button"));
    if (!add || !add->isVisible())
        add = find(QStringLiteral("home_tab_add_bill"));
    tap(add);
    SubmitBillPage *page = entryPage();
    ASSERT_TRUE(page);
    keys(page, { Qt::Key_1, Qt::Key_2, Qt::Key_Period, Qt::Key_5 });
    keys(page, { Qt::Key_Return });
    ASSERT_TRUE(waitFor([&] { return shownMoney() == QList<double> { 12.5 }; }))
        << "shown: " << shownMoney().size();
    EXPECT_EQ(periodLine(0), QStringLiteral("12.50"));
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();

    // Edit: the row opens the detail sheet, whose edit opens the entry page.
    openFirstBill();
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("transaction_edit_button")) != nullptr; }));
    EXPECT_EQ(topName(), QStringLiteral("BillPreviewSheetV2"));
    QTest::qWait(300);
    shot(QStringLiteral("narrow_home_detail_sheet.png"));
    tap(find(QStringLiteral("transaction_edit_button")));
    page = entryPage();
    ASSERT_TRUE(page);
    keys(page,
        { Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace,
            Qt::Key_3, Qt::Key_0 });
    keys(page, { Qt::Key_Return });
    ASSERT_TRUE(waitFor([&] { return shownMoney() == QList<double> { 30 }; }))
        << "shown: " << shownMoney().size();
    EXPECT_EQ(periodLine(0), QStringLiteral("30.00"));

    // Delete from the sheet, confirmed: the period is empty again.
    ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    openFirstBill();
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("transaction_delete_button")) != nullptr; }));
    tap(find(QStringLiteral("transaction_delete_button")));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("confirm_delete_button")) != nullptr; }));
    tap(find(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return shownMoney().isEmpty(); }));
    EXPECT_EQ(periodLine(0), QStringLiteral("0.00"));
    EXPECT_TRUE(waitFor([&] { return billTab()->headCard(HomeMobileRules::kEmptyHint) != nullptr; }));
}
} // namespace
