/*
 * Shows one account's monthly balances as a chart over a three-column list, and lets the user type
 * corrections to them. AssetLineState owns the rows and mode flags; its onChanged callback runs
 * rebuild, which refreshes the chart, the list model and the button bar together. The model
 * supplies only the row count and accessible text, while the delegate paints straight from the
 * state. Taps come back through onRowClicked, which chooses the action by column. List positions
 * include a header and may run backwards, so they must pass through stateIndex before they index
 * the rows.
 */
#include "ui/assetrecord/asset_line_page.h"

#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/asset_help_doc.h"
#include "ui/assetrecord/asset_value_chart.h"
#include "ui/base/textformatter/text_input_formatter.h"
#include "ui/base/ui_base.h"
#include "ui/billsheets/bill_list_by_asset_v2.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/dialogs/text_field_dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/monthpicker/range_year_switch_widget.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/row_click_list_view.h"
#include "ui/widget/tipssheet/index_tips_list_sheet.h"
#include "utils/date_utils.h"
#include "utils/datetime_exts.h"
#include "utils/money/dv_money_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace asset_line_page_detail {
constexpr int kRowHeight = 52;
// Stored per user: the hint shows until a month's bills have been opened once from the discrepancy
// column.
const QString kClickHintKey = QStringLiteral("asset_line_click");

std::vector<InputFormatter> moneyInputFormatters()
{
    std::vector<InputFormatter> out;
    // Each wrapper captures its formatter by value, because the loop variable is gone by the time
    // the input field calls it.
    for (const auto &f : DVMoneyFormatter::getInputFormatterForMoney())
        out.push_back(
            [f](const TextEditValue &o, const TextEditValue &n) { return f->formatEditUpdate(o, n); });
    return out;
}

QString monthLabel(qint64 time)
{
    const QDate d = fromSeconds(time).date();
    return QStringLiteral("%1/%2").arg(d.year()).arg(twoDigits(d.month()));
}

QFont fontOf(double size, int weight)
{
    TextStyle t;
    t.size = size;
    t.weight = weight;
    return t.font();
}

