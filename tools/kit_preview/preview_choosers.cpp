// Pictures of the chooser sheets and the saving-plan cards.
#include "preview_registry.h"
#include "ui/chooser/choose_asset_sheet_v2.h"
#include "ui/chooser/choose_asset_type_sheet_v2.h"
#include "ui/chooser/choose_bank_sheet_v2.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/savingplan/saving_plan_detail_header_card_v2.h"
#include "ui/savingplan/saving_plan_item_widget_v2.h"
#include "ui/savingplan/saving_transaction_item_widget_v2.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {
constexpr int kWidth = 390;

// The panel a second-generation sheet sits on.
class SheetPanel : public QWidget {
public:
    SheetPanel(QWidget *sheet, int height)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 8, 0, 0);
        l->addWidget(sheet);
        setFixedSize(kWidth, height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), currentTheme().color(ColorRole::SheetHeaderBgV2));
    }
};

Asset account(qint64 id, const char *name, int type, double money)
{
    Asset a;
    a.assetId = id;
    a.name = QString::fromUtf8(name);
    a.type = type;
    a.money = money;
    a.createtime = id;
    return a;
}

std::vector<Asset> accounts()
{
    return { account(1, "现金", Asset::typeCommon, 1280.5),
        account(2, "招商银行信用卡", Asset::typeCredit, -3200),
        account(3, "微信零钱", Asset::typeCommon, 86.2), account(4, "基金", Asset::typeInvest, 15000) };
}

QWidget *accountSheet(std::optional<int> mode, bool multiple, bool none = false)
{
    ChooseAssetSheetOptions o;
    o.canChooseNull = !multiple;
    o.choosedAssetId = 3;
    o.presetAssets = none ? std::vector<Asset>() : accounts();
    o.presetShowMode = mode;
    if (multiple) {
        o.onMultipleSelected = [](const QList<Asset> &) {};
        o.multipleSelects = { accounts()[0], accounts()[2] };
    }
    return new SheetPanel(new ChooseAssetSheetV2(o), 420);
}

QWidget *accountSheets()
{
    return previewBoard({
        { "account chooser: list, No Account first", accountSheet(ChooseAssetSheetV2::kModeList, false) },
        { "account chooser: grid", accountSheet(ChooseAssetSheetV2::kModeGrid, false) },
        { "account chooser: display mode prompt", accountSheet(std::nullopt, false) },
        { "account chooser: multiple choice", accountSheet(std::nullopt, true) },
        { "account chooser: grid, no account yet", accountSheet(ChooseAssetSheetV2::kModeGrid, false, true) },
    });
}

AssetType type(const char *name, int t, int stype)
{
    AssetType a;
    a.name = QString::fromUtf8(name);
    a.type = t;
    a.stype = stype;
    return a;
}

QWidget *typeSheet(bool withInstallment, int groups)
{
    AssetTypeSheetItems items { std::nullopt };
    const char *titles[] = { "资金账户", "信用账户", "充值账户", "投资理财" };
    for (int g = 0; g < groups; ++g) {
        AssetTypeGroup group;
        group.title = QString::fromUtf8(titles[g % 4]);
        group.types = QList<AssetType> { type("现金", 1, 11), type("储蓄卡", 1, 12), type("支付宝", 1, 46),
            type("微信", 1, 13), type("其他", 1, 14) };
        items.append(group);
    }
    return new SheetPanel(new ChooseAssetTypeSheetV2({}, withInstallment, items), 560);
}

QWidget *typeSheets()
{
    return previewBoard({
        { "account types: 3 groups, no count", typeSheet(false, 3) },
        { "account types: 4 groups, count, instalment row", typeSheet(true, 4) },
    });
}

Bank bank(const char *name, const char *name2, const char *name3)
{
    Bank b;
    b.name = QString::fromUtf8(name);
    if (name2)
        b.name2 = QString::fromUtf8(name2);
    if (name3)
        b.name3 = QString::fromUtf8(name3);
    return b;
}

QWidget *bankSheets()
{
    const QList<Bank> banks { bank("招商银行", "CMB", nullptr), bank("工商银行", nullptr, "ICBC"),
        bank("建设银行", nullptr, nullptr) };
    return previewBoard({
        { "banks: second names, feedback link",
            new SheetPanel(new ChooseBankSheetV2(QString(), {}, banks), 560) },
        { "banks: none of the type",
            new SheetPanel(new ChooseBankSheetV2(QStringLiteral("coin"), {}, QList<Bank>()), 560) },
    });
}

