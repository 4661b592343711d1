#pragma once

#include "book/book_manager.h"
#include "common/records/record_services.h"
#include "common/time/local_date.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/home_time_provider.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/startup/service_wiring.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "support/bill_rows.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/theme/theme_state.h"

#include <functional>

// A home page's data over a scratch database: a signed-in user with books
// and bills, in Berlin time on 14 March 2024, on the light theme.
class HomeBookFixture : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        clock->clock->setMs(localSeconds(2024, 3, 14, 12) * 1000);
        ThemeState::instance().setThemeId(kThemeIdLight);
        // The bill titles read the record texts as the shipped wiring gives them.
        RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        // No throttle or sync time left over from another test.
        DataSyncerV2::instance().reset();
    }
    void TearDown() override
    {
        HomeTimeProvider::resetForTest();
        HomeDataProvider::resetForTest();
        PresenterFixture::TearDown();
    }

    // Stores book `id` and makes it the current one.
    Book holdBook(qint64 id)
    {
        Book book(id, uid);
        book.name = QStringLiteral("Book %1").arg(id);
        book.cover = QStringLiteral("-");
        awaitTask(BookDao().update(book));
        bookManager().switchBook(book, false);
        return book;
    }
    Bill putBill(qint64 id, qint64 book, qint64 time, double money, int type = Bill::Spend)
    {
        const Bill b = billAt(id, uid, book, type, money, time, Bill::StatusChanged);
        awaitTask(BillDao().insertOrReplace(b));
        return b;
    }
    // Bills 1 to 3 of book 7 in March, 4 of February, 5 of book 8.
    void putMarchBills()
    {
        putBill(1, 7, localSeconds(2024, 3, 2, 9), 12.3);
        putBill(2, 7, localSeconds(2024, 3, 2, 18), 0.07);
        putBill(3, 7, localSeconds(2024, 3, 10, 8), 2500, Bill::Income);
        putBill(4, 7, localSeconds(2024, 2, 20, 8), 40); // last month
        putBill(5, 8, localSeconds(2024, 3, 3, 8), 60); // another book
    }
    // The ids of the bill rows, top down.
    static QList<qint64> billIds(const BillListModel *m)
    {
        return billRowValues(m, [](const Bill &b) { return b.id; });
    }
    // Until the page's background reload has shown `done` (five seconds at most).
    void waitUntil(const std::function<bool()> &done)
    {
        pumpUntil([&] { return done(); }, 5000);
    }

    ScopedTimeZone zone { kBerlinTz };
};
