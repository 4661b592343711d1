/*
 * Gives the period pickers their cells and the key handling they share. A cell sends arrow and
 * page keys to the nearest ancestor marked with kPickerKeyOwner; that picker's keyPressEvent can
 * then call moveCellFocus, which finds the focused cell, asks PickerKeys for the next index and
 * sets the focus there. Selection is the inherited checked state, which both paintEvents read, so
 * there is no second flag to keep in step.
 */
#include "ui/widget/monthpicker/dv_date_picker_items.h"

#include "core/period/picker_grid_layout.h"
#include "responsive/responsive.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

bool PickerCell::isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

void PickerCell::keyPressEvent(QKeyEvent *e)
{
    if (isNavigationKey(e->key())) {
        // Straight to the picker: a scroll area between would take the arrows.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            // An ancestor without the property gives an invalid QVariant, which reads as false, so
            // the walk goes on up to the first marked one.
            if (w->property(kPickerKeyOwner).toBool()) {
                QCoreApplication::sendEvent(w, e);
                return;
            }
        }
        // With no picker above, the ignored event goes on to the parent widget by Qt's usual
        // route.
        e->ignore();
        return;
    }
    DVTappable::keyPressEvent(e);
}

// Called after a cell has drawn its fill and text, so that the shade and the ring lie on top.
void paintPickerCellState(QPainter &p, const QRectF &rect, bool pressed, bool focused, double radius)
{
    const AppTheme &theme = currentTheme();
    if (pressed) {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        p.fillPath(path, colorWithOpacity(theme.color(ColorRole::OnSurface), 0.08));
    }
    if (focused) {
        p.setPen(QPen(theme.color(ColorRole::Secondary), 1.5));
        p.setBrush(Qt::NoBrush);
        // A pen 1.5 wide reaches 0.75 to either side of its line, so this inset keeps the whole
        // ring inside the cell.
        p.drawRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    }
}

DVDatePickerItemMonthWidget::DVDatePickerItemMonthWidget(bool selected, QString text, QWidget *parent)
    : PickerCell(parent)
    , _text(std::move(text))
{
    setCheckable(true);
    setChecked(selected);
    setSemantics(QStringLiteral("month_item_") + _text, _text);
}

void DVDatePickerItemMonthWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    TextStyle style = theme.text(TextRole::BodyMedium);
    style.weight = selected() ? 700 : 400;
    p.setFont(style.font());
    p.setPen(selected() ? theme.color(ColorRole::Secondary)
                        : colorWithOpacity(theme.color(ColorRole::OnSurface), 0.87));
    p.drawText(rect(), Qt::AlignCenter, _text);
    paintPickerCellState(p, QRectF(rect()), isDown(), hasFocus());
}

DVDatePickerItemYearWidget::DVDatePickerItemYearWidget(
    bool selected, bool disabled, QString text, QWidget *parent)
    : PickerCell(parent)
    , _text(std::move(text))
{
    setCheckable(true);
    setChecked(selected);
    setEnabled(!disabled);
    if (disabled)
        setFocusPolicy(Qt::NoFocus);
    // A disabled cell is no control for assistive technology.
    setSemantics(QStringLiteral("year_item_") + _text, disabled ? QString() : _text);
}

void DVDatePickerItemYearWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const bool disabled = !isEnabled();
    if (!disabled) {
        QPainterPath path;
        path.addRoundedRect(r, 8, 8);
        p.fillPath(path, selected() ? selectedItemSoftBgColorV2(theme) : pickerBtnBgColor(theme));
    }
    TextStyle style = theme.text(TextRole::BodySmall);
    style.weight = selected() ? 700 : 400;
    p.setFont(style.font());
    QColor color = theme.text(TextRole::BodyMedium).color;
    if (!color.isValid())
        color = colorWithOpacity(theme.color(ColorRole::OnSurface), 0.87);
    // Selected is tested before disabled, so a cell that is both gets the accent text, yet no
    // fill.
    if (selected())
        color = theme.color(ColorRole::Secondary);
    else if (disabled)
        color = colorWithOpacity(theme.color(ColorRole::OnSurface), 0.38);
    p.setPen(color);
    p.drawText(r.adjusted(0, 4, 0, -4), Qt::AlignCenter, _text);
    if (!disabled)
        paintPickerCellState(p, r, isDown(), hasFocus());
}

int focusedCell(const QList<PickerCell *> &cells)
{
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i] && cells[i]->hasFocus())
            return i;
    return -1;
}

bool moveCellFocus(const QList<PickerCell *> &cells, int key, int columns, int pageRows, QScrollArea *area)
{
    const int from = focusedCell(cells);
    if (from < 0)
        return false;
    // Every retry starts from the disabled cell just reached, so the search goes on until an
    // enabled cell is found or PickerKeys has no further index. In the latter case the focus stays
    // put and the caller may use the key otherwise.
    std::optional<int> to = PickerKeys::move(key, from, int(cells.size()), columns, pageRows);
    // Skip disabled cells in the direction of travel.
    while (to && !cells[*to]->isEnabled())
        to = PickerKeys::move(key, *to, int(cells.size()), columns, pageRows);
    if (!to)
        return false;
    cells[*to]->setFocus(Qt::OtherFocusReason);
    if (area)
        area->ensureWidgetVisible(cells[*to], 0, 0);
    return true;
}

bool isSmallPickerScreen(const QWidget *context)
{
    // The navigator's window comes first, then the context's own; with neither, the answer is
    // false.
    const Navigator *nav = Navigator::of(context);
    const QWidget *window = nav ? nav->window() : (context ? context->window() : nullptr);
    return window && Responsive::isSmallPhone(QSizeF(window->size()));
}
