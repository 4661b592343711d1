/*
 * Shows the totals of a list of bills as a card with a title, a count and a grid of cells. The
 * setters store their input and call rebuild, which decides whether the card is visible, throws
 * the old cells away and makes new ones from the static cells function. layoutGrid then spreads
 * them over as many columns as the window allows, and runs again on each resize. The card's
 * background and divider are painted by the outer widget, not by the card itself.
 */
#include "ui/search/bill_list_stat_summary_widget.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "common/money/decimal.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/dv_tappable.h"
#include "ui/statistics/controls/stat_top_items_cell_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "utils/date_utils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kSummaryPad = 12;

class SummarySortButton : public DVTappable {
public:
    using DVTappable::DVTappable;
    QIcon icon;
    QSize sizeHint() const override { return { 36, 36 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (!icon.isNull()) {
            // A 20 px icon with 8 px on each side fills the 36 px button.
            icon.paint(&p, QRect(8, 8, 20, 20));
            return;
        }
        // Without an icon: three bars, longest first (newest first).
        p.setPen(QPen(themeColor(ColorRole::SecondaryTextV2), 1.6));
        // The bars start at x = 9 and end at 27, 22 and 17, on the heights 12, 18 and 24.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(9, 12 + i * 6), QPointF(27 - i * 5, 12 + i * 6));
    }
};

int typeCount(const QMap<int, int> &counts, int type)
{
    // A type that is missing from the map counts as zero, and the lookup adds no entry for it.
    return counts.value(type, 0);
}

} // namespace

BillListStatSummaryWidget::BillListStatSummaryWidget(Fields fields, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _card = new QWidget(this);
    _card->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    outer->addWidget(_card);
    auto *col = new QVBoxLayout(_card);
    col->setContentsMargins(kSummaryPad, kSummaryPad, kSummaryPad, kSummaryPad);
    col->setSpacing(0);
    auto *head = new QHBoxLayout();
    head->setSpacing(0);
    _title = new QLabel(_card);
    QFont tf = currentTheme().font(TextRole::BodyLarge);
    tf.setWeight(QFont::Bold);
    _title->setFont(tf);
    head->addWidget(_title, 1);
    _count = new QLabel(_card);
    _count->setFont(currentTheme().font(TextRole::BodySmall));
    head->addWidget(_count);
    auto *sort = new SummarySortButton(_card);
    _sort = sort;
    // The callback is read from _f at the time of the tap, so setFields can replace it without
    // connecting the button again.
    _sort->setOnTap([this] {
        if (_f.onSort)
            _f.onSort();
    });
    head->addWidget(_sort);
    col->addLayout(head);
    col->addSpacing(11);
    auto *divider = new QWidget(_card);
    divider->setFixedHeight(1);
    // paintEvent finds the divider by this name and uses the result unchecked, so the two strings
    // must stay the same.
    divider->setObjectName(QStringLiteral("summary_divider"));
    col->addWidget(divider);
    col->addSpacing(12);
    _grid = new QGridLayout();
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(8);
    col->addLayout(_grid);
    _loadingMark = new ActivityIndicator(8, {}, _card);
    _loadingMark->setObjectName(QStringLiteral("summary_loading"));
    _loadingMark->setVisible(false);
    col->addWidget(_loadingMark, 0, Qt::AlignHCenter);
    // This has to come last: rebuild uses the labels, the button, the grid and the loading mark
    // made above.
    setFields(std::move(fields));
}

void BillListStatSummaryWidget::setFields(Fields fields)
{
    _f = std::move(fields);
    // The cast holds because the constructor puts nothing but a SummarySortButton into _sort.
    static_cast<SummarySortButton *>(_sort)->icon = _f.sortIcon;
    rebuild();
}

void BillListStatSummaryWidget::setBillList(const BillListCore *list)
{
    // A null list clears the figures, which hides the card unless it is loading.
    setFigures(list ? std::optional(BillListFigures::of(*list)) : std::nullopt);
}

void BillListStatSummaryWidget::setFigures(std::optional<BillListFigures> figures)
{
    _figures = std::move(figures);
    rebuild();
}

void BillListStatSummaryWidget::setLoading(bool loading)
{
    if (_loading == loading)
        return;
    _loading = loading;
    rebuild();
}

