/*
 * Shows how the period's spend or income divides among categories. Each change of the home data
 * runs recompute, which starts a coroutine over the bills and stores the statistics; rebuild then
 * turns the stored state into a busy indicator, a hidden widget or a card with a chart. A sequence
 * number ties each run to the change that started it, so a late result cannot replace a newer one.
 * Switching between spend and income goes straight to rebuild.
 */
#include "ui/home/dashboard/category_pie_chart_dash_board.h"

#include "bean/filter/book_filter.h"
#include "book/book_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/home_page/home_data_provider.h"
#include "core/statistics/local_stat_helper.h"
#include "generated/l10n/s.h"
#include "ui/home/dashboard/dashboard_card.h"
#include "ui/statistics/pie/category_pie_chart_wrapper.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/switch_button.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

CategoryPieChartDashBoard::CategoryPieChartDashBoard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboard_category_pie"));
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    connect(&homeDataProvider(), &HomeDataProvider::changed, this, &CategoryPieChartDashBoard::recompute);
    recompute();
}

void CategoryPieChartDashBoard::setKind(int kind)
{
    if (kind == _kind)
        return;
    // The statistics hold both kinds, so nothing has to be computed again.
    _kind = kind;
    rebuild();
}

void CategoryPieChartDashBoard::recompute()
{
    // Raised even when the data is incomplete, which also invalidates a run still under way. If
    // run 3 is waiting when run 4 starts, the result of 3 is dropped.
    const int seq = ++_seq;
    const HomeDataProvider::Value data = homeDataProvider().value();
    if (!homeDataProvider().complete()) {
        // Busy until the whole period is there.
        _stats.reset();
        _failed = false;
        rebuild();
        return;
    }
    QList<Bill> bills = data->dayList ? data->dayList->bills() : QList<Bill>();
    // A paged period's list holds its first days only: the helper walks
    // the period where it is read, a slice at a time.
    const bool paged = homeDataProvider().paged();
    // The lambda captures nothing on purpose: it is gone when recompute returns, while the
    // coroutine may still be suspended. Parameters are copied into the coroutine's own frame and
    // stay valid.
    auto run = [](QPointer<CategoryPieChartDashBoard> self, int seq, QList<Bill> bills, DateFilter period,
                   bool paged) -> QCoro::Task<> {
        std::optional<TimeRangeStatistics> stats;
        try {
            // Lives in the coroutine frame, so the pointer given to the helper remains valid
            // across the co_await.
            BookFilter books(BookManager::instance().currentBook());
            const QString currency = UserApiConfigs::getBaseCurrency();
            LocalStatHelper helper;
            TimeRangeStatistics result;
            if (paged) {
                auto walk = helper.stat({ period, &books }, std::nullopt);
                result = co_await std::move(walk);
            } else {
                auto made = helper.processStat(std::move(bills), &books, currency, period);
                result = co_await std::move(made);
            }
            result.prepare();
            stats = std::move(result);
        } catch (const std::exception &) {
            stats.reset();
        }
        // During the wait the widget may have been destroyed or a newer run started. The pointer
        // is tested first, as the second test reads through it.
        if (!self || seq != self->_seq)
            co_return;
        self->_failed = !stats;
        self->_stats = std::move(stats);
        // Counts finished runs that were still current, failed ones included.
        ++self->_computed;
        self->rebuild();
    };
    fireAndForget(run(QPointer(this), seq, std::move(bills), data->dateFilter, paged), "dashboard pie");
}

void CategoryPieChartDashBoard::rebuild()
{
    // The switch and the chart are children of the card, so they go with it and their pointers
    // must be cleared.
    delete _content;
    _content = nullptr;
    _switch = nullptr;
    _chart = nullptr;
    // Undoes the hiding that an earlier empty period may have left.
    setVisible(true);
    if (!_stats) {
        // Still computing, or failed: the kit's small activity indicator (a
        // stock progress bar drew a blue square here).
        auto *busy = new ActivityIndicator(10, QColor(), this);
        busy->setObjectName(QStringLiteral("dashboard_pie_busy"));
        _content = busy;
        _outer->addWidget(busy, 0, Qt::AlignHCenter);
        return;
    }
    if (_stats->isEmpty()) {
        setVisible(false);
        return;
    }
    auto *card = new DashboardCard(this);
    auto *head = new QHBoxLayout;
    head->addWidget(buildDashboardTitle(S::category(), card), 1);
    QPointer<CategoryPieChartDashBoard> self = this;
    _switch = new SwitchButton(
        { S::spend(), S::income() }, _kind,
        [self](int i) {
            if (self)
                self->setKind(i);
        },
        QStringLiteral("dashboard_pie_kind"), card);
    head->addWidget(_switch);
    card->column()->addLayout(head);
    card->column()->addSpacing(12);
    // Kind 0 is spend, anything else income. List and total must be of the same kind, and a
    // missing list is charted as an empty one.
    const auto &list = _kind == 0 ? _stats->spendCategoryStats : _stats->incomeCategoryStats;
    const double total = _kind == 0 ? _stats->getTotalSpend() : _stats->getTotalIncome();
    _chart = CategoryPieChartWrapper::buildCategoryPieChart(
        card, list.value_or(std::vector<CategoryStat> {}), _kind, total, 2.5);
    card->column()->addWidget(_chart);
    _content = card;
    _outer->addWidget(card);
}
