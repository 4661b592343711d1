/*
 * Gives bill list tests a fixed setting and short builders for their input. SetUp pins zone,
 * texts, records, base currency and clock, and TearDown releases the scoped objects in reverse
 * order, so a class that overrides either must call the base version. The free functions make
 * bills and attach refunds or reimbursements; the forms starting with "with" take the bill by
 * value and return the changed copy, so calls can be nested.
 */
#pragma once

#include "common/records/bill.h"
#include "common/records/record_services.h"
#include "common/time/local_date.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/session/session_context.h"
#include "generated/l10n/s_base.h"
#include "support/bill_rows.h"
#include "support/scoped_clock.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>
#include <memory>

// English texts, base currency CNY, Berlin time (with summer time) and a
// clock stopped at noon on Tuesday 12 March 2024.
class BillListEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        _tz = std::make_unique<ScopedTimeZone>(kBerlinTz);
        // Created before S::load, so the guard exists before this test changes the texts.
        _texts = std::make_unique<TextStateGuard>();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        RecordServices::reset();
        setBase(QStringLiteral("CNY"));
        setNow(2024, 3, 12);
    }
    void TearDown() override
    {
        _clock.reset();
        RecordServices::reset();
        _texts.reset();
        _tz.reset();
    }

    void setNow(int y, int m, int d, int h = 12)
    {
        // Ends the old clock first. Without this line the new one would be built while the old
        // still lived, and the old destructor would run last.
        _clock.reset();
        _clock = std::make_unique<ScopedManualClock>(localSeconds(y, m, d, h) * 1000);
    }

    static void setBase(const QString &code) { SessionContext::instance().setBaseCurrency(code); }

private:
    std::unique_ptr<ScopedTimeZone> _tz;
    std::unique_ptr<TextStateGuard> _texts;
    std::unique_ptr<ScopedManualClock> _clock;
};

// Returns seconds, while the manual clock takes milliseconds. The result depends on the local
// zone, so call it inside a test, after SetUp.
inline qint64 at(int y, int m, int d, int h = 12, int mi = 0, int s = 0)
{
    return localSeconds(y, m, d, h, mi, s);
}

inline Bill makeBill(qint64 id, int type, double money, qint64 time)
{
    Bill b;
    b.id = id;
    b.userid = "u1";
    b.type = type;
    b.money = money;
    b.time = time;
    b.updatetime = time;
    return b;
}

inline Category makeCategory(qint64 id, const QString &name, int type = 0)
{
    Category c(type);
    c.id = id;
    c.name = name;
    return c;
}

// Attaches refund bills of the given amounts (ids from 900 on).
inline void attachRefunds(Bill &bill, const QList<double> &amounts)
{
    // An existing extra is kept, so what it already holds survives.
    if (!bill.extra)
        bill.extra = BillExtra();
    bill.extra->rfds = IdAmounts();
    bill.refundBills = QList<Bill>();
    qint64 id = 900;
    for (double a : amounts) {
        // Map and bill share one id, which moves on only after both are stored: { 10, 20 } gives
        // 900 and 901.
        bill.extra->rfds->set(id, a);
        bill.refundBills->append(makeBill(id++, Bill::Refund, a, bill.time));
    }
}

// Attaches current-form reimbursement records of the given amounts.
inline void attachReimbursements(Bill &bill, const QList<double> &amounts)
{
    if (!bill.extra)
        bill.extra = BillExtra();
    bill.extra->bxs = IdAmounts();
    bill.baoxiaoBills = QList<Bill>();
    // Starting at 800 keeps up to 100 records clear of the refund ids, so one bill can carry both.
    qint64 id = 800;
    for (double a : amounts) {
        bill.extra->bxs->set(id, a);
        bill.baoxiaoBills->append(makeBill(id++, Bill::BaoxiaoRecord, a, bill.time));
    }
}

// Copies with one change, so a table row builds its bill in one expression.
inline Bill withRefunds(Bill bill, const QList<double> &amounts)
{
    attachRefunds(bill, amounts);
    return bill;
}
inline Bill withReimbursements(Bill bill, const QList<double> &amounts)
{
    attachReimbursements(bill, amounts);
    return bill;
}
inline Bill withFlag(Bill bill, qint64 flag)
{
    bill.setFlag(flag);
    return bill;
}
// The sign picks the meaning: 3 is a fee of 3, -3 a coupon of 3.
inline Bill withFeeOrCoupon(Bill bill, double value)
{
    bill.setFeeOrCoupon(value);
    return bill;
}
