#include "core/routes/route_names.h"
#include "ui/billpreview/bill_flag_dialog.h"

#include "bean/book.h"
#include "bill_preview_fixture.h"
#include "core/config/user_api_configs.h"
#include "generated/l10n/s.h"
#include "ui/billfilter/baoxiao_pack_detail_page.h"
#include "ui/billfilter/bill_list_by_bill_flag.h"
#include "ui/navigator/overlay.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/switch_v2.h"

#include <QDateTime>
#include <QLabel>
#include <QListView>

namespace {

class BillFlagDialogTest : public BillPreviewFixture {
protected:
    struct Result {
        bool called = false;
        bool on = true;
        int flag = -1;
    };
    BillFlagDialog *openDialog(int flag, std::optional<int> type, Result &r)
    {
        task = std::make_unique<QCoro::Task<QVariant>>(
            BillFlagDialog::show(home, flag, type, [&r](bool on, int f) {
                r.called = true;
                r.on = on;
                r.flag = f;
            }));
        EXPECT_TRUE(waitFor([&] { return find(QStringLiteral("bill_flag_dialog")) != nullptr; }));
        return find<BillFlagDialog>(QStringLiteral("bill_flag_dialog"));
    }
    std::unique_ptr<QCoro::Task<QVariant>> task;
};

TEST_F(BillFlagDialogTest, MarksAreToggledAndConfirmedOrTheFeatureIsSwitchedOff)
{
    Result r;
    BillFlagDialog *d = openDialog(3, Bill::Spend, r);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->notBudgetRow(), nullptr);
    EXPECT_TRUE(d->notCountRow()->isChecked());
    EXPECT_TRUE(d->notBudgetRow()->isChecked());
    tap(d->notCountRow());
    EXPECT_FALSE(d->notCountRow()->isChecked());
    tap(find(QStringLiteral("bill_flag_confirm")));
    ASSERT_TRUE(waitFor([&] { return r.called; }));
    EXPECT_TRUE(r.on);
    EXPECT_EQ(r.flag, 2);
    // The next dialog is found by name: this one must be gone first.
    ASSERT_TRUE(waitFor([&] { return !find(QStringLiteral("bill_flag_dialog")); }));

    // An income bill has only the not-counted row.
    Result income;
    d = openDialog(1, Bill::Income, income);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->notBudgetRow(), nullptr);

    // Switching off, cancelled: the switch comes back on, the marks stay.
    tap(d->featureSwitch());
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("confirm_delete_button")) != nullptr; }));
    EXPECT_FALSE(d->featureSwitch()->value());
    tap(d->notCountRow());
    EXPECT_TRUE(d->notCountRow()->isChecked()) << "rows do not toggle while the switch is off";
    tap(find(QStringLiteral("dialog_v2_cancel_button")));
    EXPECT_TRUE(d->featureSwitch()->value());
    EXPECT_TRUE(UserApiConfigs::isBillFlagOpen());
    EXPECT_FALSE(income.called);

    // Switching off, confirmed: the callback gets off and no marks, the switch is stored.
    tap(d->featureSwitch());
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("confirm_delete_button")) != nullptr; }));
    tap(find(QStringLiteral("confirm_delete_button")));
    ASSERT_TRUE(waitFor([&] { return income.called; }));
    EXPECT_FALSE(income.on);
    EXPECT_EQ(income.flag, 0);
    EXPECT_FALSE(UserApiConfigs::isBillFlagOpen());
    EXPECT_TRUE(waitFor([&] { return !find(QStringLiteral("bill_flag_dialog")); }));
}

TEST_F(BillFlagDialogTest, FlaggedListLoadsItsModeAndFollowsBillEvents)
{
    const qint64 inside = QDateTime(QDate(2024, 3, 10), QTime(12, 0)).toSecsSinceEpoch();
    for (const auto &[id, flag] : std::vector<std::pair<qint64, qint64>> { { 1, 2 }, { 2, 2 }, { 3, 1 } }) {
        Bill b = bill(id);
        b.time = inside + id;
        b.setFlag(flag);
        saveLocal(b);
    }
    BillListFilterOptions o;
    o.sheet.title = QStringLiteral("given");
    o.dateFilter = DateFilter::create(2024, 3);
    auto *books = new BookFilter(Book(1, heldUser()), home);
    o.bookFilter = books;
    // Only not-in-budget bills in the statistics: mode 2, a plain title.
    auto *sheet = new BillListByBillFlag(o, 12, 0, 0);
    pushOverlay(home, OverlayKind::Sheet, sheet);
    EXPECT_EQ(sheet->mode(), 2);
    EXPECT_FALSE(sheet->showsSegments());
    EXPECT_EQ(sheet->titleText(), S::bill_flag_not_budget() + S::bill_list_sheet_title_suffix());
    ASSERT_TRUE(waitFor([&] { return sheet->itemCount() == 2; }));

    // A delete elsewhere drops the row without a reload; a delete without a bill changes nothing.
    eventBus().sendEvent(QStringLiteral("bill.delete"));
    EXPECT_EQ(sheet->itemCount(), 2);
    eventBus().sendEvent(QStringLiteral("bill.delete"), QVariant::fromValue(bill(2)));
    EXPECT_EQ(sheet->itemCount(), 1);
    EXPECT_EQ(sheet->items().first().id, 1);

    // An edit reloads from the table.
    Bill third = bill(4);
    third.time = inside + 4;
    third.setFlag(3);
    saveLocal(third);
    eventBus().sendEvent(QStringLiteral("bill.edit"), QVariant::fromValue(third));
    EXPECT_TRUE(waitFor([&] { return sheet->itemCount() == 3; })) << "bill 2 is still stored, 4 is new";
}

TEST_F(BillFlagDialogTest, PackPageTitleCountsRecordsOnlyAboveFive)
{
    EXPECT_EQ(BaoxiaoPackDetailPage::titleFor(5), S::ed_baoxiao_pack_detail());
    EXPECT_EQ(BaoxiaoPackDetailPage::titleFor(6), S::ed_baoxiao_pack_detail() + "(6)");

    // A pack whose records are all gone shows only the note.
    Bill packRow = bill(90);
    packRow.type = Bill::BaoxiaoPack;
    packRow.packId = 77;
    auto *page = new BaoxiaoPackDetailPage(packRow);
    nav->pushPage(page, Routes::kBaoxiaoPackDetail);
    pumpEvents(200);
    EXPECT_TRUE(page->records().isEmpty());
    EXPECT_FALSE(page->list()->isVisible());
    EXPECT_TRUE(page->note()->isVisible());
}

} // namespace
