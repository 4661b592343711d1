/*
 * Paints the two tappable controls of the search filters, an option cell and a filter row entry.
 * Both hold plain state set from outside: a setter stores it and calls update(), and the next
 * paintEvent derives colours, font weight and arrow direction from the stored fields and the
 * current theme. No code here changes a selection on a tap.
 */
#include "ui/search/filter_option_button.h"

#include "ui/base/fitted_text.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QPainterPath>

FilterOptionButton::FilterOptionButton(QString title, bool selected, FilterOptionLook look, QWidget *parent)
    : DVTappable(parent)
    , _title(std::move(title))
    , _selected(selected)
    , _look(look)
{
    setFixedHeight(kHeight);
    setCheckable(true);
    setChecked(selected);
    // Ignored lets a grid make the cell narrower or wider than its label; the text is fitted when
    // it is painted.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void FilterOptionButton::setTitle(const QString &title)
{
    _title = title;
    update();
}

void FilterOptionButton::setSelected(bool selected)
{
    _selected = selected;
    setChecked(selected);
    update();
}

void FilterOptionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the 1 px outline is not cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor text;
    QFont font = currentTheme().font(TextRole::BodyMedium);
    if (_look.outlined) {
        p.setPen(QPen(themeColor(ColorRole::SoftDividerV2), 1));
        p.setBrush(themeColor(_look.inSheet ? ColorRole::SheetPlainBgV2 : ColorRole::CardBgV2));
        p.drawRoundedRect(r, 8, 8);
        text = themeColor(_selected ? ColorRole::Secondary : ColorRole::Hint);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(themeColor(_selected ? ColorRole::SelectedItemSoftBgV2
                : _look.inSheet         ? ColorRole::SheetHeaderBgV2
                                        : ColorRole::Canvas));
        p.drawRoundedRect(r, 8, 8);
        text = themeColor(_selected ? ColorRole::Secondary : ColorRole::PrimaryTextV2);
        if (_selected)
            font.setWeight(QFont::Bold);
    }
    p.setPen(text);
    drawFittedText(p, rect().adjusted(4, 0, -4, 0), _title, font);
}

SearchFilterButton::SearchFilterButton(QWidget *parent)
    : DVTappable(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SearchFilterButton::setState(const QString &label, bool open, bool applied)
{
    _label = label;
    _open = open;
    _applied = applied;
    // The width hint depends on the label, so the layout has to ask for it again; update() alone
    // would only repaint.
    updateGeometry();
    update();
}

QSize SearchFilterButton::sizeHint() const
{
    const QFontMetrics fm(currentTheme().font(TextRole::BodyMedium));
    // 14 is the arrow of 10 plus its gap of 4. Together with 8 that is the same 22 paintEvent
    // takes off, so a label at its hinted width is not elided.
    return { fm.horizontalAdvance(_label) + 8 + 14, fm.height() + 12 };
}

void SearchFilterButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = themeColor(_open || _applied ? ColorRole::Secondary : ColorRole::PrimaryTextV2);
    const QFont font = currentTheme().font(TextRole::BodyMedium);
    const QFontMetrics fm(font);
    const int arrow = 10;
    const int room = width() - 8 - arrow - 4;
    const QString text = fm.elidedText(_label, Qt::ElideRight, std::max(0, room));
    const int tw = fm.horizontalAdvance(text);
    // Text, gap and arrow are centred as one block: at width 100 with 40 of text, x0 is 23 and the
    // arrow runs from 67 to 77.
    const int x0 = (width() - tw - 4 - arrow) / 2;
    p.setFont(font);
    p.setPen(c);
    p.drawText(QRect(x0, 0, tw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    // The drop arrow points up while the panel is open.
    const double ax = x0 + tw + 4, ay = height() / 2.0;
    QPainterPath tri;
    if (_open) {
        tri.moveTo(ax, ay + 2.5);
        tri.lineTo(ax + arrow, ay + 2.5);
        tri.lineTo(ax + arrow / 2.0, ay - 2.5);
    } else {
        tri.moveTo(ax, ay - 2.5);
        tri.lineTo(ax + arrow, ay - 2.5);
        tri.lineTo(ax + arrow / 2.0, ay + 2.5);
    }
    tri.closeSubpath();
    p.fillPath(tri, c);
}
