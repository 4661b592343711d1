// Pictures of the bill row in its forms (type dots, category icons, full
// names, remark first, batch, packs, flags and tags, fees, reimbursed and
// pending bills), the group headers, the instalment and import rows, and
// the bill display settings page.
#include "bean/billlist/abs_bill_group.h"
#include "preview_registry.h"
#include "ui/billdisplay/bill_show_setting_page.h"
#include "ui/billlist/bill_item_row.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QDateTime>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// One row made once, painted in whichever theme is on.
class RowView : public QWidget {
public:
    // The height is measured from _row, because the row parameter has already been moved from when
    // the body runs. It uses the theme in force at construction and stays fixed, whereas
    // paintEvent looks up the theme again on every paint.
    RowView(BillRowData row, int width)
        : _row(std::move(row))
    {
        setFixedSize(width, billRowHeight(_row, billRowStyle(currentTheme())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBillRow(p, rect(), _row, billRowStyle(currentTheme()));
    }

private:
    BillRowData _row;
};

class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        // The temporary painter ends with this statement. The colour is read on each paint, so a
        // repaint after a theme change picks up the new background.
        QPainter(this).fillRect(rect(), pageBgColorV2(currentTheme()));
    }
};

Category cat(qint64 id, const QString &name, int level, qint64 parent)
{
    Category c(0);
    c.id = id;
    c.name = name;
    c.level = level;
    c.parentId = parent;
    return c;
}

// Every bill starts as a synced one with breakfast (2) under its root category (1). Callers that
// need another category, or none, must overwrite it afterwards. An empty remark leaves the field
// as Bill sets it.
Bill bill(int type, double money, const QString &remark = {})
{
    Bill b;
    b.id = 1;
    b.type = type;
    b.money = money;
    b.status = Bill::StatusSynced;
    b.time = QDateTime(QDate(2024, 3, 5), QTime(9, 30)).toSecsSinceEpoch();
    if (!remark.isEmpty())
        b.remark = remark;
    b.category = cat(2, QStringLiteral("早餐"), 2, 1);
    b.parentCategory = cat(1, QStringLiteral("三餐"), 1, -1);
    return b;
}

// The title doubles as the collapse key, so two groups with equal titles would share one key. The
// groups in rows() each have a different title.
class Group : public AbsBillGroup {
public:
    QString title;
    QString getTitle() override { return title; }
    QString buildCollapseKey() const override { return title; }
};

