#pragma once

#include "../../core/core/snyc/sync_fixture.h"
#include "account/account_manager.h"
#include "book/book_manager.h"
#include "common/records/category.h"
#include "core/configkit/config_kit.h"
#include "core/home_page/home_budget_providers.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_switch_providers.h"
#include "core/home_page/home_time_provider.h"
#include "core/home_page/left_side_index_provider.h"
#include "core/home_page/weekly_entry_stat_notifier.h"
#include "core/homeactive/home_activity_provider.h"
#include "core/l10n/app_locale.h"
#include "core/network/requests_in_flight.h"
#include "core/notice/change_log_rows.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/routes/route_names.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "generated/l10n/s_base.h"
#include "support/bill_rows.h"
#include "ui/billentry/category/choose_category_page.h"
#include "ui/billentry/category_grids_loaded.h"
#include "ui/billentry/submit_bill_page.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/main/app_shell.h"
#include "ui/main/main_window.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QApplication>
#include <QListView>
#include <QTest>

#include <functional>
#include <memory>

// The app as it starts, through the shipped start-up wiring, over a scratch
// database and settings file, its requests going to the API stand-in.
class AppFlowFixture : public SyncFixture {
protected:
    static constexpr qint64 kBook = 7;

    void SetUp() override
    {
        SyncFixture::SetUp();
        // The server names her as the held account does: the start's profile
        // reply must not rename her while a test reads her name.
        peer->renameUser(uid, QStringLiteral("Amy"));
        // The stand-in numbers its users alike in every test: a user must not
        // find an earlier test's last sync and be throttled.
        DataSyncerV2::instance().resetForTest();
        // A start of the program opens on the bills, whatever an earlier
        // suite in this process left the wide home's place at.
        LeftSideIndexProvider::resetForTest();
        // This build's change log was seen before; its sheet would cover the home.
        KV::saveSysBool(upgradeLogShownKey(QString::fromLatin1(DeviceInfoCompat::kBuildNumber)), true);
        // The remote configuration comes from the stand-in too (which has none).
        KV::saveSysString(QString::fromLatin1(ConfigKit::kCurUrlKey), server.baseUrl() + "/configkit.json");
    }
    void TearDown() override
    {
        window.reset();
        pumpEvents(20);
        // Work still out (the start's background requests belong to no page)
        // ends here, under this test's session. A reply read in the next
        // test's set-up applied this test's user record there, to the same
        // user id but without its token: that test started signed out.
        // The no-op on the database thread comes back after every job queued
        // before it, and what those jobs resume may post again.
        for (int round = 0; round < 5; ++round) {
            pumpUntil([] { return requestsInFlight() == 0; });
            awaitTask(DBProvider::db().run<void>([](SqlConnection &) {}));
            if (requestsInFlight() == 0)
                break;
        }
        DataSyncerV2::instance().interrupt();
        AccountManager::resetForTest();
        BookManager::resetForTest();
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        LeftSideIndexProvider::resetForTest();
        HomeActivityProvider::instance().resetForTest();
        WeeklyEntryStatNotifier::resetForTest();
        homeBudgetEnableProvider().resetForTest();
        ThemeState::instance().setThemeId(QString());
        S::load(AppLocale::of(QStringLiteral("en")));
        SyncFixture::TearDown();
    }

    // The user's book "Daily", chosen as the current one.
    void seedBook()
    {
        Book book(kBook, uid);
        book.name = QStringLiteral("Daily");
        book.cover = QStringLiteral("-");
        awaitTask(BookDao().update(book));
        KV::saveUserInt(BookManager::kCurrentBookKey, kBook);
    }
    // In that book, one root category a type: "Food" (70) spends, "Salary" (71) earns.
    void seedCategories()
    {
        for (const int type : { 0, 1 }) {
            Category root(type);
            root.id = 70 + type;
            root.bookId = kBook;
            root.name = type == 0 ? QStringLiteral("Food") : QStringLiteral("Salary");
            std::vector<Category> roots { root };
            awaitTask(CategoryDao().saveNewList(uid, roots, type, true));
        }
    }

