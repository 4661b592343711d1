/*
 * Shows a scrollable grid of year cells, all created once in the constructor. A cell's index in
 * the list is its grid position, from which YearPickerLayout derives both its year and its
 * rectangle, so selection, placement and key focus all walk the same list. A tap only reports a
 * date through onChanged; the highlight moves when the owner calls setSelectedDate().
 */
#include "ui/widget/monthpicker/dv_year_picker.h"

#include "core/period/picker_grid_layout.h"
#include "ui/widget/monthpicker/dv_date_picker_items.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

// The years and the row height are computed from _o, which must therefore stay declared before
// them. Without an explicit smallPhone the parent decides the row height.
DVYearPicker::DVYearPicker(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
    , _years(YearPickerLayout::years(_o.firstDate.year(), _o.lastDate.year()))
    , _rowHeight(YearPickerLayout::rowHeight(_o.smallPhone.value_or(isSmallPickerScreen(parent))))
{
    setObjectName(QStringLiteral("dv_year_picker"));
    setProperty(PickerCell::kPickerKeyOwner, true);
    // Four rows, or less where the box it sits in is lower.
    setMaximumHeight(int(YearPickerLayout::height(_rowHeight)));
    // Maximum makes the hinted height a ceiling: a lower box may shrink the picker, and the scroll
    // area takes up the difference.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *canvas = new CellCanvas();
    // The canvas can change width while the picker keeps its size, for instance when a scroll bar
    // appears, so the cells follow its resizes too.
    canvas->onResize = [this] { layoutCells(); };
    _content = canvas;
    const int count = YearPickerLayout::cellCount(_years);
    for (int i = 0; i < count; ++i) {
        const std::optional<int> year = YearPickerLayout::yearAt(_years, i);
        // Cells past a short list stay blank and inert.
        const bool disabled
            = !year || YearPickerLayout::isDisabled(*year, _o.firstDate.year(), _o.lastDate.year());
        auto *cell = new DVDatePickerItemYearWidget(year && *year == _o.selectedDate.year(), disabled,
            year ? QString::number(*year) : QString(), _content);
        if (!year)
            cell->setObjectName(QStringLiteral("year_item_blank_%1").arg(i));
        if (year && !disabled) {
            // The year is captured by value, but _o.selectedDate is read at tap time and so
            // reflects later setSelectedDate() calls.
            const int y = *year;
            cell->setOnTap([this, y] {
                if (_o.onChanged)
                    _o.onChanged(YearPickerLayout::reportedDate(y, _o.selectedDate));
            });
        }
        _cells << cell;
    }
    // The cells are placed by hand, without a layout, so this minimum is what gives the scroll
    // area a length to scroll. The inset counts twice, above and below the rows.
    _content->setMinimumHeight(
        int(YearPickerLayout::contentHeight(count, _rowHeight) + 2 * YearPickerLayout::kTopInset));
    _area = new QScrollArea();
    _area->setObjectName(QStringLiteral("year_picker_grid"));
    _area->setFrameShape(QFrame::NoFrame);
    _area->setWidgetResizable(true);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setWidget(_content);
    // setWidget turns the content's background on: the card shows through.
    _content->setAutoFillBackground(false);
    _area->viewport()->setAutoFillBackground(false);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(_area);
}

QSize DVYearPicker::sizeHint() const
{
    return { 360, int(YearPickerLayout::height(_rowHeight)) };
}

void DVYearPicker::setSelectedDate(const QDate &date)
{
    // The whole date is compared, so going from 1 January to 1 February of one year still jumps,
    // while setting the same date again leaves the user's scroll position alone.
    const bool moved = date != _o.selectedDate;
    _o.selectedDate = date;
    for (int i = 0; i < _cells.size(); ++i) {
        const std::optional<int> year = YearPickerLayout::yearAt(_years, i);
        static_cast<DVDatePickerItemYearWidget *>(_cells[i])->setSelected(year && *year == date.year());
    }
    if (moved)
        jumpToSelected();
}

void DVYearPicker::jumpToSelected()
{
    _area->verticalScrollBar()->setValue(
        int(YearPickerLayout::initialOffset(_years, _o.lastDate.year(), _o.selectedDate.year(), _rowHeight)));
}

void DVYearPicker::layoutCells()
{
    // cellRect() gets the width without the side insets, and the translation then puts the left
    // and top insets back.
    const double side = YearPickerLayout::kSideInset;
    const double width = _content->width() - 2 * side;
    for (int i = 0; i < _cells.size(); ++i) {
        const QRectF r = YearPickerLayout::cellRect(i, width, _rowHeight);
        _cells[i]->setGeometry(r.translated(side, YearPickerLayout::kTopInset).toRect());
    }
}

void DVYearPicker::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutCells();
}

void DVYearPicker::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    layoutCells();
    // Only the first showing jumps, so hiding and showing again keeps the scroll position. Jumping
    // right here could be lost, because the scroll bar clamps the value to a range not yet
    // updated.
    if (!_shown) {
        _shown = true;
        // After the first frame, when the grid knows its length.
        QTimer::singleShot(0, this, [this] { jumpToSelected(); });
    }
}

void DVYearPicker::keyPressEvent(QKeyEvent *e)
{
    // The 4 is the number of rows in a page step. Keys not handled here go to QWidget, which
    // leaves them to the parent.
    if (moveCellFocus(_cells, e->key(), YearPickerLayout::kColumns, 4, _area)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
