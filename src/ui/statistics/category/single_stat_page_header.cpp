/*
 * Lays out one cell widget for each entry that headerCells() returns and sends taps on them to
 * onCell(), which shows a tips dialog or opens a sheet of flagged bills. The bill list is read
 * only while the constructor runs: the cells and the two flag totals are kept in members, and a
 * later tap works from those and the stored filter and date.
 */
#include "ui/statistics/category/single_stat_page_header.h"

#include "bean/book.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/billfilter/bill_list_by_bill_flag.h"
#include "ui/navigator/overlay.h"
#include "ui/statistics/controls/stat_top_items_cell_widget.h"
#include "ui/statistics/page/stat_page_actions.h"

#include <QGridLayout>

#include <cmath>

SingleStatePageHeader::SingleStatePageHeader(
    SingleStatFilter filter, DateFilter date, const BillListCore &list, QWidget *parent)
    : QWidget(parent)
    , _filter(std::move(filter))
    , _date(std::move(date))
{
    setObjectName(QStringLiteral("single_stat_header"));
    _cells = SingleStatChartRules::headerCells(_filter, _date, list);
    const StatSet &s = list.statSet();
    _notCount = s.totalFlagCount();
    // Absolute values are taken before adding so that totals of opposite sign do not cancel: -30
    // and 20 give 50, not 10.
    _notBudget = std::abs(s.totalFlagBoth) + std::abs(s.totalFlagNotBudget);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    // The column count is settled once, from the window size at construction, or from 1400 x 800
    // without a parent. A later resize does not reflow the cells.
    const QWidget *w = parent ? parent->window() : nullptr;
    const int columns
        = ResponsiveExt::getGridItemColumnAndRatio(w ? QSizeF(w->size()) : QSizeF(1400, 800)).first;
    for (int i = 0; i < _cells.size(); ++i) {
        const SingleStatHeaderCell cell = _cells.at(i);
        StatTopItemsCellWidget::Fields f;
        f.caption = cell.caption;
        f.valueText = cell.value;
        if (cell.tap != SingleStatHeaderCell::Tap::None)
            f.onTap = [this, cell] { onCell(cell); };
        auto *widget = new StatTopItemsCellWidget(f, this);
        // Cells fill row by row: with 3 columns, cell 4 lands in row 1, column 1. The lower bound
        // of 1 keeps a column count of 0 from dividing by zero.
        grid->addWidget(widget, i / std::max(1, columns), i % std::max(1, columns), Qt::AlignTop);
        _widgets << widget;
    }
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
}

void SingleStatePageHeader::onCell(const SingleStatHeaderCell &cell)
{
    switch (cell.tap) {
    case SingleStatHeaderCell::Tap::None:
        return;
    case SingleStatHeaderCell::Tap::PerBillTips:
    case SingleStatHeaderCell::Tap::PerPeriodTips:
        StatPageActions::showTips(this, cell.tipTitle, cell.tipMessage);
        return;
    case SingleStatHeaderCell::Tap::FlagSheet:
        break;
    }
    BillListFilterOptions o;
    o.sheet.title = cell.caption;
    o.dateFilter = _date;
    auto *books = new BookFilter(std::nullopt, this);
    // Only member and category filters can build the sheet; a category filter must also resolve to
    // a single category. Otherwise the tap returns without opening anything.
    if (const BookMember *m = _filter.member()) {
        books->addAll({ Book(m->bookId, QString()) });
        o.memberFilter = new BookMemberFilter(*m, this);
    } else if (const CategoryFilter *c = _filter.category()) {
        const auto single = c->getSingle();
        if (!single)
            return;
        books->addAll({ Book(single->bookId, single->userid.value_or(QString())) });
        // The category with its sub-categories, as the page counts them.
        QList<Category> chosen { *single };
        // The sub-category list is optional, so it is tested before it is appended.
        if (single->subList)
            chosen += *single->subList;
        o.categoriesFilter = CategoriesFilter(chosen);
    } else {
        return;
    }
    o.bookFilter = books;
    // The flagged-bills sheet, on the kind of the tapped cell.
    OverlayOptions overlay;
    overlay.routeName = QStringLiteral("single_stat_flag_sheet");
    pushOverlay(
        this, OverlayKind::Sheet, new BillListByBillFlag(o, _notBudget, _notCount, cell.flagKind), overlay);
}
