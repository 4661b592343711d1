/*
 * Lays out the statistics summary as a grid of cells and sends a cell's tap to its tip, sheet or
 * page. `StatSummaryRules` decides the cells, columns, ratio and shown count; `rebuild` turns
 * these into widgets at construction, on `refresh`, on a fold toggle and when a resize changes the
 * column count. Other resizes only run `fitCells`, which adjusts heights. The header, toggle, gap
 * and share entry are built once and survive rebuilds, so the toggle's own tap can start one.
 */
#include "ui/statistics/page/stat_top_items_widget.h"

#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/statistics/controls/common_stat_header_widget.h"
#include "ui/statistics/controls/stat_top_items_cell_widget.h"
#include "ui/statistics/page/share_card_entry_widget.h"
#include "ui/statistics/page/stat_page_actions.h"
#include "ui/theme/theme_state.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace stat_top_items {
// The fold toggle: a centred chevron in the hint colour.
class Arrow : public DVTappable {
public:
    explicit Arrow(QWidget *parent)
        : DVTappable(parent)
    {
        setFixedHeight(28);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    // Direction of the chevron's tip; `rebuild` sets it from the folded state, so a folded card
    // points down.
    bool down = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(currentTheme().color(ColorRole::Hint), 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        const QPointF c = QRectF(rect()).center();
        // Widget y grows downward: with `down` the ends sit at centre - 3 and the tip at centre +
        // 3; otherwise the sign flips and the tip points up.
        const double dy = down ? 3 : -3;
        QPainterPath path;
        path.moveTo(c.x() - 7, c.y() - dy);
        path.lineTo(c.x(), c.y() + dy);
        path.lineTo(c.x() + 7, c.y() - dy);
        p.drawPath(path);
    }
};

std::optional<QString> currencySymbol()
{
    const auto &filter = statFilters().currencyFilter();
    if (!filter)
        return std::nullopt;
    return filter->symbol();
}
} // namespace stat_top_items

