#include "ui/v2/charts/time_chart_v2.h"

#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/charts/chart_mode_button.h"
#include "ui/v2/charts/chart_painter.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/switch_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const QString kChartModeKey = QStringLiteral("stat_chart_mode");

// A strip whose every press (on it or on a child that ignores presses) runs `onPress`.
class PressStrip : public QWidget {
public:
    explicit PressStrip(std::function<void()> onPress, QWidget *parent = nullptr)
        : QWidget(parent)
        , _onPress(std::move(onPress))
    {
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        _onPress();
        e->accept();
    }

private:
    std::function<void()> _onPress;
};
} // namespace

// The 200-high canvas the painter draws on; presses and drags select points.
class TimeChartArea : public QWidget {
public:
    explicit TimeChartArea(TimeChartV2 *chart)
        : QWidget(chart)
        , _chart(chart)
    {
        setFixedHeight(200 + kTopRoom);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    // The painter lets a tooltip near the top and a long Y label run past
    // its canvas; a widget clips there, so the canvas sits inside this room.
    static constexpr int kTopRoom = 28;
    static constexpr int kLeftRoom = 10;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        ChartPainterLook look = ChartPainterLook::fromTheme(currentTheme());
        look.spendText = S::spend();
        look.incomeText = S::income();
        const ChartType type = _chart->chartMode() == 1 ? ChartType::bar : ChartType::line;
        ChartPainter painter(std::move(look), _chart->points(), type, _chart->curBillType(),
            _chart->selectedIndex(), _chart->range().maxY, _chart->range().minY);
        p.translate(kLeftRoom, kTopRoom);
        painter.paint(p, QSizeF(width() - kLeftRoom, 200));
    }
    void mousePressEvent(QMouseEvent *e) override { select(e); }
    // Without mouse tracking, moves arrive only while a button is held.
    void mouseMoveEvent(QMouseEvent *e) override { select(e); }

private:
    void select(QMouseEvent *e)
    {
        _chart->updateSelectionFromOffset(e->position() - QPointF(kLeftRoom, kTopRoom), width() - kLeftRoom);
        e->accept();
    }
    TimeChartV2 *_chart;
};

