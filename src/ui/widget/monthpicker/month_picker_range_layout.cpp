/*
 * Shows a book's display mode and start day as two rows and steps the mode on a tap. The
 * configuration is copied from the current book once, at construction. From then on a tap replaces
 * _config with the mode that follows, brings both rows in line with it and passes it to the
 * owner's callback.
 */
#include "ui/widget/monthpicker/month_picker_range_layout.h"

#include "book/book_manager.h"
#include "core/period/book_range_mode.h"
#include "generated/l10n/s/book.h"
#include "ui/widget/monthpicker/picker_row.h"

#include <QVBoxLayout>

MonthPickerRangeLayout::MonthPickerRangeLayout(
    std::function<void(std::optional<BookConfig>)> onChange, QWidget *parent)
    : QWidget(parent)
    , _onChange(std::move(onChange))
    , _config(bookManager().currentBook().config)
{
    setObjectName(QStringLiteral("month_picker_range_layout"));
    PickerRow::Style style;
    style.padding = QMargins(16, 10, 16, 10);
    _modeRow = new PickerRow(S::book_display_mode(), modeValue(_config), style);
    _modeRow->setObjectName(QStringLiteral("range_mode_row"));
    _modeRow->setOnTap([this] { switchMode(); });
    _rangeRow = new PickerRow(S::book_range_title(), BookRangeMode::startDayText(_config), style);
    _rangeRow->setObjectName(QStringLiteral("range_start_day_row"));
    // The editor gets the manager's book as it is at the moment of the tap, not the mode stepped
    // to in _config.
    _rangeRow->setOnTap([this] { closeAndEditBook(this, bookManager().currentBook()); });
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(_modeRow);
    l->addWidget(_rangeRow);
    refresh();
}

QString MonthPickerRangeLayout::modeValue(const std::optional<BookConfig> &config)
{
    switch (BookRangeMode::modeOf(config)) {
    case BookRangeMode::Mode::AllTime:
        return S::book_display_mode_all();
    case BookRangeMode::Mode::Annual:
        return S::book_display_mode_annual();
    case BookRangeMode::Mode::Quarterly:
        return S::book_display_mode_quarter();
    // Monthly leaves the switch for the return below it, so the function has a result on every
    // path.
    case BookRangeMode::Mode::Monthly:
        break;
    }
    return S::book_display_mode_monthly();
}

void MonthPickerRangeLayout::switchMode()
{
    _config = BookRangeMode::next(_config);
    // _config and the rows are already new when the callback runs, so an owner that reads config()
    // there sees the same value it is handed.
    refresh();
    if (_onChange)
        _onChange(_config);
}

void MonthPickerRangeLayout::refresh()
{
    _modeRow->setValue(modeValue(_config));
    _rangeRow->setValue(BookRangeMode::startDayText(_config));
    _rangeRow->setVisible(BookRangeMode::isMonth(_config));
    // A hidden row takes no room in the layout, so the widget's own size has to be worked out
    // again.
    adjustSize();
}