StatTopItemsWidget::StatTopItemsWidget(TimeRangeStatistics statistics, QWidget *parent)
    : QWidget(parent)
    , _statistics(std::move(statistics))
{
    setObjectName(QStringLiteral("stat_summary_card"));
    setAccessibleName(QStringLiteral("stat_summary_card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    column->addWidget(new CommonStatHeaderWidget(S::stat_title_preview(), true, 0, this));
    column->addSpacing(8);
    _gridBox = new QWidget(this);
    _grid = new QGridLayout(_gridBox);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(8);
    _grid->setVerticalSpacing(8);
    column->addWidget(_gridBox);
    auto *arrow = new stat_top_items::Arrow(this);
    arrow->setObjectName(QStringLiteral("stat_summary_toggle"));
    arrow->setOnTap([this] { toggleExpand(); });
    _toggle = arrow;
    column->addWidget(_toggle);
    _gap = new QWidget(this);
    _gap->setFixedHeight(8);
    column->addWidget(_gap);
    ShareCardParams params { statFilters().dateFilter(), _statistics, statFilters().bookFilter() };
    _share = new ShareCardEntryWidget(params, this);
    column->addWidget(_share);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    rebuild();
}

void StatTopItemsWidget::refresh(TimeRangeStatistics statistics)
{
    _statistics = std::move(statistics);
    _share->setParams({ statFilters().dateFilter(), _statistics, statFilters().bookFilter() });
    rebuild();
}

void StatTopItemsWidget::toggleExpand()
{
    _collapsed = !_collapsed;
    rebuild();
}

void StatTopItemsWidget::rebuild()
{
    const std::optional<QString> symbol = stat_top_items::currencySymbol();
    _cells = StatSummaryRules::cells(_statistics, symbol);
    const QWidget *w = window();
    // The grid follows the window's size, not the card's; a card without a parent is its own
    // window.
    const QSizeF win = w ? QSizeF(w->size()) : QSizeF(size());
    const auto grid = StatSummaryRules::grid(win.width(), Responsive::isLandscape(win), int(_cells.size()));
    _columns = grid.columns;
    _ratio = grid.ratio;

    // The old cells are deleted at once, which also takes them out of the grid layout; the list is
    // cleared next so that no dangling pointers stay in it.
    qDeleteAll(_cellWidgets);
    _cellWidgets.clear();
    const QString sign = CurrencyHelper::getCurrencySign(symbol);
    const int shown = StatSummaryRules::shownCount(int(_cells.size()), _collapsed);
    for (int i = 0; i < shown; ++i) {
        const SummaryCell cell = _cells.at(i);
        StatTopItemsCellWidget::Fields f;
        f.caption = cell.caption;
        f.valueText = cell.valueText;
        // The lambda holds its own copy of the cell, because `_cells` is replaced on the next
        // rebuild. Cells without a tap get no handler.
        if (cell.tap != SummaryTap::None)
            f.onTap = [this, cell] { onCell(cell); };
        f.semanticsCaption = cell.a11yCaption;
        f.semanticsLabel = cell.a11yLabel;
        f.amount = cell.amount;
        if (cell.amount)
            f.currencySign = sign;
        auto *widget = new StatTopItemsCellWidget(f, _gridBox);
        // Fills row by row: with 2 columns, the cell at index 3 lands in row 1, column 1.
        _grid->addWidget(widget, i / _columns, i % _columns, Qt::AlignTop);
        _cellWidgets << widget;
    }
    // Columns no longer used must lose their stretch: after going from 4 to 2, the empty columns 2
    // and 3 would otherwise still claim width.
    for (int c = 0; c < 4; ++c)
        _grid->setColumnStretch(c, c < _columns ? 1 : 0);

    const bool toggles = StatSummaryRules::hasToggle(int(_cells.size()));
    auto *arrow = static_cast<stat_top_items::Arrow *>(_toggle);
    arrow->down = _collapsed;
    arrow->setVisible(toggles);
    arrow->setAccessibleName(_collapsed ? S::a11y_stat_summary_expand() : S::a11y_stat_summary_collapse());
    arrow->setAccessibleDescription(_collapsed ? S::a11y_double_tap_expand() : S::a11y_double_tap_collapse());
    arrow->update();
    // Toggle and gap take turns: the gap keeps 8 pixels above the share entry when there is no
    // toggle.
    _gap->setVisible(!toggles);
    fitCells();
}

void StatTopItemsWidget::fitCells()
{
    // Fixed heights apply to the four-column grid alone, with a ratio above 0 for the division
    // below. Otherwise the limits left by an earlier fit are lifted again.
    if (_columns != 4 || _ratio <= 0) {
        for (auto *c : _cellWidgets)
            c->setMinimumHeight(0), c->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // 3 * 8 is the three gaps between four columns and must match the grid's horizontal spacing. A
    // box 824 wide gives cells of (824 - 24) / 4 = 200, and at a ratio of 2.5 a height of 80;
    // narrower cells stop at 40.
    const double width = (_gridBox->width() - 3 * 8) / 4.0;
    const int height = std::max(40, int(width / _ratio));
    for (auto *c : _cellWidgets)
        c->setFixedHeight(height);
}

void StatTopItemsWidget::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    const QWidget *w = window();
    const QSizeF win = w ? QSizeF(w->size()) : QSizeF(size());
    const auto grid = StatSummaryRules::grid(win.width(), Responsive::isLandscape(win), int(_cells.size()));
    // A new column count moves cells to other rows and columns, so only then are they built again.
    if (grid.columns != _columns)
        rebuild();
    else
        fitCells();
}

void StatTopItemsWidget::onCell(const SummaryCell &cell)
{
    const std::optional<QString> symbol = stat_top_items::currencySymbol();
    const StatSet &s = _statistics.statSet;
    switch (cell.tap) {
    case SummaryTap::None:
        break;
    case SummaryTap::SpendTip:
        StatPageActions::showTips(this, cell.caption, StatSummaryRules::spendTip(s, symbol));
        break;
    case SummaryTap::IncomeTip:
        StatPageActions::showTips(this, cell.caption, StatSummaryRules::incomeTip(s, symbol));
        break;
    case SummaryTap::BalanceTip:
        StatPageActions::showTips(this, cell.caption, StatSummaryRules::balanceTip(s, symbol));
        break;
    case SummaryTap::AverageTip:
        // There may be no average tip; the tap then opens nothing.
        if (const auto tip = StatSummaryRules::averageTip(_statistics, symbol))
            StatPageActions::showTips(this, cell.caption, *tip);
        break;
    case SummaryTap::TypeSheet:
        StatPageActions::openByType(this, cell.arg, cell.sheetTitle);
        break;
    case SummaryTap::BxManage:
        StatPageActions::openBxManage(this, cell.arg);
        break;
    case SummaryTap::FeeSheet:
        // For this tap `arg` works as a flag: 1 opens the sheet with `isFee` true, other values
        // with false.
        StatPageActions::openFee(this, cell.arg == 1, cell.sheetTitle);
        break;
    case SummaryTap::RefundDiffSheet:
        StatPageActions::openRefundDiff(this, cell.sheetTitle);
        break;
    case SummaryTap::FlagSheet:
        // The absolute values are added so that opposite signs do not cancel: 30 and -20 give 50,
        // not 10.
        StatPageActions::openFlag(this, std::abs(s.totalFlagBoth) + std::abs(s.totalFlagNotBudget),
            s.totalFlagCount(), cell.arg, cell.sheetTitle);
        break;
    case SummaryTap::Gallery:
        StatPageActions::openGallery(this);
        break;
    }
}

void StatTopItemsWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentTheme().color(ColorRole::CardBgV2));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}
