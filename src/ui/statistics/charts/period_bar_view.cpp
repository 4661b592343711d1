/*
 * Shows grouped bars and turns mouse presses and drags into a highlighted group. The groups derive
 * from the input and the touched index together, so a change to either goes through rebuildGroups
 * before a repaint is requested. Painting, hit testing and group positions share chartSize, which
 * leaves out the right strip, so a touch is tested against the same layout that is drawn.
 */
#include "ui/statistics/charts/period_bar_view.h"

#include "ui/statistics/charts/period_chart_painting.h"
#include "ui/theme/theme_state.h"

#include <QMouseEvent>
#include <QPainter>

PeriodBarView::PeriodBarView(PeriodBarInput input, double aspectRatio, double rightStrip, QWidget *parent)
    : QWidget(parent)
    , _input(std::move(input))
    , _ratio(aspectRatio > 0 ? aspectRatio : 3)
    , _rightStrip(rightStrip)
{
    setObjectName(QStringLiteral("stat_period_bars"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    rebuildGroups();
}

void PeriodBarView::setInput(PeriodBarInput input)
{
    _input = std::move(input);
    // A kept index must still name a group of the new input: with 7 groups, an index of 9 is
    // cleared. This has to run before rebuildGroups, which reads _touched.
    if (_touched >= static_cast<int>(_input.groups.size()))
        _touched = -1;
    rebuildGroups();
    update();
}

void PeriodBarView::rebuildGroups()
{
    _groups = buildBarDataList(_input, _touched);
}

QSizeF PeriodBarView::chartSize() const
{
    return QSizeF(std::max(0.0, width() - _rightStrip), height());
}

PeriodBarLayout PeriodBarView::layout() const
{
    return layoutBars(_input, _groups, chartSize());
}

double PeriodBarView::groupCentre(int index) const
{
    if (index < 0 || index >= static_cast<int>(_groups.size()))
        return -1;
    return layout().groupLeft[index] + _groups[index].width() / 2;
}

bool PeriodBarView::touchAt(double x)
{
    // A negative x clears the touch without a hit test. The early return below spares a rebuild
    // while a drag stays within one group.
    const int index = x >= 0 ? hitGroup(layout(), _groups, x) : -1;
    if (index == _touched)
        return false;
    _touched = index;
    rebuildGroups();
    update();
    return true;
}

QString PeriodBarView::tooltipText() const
{
    if (_touched < 0 || _touched >= static_cast<int>(_groups.size()))
        return QString();
    return barTooltipText(_input, _groups[_touched]);
}

int PeriodBarView::heightForWidth(int w) const
{
    // The strip takes no part in the ratio: width 360, strip 24 and ratio 3 give 336 / 3 = 112.
    return qRound(std::max(0.0, w - _rightStrip) / _ratio);
}

QSize PeriodBarView::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

void PeriodBarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintPeriodBars(p, _input, _groups, _touched, PeriodChartLook::fromTheme(currentTheme()), chartSize());
}

void PeriodBarView::mousePressEvent(QMouseEvent *e)
{
    touchAt(e->position().x());
    e->accept();
}

void PeriodBarView::mouseMoveEvent(QMouseEvent *e)
{
    touchAt(e->position().x());
    e->accept();
}