QString BillListStatSummaryWidget::countTitle(const QString &caption, int count, bool showCount)
{
    // With showCount a caption "Fee" and a count of 3 give "Fee(3)"; a count of 0 leaves the plain
    // caption.
    if (showCount && count >= 1)
        return caption + QStringLiteral("(") + QString::number(count) + QStringLiteral(")");
    return caption;
}

QList<BillListStatSummaryWidget::Cell> BillListStatSummaryWidget::cells(
    const BillListCore &list, bool showCount)
{
    return cells(BillListFigures::of(list), showCount);
}

QList<BillListStatSummaryWidget::Cell> BillListStatSummaryWidget::cells(
    const BillListFigures &figures, bool showCount)
{
    const StatSet &s = figures.statSet;
    const QMap<int, int> &n = figures.typeCounts;
    QList<Cell> out;
    const auto money = [](double v) { return formatMoney(v); };
    const auto add
        = [&](const char *key, QString caption, double amount, std::optional<QString> spoken = {}) {
              out << Cell { QString::fromLatin1(key), std::move(caption), money(amount), amount,
                  std::move(spoken), false };
          };
    add("spend", countTitle(S::spend(), typeCount(n, 0), showCount), s.totalSpend(), S::total_spend());
    add("income", countTitle(S::income(), typeCount(n, 1), showCount), s.totalIncome(), S::total_income());
    add("balance", S::balance(), s.jieYu(), S::all_default_balance());
    // Two amounts share one cell, so 100 and 50 show as 150. Its count joins types 2 and 3 in the
    // same way: 4 and 1 give 5.
    const double transfers = Decimal::add(s.transfer, s.creditHuanKuan);
    if (transfers > 0)
        add("transfer",
            countTitle(S::tranfser_or_credit_huankuan(), typeCount(n, 2) + typeCount(n, 3), showCount),
            transfers);
    if (s.totalBaoXiao > 0)
        add("baoxiao", countTitle(S::baoxiao(), typeCount(n, 5), showCount), s.totalBaoXiao);
    if (s.baoxiaoIncome > 0)
        add("baoxiao_income", S::baoxiao_income(), s.baoxiaoIncome);
    if (s.baoxiaoSpend > 0)
        add("baoxiao_spend", S::baoxiao_spend(), s.baoxiaoSpend);
    if (s.refund > 0)
        add("refund", countTitle(S::refund(), typeCount(n, 20), showCount), s.refund);
    if (s.refundIncome > 0)
        add("refund_income", S::refund_income_title(), s.refundIncome);
    if (s.refundSpend > 0)
        add("refund_spend", S::refund_spend_title(), s.refundSpend);
    if (s.transferFee > 0)
        add("fee", S::fee(), s.transferFee);
    if (s.coupon > 0)
        add("coupon", S::coupon(), s.coupon);
    // Despite its name totalFlagCount is treated as an amount here and formatted as money, not as
    // a number of bills.
    if (s.totalFlagCount() > 0)
        add("not_count", S::bill_flag_not_count_short(), s.totalFlagCount());
    // Absolute values keep amounts of opposite sign from cancelling out: 30 and -30 give 60, where
    // a plain sum would give 0 and drop the cell.
    const double notBudget = Decimal::add(std::fabs(s.totalFlagBoth), std::fabs(s.totalFlagNotBudget));
    if (notBudget > 0)
        add("not_budget", S::bill_flag_not_budget_short(), notBudget);
    // Built by hand because add would format the number of images as money. The amount still
    // carries the number, which rebuild reads back for the spoken label.
    if (s.imageCount > 0) {
        Cell c;
        c.key = QStringLiteral("images");
        c.caption = S::image();
        c.valueText = QString::number(s.imageCount) + S::bill_image_count_suffix();
        c.amount = double(s.imageCount);
        c.isImages = true;
        out << c;
    }
    return out;
}