QWidget *rows()
{
    constexpr int kWidth = 380;
    auto *page = new Page();
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    // Wraps the row in a RowView of the common width; the layout then makes it a child of the
    // page. The lambda captures by reference and must not outlive rows().
    auto add = [&](BillRowData row) { column->addWidget(new RowView(std::move(row), kWidth)); };
    const BillDisplaySettings plain;
    BillDisplaySettings icons;
    icons.showIcon = true;
    BillDisplaySettings full;
    full.fullCategory = true;
    BillDisplaySettings remarkFirst;
    remarkFirst.remarkFirst = true;
    remarkFirst.fullCategory = true;

    Group day;
    day.title = QStringLiteral("3月5日 星期二");
    // This total is set by hand and is not summed from the rows added below, so changing their
    // amounts does not change the header.
    day.statSet.addPureSpend(162);
    add(buildBillGroup(day));
    // The same bill goes in three times with different settings, so any difference between these
    // rows comes from the settings alone.
    add(makeBillItemRow(0, bill(Bill::Spend, 12, QStringLiteral("今天吃豆浆油条")), {}, plain));
    add(makeBillItemRow(1, bill(Bill::Spend, 12, QStringLiteral("今天吃豆浆油条")), {}, icons));
    add(makeBillItemRow(2, bill(Bill::Spend, 12, QStringLiteral("今天吃豆浆油条")), {}, full));
    Bill pending = bill(Bill::Spend, 12, QStringLiteral("今天吃豆浆油条"));
    // Replaces the StatusSynced that bill() sets, which makes this the pending row.
    pending.status = Bill::StatusChanged;
    add(makeBillItemRow(3, pending, {}, remarkFirst));
    Bill transfer = bill(Bill::Transfer, 100);
    // bill() gives every bill a breakfast category, so the transfer has to drop it. Its two
    // accounts are filled in instead.
    transfer.category = std::nullopt;
    transfer.fromid = 1;
    transfer.targetid = 2;
    transfer.fromact = QStringLiteral("招商银行");
    transfer.targetact = QStringLiteral("支付宝");
    transfer.setFeeOrCoupon(2);
    add(makeBillItemRow(4, transfer, {}, plain));
    Bill claimed = bill(Bill::Baoxiao, 100, QStringLiteral("出差酒店"));
    {
        // Records 40 under id 9 against a bill of 100, so the claim is covered only in part. The
        // extra is filled first and then assigned whole.
        BillExtra e;
        IdAmounts bxs;
        bxs.set(9, 40);
        e.bxs = bxs;
        claimed.extra = e;
    }
    add(makeBillItemRow(5, claimed, {}, plain));
    Bill tagged = bill(Bill::Income, 8800, QStringLiteral("三月工资"));
    tagged.category = cat(3, QStringLiteral("工资"), 1, -1);
    tagged.userid = QStringLiteral("another member");
    tagged.setFlag(BillExtra::FlagNotCount);
    Tag work;
    work.name = QStringLiteral("工作");
    work.color = QStringLiteral("FF2E98FF");
    Tag home;
    home.name = QStringLiteral("家庭");
    home.color = QStringLiteral("FFEB595E");
    tagged.tagList = QList<Tag> { work, home };
    BillItemOptions dated;
    dated.showDate = true;
    add(makeBillItemRow(6, tagged, dated, plain));
    Bill flagged = bill(Bill::Spend, 45.8, QStringLiteral("打车"));
    // The flags are bits, so one call can set both of them.
    flagged.setFlag(BillExtra::FlagNotCount | BillExtra::FlagNotBudget);
    // Here the last-row mark is set on the bill before its row is made. The pack further down gets
    // it on the finished row data instead.
    flagged.isLastInGroup = true;
    add(makeBillItemRow(7, flagged, {}, plain));

    Group batch;
    batch.title = QStringLiteral("3月4日 星期一");
    batch.statSet.addPureIncome(30);
    add(buildBillGroup(batch));
    BillItemOptions check;
    // The callback does nothing, since a picture needs no answer to clicks. The tick itself comes
    // from isChecked.
    check.onCheckClicked = [](const Bill &) {};
    check.isChecked = true;
    add(makeBillItemRow(0, bill(Bill::Spend, 30, QStringLiteral("午饭")), check, plain));
    Bill pack;
    pack.type = Bill::BaoxiaoPack;
    QList<Bill> packed;
    // Three records of 10 add up to the 30 assigned to pack.money below. That sum is not computed,
    // so a change to the count or the amount must be made in both places.
    for (int i = 0; i < 3; ++i)
        packed << bill(Bill::BaoxiaoRecord, 10);
    pack.packBills = packed;
    pack.money = 30;
    // The options are reused, so the first batch row is made ticked and the pack unticked.
    check.isChecked = false;
    BillRowData packRow = makeBillItemRow(1, pack, check, plain);
    packRow.lastInGroup = true;
    add(packRow);

    Group folded;
    folded.title = QStringLiteral("3月3日 星期日");
    BillGroupOptions closed;
    closed.isCollapsed = true;
    BillRowData closedRow = buildBillGroup(folded, closed);
    // The collapsed state is given twice, once in the options for building the header and once on
    // the resulting row.
    closedRow.collapsed = true;
    add(closedRow);

    column->addSpacing(12);
    Bill first = bill(Bill::Spend, 300, QStringLiteral("第1期"));
    add(buildInstallmentPlanBillItemRow(first, 0, false));
    Bill next = bill(Bill::Spend, 300, QString());
    // bill() skips an empty remark, so the field is assigned directly here.
    next.remark = QString();
    next.tagList = QList<Tag> { work };
    add(buildInstallmentPlanBillItemRow(next, 1, true));
    column->addSpacing(12);
    Bill imported = bill(Bill::Spend, 18.5, QStringLiteral("美团外卖"));
    // An imported bill shows a category known only by name: the one set by bill() is cleared and
    // catename carries the text.
    imported.category = std::nullopt;
    imported.catename = QStringLiteral("餐饮");
    imported.assetid = 3;
    imported.fromact = QStringLiteral("微信");
    imported.tagList = QList<Tag> { home };
    add(buildImportBillItemRow(imported, std::nullopt, true));
    Bill importedIncome = bill(Bill::Income, 200);
    importedIncome.category = std::nullopt;
    importedIncome.catename = QStringLiteral("红包");
    add(buildImportBillItemRow(importedIncome, CornerRadii { 0, 0, 8, 8 }, false));
    return page;
}

QWidget *settingsPage()
{
    auto *page = new BillShowSettingPage();
    // The fixed size repeats the 400 by 420 registered below, so the two should change together.
    page->setFixedSize(400, 420);
    return page;
}

// The rows entry has no size of its own. Each RowView has a fixed size, so the page's layout can
// work out the total from them.
const PreviewRegistrar registrar({
    { "bill_rows", rows, {} },
    { "bill_show_setting_page", settingsPage, { 400, 420 } },
});
} // namespace
