/*
 * Shows the period's amounts as bars in a titled card. The card is built once; each change of the
 * home data replaces only the chart inside it. While the data is incomplete, or the rules give no
 * input for the period, the whole widget is hidden.
 */
#include "ui/home/dashboard/daily_bar_chart_dash_board.h"

#include "book/book_manager.h"
#include "core/home_page/home_dashboard_rules.h"
#include "core/home_page/home_data_provider.h"
#include "generated/l10n/s.h"
#include "ui/home/dashboard/dashboard_card.h"
#include "ui/statistics/charts/period_bar_view.h"

#include <QVBoxLayout>

DailyBarChartDashBoard::DailyBarChartDashBoard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboard_bar_chart"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new DashboardCard(this);
    card->column()->addWidget(buildDashboardTitle(S::home_bar_chart_title(), card));
    card->column()->addSpacing(24);
    _card = card;
    outer->addWidget(card);
    connect(&homeDataProvider(), &HomeDataProvider::changed, this, &DailyBarChartDashBoard::reload);
    reload();
}

void DailyBarChartDashBoard::reload()
{
    const HomeDataProvider::Value data = homeDataProvider().value();
    // Its bars are of the whole period: none from part of it.
    std::optional<PeriodBarInput> input = homeDataProvider().complete()
        ? HomeDashboardRules::barChart(
            data->dateFilter, *homeDataProvider().figures(), BookManager::instance().currentBook().config)
        : std::nullopt;
    setVisible(input.has_value());
    if (!input) {
        delete _chart;
        _chart = nullptr;
        return;
    }
    // Read before the input is moved into the chart below; 3.5 applies when the input has no
    // configs.
    const double ratio = input->configs ? input->configs->aspectRatio : 3.5;
    delete _chart;
    _chart = new PeriodBarView(std::move(*input), ratio, 0, _card);
    // The cast holds because the constructor stores a DashboardCard in _card.
    static_cast<DashboardCard *>(_card)->column()->addWidget(_chart);
}