void BillListStatSummaryWidget::rebuild()
{
    // Loading wins over missing figures: the card stays visible with its mark even when there is
    // nothing to show yet.
    const bool empty = !_loading && (!_figures || _figures->count == 0);
    setVisible(!empty);
    _loadingMark->setVisible(_loading);
    layout()->setContentsMargins(0, _f.withTopMargin ? 12 : 0, 0, 0);
    if (_f.idPrefix) {
        _card->setObjectName(*_f.idPrefix + QStringLiteral("_card"));
        _count->setObjectName(*_f.idPrefix + QStringLiteral("_count"));
        _sort->setObjectName(*_f.idPrefix + QStringLiteral("_sort"));
    }
    _title->setText(_f.title);
    _title->setAccessibleName(_f.title);
    _sort->setAccessibleName(_f.sortLabel.value_or(S::a11y_sort_by_time()));
    // Deleting a cell also takes it out of the grid. Both lists are cleared right after, so no
    // pointer to a deleted widget is left for layoutGrid.
    for (QWidget *w : _cellWidgets)
        delete w;
    _cellWidgets.clear();
    _cells.clear();
    if (_loading) {
        _count->clear();
        _count->setAccessibleName(QString());
    }
    // The old cells are gone by now, so shownCells is empty both while loading and for an empty
    // list.
    if (empty || _loading)
        return;
    const int count = int(_figures->count);
    _count->setText(S::common_gong2() + QString::number(count) + S::common_bi() + QStringLiteral(" "));
    _count->setAccessibleName(A11ySemantics::billCountLabel(count));
    _cells = cells(*_figures, _f.showCount);
    for (const Cell &c : _cells) {
        StatTopItemsCellWidget::Fields f;
        f.caption = c.caption;
        f.valueText = c.valueText;
        // The images cell gets a tap handler and a complete spoken label. The money cells pass
        // their amount and spoken caption on instead.
        if (c.isImages) {
            f.onTap = _f.onImagesTap;
            f.semanticsLabel = S::a11y_stat_image_count(int(c.amount));
        } else {
            f.amount = c.amount;
            f.semanticsCaption = c.spokenCaption;
        }
        // The three main cells have short identifiers and the rest an extra part: the prefix "x"
        // gives "x_spend" but "x_cell_fee".
        if (_f.idPrefix
            && (c.key == QLatin1String("spend") || c.key == QLatin1String("income")
                || c.key == QLatin1String("balance")))
            f.semanticsIdentifier = *_f.idPrefix + QLatin1Char('_') + c.key;
        else if (_f.idPrefix)
            f.semanticsIdentifier = *_f.idPrefix + QStringLiteral("_cell_") + c.key;
        _cellWidgets << new StatTopItemsCellWidget(std::move(f), _card);
    }
    // Zero never equals the column count, which is at least 1, so layoutGrid can't return early
    // and leave the new cells unplaced.
    _columns = 0;
    layoutGrid();
}

void BillListStatSummaryWidget::layoutGrid()
{
    QWidget *top = window();
    // The columns follow the size of the whole window; the widget's own size serves only when
    // there is no window.
    const QSizeF win = top ? QSizeF(top->size()) : QSizeF(size());
    const int columns = std::max(1, ResponsiveExt::getGridItemColumnAndRatio(win).first);
    if (columns == _columns)
        return;
    _columns = columns;
    for (QWidget *w : _cellWidgets)
        _grid->removeWidget(w);
    // Cells fill the grid row by row: with 3 columns the cell at index 4 lands in row 1, column 1.
    for (int i = 0; i < _cellWidgets.size(); ++i)
        _grid->addWidget(_cellWidgets[i], i / columns, i % columns);
    // Columns no longer used lose their stretch. Otherwise a change from 4 columns to 2 would
    // leave two empty ones taking up width.
    for (int i = 0; i < 6; ++i)
        _grid->setColumnStretch(i, i < columns ? 1 : 0);
}

void BillListStatSummaryWidget::resizeEvent(QResizeEvent *)
{
    layoutGrid();
}

void BillListStatSummaryWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(themeColor(ColorRole::Surface));
    p.drawRoundedRect(_card->geometry(), 8, 8);
    // The divider's geometry is relative to the card, so it is moved by the card's position: y =
    // 50 in a card at y = 12 is painted at y = 62.
    const QRect d
        = _card->findChild<QWidget *>(QStringLiteral("summary_divider"))->geometry().translated(_card->pos());
    p.fillRect(d, themeColor(ColorRole::DividerV2));
}
