/*
 * Draws category shares as a ring chart. `StatPieRules` turns the category stats into slices,
 * `toPieData` converts them for the chart, and the chart goes into a `StatChartRatioBox`, which
 * derives its height from its width. The static builder works without the card; the card's
 * constructor calls it for one side and keeps pointers to the chart and the switch. The card does
 * not redraw itself on a switch: the choice goes to the caller's callback.
 */
#include "ui/statistics/pie/category_pie_chart_wrapper.h"

#include "core/statistics/stat_ranking_rules.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/ui_base.h"
#include "ui/statistics/controls/common_stat_header_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/dv_chart/dv_pie_chart.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/switch_button.h"
#include "utils/date_utils.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace category_pie {
// The rounded-top card the pie stands on.
class CardFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCardBg(p, QRectF(rect()), buildCardBgRoundTop(currentTheme()));
    }
};

std::vector<DVPieData> toPieData(const std::vector<StatPieSlice> &slices)
{
    std::vector<DVPieData> out;
    // A placeholder slice takes the theme's placeholder colour in place of its own; the colour is
    // read here, when the data is built.
    for (const StatPieSlice &s : slices)
        out.push_back({ s.value, s.placeholder ? themeColor(ColorRole::ChartPlaceholderV2) : s.color, s.name,
            s.shareText });
    return out;
}
} // namespace category_pie

// Takes the child over by reparenting it. A ratio that is not above 0 becomes 16:9, since
// `heightForWidth` divides by it.
StatChartRatioBox::StatChartRatioBox(QWidget *child, double ratio, QWidget *parent)
    : QWidget(parent)
    , _child(child)
    , _ratio(ratio > 0 ? ratio : 16.0 / 9)
{
    _child->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int StatChartRatioBox::heightForWidth(int width) const
{
    // At 16:9 a width of 480 gives a height of 270.
    return qRound(width / _ratio);
}

QSize StatChartRatioBox::sizeHint() const
{
    return QSize(480, heightForWidth(480));
}

void StatChartRatioBox::resizeEvent(QResizeEvent *)
{
    // The child is in no layout, so its geometry has to follow the box by hand.
    _child->setGeometry(rect());
}

QWidget *CategoryPieChartWrapper::buildCategoryPieChart(QWidget *context,
    const std::vector<CategoryStat> &stats, int type, double total, std::optional<double> chartRatio,
    int colorIndex, bool withTotal)
{
    const std::vector<StatPieSlice> slices = StatPieRules::categorySlices(stats, type, total, colorIndex);
    QWidget *center = nullptr;
    // The base currency's sign, as every other statistics amount.
    const QString totalText = formatMoney(total, -1, CurrencyHelper::getCommonCurrencySign());
    if (withTotal) {
        center = new QWidget;
        center->setObjectName(QStringLiteral("stat_pie_center"));
        auto *column = new QVBoxLayout(center);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *caption = themedLabel(
            S::total(), textStyleOf(TextRole::BodySmall, 12), textRoleColor(TextRole::BodySmall));
        auto *amount = themedLabel(
            totalText, textStyleOf(TextRole::BodyMedium, 13, 700), textRoleColor(TextRole::BodyLarge));
        amount->setObjectName(QStringLiteral("stat_pie_total"));
        caption->setAlignment(Qt::AlignCenter);
        amount->setAlignment(Qt::AlignCenter);
        column->addWidget(caption);
        column->addWidget(amount);
    }
    DVPieOptions options;
    options.strokeWidth = 20;
    // An empty list has no categories to separate, so its ring is drawn without gaps.
    options.sectorGap = stats.empty() ? 0 : 0.03;
    options.radiusFactor = 0.65;
    auto *pie = new DVPieChart(category_pie::toPieData(slices), options, center);
    double ratio = chartRatio.value_or(0);
    // The negated test also catches NaN, which `ratio <= 0` would let through.
    if (!(ratio > 0)) {
        const QWidget *top = context ? context->window() : nullptr;
        // A context without a parent is its own window, so its size says nothing about the screen
        // it will sit in; a fixed 1280 x 800 is used then, as for a null context.
        ratio = getChartRatio(top && top != context ? QSizeF(top->size()) : QSizeF(1280, 800));
    }
    auto *box = new StatChartRatioBox(pie, ratio);
    box->setObjectName(QStringLiteral("stat_category_pie"));
    box->setAccessibleName(stats.empty() ? S::a11y_stat_pie_empty()
                                         : S::a11y_stat_chart_summary(S::category_stat_title(),
                                             A11ySemantics::spokenMoneyText(totalText)));
    return box;
}

CategoryPieChartWrapper::CategoryPieChartWrapper(bool showSwitch, int type, TimeRangeStatistics statistics,
    std::function<void(int)> onTypeChanged, QWidget *parent)
    : QWidget(parent)
    , _type(type)
{
    setObjectName(QStringLiteral("stat_category_pie_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0);
    auto *card = new category_pie::CardFrame(this);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(0);
    column->addWidget(new CommonStatHeaderWidget(S::category_stat_title(), true, 14, card));
    column->addSpacing(24);
    // Type 1 reads income and any other value spend; the list and the total must come from the
    // same side for the shares to be right.
    const auto &list = type == 1 ? statistics.incomeCategoryStats : statistics.spendCategoryStats;
    const double total = type == 1 ? statistics.statSet.totalIncome() : statistics.statSet.totalSpend();
    QWidget *chart = buildCategoryPieChart(
        this, list.value_or(std::vector<CategoryStat> {}), type, total, std::nullopt, 0, true);
    // The builder returns the ratio box, so the chart is looked up among its children.
    _chart = chart->findChild<DVPieChart *>();
    column->addWidget(chart);
    column->addSpacing(4);
    QStringList items;
    // Without `showSwitch` the switch is still created, with no items, so `typeSwitch` has an
    // object to return.
    if (showSwitch)
        items << S::spend() << S::income();
    _switch = new SwitchButton(
        items, type, std::move(onTypeChanged), QStringLiteral("stat_category_pie_type"), card);
    column->addWidget(_switch, 0, Qt::AlignHCenter);
}
