// Pictures of the second-generation detail sheet and a bill-list sheet, over
// a scratch database of their own so linked bills and lists are read.
#include "bean/filter/book_filter.h"
#include "common/records/bill.h"
#include "core/database/database.h"
#include "core/session/session_context.h"
#include "preview_registry.h"
#include "preview_samples.h"
#include "ui/billpreview/bill_preview_bind_bills_layout.h"
#include "ui/billpreview/v2/bill_preview_sheet_v2.h"
#include "ui/billsheets/bill_list_by_member_v2.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {
// The session account, the sample bills and the book filter all use this one id. The lists read
// the signed-in user's bills, so a different id in one place would leave them without rows.
constexpr const char *kUser = "preview-user";

// Gives a full hour of a day in December 2024, in local time. memberSheet() filters on that same
// month.
qint64 at(int day, int hour)
{
    return QDateTime(QDate(2024, 12, day), QTime(hour, 0)).toSecsSinceEpoch();
}

// The creation time is an hour after the bill's own time, 13:00 against 12:00. Book 1 is the book
// that memberSheet() filters on.
Bill base(qint64 id, int type, double money, int day)
{
    Bill b;
    b.id = id;
    b.userid = QString::fromLatin1(kUser);
    b.bookId = 1;
    b.type = type;
    b.money = money;
    b.time = at(day, 12);
    b.createtime = at(day, 13);
    b.status = Bill::StatusSynced;
    return b;
}

Category category(qint64 id, const char *name, int type = 0)
{
    Category c(type);
    c.id = id;
    c.name = QString::fromUtf8(name);
    return c;
}

Bill expense()
{
    return asLunch(base(1734000000000200001, Bill::Spend, 90, 12),
        { "餐饮", "现金", "和同事一起吃午饭，之后再分摊费用", "出差", "工作" }, 10);
}

Bill transfer()
{
    Bill b = base(1734000000000200002, Bill::Transfer, 98, 13);
    b.fromact = QStringLiteral("银行卡");
    b.targetact = QStringLiteral("钱包");
    b.assetid = 4;
    b.targetid = 5;
    b.setFeeOrCoupon(2);
    return b;
}

// This is one end of the link: refundsid names the refunded bill. The other end is the rfds map in
// refunded(), and both must agree on ids and amounts.
Bill refund(qint64 id, qint64 source, double money, int day)
{
    Bill b = base(id, Bill::Refund, money, day);
    b.fromact = QStringLiteral("现金");
    b.extra = BillExtra();
    b.extra->refundsid = source;
    return b;
}

Bill refunded()
{
    Bill b = base(1734000000000200003, Bill::Spend, 120, 10);
    b.category = category(8, "购物");
    b.cateid = 8;
    b.fromact = QStringLiteral("信用卡");
    b.assetid = 6;
    b.remark = QStringLiteral("外套");
    // The extra, and then rfds inside it, must hold a value before the arrow can reach into them.
    // The two entries, 30 and 20.5, stand for 50.5 refunded out of 120, and their keys are the ids
    // of the two refund bills inserted by scratch().
    b.extra = BillExtra();
    b.extra->rfds = IdAmounts();
    b.extra->rfds->set(1734000000000200004, 30);
    b.extra->rfds->set(1734000000000200005, 20.5);
    return b;
}

// One scratch database for every picture, filled once.
DBProvider &scratch()
{
    // Kept until the process ends: the database thread must outlive every picture.
    static auto *dir = new QTemporaryDir;
    // release() gives up the owning pointer, so no destructor closes the database when the process
    // exits. The directory must be created first, because the path comes from it.
    static DBProvider *db = DBProvider::createForFile(dir->filePath(QStringLiteral("preview.db"))).release();
    static auto *scope = new DBProvider::Scope(*db);
    (void)scope;
    static bool filled = false;
    if (!filled) {
        // Set before the work starts, because the waits below run an event loop and a nested call
        // must not fill the database a second time.
        filled = true;
        // The lists read the signed-in user's bills.
        SessionContext::instance().setAccount(QString::fromLatin1(kUser), QStringLiteral("preview"));
        QList<Bill> rows { expense(), transfer(), refunded(),
            refund(1734000000000200004, refunded().id, 30, 11),
            refund(1734000000000200005, refunded().id, 20.5, 12) };
        Bill income = base(1734000000000200006, Bill::Income, 8800, 9);
        income.category = category(9, "工资", 1);
        income.cateid = 9;
        rows << income;
        // Gives five lunches: 12.5 on day 2, 25 on day 3, and so on up to 62.5 on day 6. Their ids
        // end in 010 to 014, clear of the 001 to 006 used above.
        for (qint64 i = 0; i < 5; ++i) {
            Bill b = base(1734000000000200010 + i, Bill::Spend, 12.5 * (i + 1), 2 + i);
            b.category = category(7, "餐饮");
            b.cateid = 7;
            b.remark = QStringLiteral("午饭 %1").arg(i + 1);
            rows << b;
        }
        // Each insert is waited for before the next begins, so all rows are in place when
        // scratch() returns. The lambda owns its JSON copy and does not refer to the loop
        // variable.
        for (const Bill &b : rows)
            QCoro::waitFor(db->run<void>([row = b.toDbJson()](SqlConnection &c) {
                c.insert(QStringLiteral("user_bill"), row, true);
            }));
    }
    return *db;
}

// Lets the reads of the sheet finish before the picture is taken.
void settle(const std::function<bool()> &done)
{
    // Handles events until done() holds or three seconds have passed. Running out of time is not
    // reported; the picture then shows the sheet as it stands. The last pass handles events still
    // queued once the wait is over, such as repaints.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
}

QWidget *detail(const Bill &bill)
{
    // The database must be filled before the sheet is created, because the sheet reads linked
    // bills from it.
    scratch();
    auto *sheet = new BillPreviewSheetV2(bill);
    settle([sheet] {
        // The sections are found by object name, and the static_cast relies on that name being
        // given to BillLinkedSection widgets only. If there are none, the wait ends at once.
        for (auto *s : sheet->findChildren<QWidget *>(QStringLiteral("bill_preview_bind_bills")))
            if (static_cast<BillLinkedSection *>(s)->state() == BillLinkedSection::State::Loading)
                return false;
        return true;
    });
    return sheet;
}

QWidget *memberSheet()
{
    scratch();
    BillListFilterOptions o;
    o.sheet.title = QStringLiteral("Amy的账单");
    // All the sample bills fall between 2 and 13 December 2024, so this month covers every one of
    // them.
    o.dateFilter = DateFilter::create(2024, 12);
    o.bookFilter = new BookFilter(Book(1, QString::fromLatin1(kUser)));
    auto *sheet
        = new BillListByMemberV2(o, BookMember(1, QStringLiteral("Amy"), QString::fromLatin1(kUser)), 0);
    sheet->listView();
    return sheet;
}

// The bills passed here are built again by the same functions that filled the database, so their
// ids match the stored rows and the links can be followed.
PreviewRegistrar reg({
    { "bill_detail_v2_expense", [] { return detail(expense()); }, { 420, 760 } },
    { "bill_detail_v2_transfer", [] { return detail(transfer()); }, { 420, 560 } },
    { "bill_detail_v2_refunded", [] { return detail(refunded()); }, { 420, 760 } },
    { "bill_list_v2_member", memberSheet, { 420, 620 } },
});
} // namespace