// Paints the header and the month rows from the shared state instead of asking the model for
// display data. A change in the state therefore needs a repaint, and a change in the number of
// rows also needs a model reset.
class RowsDelegate : public QStyledItemDelegate {
public:
    RowsDelegate(AssetLineRowsModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , _model(model)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return { option.rect.width(), kRowHeight };
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppTheme &theme = currentTheme();
        const AssetLineState &s = *_model->state();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The row is inset by 12 on both sides and cut into thirds. At a width of 384 the card
        // spans 12 to 372 and each column is 120 wide: the month text starts at 24, the middle
        // column runs from 132 to 252, and the balance ends at 360. onRowClicked splits taps into
        // thirds too, so a new column layout has to be made in both places.
        const QRectF r = QRectF(option.rect).adjusted(12, 0, -12, 0);
        p->fillRect(r, theme.color(ColorRole::CardBgV2));
        const double w = r.width() / 3;
        const QRectF c1(r.left() + 12, r.top(), w - 12, r.height());
        const QRectF c2(r.left() + w, r.top(), w, r.height());
        const QRectF c3(r.left() + 2 * w, r.top(), w - 12, r.height());
        const QColor text = theme.color(ColorRole::PrimaryTextV2);
        const QColor sub = theme.color(ColorRole::SecondaryTextV2);
        // The header has no snapshot behind it, so it is finished and returned from before
        // stateIndex is used.
        if (index.row() == 0) {
            p->setPen(sub);
            p->setFont(fontOf(12, 600));
            p->drawText(c1, Qt::AlignLeft | Qt::AlignVCenter,
                S::month_full() + (s.isDescending ? QStringLiteral(" ↓") : QStringLiteral(" ↑")));
            p->drawText(c2, Qt::AlignCenter, S::asset_line_diff() + QStringLiteral(" ⓘ"));
            p->drawText(c3, Qt::AlignRight | Qt::AlignVCenter, S::asset_line_balance_of_month());
            p->restore();
            return;
        }
        const int i = _model->stateIndex(index.row());
        const AssetSnapshot &row = s.rows[i];
        // A snapshot may carry its own account record; without one the page's account supplies the
        // currency sign. The pointer refers into the state and is used only during this paint.
        const Asset *a = row.asset ? &*row.asset : &s.account;
        p->setPen(text);
        p->setFont(fontOf(14, 500));
        p->drawText(c1, Qt::AlignLeft | Qt::AlignVCenter,
            monthLabel(row.time) + (row.isRealtimeValue ? u' ' + S::balance_sheet_realtime() : QString()));
        // The sign of the discrepancy picks the code whose colour is used: 1 above zero, 0 below,
        // 20 for exactly zero. The live row takes the secondary text colour instead, as its text
        // is only "--".
        const int billType = row.diff > 0 ? 1 : row.diff < 0 ? 0 : 20;
        p->setPen(row.isRealtimeValue ? sub : getBillColor(billType, theme.isDark()));
        // The test uses the state index, not the list position, so the hint stays with the same
        // month when the order is flipped. With 12 months in descending order it is drawn in list
        // row 12. The amount gets the upper 30 of the 52 pixels and the hint the remaining 22.
        if (s.showClickHint && i == 0) {
            // The hint sits under the oldest month's discrepancy.
            const QRectF top(c2.left(), c2.top(), c2.width(), c2.height() / 2 + 4);
            p->drawText(top, Qt::AlignHCenter | Qt::AlignBottom, assetLineDiffText(row));
            p->save();
            p->setPen(theme.color(ColorRole::Hint));
            p->setFont(fontOf(11, 400));
            p->drawText(QRectF(c2.left(), top.bottom(), c2.width(), c2.bottom() - top.bottom()),
                Qt::AlignHCenter | Qt::AlignTop, S::common_click_see());
            p->restore();
        } else {
            p->drawText(c2, Qt::AlignCenter, assetLineDiffText(row));
        }
        // Three colours tell where a balance comes from: the error colour for an entry still
        // listed as unsaved, the secondary colour for one that is neither calculated nor unsaved,
        // and the normal text colour for a calculated one.
        const bool unsaved = s.unsaved.contains(row.dataid) && !row.isCalculated;
        p->setPen(unsaved           ? theme.color(ColorRole::Error)
                : !row.isCalculated ? theme.color(ColorRole::Secondary)
                                    : text);
        p->setFont(fontOf(14, 600));
        QString balance = formatMoney(row.getDisplayValue(), -1, CurrencyHelper::getAssetSign(a));
        // The arrow marks just the rows whose balance opens the input dialog, so this condition
        // must match the last checks in onRowClicked.
        if (s.isAdjusting && !row.isRealtimeValue)
            balance += QStringLiteral("  ›");
        p->drawText(c3, Qt::AlignRight | Qt::AlignVCenter, balance);
        p->setPen(QPen(theme.color(ColorRole::DividerV2), 0.5));
        p->drawLine(QPointF(r.left() + 12, r.bottom()), QPointF(r.right(), r.bottom()));
        p->restore();
    }

private:
    AssetLineRowsModel *_model;
};

void showText(QWidget *from, const QString &title, const QString &text)
{
    DVDialogV2TextOptions o;
    o.confirmText = S::common_close();
    auto *dialog = DVDialogV2::text(text, title, o);
    // The widget is passed as a QPointer, so if the page is already gone when the coroutine looks,
    // no dialog is shown on it.
    fireAndForget(
        [](QPointer<QWidget> w, DVDialogV2 *d) -> QCoro::Task<> {
            if (w)
                co_await DVDialogV2::show(w, d, QStringLiteral("asset_line_tips"));
        }(from, dialog),
        "asset line tips");
}
} // namespace asset_line_page_detail

QString assetLineDiffText(const AssetSnapshot &row)
{
    if (row.isRealtimeValue)
        return QStringLiteral("--");
    const Asset *a = row.asset ? &*row.asset : nullptr;
    // Only the plus is added here. A negative amount gets its sign from formatMoney, and zero gets
    // no plus.
    return (row.diff > 0 ? QStringLiteral("+") : QString())
        + formatMoney(row.diff, -1, CurrencyHelper::getAssetSign(a));
}

