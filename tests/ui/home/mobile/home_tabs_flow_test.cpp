#include "../../../core/core/snyc/sync_fixture.h"
#include "account/account_manager.h"
#include "bean/category.h"
#include "book/book_manager.h"
#include "core/clock/clock.h"
#include "core/configkit/config_kit.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_mobile_rules.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/l10n/app_locale.h"
#include "core/notice/change_log_rows.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "generated/l10n/s_base.h"
#include "ui/base/dv_tappable.h"
#include "ui/home/home_page.h"
#include "ui/home/mobile/home_asset_sub_page_v2.h"
#include "ui/home/mobile/home_mine_sub_page_v2.h"
#include "ui/home/mobile/home_page_for_mobile_v2.h"
#include "ui/home/mobile/home_stat_sub_page_v2.h"
#include "ui/main/app_shell.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"
#include "utils/decimal.h"

#include <QApplication>
#include <QListView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The app as it starts in a narrow window, through the shipped start-up
// wiring, over a scratch database and settings file, signed in on the API
// stand-in with one book of two categories.
class HomeTabsFlowTest : public SyncFixture {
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
    // With DOVANE_SHOT_DIR set, the window as it looks now, for a person to look at.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
        if (!dir.isEmpty())
            window->grab().save(dir + QLatin1Char('/') + name);
    }

    void tap(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    template<typename T = QWidget> T *find(const QString &name) const { return nav()->findChild<T *>(name); }

    std::unique_ptr<MainWindow> window;
};

TEST_F(HomeTabsFlowTest, TheTabsOfTheStartedAppShowTheirData)
{
    // Two expenses and an income of this month in the current book.
    const qint64 now = nowSeconds();
    std::vector<Bill> bills;
    const double amounts[] = { 12.5, 7.25, 300 };
    for (int i = 0; i < 3; ++i) {
        Bill b;
        b.id = 900 + i;
        b.userid = uid;
        b.bookId = kBook;
        b.type = i == 2 ? Bill::Income : Bill::Spend;
        b.cateid = i == 2 ? 71 : 70;
        b.money = amounts[i];
        b.time = now - 60 * (i + 1);
        b.createtime = b.time;
        b.updatetime = b.time;
        b.status = Bill::StatusSynced;
        bills.push_back(b);
    }
    awaitTask(BillDao().saveAll(bills));
    start();
    ASSERT_TRUE(waitFor([&] { return window->findChild<HomePageForMobileV2 *>() != nullptr; }));
    auto &switches = HomeSwitchProviders::instance();
    switches.minimalBottomNavigationProvider.set(false);
    switches.assetSwitchProvider.set(true);
    pumpEvents(20);

    // The statistics tab by its tab button: the month's sums.
    tap(find<QWidget>(QStringLiteral("home_tab_stat")));
    HomeStatSubPageV2 *stat = nullptr;
    ASSERT_TRUE(waitFor([&] {
        stat = window->findChild<HomeStatSubPageV2 *>();
        return stat && stat->isVisible() && stat->resultCount() > 0;
    }));
    EXPECT_DOUBLE_EQ(stat->statistics().getTotalSpend(), Decimal::add(12.5, 7.25));
    EXPECT_DOUBLE_EQ(stat->statistics().getTotalIncome(), 300);
    shot(QStringLiteral("tabs_stat.png"));

    // The asset tab is the tab's own page, not the account list page.
    tap(find<QWidget>(QStringLiteral("home_tab_asset")));
    ASSERT_TRUE(waitFor([&] {
        auto *asset = window->findChild<HomeAssetSubPageV2 *>();
        return asset && asset->isVisible() && !asset->loading();
    }));

    // The mine tab names the signed-in user.
    tap(find<QWidget>(QStringLiteral("home_tab_mine")));
    HomeMineSubPageV2 *mine = nullptr;
    ASSERT_TRUE(waitFor([&] {
        mine = window->findChild<HomeMineSubPageV2 *>();
        return mine && mine->isVisible();
    }));
    EXPECT_EQ(mine->userName(), QStringLiteral("Amy"));
}

} // namespace
