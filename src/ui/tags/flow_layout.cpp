/*
 * Breaks a list of items into lines and stacks the lines from the top. One routine, doLayout(),
 * both measures and places, so the height reported for a width matches the placement made at that
 * width. The layout owns its items but not their widgets, which clear() alone deletes as well.
 */
#include "ui/tags/flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int hSpacing, int vSpacing, bool alignEnd)
    : QLayout(parent)
    , _hSpacing(hSpacing)
    , _vSpacing(vSpacing)
    , _alignEnd(alignEnd)
{
    setContentsMargins(0, 0, 0, 0);
}

// Deletes the items; a widget they wrapped stays with its parent.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

int FlowLayout::count() const
{
    return int(_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // value() yields null for an index out of range, which is how Qt's loops over a layout find
    // the end.
    return _items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.takeAt(index);
}

void FlowLayout::clear()
{
    // Each item is out of the list before its widget is destroyed, so the layout holds no pointer
    // to it by then. The widget goes first because it is reached through the item.
    while (QLayoutItem *item = takeAt(0)) {
        delete item->widget();
        delete item;
    }
    invalidate();
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), true);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The largest single item decides, not the sum, since in a narrow layout each item can have a
    // line to itself.
    for (const QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One line of everything, as wide as it wants to be.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        // The gap is added from the second item on: widths 30 and 40 with spacing 8 make 78.
        width += (width > 0 ? _hSpacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return { width + m.left() + m.right(), height + m.top() + m.bottom() };
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

// Returns the full height including margins. With testOnly set, no item is moved.
int FlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int maxWidth = std::max(1, area.width());
    struct Placed {
        QLayoutItem *item;
        QSize size;
    };
    // Starts with one empty line so that last() is valid; with nothing to place, the second loop
    // skips it.
    QList<QList<Placed>> lines(1);
    int lineWidth = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint();
        size.setWidth(std::min(size.width(), maxWidth));
        // With 100 available and spacing 8, items of 40, 50 and 30 reach 40, then 98, then 136, so
        // the third starts a new line at 30. An item is not wrapped while the line is empty.
        const int needed = lineWidth == 0 ? size.width() : lineWidth + _hSpacing + size.width();
        if (needed > maxWidth && lineWidth > 0) {
            lines.append(QList<Placed>());
            lineWidth = size.width();
        } else {
            lineWidth = needed;
        }
        lines.last().append({ item, size });
    }
    int y = area.top();
    bool first = true;
    for (const QList<Placed> &line : std::as_const(lines)) {
        if (line.isEmpty())
            continue;
        int width = 0;
        int height = 0;
        for (const Placed &p : line) {
            width += (width > 0 ? _hSpacing : 0) + p.size.width();
            height = std::max(height, p.size.height());
        }
        if (!first)
            y += _vSpacing;
        first = false;
        int x = _alignEnd ? area.left() + maxWidth - width : area.left();
        for (const Placed &p : line) {
            // Shorter items are centred in their line: a height of 20 in a line of 30 starts 5
            // lower.
            if (!testOnly)
                p.item->setGeometry(QRect(QPoint(x, y + (height - p.size.height()) / 2), p.size));
            x += p.size.width() + _hSpacing;
        }
        y += height;
    }
    const QMargins m = contentsMargins();
    // Lines of 30 and 20 with spacing 8 give 58, and the margins taken off at the start are added
    // back.
    return y - area.top() + m.top() + m.bottom();
}
