#include "ui/home/mobile/home_inset_scroll_bar.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QStyle>

HomeInsetScrollBar::HomeInsetScrollBar(QAbstractScrollArea *area, QWidget *parent)
    : QScrollBar(Qt::Vertical, parent ? parent : area->parentWidget())
    , _area(area)
{
    setObjectName(QStringLiteral("home_inset_scroll_bar"));
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list keeps computing its range on its own bar; this one mirrors it.
    QScrollBar *own = area->verticalScrollBar();
    connect(own, &QScrollBar::rangeChanged, this, [this] { follow(); });
    connect(own, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
    connect(this, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    area->installEventFilter(this);
    follow();
    place();
}

void HomeInsetScrollBar::setInsets(int top, int bottom)
{
    _top = top;
    _bottom = bottom;
    place();
}

void HomeInsetScrollBar::follow()
{
    if (!_area)
        return;
    const QScrollBar *own = _area->verticalScrollBar();
    setRange(own->minimum(), own->maximum());
    setPageStep(own->pageStep());
    setSingleStep(own->singleStep());
    setValue(own->value());
    setVisible(own->maximum() > own->minimum() && _area->isVisible());
    raise();
}

void HomeInsetScrollBar::place()
{
    if (!_area || !parentWidget())
        return;
    const QRect area(_area->mapTo(parentWidget(), QPoint(0, 0)), _area->size());
    const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    setGeometry(area.right() + 1 - w, area.top() + _top, w, std::max(0, area.height() - _top - _bottom));
    raise();
}

bool HomeInsetScrollBar::eventFilter(QObject *watched, QEvent *event)
{
    // A scroll area being destroyed still sends its last events (its hide
    // among them) once it is only a QWidget: compared through the cast, they
    // never reach `_area`, which would then name what is no longer one.
    const auto *area = qobject_cast<QAbstractScrollArea *>(watched);
    if (area && area == _area) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
            place();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    return QScrollBar::eventFilter(watched, event);
}