QWidget *bookSheet(bool single, int count)
{
    ChooseBookSheetOptions o;
    o.title = QStringLiteral("Select Ledger");
    o.singleChoice = single;
    o.currentBookId = 2;
    o.selectedBookIds = single ? std::nullopt : std::optional(QSet<qint64> { 1, 3 });
    QList<Book> books;
    for (int i = 1; i <= count; ++i) {
        Book b;
        b.bookId = i;
        b.name = QStringLiteral("账本 %1").arg(i);
        books << b;
    }
    o.presetBooks = books;
    return new SheetPanel(new ChooseBookSheetV2(o), 420);
}

QWidget *bookSheets()
{
    return previewBoard({
        { "books: single choice, 4 books", bookSheet(true, 4) },
        { "books: multiple choice, 5 books with the count", bookSheet(false, 5) },
    });
}

SavingPlan savingPlan(
    SavingsMode mode, Json rule, double saved, std::optional<QString> color, std::optional<QString> icon)
{
    SavingPlan p;
    p.name = QStringLiteral("旅行基金");
    p.remark = QStringLiteral("  去冰岛  ");
    p.mode = mode;
    p.rule = std::move(rule);
    p.savedAmount = saved;
    p.color = color;
    p.icon = icon;
    return p;
}

// A sample drawn by a painting function, at a fixed height.
class PaintedSample : public QWidget {
public:
    PaintedSample(int height, std::function<void(QPainter &, const QRectF &)> paint)
        : _paint(std::move(paint))
    {
        setFixedHeight(height);
    }
    QSize sizeHint() const override { return { width(), height() }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        _paint(p, QRectF(rect()));
    }

private:
    std::function<void(QPainter &, const QRectF &)> _paint;
};

QWidget *savingCards()
{
    const Json custom { { "total", 3000.0 }, { "start", 1704067200 } };
    const Json weekly { { "amount", 100.0 }, { "start", 1704067200 }, { "period", 30 },
        { "frequency", "week" } };
    const SavingPlan third
        = savingPlan(SavingsMode::custom, custom, 1000, QStringLiteral("FF7A45"), QStringLiteral("✈️"));
    const SavingPlan done = savingPlan(SavingsMode::fixedAmount, weekly, 3500, std::nullopt, QString());
    SavingTransaction recorded;
    recorded.transid = QStringLiteral("t1");
    recorded.amount = 100;
    recorded.time = 1704067200;
    recorded.remark = QStringLiteral("工资");
    SavingTransaction planned;
    planned.amount = 100;
    planned.time = 1704672000;
    planned.remark = QStringLiteral("   ");
    // Painted as the plan list and the entry list paint their rows.
    auto planCard = [](const SavingPlan &plan) {
        const SavingPlanItemWidgetV2::Look look;
        return new PaintedSample(int(std::ceil(SavingPlanItemWidgetV2::cardHeight(plan, look, true))),
            [plan, look](
                QPainter &p, const QRectF &r) { SavingPlanItemWidgetV2::paintCard(p, r, plan, look, true); });
    };
    auto deposit = [](const SavingPlan &plan, const SavingTransaction &t) {
        return new PaintedSample(64,
            [plan, t](QPainter &p, const QRectF &r) { SavingTransactionItemWidgetV2::paint(p, r, plan, t); });
    };
    auto wide = [](QWidget *w) {
        w->setFixedSize(kWidth - 20, w->sizeHint().height());
        return w;
    };
    return previewBoard({
        { "plan card: a third saved, emoji icon", wide(planCard(third)) },
        { "plan card: beyond the target, no colour", wide(planCard(done)) },
        { "detail header: flexible plan with Deposit Once",
            wide(new SavingPlanDetailHeaderCardV2(third, [] {})) },
        { "detail header: fixed plan", wide(new SavingPlanDetailHeaderCardV2(done, [] {})) },
        { "deposit: recorded, with remark", wide(deposit(third, recorded)) },
        { "deposit: planned, weekly plan shows the day", wide(deposit(done, planned)) },
    });
}

static PreviewRegistrar reg({
    { "choosers_account", accountSheets, { 860, 1500 } },
    { "choosers_account_type", typeSheets, { 860, 680 } },
    { "choosers_bank", bankSheets, { 860, 680 } },
    { "choosers_book", bookSheets, { 860, 540 } },
    { "saving_plan_cards", savingCards, { 860, 720 } },
});

} // namespace
