/*
 * Shows the totals card of a period and turns mouse input on it into either a tap or a change of
 * period. The outer widget filters the card's mouse events and feeds them to one drag state, which
 * a click-through overlay reads by reference to paint its arrow. A press comes first: it sets the
 * x position and clears the flag that later moves and the release depend on. A release that yields
 * a new period writes it to the home time provider, and the card gets new totals through setList.
 * A separate small widget holds the hint for an empty list.
 */
#include "ui/home/list/main_bill_list_top_header_mobile.h"

#include "core/home_page/home_time_provider.h"
#include "generated/l10n/s.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/theme/theme_state.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr double kBadge = 36;
constexpr double kChevron = 22;

// The arrow badges over the card, drawn from the drag state.
class PeriodArrows : public QWidget {
public:
    PeriodArrows(const PeriodHeaderDrag &drag, bool isV2, QWidget *parent)
        : QWidget(parent)
        , _drag(drag)
        , _isV2(isV2)
    {
        // The overlay lies on top of the card, so without this it would take the presses the event
        // filter waits for.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!_drag.dragging() || _drag.progress() <= 0)
            return;
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(_drag.progress());
        // At a width of 400 the top is (120 - 30) / 2 + 35 = 80. A drag from the left shifted by
        // 20 puts the badge at x = 12, one from the right at 400 - 36 + 8 - 20 = 352.
        const double top = (width() * 0.3 - 30) / 2 + 35;
        const double x = _drag.fromLeft() ? -8 + _drag.shift() : width() - kBadge + 8 - _drag.shift();
        const QRectF box(x, top, kBadge, kBadge);
        QColor fill = theme.color(_isV2 ? ColorRole::CardBgV2 : ColorRole::Card);
        fill.setAlphaF(0.8);
        QPainterPath path;
        path.addRoundedRect(box, 18, 18);
        p.fillPath(path, fill);
        QPen pen(theme.color(ColorRole::Hint), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const QPointF c = box.center();
        const double d = kChevron / 4;
        // With dir 1 the middle point lies left of the two ends, so a drag from the left shows an
        // arrow pointing left; -1 mirrors it.
        const double dir = _drag.fromLeft() ? 1 : -1;
        p.drawPolyline(QPolygonF({ QPointF(c.x() + dir * d / 2, c.y() - d),
            QPointF(c.x() - dir * d / 2, c.y()), QPointF(c.x() + dir * d / 2, c.y() + d) }));
    }

private:
    // Shared with the header and not copied, so a repaint is enough to show the newest drag state.
    const PeriodHeaderDrag &_drag;
    bool _isV2;
};
} // namespace

MainBillListTopHeaderMobile::MainBillListTopHeaderMobile(
    std::shared_ptr<const HomePageDataList> list, std::function<void()> onTap, bool isV2, QWidget *parent)
    : QWidget(parent)
    , _list(std::move(list))
    , _onTap(std::move(onTap))
    , _isV2(isV2)
{
    setObjectName(QStringLiteral("main_bill_list_top_header"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _header = new MainHeaderWidget(_list, std::nullopt, false, isV2, this);
    _header->installEventFilter(this);
    _arrows = new PeriodArrows(_drag, isV2, this);
}

void MainBillListTopHeaderMobile::setList(std::shared_ptr<const HomePageDataList> list)
{
    _list = std::move(list);
    _header->setList(_list);
}

DateFilter MainBillListTopHeaderMobile::period() const
{
    return _list ? _list->dateFilter : DateFilter::newMonthFilter();
}

int MainBillListTopHeaderMobile::heightForWidth(int w) const
{
    return _header->heightForWidth(w);
}

QSize MainBillListTopHeaderMobile::sizeHint() const
{
    return _header->sizeHint();
}

void MainBillListTopHeaderMobile::resizeEvent(QResizeEvent *)
{
    // Fixing the height can bring a second resize event; that one finds the height already right
    // and stops there.
    const int h = heightForWidth(width());
    if (h != height())
        setFixedHeight(h);
    _header->setGeometry(rect());
    _arrows->setGeometry(rect());
    _arrows->raise();
}

// Each branch returns false, so the card still receives the events that are watched here.
bool MainBillListTopHeaderMobile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _header)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        _lastX = e->position().x();
        _moved = false;
        if (_drag.start(_lastX, width(), period()))
            _arrows->update();
        return false;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        const double x = e->position().x();
        if (std::abs(x - _lastX) > 0)
            _moved = true;
        // The drag takes the step since the last event, not the distance from the press: x going
        // 100, 104, 109 passes 4, then 5.
        _drag.update(x - _lastX, period());
        _lastX = x;
        _arrows->update();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const bool wasDrag = _moved;
        if (const auto next = _drag.end(period()))
            homeTimeProvider().set(*next);
        _arrows->update();
        if (!wasDrag && _onTap)
            _onTap();
        return false;
    }
    default:
        return false;
    }
}

MainBillListEmptyWidget::MainBillListEmptyWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("main_bill_list_empty_hint"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 40, 0, 0);
    EmptyListHintOptions o;
    o.title = S::main_bill_empty_title();
    o.hint = S::main_bill_empty_hint();
    o.iconSize = 140;
    auto *hint = new EmptyListHintWidget(o, this);
    hint->setAccessibleName(QString());
    layout->addWidget(hint);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}