TimeChartV2::TimeChartV2(TimeChartV2Fields fields, QWidget *parent)
    : QWidget(parent)
    , _fields(std::move(fields))
    , _curBillType(_fields.billType)
    , _chartMode(static_cast<int>(KV::getSysInt(kChartModeKey, 1).value_or(1)))
{
    setObjectName(QStringLiteral("time_chart_v2"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 16);
    column->setSpacing(0);

    auto *header = new PressStrip([this] { clearSelection(); }, this);
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    _title = themedLabel(QString(), textStyleOf(TextRole::TitleMedium), textRoleColor(TextRole::TitleMedium));
    _title->setContentsMargins(14, 16, 0, 0);
    grid->addWidget(_title, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    auto *modeBox = new QWidget(header);
    auto *modeLayout = new QVBoxLayout(modeBox);
    modeLayout->setContentsMargins(0, 6, 0, 0);
    _modeButton = new ChartModeButton([this] { return _chartMode; }, modeBox);
    _modeButton->setObjectName(QStringLiteral("time_chart_mode_button"));
    _modeButton->setOnTap([this] { toggleMode(); });
    modeLayout->addWidget(_modeButton);
    grid->addWidget(modeBox, 0, 0, Qt::AlignRight | Qt::AlignTop);
    column->addWidget(header);
    column->addSpacing(16 - TimeChartArea::kTopRoom / 2);

    auto *areaBox = new QWidget(this);
    auto *areaLayout = new QVBoxLayout(areaBox);
    areaLayout->setContentsMargins(16 - TimeChartArea::kLeftRoom, 0, 16, 0);
    _area = new TimeChartArea(this);
    _area->setObjectName(QStringLiteral("time_chart_area"));
    areaLayout->addWidget(_area);
    column->addWidget(areaBox);
    column->addSpacing(12);

    _switchStrip = new PressStrip([this] { clearSelection(); }, this);
    auto *strip = new QHBoxLayout(_switchStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_switchStrip);

    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    rebuild();
}

QWidget *TimeChartV2::chartArea() const
{
    return _area;
}

void TimeChartV2::setFields(TimeChartV2Fields fields)
{
    const bool monthlyChanged = fields.isMonthly != _fields.isMonthly;
    const bool typeChanged = fields.billType != _fields.billType;
    const bool otherData
        = fields.timeGroups != _fields.timeGroups || !(fields.dateFilter == _fields.dateFilter);
    _curBillType = chartTypeAfterRebuild(
        _curBillType, _fields.isMonthly, fields.isMonthly, _fields.billType, fields.billType);
    _fields = std::move(fields);
    if (monthlyChanged || typeChanged || otherData)
        _selectedIndex.reset();
    rebuild();
}

void TimeChartV2::rebuild()
{
    static const TimeGroupList empty;
    const TimeGroupList &groups = _fields.timeGroups ? *_fields.timeGroups : empty;
    const std::optional<BookConfig> config
        = _fields.bookFilter ? _fields.bookFilter->getBookConfig() : std::optional<BookConfig>();
    _points = processChartPoints(groups, _fields.dateFilter, config, _fields.isMonthly, _curBillType);
    _range = calculateMinMaxY(_points, _curBillType);
    _title->setText(_fields.isMonthly ? S::stat_title_month() : S::stat_title_daily());
    _modeButton->setSemantics(_modeButton->objectName(), modeLabel());
    _area->setAccessibleName(summaryLabel());
    rebuildSwitch();
    update();
    _area->update();
    _modeButton->update();
}

void TimeChartV2::rebuildSwitch()
{
    const auto codes = chartTypeCodes(_fields.isMonthly);
    QStringList items;
    for (int code : codes) {
        items << (code == kChartIncome  ? S::income()
                : code == kChartBalance ? S::balance()
                : code == kChartBoth    ? S::all()
                                        : S::spend());
    }
    int selected = 0;
    for (int i = 0; i < static_cast<int>(codes.size()); ++i) {
        if (codes[i] == _curBillType)
            selected = i;
    }
    if (_switch && _switch->property("itemCount").toInt() == items.size()) {
        _switch->setSelectedIndex(selected);
        return;
    }
    delete _switch;
    _switch = new SwitchButton(
        items, selected,
        [this](int index) {
            const auto c = chartTypeCodes(_fields.isMonthly);
            if (index >= 0 && index < static_cast<int>(c.size()))
                switchType(c[index]);
        },
        QStringLiteral("time_chart_type"), _switchStrip);
    _switch->setProperty("itemCount", static_cast<int>(items.size()));
    static_cast<QHBoxLayout *>(_switchStrip->layout())->addWidget(_switch, 0, Qt::AlignHCenter);
}

QString TimeChartV2::typeTitle() const
{
    switch (_curBillType) {
    case kChartIncome:
        return S::income();
    case kChartBalance:
        return S::balance();
    case kChartBoth:
        return S::all();
    default:
        return S::spend();
    }
}

QString TimeChartV2::summaryLabel() const
{
    const QString section = _fields.isMonthly ? S::stat_title_month() : S::stat_title_daily();
    return S::a11y_stat_chart_summary(section + QStringLiteral("，") + typeTitle(),
        A11ySemantics::spokenMoney(chartTotal(_points, _curBillType)));
}

QString TimeChartV2::modeLabel() const
{
    return _chartMode == 1 ? S::a11y_stat_chart_line() : S::a11y_stat_chart_bar();
}

void TimeChartV2::toggleMode()
{
    const QString before = modeLabel();
    _chartMode = _chartMode != 1 ? 1 : 0;
    _selectedIndex.reset();
    KV::saveSysInt(kChartModeKey, _chartMode);
    rebuild();
    A11ySemantics::announce(before, this);
}

void TimeChartV2::switchType(int code)
{
    if (code == _curBillType)
        return;
    _curBillType = code;
    _selectedIndex.reset();
    rebuild();
}

void TimeChartV2::clearSelection()
{
    if (!_selectedIndex)
        return;
    _selectedIndex.reset();
    _area->update();
}

void TimeChartV2::updateSelectionFromOffset(QPointF position, double width)
{
    const int n = static_cast<int>(_points.size());
    const ChartHit hit
        = chartHitTest(position.x(), width, n, _chartMode == 1 ? ChartType::bar : ChartType::line);
    if (hit.outside) {
        clearSelection();
        return;
    }
    if (hit.index < 0 || _selectedIndex == hit.index)
        return;
    _selectedIndex = hit.index;
    _area->update();
    const ChartDataPoint &pt = _points[hit.index];
    const QString amount = _curBillType == kChartBoth
        ? S::spend() + QLatin1Char(' ') + A11ySemantics::spokenMoney(pt.value) + QStringLiteral("，")
            + S::income() + QLatin1Char(' ') + A11ySemantics::spokenMoney(pt.secondValue)
        : A11ySemantics::spokenMoney(pt.value);
    A11ySemantics::announce(
        pt.label + QStringLiteral("，") + typeTitle() + QStringLiteral("，") + amount, this);
}

QSize TimeChartV2::sizeHint() const
{
    return QSize(360, QWidget::sizeHint().height());
}

void TimeChartV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBg(p, QRectF(rect()).adjusted(0, 12, 0, 0), buildCardBg(currentTheme()));
}

void TimeChartV2::mousePressEvent(QMouseEvent *e)
{
    e->accept();
}
