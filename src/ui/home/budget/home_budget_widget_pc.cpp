/*
 * Assembles the desktop budget panel from figures computed at build time. buildContent() stacks a
 * title, an optional date range, the figure cards, the compare chart and the category table in one
 * dashboard card. A change of the home data rebuilds it, because the card for today subtracts
 * today's spending from the daily budget.
 */
#include "ui/home/budget/home_budget_widget_pc.h"

#include "book/book_manager.h"
#include "common/time/clock.h"
#include "core/home_page/home_budget_figures.h"
#include "core/home_page/home_data_provider.h"
#include "core/home_page/left_side_index_provider.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/ui_base.h"
#include "ui/home/budget/budget_cards_for_pc.h"
#include "ui/home/budget/budget_category_compare_chart.h"
#include "ui/home/budget/budget_category_list_table_widget.h"
#include "ui/home/dashboard/dashboard_card.h"
#include "ui/theme/theme_state.h"
#include "utils/date_utils.h"

#include <QBoxLayout>
#include <QLabel>

HomeBudgetWidgetPC::HomeBudgetWidgetPC(QWidget *parent)
    : BaseHomeBudgetEntry(parent)
{
    setObjectName(QStringLiteral("home_budget_pc"));
    connect(&homeDataProvider(), &HomeDataProvider::changed, this, &HomeBudgetWidgetPC::rebuild);
    start();
}

QWidget *HomeBudgetWidgetPC::buildContent(const BudgetSetV2 &set)
{
    const Book book = BookManager::instance().currentBook();
    // Read once, so the budget figures and today's spending below refer to the same moment.
    const qint64 now = nowSeconds();
    const BudgetCardFigures f = HomeBudgetFigures::figuresOf(set, book.config, now);
    if (!f.hasFull)
        return nullptr;
    auto *card = new DashboardCard(nullptr, 12, true);
    auto *col = card->column();
    col->addWidget(buildDashboardTitle(S::budget_manage_title_short(), card));
    // The exact dates are shown only when the book uses custom months, whose limits the reader
    // cannot tell from the calendar.
    if (book.config && book.config->isCustomMonth()) {
        const auto range = BookConfig::getTimeRangeByDateFilter(set.filter, book.config);
        auto *dates = new QLabel(time2Date(range[0]) + QStringLiteral(" ~ ") + time2Date(range[1]), card);
        dates->setObjectName(QStringLiteral("home_budget_pc_dates"));
        dates->setFont(currentTheme().font(TextRole::BodySmall));
        col->addWidget(dates);
    }
    col->addSpacing(24);
    const auto toBudgets = [] { leftSideIndexProvider().set(QStringLiteral("budgets")); };
    const QWidget *w = window();
    const bool broad = w && Responsive::isBroadScreen(QSizeF(w->size()));
    auto *cards = new QBoxLayout(broad ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    cards->setSpacing(12);
    // Without a daily budget the card for today is left out and the total card takes the whole
    // row. With a daily budget of 50 and 20 spent today it gets 30 as the rest; 70 spent gives
    // -20.
    if (f.dailyBudget) {
        const double today = HomeBudgetFigures::todaysSpend(*homeDataProvider().figures(), f, now);
        cards->addWidget(buildBudgetTodayForPC(*f.dailyBudget - today, *f.dailyBudget, toBudgets), 1);
    }
    cards->addWidget(buildBudgetTotalForPC(f.limit, f.used, book.name, toBudgets), 1);
    col->addLayout(cards);
    col->addSpacing(24);
    col->addWidget(new BudgetCategoryCompareChart(card));
    col->addSpacing(12);
    // The table is not given the set: it reads the budget provider itself and follows its changes.
    col->addWidget(new BudgetCategoryListTableWidget(card));
    return card;
}
