/*
 * Gives the entry page tests a presenter over known accounts, a view that records what it is told,
 * and helpers that read the database back. A test usually calls open(), types an amount, starts a
 * save on the presenter, waits in finish(), and then compares lastSaved, the view and the
 * balances. The presenter keeps a pointer to the fixture's view, and the default success callback
 * captures the fixture, so a presenter must not outlive the fixture.
 */
#pragma once

#include "../snyc/sync_fixture.h"
#include "bean/asset.h"
#include "common/money/decimal.h"
#include "common/records/category.h"
#include "core/bill/calculate_panel_state.h"
#include "core/bill/submit_bill_presenter.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_bus.h"
#include "database/asset_dao.h"
#include "utils/money/dv_money_formatter.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

// What the entry page was told.
class RecordingView : public SubmitBillView {
public:
    void toast(const QString &text) override { toasts << text; }
    void toastError(const QString &text) override { errors << text; }
    void setKeypadText(const QString &text) override { keypad = text; }
    // The optional is kept as it came, so a test can tell a call without a source from one with an
    // empty text.
    void openCurrencyConversion(const std::optional<QString> &source) override { conversions << source; }
    void announce(const QString &text) override { announced << text; }
    void refresh() override { ++refreshes; }
    void closePage() override { closed = true; }

    QStringList toasts;
    QStringList errors;
    QString keypad;
    QList<std::optional<QString>> conversions;
    QStringList announced;
    int refreshes = 0;
    bool closed = false;
};

// A signed-in user on the stand-in server, a fresh database with a few
// accounts of that user, and the entry page's presenter over them.
class BillEntryFixture : public SyncFixture {
public:
    static constexpr qint64 A = 101; // cash, 100
    static constexpr qint64 B = 102; // bank, 50
    static constexpr qint64 C = 103; // credit card, -500, repaid at 1000
    static constexpr qint64 U = 104; // dollars, 20
    static constexpr qint64 kSpendCate = 7;
    static constexpr qint64 kIncomeCate = 8;

    void SetUp() override
    {
        SyncFixture::SetUp();
        // The separators the start-up fixes before any amount is typed.
        DVMoneyFormatter::initFromNative();
        // The coupon chip is shown.
        UserApiConfigs::updateUserSwitch(QStringLiteral("couponon"), 1);
        putAccount(A, 100);
        putAccount(B, 50);
        putAccount(C, -500, std::nullopt, Asset::typeCredit, 1000);
        putAccount(U, 20, QStringLiteral("USD"));
    }

    // Inserts the account or replaces the one with the same id, so a test can call it again to
    // change a starting balance. A failed insert ends only this helper, not the SetUp() or test
    // that called it.
    void putAccount(qint64 id, double money, std::optional<QString> currency = std::nullopt,
        int type = Asset::typeCommon, std::optional<qint64> lastPayTime = std::nullopt)
    {
        Asset a(heldUser());
        a.assetId = id;
        a.name = QStringLiteral("acct%1").arg(id);
        a.icon = QStringLiteral("ic");
        a.money = money;
        a.type = type;
        a.currency = currency;
        a.lastPayTime = lastPayTime;
        ASSERT_TRUE(awaitTask(AssetDao().insertOrReplace(a)));
    }

    std::optional<Asset> account(qint64 id) { return awaitTask(AssetDao().findById(id)); }
    // A missing account gives NaN, which equals nothing, not even itself. A comparison with an
    // expected balance therefore fails instead of passing for an account at zero.
    double balance(qint64 id)
    {
        const auto a = account(id);
        return a ? a->money : std::nan("");
    }
    // Takes all four accounts at once, so a test also notices a change to an account that the bill
    // should have left alone.
    std::map<qint64, double> balances()
    {
        return { { A, balance(A) }, { B, balance(B) }, { C, balance(C) }, { U, balance(U) } };
    }
    std::optional<Bill> stored(qint64 id) { return awaitTask(BillDao().findById(id, false, false)); }
    // The table name is joined into the SQL as it stands, so pass only literal names of tables
    // that have an id column.
    int rowCount(const QString &table)
    {
        return awaitTask(DBProvider::db().run<int>([table](SqlConnection &c) {
            return int(c.rawQuery(QStringLiteral("SELECT id FROM ") + table).size());
        }));
    }
    // Sorted by logid, so tests can rely on the position of a row.
    std::vector<Json> logRows()
    {
        return awaitTask(DBProvider::db().run<std::vector<Json>>([](SqlConnection &c) {
            return c.query(QStringLiteral("user_log"), QString(), {}, QStringLiteral("logid"));
        }));
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The fallback
    // record lets the test run on to its end after the failure is reported.
    Asset accountRecord(qint64 id)
    {
        auto a = account(id);
        EXPECT_TRUE(a.has_value());
        return a.value_or(Asset(heldUser()));
    }

    // A callback given by the test is kept, and then lastSaved stays unset. The account fetch is
    // replaced before init() runs. Both categories are set after init(), because they take the
    // book id that the presenter reports.
    std::unique_ptr<SubmitBillPresenter> open(SubmitBillArgs args = {})
    {
        if (!args.onSuccess)
            args.onSuccess = [this](const Bill &b) { lastSaved = b; };
        auto p = std::make_unique<SubmitBillPresenter>(std::move(args), &view);
        p->setAssetFetch({});
        awaitTask(p->init());
        p->setCategory(category(kSpendCate, 0, p->book().bookId));
        p->setCategory(category(kIncomeCate, 1, p->book().bookId));
        return p;
    }
    // The type is 0 for the spending category and 1 for the income category, as open() passes
    // them.
    static Category category(qint64 id, int type, qint64 bookId)
    {
        Category c(type);
        c.id = id;
        c.bookId = bookId;
        c.name = QStringLiteral("cate%1").arg(id);
        return c;
    }

    // Arguments of an opening, written by `fill`.
    static SubmitBillArgs args(const std::function<void(SubmitBillArgs &)> &fill)
    {
        SubmitBillArgs a;
        fill(a);
        return a;
    }

    // Waits for the save that `onSave` started; its outcome.
    bool finish(SubmitBillPresenter &p)
    {
        // A save that was refused or has already ended would send no further signal, and the loop
        // would then wait for the whole timeout.
        if (!p.saving())
            return false;
        bool ok = false;
        QEventLoop loop;
        // The loop is the context object, so the connection ends with it and the lambda cannot
        // touch these locals later.
        QObject::connect(&p, &SubmitBillPresenter::saveFinished, &loop, [&](bool r) {
            ok = r;
            loop.quit();
        });
        // Ends the wait after ten seconds. The result then stays false, and the check below
        // reports a save that is still running.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_FALSE(p.saving()) << "the save did not end";
        return ok;
    }

    // Types an amount as the keypad reports it.
    static void amount(SubmitBillPresenter &p, const QString &text)
    {
        // Passes both the calculated value and the raw text, so an expression reaches the
        // presenter in both forms.
        p.onKeypadValueChanged(CalculatePanelState::calculateValue(text), text);
    }

    // The last saved bill, as `bill.add` or `bill.edit` carried it.
    std::optional<Bill> lastSaved;
    RecordingView view;
};
