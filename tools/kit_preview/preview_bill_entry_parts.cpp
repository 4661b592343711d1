// The bill entry page's parts: the category grid, the transfer sub-page, the option chips.
#include "preview_registry.h"

#include "core/bill/submit_bill_presenter.h"
#include "core/session/session_context.h"
#include "ui/billentry/category/choose_category_page.h"
#include "ui/billentry/chips/add_bill_action_chip.h"
#include "ui/billentry/chips/add_bill_choice_chip.h"
#include "ui/billentry/chips/entry_option_chip_widgets.h"
#include "ui/billentry/transfer/submit_trans_fee_layout.h"
#include "ui/billentry/transfer/transfer_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The level follows from the parent: cate(11, "Breakfast", 1) gets level 2, while cate(2,
// "Traffic") keeps the default parent -1 and gets level 1. Nothing here links children to their
// parent, so the caller must give each child the id of the category whose list it goes into.
Category cate(qint64 id, const char *name, qint64 parent = -1, QList<Category> children = {})
{
    Category c(0);
    c.id = id;
    c.bookId = 1;
    c.name = QString::fromUtf8(name);
    c.parentId = parent;
    c.level = parent > 0 ? 2 : 1;
    // Without children, subList keeps the value Category starts with instead of being assigned an
    // empty list.
    if (!children.isEmpty())
        c.subList = children;
    return c;
}

QList<Category> roots()
{
    return { cate(1, "Food", -1, { cate(11, "Breakfast", 1), cate(12, "Lunch", 1), cate(13, "Dinner", 1) }),
        cate(2, "Traffic"), cate(3, "Shopping", -1, { cate(31, "Clothes", 3) }), cate(4, "Housing"),
        cate(5, "Fun"), cate(6, "Medical"), cate(7, "Study"), cate(8, "Gifts") };
}

// With chooseChild the page starts on id 31, Clothes, which sits under Shopping (3) in roots().
// Otherwise it gets -1, an id that no category in roots() has.
QWidget *grid(bool chooseChild)
{
    auto *notifier = new ChooseCategoryNotifier;
    auto *page = new ChooseCategoryPage(0, chooseChild ? 31 : -1, {}, notifier, 1);
    // The notifier has to exist before the page, whose constructor takes it, so it can only be
    // parented afterwards. From here on the page deletes it.
    notifier->setParent(page);
    page->setRoots(roots());
    return page;
}

Asset account(qint64 id, int type, const char *name, double money)
{
    Asset a(QStringLiteral("u1"));
    a.assetId = id;
    a.type = type;
    a.name = QString::fromUtf8(name);
    a.money = money;
    return a;
}

QWidget *transfer()
{
    // The session is shared by the whole process, so this account stays set after the function
    // returns. It is set before the presenter and the page are built.
    SessionContext::instance().setAccount(QStringLiteral("u1"), QStringLiteral("tok"));
    auto *host = new QWidget;
    auto *presenter = new SubmitBillPresenter({}, nullptr, host);
    // An edited transfer into a card: the repayment row shows, unmarked, without the one-time tips.
    Bill edit;
    edit.type = Bill::Transfer;
    auto *page = new TransferPage(presenter, std::nullopt, std::nullopt, edit, {}, {}, host);
    // The last argument picks the side: true for the account the money leaves, false for the card
    // it goes into.
    page->state().setAsset(account(1, Asset::typeCommon, "Salary card", 36200), true);
    page->state().setAsset(account(2, Asset::typeCredit, "Visa Platinum", -3250.4), false);
    auto *fee = new SubmitTransFeeLayout(host);
    fee->setState(
        Bill::Transfer, true, false, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("100"));
    auto *layout = new QVBoxLayout(host);
    // The stretch of 1 gives spare height to the page, while the fee row below takes none of it.
    layout->addWidget(page, 1);
    layout->addWidget(fee);
    return host;
}

QWidget *chips()
{
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    // Adding the row to the column hands over its ownership, so the returned pointer is only for
    // filling it. The column pointer is captured by value.
    auto row = [column] {
        auto *r = new QHBoxLayout;
        r->setSpacing(8);
        column->addLayout(r);
        return r;
    };
    QHBoxLayout *closed = row();
    auto *fee = new FeeChipWidget(0, {});
    // The open row below passes the same "2", so the two fee chips differ only in the flag.
    fee->setState(false, QStringLiteral("2"));
    auto *coupon = new CouponChipWidget(0, {});
    coupon->setState(false, QStringLiteral("0"));
    auto *tags = new BillTagsChipWidget(0, 0, {});
    closed->addWidget(fee);
    closed->addWidget(coupon);
    closed->addWidget(tags);
    auto *time = new AddBillActionChip(QStringLiteral("bill_time_picker"), QString(), {});
    time->setLabel(QStringLiteral("12-16 09:30"));
    closed->addWidget(time);
    // The trailing stretch takes up the leftover width, which keeps the chips together at the
    // start of the row.
    closed->addStretch(1);
    QHBoxLayout *open = row();
    auto *feeOpen = new FeeChipWidget(0, {});
    feeOpen->setState(true, QStringLiteral("2"));
    auto *couponOpen = new CouponChipWidget(0, {});
    couponOpen->setState(true, QStringLiteral("3"));
    Tag a;
    a.name = QStringLiteral("trip");
    Tag b;
    b.name = QStringLiteral("work");
    auto *twoTags = new BillTagsChipWidget(0, 0, {});
    twoTags->setTags({ a, b });
    open->addWidget(feeOpen);
    open->addWidget(couponOpen);
    open->addWidget(twoTags);
    // These two chips differ only in the fourth argument, so the pair shows both of its states
    // side by side.
    open->addWidget(new AddBillChoiceChip(true, QStringLiteral("Reimb."), QString(), true, {}));
    open->addWidget(new AddBillChoiceChip(true, QStringLiteral("Reimb."), QString(), false, {}));
    open->addStretch(1);
    column->addStretch(1);
    return host;
}

// This object is built during static initialisation, before a QApplication exists and so before
// widgets may be created. The entries therefore hold functions that build the widgets, next to a
// name and a size.
static PreviewRegistrar reg({
    { "bill_entry_category_grid", [] { return grid(false); }, { 420, 360 } },
    { "bill_entry_category_grid_child", [] { return grid(true); }, { 1200, 300 } },
    { "bill_entry_transfer_page", transfer, { 420, 360 } },
    { "bill_entry_option_chips", chips, { 560, 120 } },
});

} // namespace
