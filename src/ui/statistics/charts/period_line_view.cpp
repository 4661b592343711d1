/*
 * Shows line series and turns mouse presses and drags into one touched spot index. Unlike the bar
 * view it keeps no derived data: the layout is worked out from the input at each touch and each
 * paint. Both use chartSize, without the right strip, so spots are hit where they are drawn.
 */
#include "ui/statistics/charts/period_line_view.h"

#include "ui/statistics/charts/period_chart_painting.h"
#include "ui/theme/theme_state.h"

#include <QMouseEvent>
#include <QPainter>

PeriodLineView::PeriodLineView(PeriodLineInput input, double aspectRatio, double rightStrip, QWidget *parent)
    : QWidget(parent)
    , _input(std::move(input))
    , _ratio(aspectRatio > 0 ? aspectRatio : 3)
    , _rightStrip(rightStrip)
{
    setObjectName(QStringLiteral("stat_period_lines"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void PeriodLineView::setInput(PeriodLineInput input)
{
    _input = std::move(input);
    // The touched index counts along the first series, so it survives new input only while that
    // series still has such a point. Without any series it is cleared.
    if (_input.series.empty() || _touched >= static_cast<int>(_input.series[0].points.size()))
        _touched = -1;
    update();
}

QSizeF PeriodLineView::chartSize() const
{
    return QSizeF(std::max(0.0, width() - _rightStrip), height());
}

bool PeriodLineView::touchAt(double x)
{
    // A negative x clears the touch. So does one more than 10 from the nearest spot, as hitSpot
    // then returns -1.
    const int index = x >= 0 ? hitSpot(layoutLines(_input, chartSize()), _input, x) : -1;
    if (index == _touched)
        return false;
    _touched = index;
    update();
    return true;
}

QString PeriodLineView::tooltipText() const
{
    return _touched >= 0 ? lineTooltipText(_input, _touched) : QString();
}

int PeriodLineView::heightForWidth(int w) const
{
    // The ratio applies to the chart without its strip: at width 360, strip 24 and ratio 3 the
    // height is 112.
    return qRound(std::max(0.0, w - _rightStrip) / _ratio);
}

QSize PeriodLineView::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

void PeriodLineView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintPeriodLines(p, _input, _touched, PeriodChartLook::fromTheme(currentTheme()), chartSize());
}

void PeriodLineView::mousePressEvent(QMouseEvent *e)
{
    touchAt(e->position().x());
    e->accept();
}

void PeriodLineView::mouseMoveEvent(QMouseEvent *e)
{
    touchAt(e->position().x());
    e->accept();
}
