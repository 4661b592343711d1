/*
 * Shows a scrolling year list beside a month grid and reports a DateFilter when a month is tapped.
 * The constructor builds the cells once; after that browseYear and setChosen change only stored
 * values and have refreshMarks work out the marks from them. The month cells lie on a canvas
 * without a layout, so layoutGrid places them whenever the canvas is resized or the picker is
 * shown. Years run downwards from the newest, which makes a year's index maxYear minus the year.
 */
#include "ui/widget/monthpicker/dv_month_picker.h"

#include "generated/l10n/s/common.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/monthpicker/dv_date_picker_items.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The 1-wide line between the year list and the grid.
class PickerDivider : public QWidget {
public:
    PickerDivider() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), currentTheme().color(ColorRole::Divider));
    }
};

QScrollArea *plainScrollArea(QWidget *content)
{
    auto *area = new QScrollArea();
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which turns the content's background fill on.
    content->setAutoFillBackground(false);
    return area;
}
} // namespace

// The options are moved into _o first, so the other members read _o and not the emptied argument.
// The parent decides the screen size, since the picker itself has not been shown yet.
DVMonthPicker::DVMonthPicker(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
    , _metrics(MonthPickerLayout::metrics(_o.smallPhone.value_or(isSmallPickerScreen(parent))))
    , _selectedYear(_o.year)
    , _selectedMonth(_o.month)
{
    setObjectName(QStringLiteral("dv_month_picker"));
    setProperty(PickerCell::kPickerKeyOwner, true);
    setFixedHeight(int(_metrics.height()));

    auto *list = new QWidget();
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(int(_metrics.inset), 0, int(_metrics.inset), 0);
    listLayout->setSpacing(0);
    const int count = MonthPickerLayout::yearCount(_o.minYear, _o.maxYear);
    for (int i = 0; i < count; ++i) {
        const int year = MonthPickerLayout::yearAt(_o.maxYear, i);
        auto *cell = new DVDatePickerItemYearWidget(year == _selectedYear, false, QString::number(year));
        // With the 12 of spacing added above it, a cell takes up one kRowHeight of the list.
        cell->setFixedHeight(int(MonthPickerLayout::kRowHeight) - 12);
        cell->setOnTap([this, year] { browseYear(year); });
        listLayout->addSpacing(12);
        listLayout->addWidget(cell);
        _years << cell;
    }
    listLayout->addStretch();
    _yearArea = plainScrollArea(list);
    _yearArea->setObjectName(QStringLiteral("month_picker_year_list"));

    auto *canvas = new CellCanvas();
    canvas->onResize = [this] { layoutGrid(); };
    _grid = canvas;
    for (int m = 1; m <= 12; ++m) {
        auto *cell = new DVDatePickerItemMonthWidget(false, QString::number(m) + S::common_month(), _grid);
        cell->setObjectName(QStringLiteral("month_item_%1").arg(m));
        // The month is stored before the report, so a setChosen made from within onChanged already
        // marks the new month.
        cell->setOnTap([this, m] {
            _selectedMonth = m;
            if (_o.onChanged)
                _o.onChanged(DateFilter::create(_selectedYear, m));
        });
        _months << cell;
    }
    _grid->setMinimumHeight(int(MonthPickerLayout::gridHeight(_metrics.columns)));
    auto *gridArea = plainScrollArea(_grid);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_yearArea, _metrics.yearFlex);
    row->addWidget(new PickerDivider());
    auto *gridBox = new QWidget();
    auto *gridLayout = new QVBoxLayout(gridBox);
    gridLayout->setContentsMargins(int(_metrics.inset), 0, int(_metrics.inset), 0);
    gridLayout->addWidget(gridArea);
    row->addWidget(gridBox, _metrics.gridFlex);
    refreshMarks();
}

QSize DVMonthPicker::sizeHint() const
{
    return { 360, int(_metrics.height()) };
}

void DVMonthPicker::setChosen(int year, int month)
{
    _o.year = year;
    _o.month = month;
    refreshMarks();
}

void DVMonthPicker::browseYear(int year)
{
    // Also stops Page Up at the newest year: with maxYear 2036, a step to 2037 changes nothing.
    if (year < _o.minYear || year > _o.maxYear)
        return;
    _selectedYear = year;
    refreshMarks();
    const int index = _o.maxYear - year;
    // The 12 of vertical margin brings the gap above the cell into view as well.
    if (index >= 0 && index < _years.size())
        _yearArea->ensureWidgetVisible(_years[index], 0, 12);
}

void DVMonthPicker::refreshMarks()
{
    for (int i = 0; i < _years.size(); ++i)
        static_cast<DVDatePickerItemYearWidget *>(_years[i])->setSelected(
            MonthPickerLayout::yearAt(_o.maxYear, i) == _selectedYear);
    for (int m = 1; m <= 12; ++m)
        static_cast<DVDatePickerItemMonthWidget *>(_months[m - 1])
            ->setSelected(MonthPickerLayout::isSelected(_selectedYear, _o.year, _selectedMonth, m));
    update();
}

void DVMonthPicker::layoutGrid()
{
    const double width = _grid->width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < _months.size(); ++i) {
        const QRectF r = MonthPickerLayout::cellRect(i, width, _metrics.columns, _metrics.spacing, rtl);
        // Only the top edge moves down by the inset; the bottom stays, so the cell gets shorter
        // and the rows keep their pitch.
        _months[i]->setGeometry(r.adjusted(0, _metrics.inset, 0, 0).toRect());
    }
}

void DVMonthPicker::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutGrid();
}

void DVMonthPicker::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    layoutGrid();
    // Once only, so that hiding and showing the picker again keeps the place the user scrolled to.
    if (!_scrolled) {
        _scrolled = true;
        // After the first frame, when the list knows its length; its own
        // limits clamp the offset.
        QTimer::singleShot(0, this, [this] {
            _yearArea->verticalScrollBar()->setValue(
                int(MonthPickerLayout::initialOffset(_o.maxYear, _o.year)));
        });
    }
}

void DVMonthPicker::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        browseYear(_selectedYear + (key == Qt::Key_PageUp ? 1 : -1));
        e->accept();
        return;
    }
    const int inYears = focusedCell(_years);
    const int inMonths = focusedCell(_months);
    if (inYears >= 0 && key == Qt::Key_Right) {
        // No chosen month (-1) enters the grid at January.
        const int m = _selectedMonth >= 1 ? _selectedMonth : 1;
        _months[m - 1]->setFocus(Qt::OtherFocusReason);
        e->accept();
        return;
    }
    // The first column has the indexes divisible by the column count, for instance 0, 4 and 8 with
    // four columns. This comes before the grid's own moves so that Left leaves the grid here.
    if (inMonths >= 0 && key == Qt::Key_Left && inMonths % _metrics.columns == 0) {
        // With no year chosen, 2036 - (-1) gives 2037, which the clamp turns into the last year's
        // index.
        const int index = std::clamp(_o.maxYear - _selectedYear, 0, int(_years.size()) - 1);
        _years[index]->setFocus(Qt::OtherFocusReason);
        _yearArea->ensureWidgetVisible(_years[index], 0, 12);
        e->accept();
        return;
    }
    if (inYears >= 0 && (key == Qt::Key_Up || key == Qt::Key_Down)
        && moveCellFocus(_years, key, 1, _metrics.visibleRows, _yearArea)) {
        e->accept();
        return;
    }
    if (inMonths >= 0 && moveCellFocus(_months, key, _metrics.columns, 1)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
