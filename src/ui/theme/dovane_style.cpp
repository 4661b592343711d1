#include "ui/theme/dovane_style.h"

#include "ui/theme/theme_state.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace {
constexpr int kBarExtent = 10;
constexpr int kThumbMin = 28;
constexpr int kThumbInset = 2;

// The thumb within the whole bar (no arrow buttons).
QRect thumbRect(const QStyleOptionSlider &o)
{
    const bool horizontal = o.orientation == Qt::Horizontal;
    const QRect bar = o.rect;
    const int length = horizontal ? bar.width() : bar.height();
    const int range = o.maximum - o.minimum;
    int thumb = length;
    if (range > 0 && o.pageStep > 0)
        thumb = std::max(kThumbMin, int(qint64(length) * o.pageStep / (qint64(range) + o.pageStep)));
    thumb = std::min(thumb, length);
    const int pos = QStyle::sliderPositionFromValue(
        o.minimum, o.maximum, o.sliderPosition, length - thumb, o.upsideDown);
    return horizontal ? QRect(bar.x() + pos, bar.y(), thumb, bar.height())
                      : QRect(bar.x(), bar.y() + pos, bar.width(), thumb);
}
} // namespace

DovaneStyle::DovaneStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

int DovaneStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return kBarExtent;
    case PM_ScrollBarSliderMin:
        return kThumbMin;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect DovaneStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex *option, SubControl sub, const QWidget *widget) const
{
    const auto *o = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !o)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect thumb = thumbRect(*o);
    const bool horizontal = o->orientation == Qt::Horizontal;
    switch (sub) {
    case SC_ScrollBarSlider:
        return thumb;
    case SC_ScrollBarGroove:
        return o->rect;
    case SC_ScrollBarSubPage:
        return horizontal
            ? QRect(o->rect.left(), o->rect.top(), thumb.left() - o->rect.left(), o->rect.height())
            : QRect(o->rect.left(), o->rect.top(), o->rect.width(), thumb.top() - o->rect.top());
    case SC_ScrollBarAddPage:
        return horizontal
            ? QRect(thumb.right() + 1, o->rect.top(), o->rect.right() - thumb.right(), o->rect.height())
            : QRect(o->rect.left(), thumb.bottom() + 1, o->rect.width(), o->rect.bottom() - thumb.bottom());
    default:
        // No arrow buttons, no first/last buttons.
        return {};
    }
}

void DovaneStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *o = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !o) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const AppTheme &theme = currentTheme();
    const bool hovered = o->state & State_MouseOver;
    const bool pressed = o->activeSubControls & SC_ScrollBarSlider && o->state & State_Sunken;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (hovered) {
        QColor track = theme.color(ColorRole::Divider);
        track.setAlphaF(track.alphaF() * 0.35);
        painter->fillRect(o->rect, track);
    }
    if (o->maximum > o->minimum) {
        QColor thumb = theme.color(ColorRole::Hint);
        thumb.setAlphaF(pressed ? 0.85 : hovered ? 0.65 : 0.4);
        const QRectF r = QRectF(thumbRect(*o)).adjusted(kThumbInset, kThumbInset, -kThumbInset, -kThumbInset);
        const double radius = std::min(r.width(), r.height()) / 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(thumb);
        painter->drawRoundedRect(r, radius, radius);
    }
    painter->restore();
}

int DovaneStyle::styleHint(
    StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const
{
    // A click on the track jumps there, as desktop lists commonly do.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
        return true;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void DovaneStyle::install()
{
    QApplication::setStyle(new DovaneStyle);
    // Bars are painted from the theme: repaint them on a switch, as pages do.
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    QObject::connect(&ThemeState::instance(), &ThemeState::themeChanged, qApp, [] {
        for (QWidget *w : QApplication::allWidgets()) {
            if (qobject_cast<QScrollBar *>(w))
                w->update();
        }
    });
}
