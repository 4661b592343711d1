/*
 * Draws the budget table with QPainter and opens a category's bills when its row is tapped. The
 * provider's changed signal leads to reload(), which takes fresh rows from the budget set, hides
 * the widget when there are none and asks for a new layout and repaint. Painting, height and hit
 * testing share one fixed row height, with row 0 as the header, so _rows[i] is drawn at row i + 1.
 * A tap maps its y back to a row and hands that row's budget to onTabRow.
 */
#include "ui/home/budget/budget_category_list_table_widget.h"

#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/home_page/home_budget_providers.h"
#include "core/home_page/home_time_provider.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/billsheets/bill_list_by_category_v2.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace budget_table_detail {
constexpr double kRowHeight = 36;
} // namespace budget_table_detail

void openBudgetCategoryBills(QWidget *context, const UserBudget &budget)
{
    // A budget without a category has no category bills to list.
    if (!budget.category)
        return;
    const Category category = *budget.category;
    const Book book = BookManager::instance().currentBook();
    BillListFilterOptions options;
    options.sheet.title = category.name.value_or(S::bill_list_title());
    // The period shown at the moment of the tap.
    options.dateFilter = homeTimeProvider().value();
    // A missing parentId counts as -1, so a level 1 category with no parent is a root, while a
    // level 2 category is not, whatever its parentId.
    const bool root = category.level == 1 && category.parentId.value_or(-1) == -1;
    SheetV2Options sheet;
    sheet.isOverHalf = true;
    // The builder captures copies of the options, category and book, so it does not depend on the
    // budget reference, which may point into table rows that a reload replaces.
    fireAndForget(showSheetV2(
                      context,
                      [options, category, book, root]() -> QWidget * {
                          return new BillListByCategoryV2(options, category, book.config, root);
                      },
                      sheet)
                      .then([](QVariant) {}),
        "home budget category bills");
}

BudgetCategoryListTableWidget::BudgetCategoryListTableWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("budget_category_table"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    onTabRow = [this](const UserBudget &b) { openBudgetCategoryBills(this, b); };
    connect(&homeBudgetDataProvider(), &HomeBudgetDataProvider::changed, this,
        &BudgetCategoryListTableWidget::reload);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    reload();
}

void BudgetCategoryListTableWidget::reload()
{
    // An absent set and a set without budgets both give an empty row list, which hides the whole
    // table, header included.
    const auto &set = homeBudgetDataProvider().value();
    _rows = set && !set->budgets.isEmpty() ? HomeBudgetFigures::tableRows(*set)
                                           : std::vector<HomeBudgetFigures::TableRow> {};
    setVisible(!_rows.empty());
    updateGeometry();
    update();
}

int BudgetCategoryListTableWidget::heightForWidth(int) const
{
    // One extra row for the header and one pixel for the border: 3 rows give 36 * 4 + 1 = 145.
    return int(budget_table_detail::kRowHeight * (_rows.size() + 1)) + 1;
}

QRectF BudgetCategoryListTableWidget::rowRect(int row) const
{
    // The half pixel offset puts the one pixel lines on pixel centres, so antialiasing does not
    // blur them over two pixels.
    return QRectF(
        0.5, 0.5 + row * budget_table_detail::kRowHeight, width() - 1, budget_table_detail::kRowHeight);
}

void BudgetCategoryListTableWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor divider = theme.color(ColorRole::Divider);
    const QRectF all(0.5, 0.5, width() - 1, heightForWidth(width()) - 1);
    QPainterPath frame;
    frame.addRoundedRect(all, 12, 12);
    // The clip keeps the header and total backgrounds inside the rounded corners.
    p.setClipPath(frame);
    p.fillRect(rowRect(0), divider);
    const QStringList header { S::category(), S::bill_count(), S::budget_manage_title_short(),
        S::spend_real(), S::common_money_left() };
    const double colW = all.width() / 5;
    const auto drawRow = [&](int r, const QStringList &cells, const TextStyle &style, bool warnLast) {
        const QRectF rr = rowRect(r);
        const QFontMetricsF fm(style.font());
        for (int c = 0; c < cells.size() && c < 5; ++c) {
            // Each cell keeps 8 px free on both sides: a table 401 px wide has 80 px columns and
            // 64 px for the text, and longer text is elided.
            const QRectF cell(rr.left() + c * colW + 8, rr.top(), colW - 16, rr.height());
            p.setFont(style.font());
            p.setPen(c == 4 && warnLast ? getBillColor(0) : style.color);
            p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter,
                fm.elidedText(cells.at(c), Qt::ElideRight, cell.width()));
        }
    };
    TextStyle head = theme.text(TextRole::BodyMedium);
    head.size = 14;
    head.weight = 700;
    drawRow(0, header, head, false);
    for (int i = 0; i < int(_rows.size()); ++i) {
        const auto &row = _rows.at(i);
        TextStyle t = theme.text(TextRole::BodyMedium);
        t.size = 12;
        if (row.total) {
            t.weight = 700;
            QColor bg = divider;
            bg.setAlphaF(0.3);
            p.fillRect(rowRect(i + 1), bg);
        }
        drawRow(i + 1, row.cells, t, row.lastCellWarns);
    }
    // The clip has to go before the frame is stroked, or the outer half of its line would be cut
    // off.
    p.setClipping(false);
    p.setPen(QPen(divider, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    for (int r = 1; r <= int(_rows.size()); ++r)
        p.drawLine(QPointF(all.left(), rowRect(r).top()), QPointF(all.right(), rowRect(r).top()));
    for (int c = 1; c < 5; ++c)
        p.drawLine(QPointF(all.left() + c * colW, all.top()), QPointF(all.left() + c * colW, all.bottom()));
}

void BudgetCategoryListTableWidget::mouseReleaseEvent(QMouseEvent *e)
{
    // With 36 px rows a release at y = 80 gives 80 / 36 = 2, which is _rows[1]. Row 0 is the
    // header and does nothing.
    const int r = int(e->position().y() / budget_table_detail::kRowHeight);
    if (r < 1 || r > int(_rows.size()))
        return;
    const auto &row = _rows.at(r - 1);
    if (row.total || !row.budget || !onTabRow)
        return;
    // The handler gets a reference into _rows, which holds only until the next reload().
    onTabRow(*row.budget);
}
