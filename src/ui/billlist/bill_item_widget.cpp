#include "ui/billlist/bill_item_widget.h"

#include "generated/l10n/s/common.h"
#include "ui/a11y/item_view_accessible.h"
#include "ui/billfilter/plain_bill_rows_model.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

BillRowHooks &BillRowHooks::instance()
{
    static BillRowHooks hooks;
    return hooks;
}

void onBillRowTapped(QWidget *from, const Bill &bill, const BillItemOptions &options)
{
    if (!options.canClick)
        return;
    openBillRow(from, bill, options.actions);
}

void openBillRow(QWidget *from, const Bill &bill, bool withActions)
{
    const Bill &shown = shownBill(bill);
    if (shown.type == Bill::BaoxiaoPack) {
        NamedRoutes::push(
            Routes::kBaoxiaoPackDetail, { { QStringLiteral("bill"), QVariant::fromValue(shown) } }, from);
        return;
    }
    NamedRoutes::push(Routes::kBillPreviewSheetV2,
        { { QStringLiteral("bill"), QVariant::fromValue(shown) }, { QStringLiteral("showLinkedBills"), true },
            { QStringLiteral("showActions"), withActions } },
        from);
}

bool onBillRowCheckTapped(const Bill &bill, const BillItemOptions &options)
{
    if (!options.onCheckClicked)
        return false;
    const Bill &shown = shownBill(bill);
    if (options.onPreCheckClicked && options.onPreCheckClicked(shown) == std::optional<bool>(false))
        return false;
    options.onCheckClicked(shown);
    return true;
}

namespace {
// The row's spoken form: its summary, selected in batch form, and the edit
// and delete actions where the row offers them.
class BillItemAccessible : public QAccessibleWidget {
public:
    explicit BillItemAccessible(BillItemWidget *w)
        : QAccessibleWidget(w, QAccessible::Button)
    {
    }
    BillItemWidget *row() const { return static_cast<BillItemWidget *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return row()->row().a11yLabel;
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (row()->options().onCheckClicked) {
            s.checkable = true;
            s.checked = row()->options().isChecked;
        }
        return s;
    }
    // Outside batch form the row's own parts say nothing of themselves.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QStringList actionNames() const override
    {
        QStringList names;
        if (row()->options().canClick || row()->options().onCheckClicked)
            names << pressAction();
        return names + row()->spokenActionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            row()->click();
        else
            row()->runSpokenAction(name);
    }
};

QAccessibleInterface *billItemAccessible(const QString &key, QObject *object)
{
    if (key == QLatin1String("BillItemWidget") && object && object->isWidgetType())
        return new BillItemAccessible(static_cast<BillItemWidget *>(object));
    return nullptr;
}
} // namespace

BillItemWidget::BillItemWidget(int index, Bill bill, BillItemOptions options, QWidget *parent)
    : DVTappable(parent)
    , _index(index)
    , _bill(std::move(bill))
    , _options(std::move(options))
{
    static const bool installed = [] {
        QAccessible::installFactory(billItemAccessible);
        return true;
    }();
    (void)installed;
    auto &switches = HomeSwitchProviders::instance();
    for (SwitchProvider *p : { &switches.billShowIconSwitchProvider, &switches.billFullCategorySwitchProvider,
             &switches.billRemarkFirstSwitchProvider }) {
        _watches.push_back(p->watch());
        connect(p, &SwitchProvider::changed, this, &BillItemWidget::rebuild);
    }
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    setFocusPolicy(_options.canClick || _options.onCheckClicked ? Qt::StrongFocus : Qt::NoFocus);
    setCheckable(bool(_options.onCheckClicked));
    setOnTap([this] { tap(); });
    rebuild();
}

void BillItemWidget::rebuild()
{
    _row = makeBillItemRow(_index, _bill, _options, BillDisplaySettings::current());
    setObjectName(_row.a11yId);
    setAccessibleName(_row.a11yLabel);
    updateGeometry();
    update();
}

void BillItemWidget::setChecked(bool checked)
{
    _options.isChecked = checked;
    _row.checked = checked;
    QAbstractButton::setChecked(checked);
    update();
}

QStringList billRowActionNames(const BillRowData &row)
{
    if (row.form != BillRowForm::Bill || !row.actions || row.prefix == BillRowPrefix::Check)
        return {};
    return { S::common_edit(), S::common_delete() };
}

void runBillRowAction(QWidget *from, const Bill &bill, const QString &name)
{
    const BillRowHooks &hooks = BillRowHooks::instance();
    if (name == S::common_edit() && hooks.editBill)
        hooks.editBill(from, bill);
    else if (name == S::common_delete() && hooks.deleteBill)
        hooks.deleteBill(from, bill);
}

void installBillRowActions(QAbstractItemView *view)
{
    const auto rowOf = [](const QModelIndex &index) -> std::optional<BillRowData> {
        const QVariant v = index.data(BillListModel::RowRole);
        if (!v.canConvert<BillRowData>())
            return std::nullopt;
        return v.value<BillRowData>();
    };
    ItemRowActions actions;
    actions.names = [rowOf](const QModelIndex &index) {
        const std::optional<BillRowData> row = rowOf(index);
        return row && billAtIndex(index) ? billRowActionNames(*row) : QStringList();
    };
    QPointer<QAbstractItemView> from = view;
    actions.run = [from, rowOf](const QModelIndex &index, const QString &name) {
        const std::optional<BillRowData> row = rowOf(index);
        const std::optional<Bill> bill = billAtIndex(index);
        if (from && row && bill && billRowActionNames(*row).contains(name))
            runBillRowAction(from, shownBill(*bill), name);
    };
    actions.checked = [rowOf](const QModelIndex &index) -> std::optional<bool> {
        const std::optional<BillRowData> row = rowOf(index);
        if (!row || row->form != BillRowForm::Bill || row->prefix != BillRowPrefix::Check)
            return std::nullopt;
        return row->checked;
    };
    setItemRowActions(view, std::move(actions));
}

QStringList BillItemWidget::spokenActionNames() const
{
    return billRowActionNames(_row);
}

void BillItemWidget::runSpokenAction(const QString &name)
{
    if (spokenActionNames().contains(name))
        runBillRowAction(this, bill(), name);
}

QSize BillItemWidget::sizeHint() const
{
    return { 320, billRowHeight(_row, billRowStyle(currentTheme())) };
}

void BillItemWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBillRow(p, rect(), _row, billRowStyle(currentTheme()));
}

bool BillItemWidget::inCheckBox(const QPoint &pos) const
{
    if (_row.prefix != BillRowPrefix::Check)
        return false;
    const int left = _options.isMainListBatch ? 16 : 32;
    // A finger-sized target around the 16-point box.
    return pos.x() >= left - 8 && pos.x() <= left + 16 + 8;
}

void BillItemWidget::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && isDown() && rect().contains(e->position().toPoint())) {
        setDown(false);
        if (inCheckBox(e->position().toPoint()))
            onBillRowCheckTapped(_bill, _options);
        else
            onBillRowTapped(this, _bill, _options);
        e->accept();
        return;
    }
    DVTappable::mouseReleaseEvent(e);
}

void BillItemWidget::tap()
{
    // Keys and spoken taps: the selection in batch form, else the detail.
    if (_options.onCheckClicked)
        onBillRowCheckTapped(_bill, _options);
    else
        onBillRowTapped(this, _bill, _options);
}

BillItemWidget *buildBillItemRow(int index, const Bill &bill, BillItemOptions options, QWidget *parent)
{
    options.actions = true;
    return new BillItemWidget(index, bill, std::move(options), parent);
}