    // The held account is this fixture's user, "Amy"; requests keep going to the stand-in.
    std::function<void()> heldAccount() const
    {
        const QString user = uid;
        const std::optional<QString> token = heldToken();
        return [user, token] {
            Json record = Json::object();
            record["id"] = user.toStdString();
            record["name"] = "Amy";
            AccountManager::instance().onPreLogin(record, token);
        };
    }
    void startApp(QSize size, std::function<void()> readAccount)
    {
        AppShellHooks h = AppShell::defaultHooks();
        h.init.readAccount = std::move(readAccount);
        h.init.installProxyOverride = [] {};
        h.init.schedule = [](int, std::function<void()>) {};
        h.initCatcher = {};
        h.upgradeWindowDelayMs = upgradeWindowDelayMs;
        window.reset(awaitTask(AppShell::start(h, size), 30000));
        ASSERT_TRUE(window);
        // The test screen is smaller than a desktop window: size it as a user would.
        window->resize(size);
        pumpEvents(5);
        // The interface texts in English, whatever the system's language.
        S::load(AppLocale::of(QStringLiteral("en")));
        QApplication::setActiveWindow(window.get());
    }

    bool waitFor(const std::function<bool()> &done, int ms = 8000)
    {
        pumpUntil(done, ms);
        return done();
    }
    // The narrow home with all its tabs and the accounts tab, chosen as a
    // user does: stored for the user, so an account refresh keeps it.
    void chooseFullNavigationWithAccounts()
    {
        KV::saveUserBool(QStringLiteral("home_minimal_bottom_navigation"), false);
        auto &switches = HomeSwitchProviders::instance();
        switches.minimalBottomNavigationProvider.set(false);
        switches.assetSwitchProvider.set(true);
    }
    // The shown widget of that name, the newest when a rebuilt one lingers.
    template<typename T = QWidget> T *shownNamed(const QString &name) const
    {
        T *found = nullptr;
        for (T *w : window->findChildren<T *>(name))
            if (w->isVisible())
                found = w;
        return found;
    }
    template<typename T> T *shownOf() const
    {
        for (T *w : window->findChildren<T *>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    Navigator *nav() const { return window->navigator(); }
    QString topName() const { return nav()->top() ? nav()->top()->name() : QString(); }
    // Anywhere in the navigator's routes.
    template<typename T = QWidget> T *find(const QString &name) const { return nav()->findChild<T *>(name); }
    void tap(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // With DOVANE_SHOT_DIR set, the window as it looks now, for a person to look at.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
        if (!dir.isEmpty())
            window->grab().save(dir + QLatin1Char('/') + name);
    }

    // The amounts of the bill rows, top down.
    static QList<double> billMoney(const BillListModel *m)
    {
        return billRowValues(m, [](const Bill &b) { return b.money; });
    }
    // A click on the first bill row (past the headers), as a user's.
    static void clickFirstBill(QListView *list, const BillListModel *m)
    {
        int row = -1;
        for (int r = 0; r < m->rowCount() && row < 0; ++r)
            if (m->rowAt(r).bill)
                row = r;
        ASSERT_GE(row, 0);
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    }

    // The entry page once it is on top and its category grids have loaded, focused.
    SubmitBillPage *entryPage()
    {
        if (!waitFor([&] { return nav()->top() && nav()->top()->name() == Routes::kSubmitBill; }))
            return nullptr;
        auto *page = qobject_cast<SubmitBillPage *>(nav()->top()->content());
        if (!page)
            return nullptr;
        waitFor([&] { return shownCategoryGridsLoaded(page); });
        page->setFocus();
        return page;
    }
    // On the entry page once it is up: `amount` by keys, saved with Enter.
    void saveEntry(const QList<Qt::Key> &amount)
    {
        SubmitBillPage *page = entryPage();
        ASSERT_TRUE(page) << "on top: " << topName().toStdString();
        keys(page, amount);
        keys(page, { Qt::Key_Return });
    }
    // Taps the named control once it is there.
    void tapOnceShown(const QString &name)
    {
        ASSERT_TRUE(waitFor([&] { return find(name) != nullptr; })) << name.toStdString();
        tap(find(name));
    }
    // From the open detail sheet: delete, and confirm.
    void deleteShownBill()
    {
        ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("transaction_delete_button")));
        ASSERT_NO_FATAL_FAILURE(tapOnceShown(QStringLiteral("confirm_delete_button")));
    }
    // Clears the amount field and types 30.
    static QList<Qt::Key> amount30()
    {
        return { Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace,
            Qt::Key_Backspace, Qt::Key_3, Qt::Key_0 };
    }
    static QList<Qt::Key> amount12_5() { return { Qt::Key_1, Qt::Key_2, Qt::Key_Period, Qt::Key_5 }; }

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

    std::unique_ptr<MainWindow> window;
    int upgradeWindowDelayMs = AppShellHooks().upgradeWindowDelayMs;
};
