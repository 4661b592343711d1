/*
 * Frames the daily, monthly or yearly statistics chart as a card with a title, a button for bars
 * or lines and a type switch. New data, a new type or a new mode all end in rebuild(), which
 * replaces the chart view, refreshes the accessible texts and brings the switch into line. The
 * header and the switch strip are built once and stay in place; only the chart inside the
 * container is exchanged. The yearly chart has no mode button and is drawn as bars.
 */
#include "ui/statistics/charts/base_chart_wrapper.h"

#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/statistics/charts/period_bar_view.h"
#include "ui/statistics/charts/period_line_view.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/charts/chart_mode_button.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/switch_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr double kDailyRightStrip = 24;
} // namespace

BaseChartWrapper::BaseChartWrapper(PeriodChartKind kind, ChartWrapperFields fields, QWidget *parent)
    : QWidget(parent)
    , _kind(kind)
    , _fields(std::move(fields))
    , _chartType(_fields.initialType)
{
    // The stored mode is read once, at construction; the yearly kind skips it because it has no
    // line form.
    if (_kind != PeriodChartKind::yearly)
        _chartMode = ChartMode::read();
    setObjectName(_kind == PeriodChartKind::daily ? QStringLiteral("stat_daily_chart")
            : _kind == PeriodChartKind::monthly   ? QStringLiteral("stat_month_chart")
                                                  : QStringLiteral("stat_year_chart"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 16);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    _title = themedLabel(chartCardTitle(_kind), textStyleOf(TextRole::TitleMedium),
        textRoleColor(TextRole::TitleMedium), header);
    if (_fields.titleAlignLeft) {
        _title->setContentsMargins(qRound(_fields.titleInset), 14, 0, 0);
        grid->addWidget(_title, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    } else {
        _title->setContentsMargins(0, 14, 0, 0);
        grid->addWidget(_title, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
    }
    if (_kind != PeriodChartKind::yearly) {
        // The button shares grid cell 0,0 with the title, so a centred title is centred over the
        // full width, not over the space left of the button. It reads the mode through a callback
        // and therefore sees the current value when it asks.
        auto *button = new ChartModeButton([this] { return _chartMode; }, header);
        button->setObjectName(QStringLiteral("stat_chart_mode_button"));
        button->setOnTap([this] { toggleMode(); });
        _modeButton = button;
        grid->addWidget(button, 0, 0, Qt::AlignRight | Qt::AlignTop);
    }
    column->addWidget(header);
    column->addSpacing(12);

    _container = new QWidget(this);
    _container->setObjectName(QStringLiteral("stat_chart_container"));
    _containerLayout = new QVBoxLayout(_container);
    _containerLayout->setContentsMargins(12, 0, 12, 0);
    column->addWidget(_container);
    column->addSpacing(12);

    _switchStrip = new QWidget(this);
    auto *strip = new QHBoxLayout(_switchStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_switchStrip);

    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    rebuild();
}

void BaseChartWrapper::setFields(ChartWrapperFields fields)
{
    // The chosen type and mode stay; only the data is new.
    _fields = std::move(fields);
    rebuild();
}

void BaseChartWrapper::onSwitchType(int type)
{
    if (type == _chartType)
        return;
    _chartType = type;
    rebuild();
}

void BaseChartWrapper::toggleMode()
{
    if (_kind == PeriodChartKind::yearly)
        return;
    // Redrawn at once, then stored; open charts elsewhere keep their mode.
    _chartMode = ChartMode::next(_chartMode);
    rebuild();
    ChartMode::write(_chartMode);
}

double BaseChartWrapper::chartRatio() const
{
    const QWidget *top = window();
    // A wrapper that is its own window has no surrounding page to measure, as may be the case
    // while the constructor runs without a parent. A size of 1280 x 800 stands in then.
    const QSizeF size = top && top != this ? QSizeF(top->size()) : QSizeF(1280, 800);
    return getChartRatio(size);
}

// Creates the view for the current kind, type and mode, without a parent. The result is never
// null, which rebuild() relies on: when a builder returns no input, the switch falls through to an
// empty widget.
QWidget *BaseChartWrapper::buildChart()
{
    const double ratio = chartRatio();
    // Mode 1 means bars. The yearly kind is forced to bars whatever the mode field holds.
    const bool bars = _kind == PeriodChartKind::yearly || _chartMode == 1;
    switch (_kind) {
    case PeriodChartKind::daily: {
        const std::optional<BookConfig> config
            = _fields.bookFilter ? _fields.bookFilter->getBookConfig() : std::nullopt;
        if (bars)
            return new PeriodBarView(
                DailyChartBuilderBar::buildDailyChart(_fields.dateFilter, config, _fields.rows, _chartType),
                ratio, kDailyRightStrip);
        if (auto in
            = DailyChartBuilderLine(1).buildDailyChart(_fields.dateFilter, config, _fields.rows, _chartType))
            return new PeriodLineView(std::move(*in), ratio, kDailyRightStrip);
        break;
    }
    case PeriodChartKind::monthly:
        if (bars) {
            if (auto in = MonthChartBuilderBar::buildChart(_fields.dateFilter, _fields.rows, _chartType))
                return new PeriodBarView(std::move(*in), ratio);
        } else if (auto in
            = MonthChartBuilderLine(0.5).buildChart(_fields.dateFilter, _fields.rows, _chartType)) {
            return new PeriodLineView(std::move(*in), ratio);
        }
        break;
    case PeriodChartKind::yearly:
        if (auto in = YearChartBuilderBar::buildChart(_fields.rows, _chartType))
            return new PeriodBarView(std::move(*in), ratio);
        break;
    }
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("stat_chart_empty"));
    // The placeholder takes no space, so the card closes up around it while the container still
    // holds a valid widget.
    empty->setFixedSize(0, 0);
    return empty;
}

void BaseChartWrapper::rebuild()
{
    ++_builds;
    if (_chart) {
        _containerLayout->removeWidget(_chart);
        // The old chart can be deleted at once because the mode button and the type switch, whose
        // callbacks lead here, live outside the container.
        delete _chart;
    }
    _chart = buildChart();
    _chart->setParent(_container);
    _containerLayout->addWidget(_chart);
    // Setting a parent leaves a widget hidden, so a chart exchanged while the card is on screen
    // has to be shown explicitly.
    _chart->show();
    // One node for the whole chart; its parts are not read one by one.
    _container->setAccessibleName(chartSemanticsLabel());
    _chart->setAccessibleName(chartSemanticsLabel());
    if (_modeButton) {
        // The spoken label names the mode a tap leads to, not the current one: in bar mode it
        // offers the line chart.
        _modeButton->setSemantics(_modeButton->objectName(),
            _chartMode == 1 ? S::a11y_stat_chart_line() : S::a11y_stat_chart_bar());
        _modeButton->update();
    }
    rebuildSwitch();
    update();
}

void BaseChartWrapper::rebuildSwitch()
{
    const std::vector<int> codes = chartSwitchCodes(_kind);
    const int selected = chartSwitchSelectedIndex(_kind, _chartType);
    // The switch is created on the first call and afterwards only moved to the right index. A
    // rebuild started from its own callback thus leaves it alive.
    if (_switch) {
        _switch->setSelectedIndex(selected);
        return;
    }
    QStringList items;
    for (int code : codes)
        items << chartTypeTitle(code);
    _switch = new SwitchButton(
        items, selected,
        [this](int index) {
            // The switch reports a position, which is turned back into a type code through the
            // same list that supplied the titles. An index outside that list is ignored.
            const std::vector<int> c = chartSwitchCodes(_kind);
            if (index >= 0 && index < static_cast<int>(c.size()))
                onSwitchType(c[index]);
        },
        QStringLiteral("stat_chart_type"), _switchStrip);
    // The cast holds because the constructor gives the strip a QHBoxLayout.
    static_cast<QHBoxLayout *>(_switchStrip->layout())->addWidget(_switch, 0, Qt::AlignHCenter);
}

// Joins the card title and type title, then adds the total of the rows for the chosen type in
// spoken form, so the summary has to be renewed when the data or type changes.
QString BaseChartWrapper::chartSemanticsLabel() const
{
    const QString first = chartCardTitle(_kind) + QStringLiteral("，") + _chartTypeTitle();
    return S::a11y_stat_chart_summary(
        first, A11ySemantics::spokenMoney(chartSemanticsTotal(_fields.rows, _chartType)));
}

void BaseChartWrapper::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card starts 12 pixels below the widget's top edge, matching the column's top margin; the
    // strip above it stays unpainted as outer spacing.
    paintCardBg(p, QRectF(rect()).adjusted(0, 12, 0, 0), buildCardBg(currentTheme()));
}
