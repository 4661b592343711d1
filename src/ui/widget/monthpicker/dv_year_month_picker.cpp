/*
 * Shows one period chooser at a time under an optional range row: a month grid, a year grid or an
 * all-time note, as the model's mode decides. A choice in the range row changes the model and then
 * rebuilds the body, while a tap in a grid or on the note's button changes the model and then
 * calls report(). The model is thus updated before anything reads it, and both the body and the
 * reported filter come from its current period.
 */
#include "ui/widget/monthpicker/dv_year_month_picker.h"

#include "book/book_manager.h"
#include "generated/l10n/s/book.h"
#include "generated/l10n/s/common.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/monthpicker/book_range_save.h"
#include "ui/widget/monthpicker/dv_month_picker.h"
#include "ui/widget/monthpicker/dv_year_picker.h"
#include "ui/widget/monthpicker/month_picker_range_layout.h"

#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QVBoxLayout>

#include "common/time/clock.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_palette.h"

namespace {
QDate today()
{
    return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::LocalTime).date();
}
} // namespace

// The model starts from _o.dateFilter because options has already been moved from; this relies on
// _o being declared before _model.
DVYearMonthPicker::DVYearMonthPicker(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
    , _model(_o.dateFilter)
{
    setObjectName(QStringLiteral("dv_year_month_picker"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    if (_o.showRangeConfig) {
        _range = new MonthPickerRangeLayout([this](std::optional<BookConfig> config) {
            _model.chooseRange(std::move(config), today());
            rebuildBody();
        });
        // Added before the first rebuildBody(), since each body is appended to the column and has
        // to land below the row.
        _column->addWidget(_range);
    }
    rebuildBody();
}

void DVYearMonthPicker::rebuildBody()
{
    const DateFilter &f = _model.current();
    // A month grid already shown keeps its browsed year and month.
    if (_model.mode() == YearMonthPickerModel::Month && _monthPicker && _body.data() == _monthPicker.data()) {
        _monthPicker->setChosen(f.year, f.month);
        return;
    }
    // January 1 stands for the whole year, so the grid sees a changed date, and scrolls, only when
    // the year differs.
    if (_model.mode() == YearMonthPickerModel::Year && _yearPicker && _body.data() == _yearPicker.data()) {
        _yearPicker->setSelectedDate(QDate(f.year, 1, 1));
        return;
    }
    // Hiding takes the old body out of the layout at once; deleteLater() alone would leave it
    // there until the event loop runs.
    if (_body) {
        _body->hide();
        _body->deleteLater();
    }
    // These pointers would clear themselves only after the deferred deletion, and until then the
    // accessors would hand out a discarded grid.
    _monthPicker = nullptr;
    _yearPicker = nullptr;
    switch (_model.mode()) {
    case YearMonthPickerModel::Month: {
        DVMonthPicker::Options o;
        o.minYear = _o.minYear;
        o.maxYear = _o.maxYear;
        o.year = f.year;
        o.month = f.month;
        o.smallPhone = _o.smallPhone;
        o.onChanged = [this](const DateFilter &picked) {
            _model.pickMonth(picked.year, picked.month);
            report();
        };
        _monthPicker = new DVMonthPicker(o, this);
        _body = _monthPicker;
        break;
    }
    case YearMonthPickerModel::Year: {
        DVYearPicker::Options o;
        o.firstDate = QDate(1990, 1, 1);
        o.lastDate = QDate(_o.maxYear, 1, 1);
        o.selectedDate = QDate(f.year, 1, 1);
        o.smallPhone = _o.smallPhone;
        o.onChanged = [this](const QDate &picked) {
            _model.pickYear(picked.year());
            report();
        };
        _yearPicker = new DVYearPicker(o, this);
        _body = _yearPicker;
        break;
    }
    // Switching to this mode reports nothing by itself; the period becomes all time for the caller
    // only through the button.
    case YearMonthPickerModel::All: {
        auto *note = new QWidget(this);
        note->setObjectName(QStringLiteral("year_month_picker_all_note"));
        auto *l = new QVBoxLayout(note);
        l->setContentsMargins(32, 64, 32, 64);
        l->setSpacing(0);
        auto *guide = new QLabel(S::book_display_mode_all_guide());
        guide->setWordWrap(true);
        guide->setAlignment(Qt::AlignCenter);
        bindThemePalette(guide, { { QPalette::WindowText, roleColor(ColorRole::MainText) } });
        l->addWidget(guide);
        l->addSpacing(24);
        DVBtnV2::OutlineOptions bo;
        bo.semanticsIdentifier = QStringLiteral("year_month_picker_all_confirm");
        auto *confirm = DVBtnV2::primaryOutline(
            S::common_confirm(),
            [this] {
                _model.pickAll();
                report();
            },
            bo);
        l->addWidget(confirm);
        _body = note;
        break;
    }
    }
    // The layout gives a hidden widget no space, so the body must be shown before adjustSize()
    // measures the column.
    _column->addWidget(_body);
    _body->show();
    adjustSize();
}

void DVYearMonthPicker::report()
{
    // The caller may close the picker: take what the save needs first.
    const DateFilter chosen = _model.current();
    const bool save = _model.needsBookSave(bookManager().currentBook().config);
    const std::optional<BookConfig> config = _model.rangeConfig();
    // The save is tied to the navigator, not to this picker, which may be gone once onChanged
    // returns.
    QPointer<QWidget> owner = Navigator::of(this);
    if (_o.onChanged)
        _o.onChanged(chosen);
    // The range reaches the book once; later confirmations compare again.
    if (save)
        saveBookRangeInBackground(owner, config);
}
