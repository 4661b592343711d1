/*
 * Gives statistics tests a fixed zone, language and currency, and helpers for their data. A test
 * calls setNow if its result depends on today, builds bills with bill and at, and stores them with
 * save; category writes its row at once.
 */
#pragma once

#include "bean/book.h"
#include "common/records/bill.h"
#include "common/time/local_date.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "generated/l10n/s_base.h"
#include "support/bill_rows.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"

#include <memory>
#include <vector>

// Statistics over a scratch database: Berlin time (summer time from the last
// Sunday of March), English texts, base currency CNY, book 1 of the
// signed-in user, and a clock the test sets to a local date.
class StatDbFixture : public PresenterFixture {
protected:
    void SetUp() override
    {
        // The zone comes first, so the base fixture already starts in Berlin time. TearDown goes
        // in reverse, and the zone is released last.
        tz = std::make_unique<ScopedTimeZone>(kBerlinTz);
        PresenterFixture::SetUp();
        texts = std::make_unique<TextStateGuard>();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        SessionContext::instance().setBaseCurrency(QStringLiteral("CNY"));
    }
    void TearDown() override
    {
        texts.reset();
        PresenterFixture::TearDown();
        tz.reset();
    }

    void setNow(int y, int m, int d, int h = 12)
    {
        // The old clock must go before the new one is made; otherwise its destructor would run
        // after the new clock had started. The clock takes milliseconds, hence the factor 1000.
        clock.reset();
        clock = std::make_unique<ScopedManualClock>(localSeconds(y, m, d, h) * 1000);
    }

    // Not stored in the database.
    Book book(qint64 id = 1, std::optional<QString> range = std::nullopt) const
    {
        Book b(id, uid);
        b.name = QStringLiteral("Book");
        if (range)
            b.config = BookConfig(range);
        return b;
    }

    Bill bill(qint64 id, int type, double money, qint64 time, std::optional<qint64> cate = std::nullopt)
    {
        Bill b = billAt(id, uid, 1, type, money, time, Bill::StatusSynced);
        b.userName = QStringLiteral("Amy");
        b.cateid = cate;
        return b;
    }

    void category(qint64 id, const char *name, int type, qint64 parent = -1, int level = 1)
    {
        Json row = Json::object();
        row["id"] = id;
        row["name"] = name;
        row["type"] = type;
        row["bookid"] = 1;
        row["parentid"] = parent;
        row["level"] = level;
        row["userid"] = uid.toStdString();
        putRow(QStringLiteral("category"), row);
    }

    // Returns once the write has finished, so a following read finds the bills.
    void save(std::vector<Bill> bills) { awaitTask(BillDao().saveAll(std::move(bills))); }

    // Noon keeps a bill clear of the day's edges.
    static qint64 at(int y, int m, int d, int h = 12, int mi = 0) { return localSeconds(y, m, d, h, mi); }

    std::unique_ptr<ScopedTimeZone> tz;
    std::unique_ptr<TextStateGuard> texts;
};