int AssetLineRowsModel::stateIndex(int row) const
{
    const int n = int(_state->rows.size());
    // Position 0 is the header, so months start at 1. With three rows, position 1 is index 0 in
    // ascending order and index 2 in descending order. The header itself would give -1 or 3, both
    // outside the rows, so callers must deal with it first.
    const int i = row - 1;
    return _state->isDescending ? n - 1 - i : i;
}

int AssetLineRowsModel::rowCount(const QModelIndex &parent) const
{
    // Without months the header goes too and the list is empty; otherwise it counts as one extra
    // row. A valid parent has no children because the list is flat.
    if (parent.isValid() || _state->rows.empty())
        return 0;
    return int(_state->rows.size()) + 1;
}

QVariant AssetLineRowsModel::data(const QModelIndex &index, int role) const
{
    // Screen readers are the only users of this data, as the delegate draws the visible text. The
    // header must leave here, since stateIndex has no valid index for it.
    if (role != Qt::AccessibleTextRole || index.row() == 0)
        return {};
    const AssetSnapshot &row = _state->rows[stateIndex(index.row())];
    return asset_line_page_detail::monthLabel(row.time) + u' ' + formatMoney(row.getDisplayValue());
}

AssetLinePage::AssetLinePage(Asset account, bool autoLoad, QWidget *parent)
    : QWidget(parent)
    , _state(new AssetLineState(std::move(account), this))
{
    using namespace asset_line_page_detail;
    _state->showClickHint = KV::getUserBool(kClickHintKey, true);
    setObjectName(QStringLiteral("asset_line_page"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<AssetLinePage> self = this;
    auto *title = new QWidget;
    auto *tcol = new QVBoxLayout(title);
    tcol->setContentsMargins(0, 0, 0, 0);
    tcol->setSpacing(0);
    tcol->addWidget(themedLabel(
        S::asset_line(), DVAppBar::titleStyle(currentTheme()), textRoleColor(TextRole::AppBarTitle)));
    tcol->addWidget(
        themedLabel(_state->account.name, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint)));
    // No earliest year; the window never reaches past this year.
    _yearBox = new RangeYearSwitchWidget(
        [self](Pair<int, int> years) {
            if (!self)
                return;
            // The window is changed before load is called, so the load runs with the new years.
            self->_state->setYears(years.first, years.second);
            fireAndForget(self->_state->load(), "asset line years");
        },
        -1, YearMonth::of(nowSeconds()).year);
    // Created before the app bar, which needs it as its scroll area, though it joins the layout
    // only after the chart.
    auto *list = new RowClickListView(this);
    _list = list;
    DVAppBarOptions bar;
    bar.titleWidget = title;
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    bar.actions << _yearBox;
    col->addWidget(DVAppBar::build(bar, this));
    auto *chartBox = new QWidget(this);
    auto *cb = new QVBoxLayout(chartBox);
    cb->setContentsMargins(12, 12, 12, 12);
    _chart = new AssetValueChartWidget(chartBox);
    _chart->setObjectName(QStringLiteral("asset_line_chart"));
    _chart->setRatio(2.4);
    cb->addWidget(_chart);
    _empty = themedLabel(
        S::asset_lien_empty_hint(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), chartBox);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setMinimumHeight(120);
    cb->addWidget(_empty);
    col->addWidget(chartBox);
    _model = new AssetLineRowsModel(_state, this);
    list->setObjectName(QStringLiteral("asset_line_rows"));
    list->setFrameShape(QFrame::NoFrame);
    // Rows are as wide as the viewport, also once a scroll bar narrows it.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Lets the colour from paintEvent show through in the side margins that the delegate leaves
    // unpainted.
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list->setModel(_model);
    list->setItemDelegate(new RowsDelegate(_model, list));
    list->onClick = [self](int row, QPoint pos) {
        if (self)
            self->onRowClicked(row, pos);
    };
    col->addWidget(_list, 1);
    _bar = new QWidget(this);
    _barLayout = new QHBoxLayout(_bar);
    _barLayout->setContentsMargins(12, 8, 12, 12);
    _barLayout->setSpacing(12);
    col->addWidget(_bar);
    // Changes signalled by the state redraw the whole page. The header tap and _onTapDiff write
    // state fields directly and so refresh the view themselves.
    _state->onChanged = [self] {
        if (self)
            self->rebuild();
    };
    // Run once by hand, since nothing has changed yet: it fills the button bar and hides the empty
    // chart.
    rebuild();
    initState();
    // The load waits for the event loop, so the constructor has finished by then. With `this` as
    // context the timer is dropped if the page is destroyed first. Passing autoLoad as false
    // leaves the first load to the caller.
    if (autoLoad)
        QTimer::singleShot(0, this, [self] {
            if (self)
                fireAndForget(self->_state->load(), "asset line load");
        });
}

AssetLinePage::~AssetLinePage()
{
    dispose();
}

void AssetLinePage::rebuild()
{
    // Hidden while adjusting, so the year window can't be switched from the bar under balances
    // being typed.
    _yearBox->setVisible(!_state->isAdjusting);
    std::vector<AssetChartPoint> points;
    // Points follow the order of the state's rows and ignore isDescending, so flipping the list
    // never turns the chart round.
    for (const AssetSnapshot &r : _state->rows)
        points.push_back({ asset_line_page_detail::monthLabel(r.time), r.getDisplayValue() });
    const AppTheme &theme = currentTheme();
    AssetValueChartLook look;
    look.line = theme.color(ColorRole::AccentV2);
    QColor grid = theme.color(ColorRole::Hint);
    grid.setAlphaF(0.5);
    look.grid = grid;
    look.axisText = theme.color(ColorRole::SecondaryTextV2);
    look.tooltipBg = Qt::black;
    look.tooltipText = Qt::white;
    look.seriesTitle = S::yue();
    const int n = int(points.size());
    // Dots shrink as the line gets denser: 29 months use size 5, 30 to 49 use 4, and 50 or more
    // use 3.
    look.pointSize = n < 30 ? 5 : n < 50 ? 4 : 3;
    _chart->setPoints(points, look);
    _chart->setVisible(!points.empty());
    // Before the first load ends there are no points either, so `loaded` keeps the empty text from
    // showing too early.
    _empty->setVisible(points.empty() && _state->loaded);
    if (_state->loadFailed)
        _empty->setText(S::common_load_error());
    _model->reset();
    rebuildBar();
}

void AssetLinePage::rebuildBar()
{
    while (QLayoutItem *item = _barLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QPointer<AssetLinePage> self = this;
    // Equal stretch gives the buttons equal widths, whether the bar holds two or three.
    const auto add = [&](DVButtonV2 *b, const char *id) {
        b->setObjectName(QString::fromLatin1(id));
        _barLayout->addWidget(b, 1);
    };
    // The bar has two sets of buttons. Outside adjust mode it offers the rules and the way in;
    // inside it offers reset and cancel, with save in front once there are edits.
    if (!_state->isAdjusting) {
        add(DVBtnV2::secondaryTonal(S::asset_line_see_rules(),
                [self] {
                    if (self)
                        self->_showRules();
                }),
            "asset_line_rules");
        add(DVBtnV2::primary(S::asset_line_adjust_by_user(),
                [self] {
                    if (self)
                        self->_state->startAdjust();
                }),
            "asset_line_adjust");
        return;
    }
    if (_state->hasEdits)
        add(DVBtnV2::primary(S::common_save(),
                [self] {
                    if (self)
                        self->confirmSave();
                }),
            "asset_line_save");
    add(DVBtnV2::danger(
            S::common_reset(),
            [self] {
                if (self)
                    self->confirmReset();
            },
            _state->isResetting),
        "asset_line_reset");
    add(DVBtnV2::secondaryTonal(S::common_cancel(),
            [self] {
                if (self)
                    self->_state->clearAdjust();
            }),
        "asset_line_cancel");
}

void AssetLinePage::onRowClicked(int row, QPoint pos)
{
    if (row == 0) {
        // In a viewport 360 wide, a header tap below 120 flips the order, one from 120 to 239
        // explains the discrepancy, and one further right does nothing.
        const int w = _list->viewport()->width() / 3;
        if (pos.x() < w) {
            _state->isDescending = !_state->isDescending;
            rebuild();
        } else if (pos.x() < 2 * w) {
            asset_line_page_detail::showText(this, S::asset_line_diff_what(), S::asset_line_diff_tips());
        }
        return;
    }
    const int i = _model->stateIndex(row);
    // Guards the row access below against a tap whose position no longer matches a month.
    if (i < 0 || i >= int(_state->rows.size()))
        return;
    const AssetSnapshot &r = _state->rows[i];
    const int third = _list->viewport()->width() / 3;
    // Checked before the live-row and adjust-mode tests, so the month's bills open from the middle
    // column in either mode and for the live row as well.
    if (pos.x() >= third && pos.x() < 2 * third) {
        _onTapDiff(i);
        return;
    }
    if (pos.x() < 2 * third)
        return;
    // The live balance can't be typed over, so even in adjust mode a tap on it only explains what
    // it is.
    if (r.isRealtimeValue) {
        asset_line_page_detail::showText(this, S::common_tips(),
            S::asset_line_realtime_ms1() + QStringLiteral("\n\n") + S::asset_line_realtime_ms2());
        return;
    }
    // Outside adjust mode a tap on a month's balance has no effect.
    if (_state->isAdjusting)
        showInput(i);
}

void AssetLinePage::typeBalance(int stateIndex, const QString &text)
{
    // Input from the dialog built in showInput ends here as a number, so the state never handles
    // raw text.
    _state->typeValue(stateIndex, DVMoneyFormatter::string2Double(text, 0.0));
}

void AssetLinePage::_showRules()
{
    BaseTipsListSheetOptions o;
    o.title = S::common_tips();
    o.confirmText = S::common_see_more();
    o.semanticsIdentifier = QStringLiteral("asset_line_rules_list");
    o.onConfirm = [](BaseTipsListSheet *sheet) {
        // The sheet is closed first, so it isn't left open under the document, or under the toast
        // shown when there is no address.
        closeRouteOf(sheet);
        AssetHelpDoc::open(AssetHelpDoc::pathUrl(QString::fromLatin1(AssetHelpDoc::kAssetLineRulesPath)),
            S::asset_line_see_rules());
    };
    const QList<IndexTip> tips { IndexTip(S::asset_line_tips_1()), IndexTip(S::asset_line_tips_2()),
        IndexTip(S::asset_line_tips_3()) };
    SheetOptions sheet;
    sheet.routeName = QStringLiteral("asset_line_rules_sheet");
    fireAndForget(showSheet(this, new IndexTipsListSheet(std::move(o), tips), sheet), "asset line rules");
}

BillListByAssetV2 *AssetLinePage::_onTapDiff(int stateIndex)
{
    // An index outside the rows opens nothing, returns null and leaves the click hint as it is.
    if (stateIndex < 0 || stateIndex >= int(_state->rows.size()))
        return nullptr;
    const AssetSnapshot &r = _state->rows[stateIndex];
    const YearMonth month = YearMonth::of(r.time);
    BillListFilterOptions o;
    o.dateFilter = DateFilter::newMonthFilter(month.year, month.month);
    o.sheet.title = DateTimeExtension::formattedMonth(fromSeconds(r.time));
    o.sheet.draggable = true;
    // The month's own account record is preferred here too, so the sheet and the creation month
    // are based on the same record.
    const Asset &account = r.asset ? *r.asset : _state->account;
    // The creation month's flows count the initial amount.
    const bool creationMonth = YearMonth::of(account.createtime) == month;
    // For an account created in mid-March, the flag is true for that year's March row and false
    // for the other months.
    auto *sheet = new BillListByAssetV2(std::move(o), account, creationMonth);
    BillListSheetV2::open(this, sheet, QStringLiteral("asset_line_month_bills"));
    // Cleared in the state for this page and saved for later ones. Row count and order stay the
    // same, so repainting the viewport is enough and no rebuild is needed.
    _state->showClickHint = false;
    KV::saveUserBool(asset_line_page_detail::kClickHintKey, false);
    _list->viewport()->update();
    return sheet;
}

void AssetLinePage::showInput(int stateIndex)
{
    // The index must already be valid, as it is after the checks in onRowClicked. Title and
    // placeholder are built now and passed by value, so the open dialog doesn't depend on this
    // reference if the rows are replaced.
    const AssetSnapshot &r = _state->rows[stateIndex];
    const QString title = asset_line_page_detail::monthLabel(r.time) + S::asset_line_adjust_title();
    const QString placeholder = formatMoney(r.value);
    fireAndForget(
        [](QPointer<AssetLinePage> self, int index, QString t, QString hint) -> QCoro::Task<> {
            if (!self)
                co_return;
            // The callback carries its own guard, because it can be called after the page has been
            // destroyed.
            std::function<void(const QString &)> onText = [self, index](const QString &text) {
                if (self)
                    self->typeBalance(index, text);
            };
            TextFieldDialogV2Options o;
            o.keyboardType = KeyboardType::number;
            o.inputFormatters = asset_line_page_detail::moneyInputFormatters();
            // Built before the co_await: GCC 12 destroys temporaries inside one twice.
            auto dialog = showTextFieldDialogV2(self, t, QString(), hint, std::move(onText), o);
            co_await std::move(dialog);
        }(this, stateIndex, title, placeholder),
        "asset line input");
}

void AssetLinePage::confirmSave()
{
    DVDialogV2TextOptions o;
    o.withCancel = true;
    o.cancelText = S::common_cancel();
    o.confirmText = S::common_confirm();
    QPointer<AssetLinePage> self = this;
    // Nothing is saved until the user confirms; cancelling leaves the typed values and adjust mode
    // untouched.
    o.onConfirm = [self] {
        if (!self)
            return;
        fireAndForget(
            [](QPointer<AssetLinePage> page) -> QCoro::Task<> {
                if (!page)
                    co_return;
                const auto done = co_await page->_state->doSave();
                // The page may have been destroyed during the wait, so it is tested again before
                // the result is reported. A cancelled save is not treated as an error and shows no
                // toast.
                if (page && !done && !done.failure().cancelled())
                    toast(S::common_operation_failed());
            }(self),
            "asset line save");
    };
    auto *dialog = DVDialogV2::text(S::asset_line_save_confirm_msg(), S::common_tips(), o);
    fireAndForget(
        [](QPointer<QWidget> w, DVDialogV2 *d) -> QCoro::Task<> {
            if (w)
                co_await DVDialogV2::show(w, d, QStringLiteral("asset_line_save_confirm"));
        }(this, dialog),
        "asset line save confirm");
}

void AssetLinePage::confirmReset()
{
    DVDialogV2TextOptions o;
    o.withCancel = true;
    o.isDanger = true;
    o.cancelText = S::common_cancel();
    o.confirmText = S::common_confirm();
    QPointer<AssetLinePage> self = this;
    // Unlike in confirmSave, the coroutine does nothing after the wait, so one test of the page
    // before doReset is enough.
    o.onConfirm = [self] {
        if (self)
            fireAndForget(
                [](QPointer<AssetLinePage> page) -> QCoro::Task<> {
                    if (page)
                        co_await page->_state->doReset();
                }(self),
                "asset line reset");
    };
    auto *dialog = DVDialogV2::text(S::asset_line_reset_confirm_msg(), S::common_tips(), o);
    fireAndForget(
        [](QPointer<QWidget> w, DVDialogV2 *d) -> QCoro::Task<> {
            if (w)
                co_await DVDialogV2::show(w, d, QStringLiteral("asset_line_reset_confirm"));
        }(this, dialog),
        "asset line reset confirm");
}

void AssetLinePage::paintEvent(QPaintEvent *)
{
    // The colour is read from the theme at each paint, so a theme change shows with the next
    // repaint.
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}
