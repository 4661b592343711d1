/*
 * Lets the user pick the period of a search and writes it into a DateFilter. The fixed cells and
 * the year and month pickers go straight to applyFilter, which edits the filter, refreshes the
 * panel and then tells the owner. The two date buttons work differently: their picks gather in
 * _pending and reach applyFilter only through the confirm button. refresh derives each title,
 * selection and spoken label from the pending range and the current filter, so it has to run after
 * a change to either.
 */
#include "ui/search/date_filter_panel.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/search/filter_option_button.h"
#include "ui/theme/theme_state.h"
#include "ui/utils/date_picker_sheet_v2.h"
#include "ui/widget/monthpicker/dv_y_month_year_picker_v2.h"
#include "utils/datetime_exts.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The values index _cells, kDateCellIds and the states in refresh, so a new cell needs an entry at
// the same place in each of them.
enum DatePanelCell {
    kCellAll,
    kCellThisMonth,
    kCellLastMonth,
    kCellThisYear,
    kCellLastYear,
    kCellTwoYears,
    kCellYear,
    kCellMonth,
    kCellCount
};

const char *const kDateCellIds[] = { "search_date_all", "search_date_this_month", "search_date_last_month",
    "search_date_this_year", "search_date_last_year", "search_date_two_years", "search_date_chosen_year",
    "search_date_chosen_month" };

DateFilter twoYearRange()
{
    // Both the tap on the two-year cell and its title in refresh come from here, so the cell names
    // the range it applies.
    DateFilter f = DateFilter::newMonthFilter();
    f.convertThis2Year();
    return f;
}

std::optional<QDateTime> validOrNone(const std::optional<QDateTime> &d)
{
    // An invalid date is treated like a missing one and leaves that end of the range open.
    return d && d->isValid() ? d : std::nullopt;
}

// A range with either end open; both open is the whole time.
void setDateRange(DateFilter &f, const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    // Clears a year or month left from an earlier choice, since the filter is now described by its
    // two ends alone.
    f.year = -1;
    f.month = -1;
    // validOrNone returns a copy, so a caller may pass one of f's own ends, as pickStart and
    // pickEnd do.
    f.start = validOrNone(start);
    f.end = validOrNone(end);
}

QLabel *dateHeading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = currentTheme().font(TextRole::BodyMedium);
    f.setBold(true);
    l->setFont(f);
    return l;
}

class DateConfirmButton : public DVTappable {
public:
    using DVTappable::DVTappable;
    QSize sizeHint() const override { return { 56, FilterOptionButton::kHeight }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(currentTheme().font(TextRole::BodyMedium));
        p.setPen(themeColor(ColorRole::Secondary));
        p.drawText(rect(), Qt::AlignCenter, S::common_confirm());
    }
};

} // namespace

DateFilterPanel::DateFilterPanel(BaseFilterPanel::Options base, Fields fields, QWidget *parent)
    : BaseFilterPanel(std::move(base), parent)
    , _f(std::move(fields))
{
    auto *body = new QWidget(this);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(0);
    col->addWidget(dateHeading(S::bill_time(), body));
    col->addSpacing(12);
    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    for (int i = 0; i < 4; ++i)
        grid->setColumnStretch(i, 1);
    QPointer self = this;
    // The cells are appended in enum order, which is what makes _cells[kCellAll] and the other
    // lookups below correct.
    for (int i = 0; i < kCellCount; ++i) {
        auto *cell = new FilterOptionButton(QString(), false, { .inSheet = _f.inSheet }, body);
        cell->setObjectName(QString::fromLatin1(kDateCellIds[i]));
        _cells << cell;
    }
    grid->addWidget(_cells[kCellAll], 0, 0);
    grid->addWidget(_cells[kCellThisMonth], 0, 1);
    grid->addWidget(_cells[kCellLastMonth], 0, 2);
    grid->addWidget(_cells[kCellThisYear], 0, 3);
    grid->addWidget(_cells[kCellLastYear], 1, 0);
    // The two-year cell spans two columns, so the second row fills the four columns as 1 + 2 + 1.
    grid->addWidget(_cells[kCellTwoYears], 1, 1, 1, 2);
    grid->addWidget(_cells[kCellYear], 1, 3);
    grid->addWidget(_cells[kCellMonth], 2, 0, 1, 2);
    col->addLayout(grid);

    const auto cellTap = [this](int cell, std::function<void()> run) {
        // run is captured by value because the parameter is gone by the time the cell is tapped.
        _cells[cell]->setOnTap([this, run] { tapCell(run); });
    };
    // The filters are built inside the lambdas, at the tap, so a panel kept open past the end of a
    // month still applies the right one.
    cellTap(kCellAll, [this] { applyFilter(DateFilter()); });
    cellTap(kCellThisMonth, [this] { applyFilter(DateFilter::newMonthFilter()); });
    cellTap(kCellLastMonth, [this] { applyFilter(DateFilter::newLastMonthFilter()); });
    cellTap(kCellThisYear, [this] { applyFilter(DateFilter::newYearFilter(QDate::currentDate().year())); });
    cellTap(
        kCellLastYear, [this] { applyFilter(DateFilter::newYearFilter(QDate::currentDate().year() - 1)); });
    cellTap(kCellTwoYears, [this] { applyFilter(twoYearRange()); });
    cellTap(kCellYear, [this] { chooseYear(); });
    cellTap(kCellMonth, [this] { chooseMonth(); });

    col->addSpacing(16);
    col->addWidget(dateHeading(S::date_title_custom(), body));
    col->addSpacing(12);
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    _start = new FilterOptionButton(QString(), false, { .outlined = true, .inSheet = _f.inSheet }, body);
    _start->setObjectName(QStringLiteral("search_date_custom_start"));
    _end = new FilterOptionButton(QString(), false, { .outlined = true, .inSheet = _f.inSheet }, body);
    _end->setObjectName(QStringLiteral("search_date_custom_end"));
    _start->setOnTap([this] { openDatePicker(true); });
    _end->setOnTap([this] { openDatePicker(false); });
    auto *dash = new QLabel(QStringLiteral("-"), body);
    row->addWidget(_start, 1);
    row->addSpacing(12);
    row->addWidget(dash);
    row->addSpacing(12);
    row->addWidget(_end, 1);
    row->addStretch(1);
    _confirm = new DateConfirmButton(body);
    _confirm->setSemantics(QStringLiteral("search_date_custom_confirm"), S::common_confirm());
    _confirm->setOnTap([this] {
        if (!_pending)
            return;
        // The range is copied before the reset destroys it. The reset comes before applyFilter so
        // that the refresh in there no longer finds a pending range.
        const DateFilter range = *_pending;
        _pending.reset();
        applyFilter(range);
    });
    row->addWidget(_confirm);
    col->addLayout(row);
    setContent(body);
    refresh();
}

const DateFilter *DateFilterPanel::current() const
{
    // The owner's filter takes precedence over the panel's own. The result is null until a first
    // choice when the owner gave none, so callers must check it.
    if (_f.dateFilter)
        return _f.dateFilter;
    return _own ? &*_own : nullptr;
}

void DateFilterPanel::tapCell(const std::function<void()> &apply)
{
    // Choosing a cell drops a half-picked custom range. The year and month pickers apply their
    // result from a callback, so the refresh below is what shows the dropped range for those two
    // cells.
    _pending.reset();
    apply();
    refresh();
}

void DateFilterPanel::applyFilter(const DateFilter &f)
{
    DateFilter *cur = _f.dateFilter;
    if (!cur) {
        // The starting value hardly matters, as the branches below overwrite it with the choice.
        if (!_own)
            _own = DateFilter::newMonthFilter();
        cur = &*_own;
    }
    // Year and month are tested before the two ends, so a filter of either kind stays one even if
    // it carries dates as well, and doesn't turn into a plain range.
    if (f.isYearFilter())
        cur->setYearFilter(f.year);
    else if (f.isMonthFilter())
        cur->setMonthFilter(f.year, f.month);
    else if (f.isAll())
        setDateRange(*cur, std::nullopt, std::nullopt);
    else if (f.start || f.end)
        setDateRange(*cur, f.start, f.end);
    else
        cur->copy(f);
    // The panel is brought up to date first, so the owner's callback already finds it showing the
    // new choice.
    refresh();
    if (_f.onChanged)
        _f.onChanged(*cur);
}

void DateFilterPanel::pickStart(const QDateTime &date)
{
    // The first pick starts from a new month filter, not from the applied one. The applied filter
    // stays untouched until the range is confirmed.
    if (!_pending)
        _pending = DateFilter::newMonthFilter();
    setDateRange(*_pending, date, _pending->end);
    refresh();
}

void DateFilterPanel::pickEnd(const QDateTime &date)
{
    if (!_pending)
        _pending = DateFilter::newMonthFilter();
    // Only the end changes; a start picked earlier is carried over, so the two dates can be chosen
    // in either order.
    setDateRange(*_pending, _pending->start, date);
    refresh();
}

void DateFilterPanel::refresh()
{
    const DateFilter all;
    // A default filter stands in when there is none, which spares the code below null checks. The
    // tests of current() keep it from passing for a chosen year or month.
    const DateFilter &shown = current() ? *current() : all;
    const bool pending = _pending.has_value();
    // Lit only for a year without a cell of its own: if this year is 2030, then 2029 lights the
    // last-year cell and 2025 lights this one, with the year as its title.
    const bool chosenYear = current() && shown.isYearFilter() && !shown.isThisYear() && !shown.isLastYear();
    const bool chosenMonth
        = current() && shown.isMonthFilter() && !shown.isThisMonth() && !shown.isLastMonth();
    const DateFilter two = twoYearRange();
    struct CellState {
        QString title;
        bool selected;
    };
    const QDateTime shownStart = QDateTime::fromSecsSinceEpoch(shown.getStartDayInSec());
    const CellState states[kCellCount] = {
        { S::all(), !pending && shown.isAll() },
        { S::date_filter_this_month(), !pending && shown.isThisMonth() },
        { S::date_filter_last_month(), !pending && shown.isLastMonth() },
        { S::date_filter_this_year(), !pending && shown.isThisYear() },
        { S::date_filter_last_year(), !pending && shown.isLastYear() },
        { two.getTitle(), !pending && shown.isThis2Year() },
        { chosenYear ? DateTimeExtension::formattedYear(shownStart) : S::x_year(), chosenYear },
        { chosenMonth ? DateTimeExtension::formattedMonth(shownStart) : S::x_year_y_month(), chosenMonth },
    };
    for (int i = 0; i < kCellCount; ++i) {
        _cells[i]->setTitle(states[i].title);
        _cells[i]->setSelected(states[i].selected);
        _cells[i]->setSemanticsLabel(
            A11ySemantics::filterOptionLabel(S::bill_time(), states[i].title, states[i].selected));
    }
    // Dates being picked are shown in place of the applied ones, so the user sees the range before
    // confirming it.
    const DateFilter &range = pending ? *_pending : shown;
    // Periods that have their own cell leave the date buttons at their placeholders, even if the
    // filter carries a start and an end.
    const bool rangeShown = (range.start || range.end) && !range.isThis2Year() && !range.isMonthFilter()
        && !range.isYearFilter();
    const auto dateButton
        = [&](FilterOptionButton *b, const std::optional<QDateTime> &d, const QString &empty) {
              // Each button is judged by its own date, so a range with one open end shows one date
              // and one placeholder.
              const bool has = rangeShown && d && d->isValid();
              const QString title = has ? DateTimeExtension::formattedDate(*d) : empty;
              b->setTitle(title);
              b->setSelected(has);
              b->setSemanticsLabel(A11ySemantics::filterOptionLabel(S::date_title_custom(), title, has));
          };
    dateButton(_start, range.start, S::common_start_date());
    dateButton(_end, range.end, S::common_end_date());
    // Confirm appears once both ends are valid and stays hidden while one is open. A pending range
    // that isThis2Year accepts hides it as well.
    _confirm->setVisible(pending && _pending->start && _pending->start->isValid() && _pending->end
        && _pending->end->isValid() && !_pending->isThis2Year());
}

void DateFilterPanel::chooseMonth()
{
    const DateFilter *cur = current();
    // The picker opens on the chosen month, or on the current one when the filter is of another
    // kind.
    const DateFilter initial = cur && cur->isMonthFilter() ? DateFilter::create(cur->year, cur->month)
                                                           : DateFilter::newMonthFilter();
    QPointer self = this;
    YMonthYearPickerV2Options o;
    o.showDisplayMode = false;
    fireAndForget(showYMonthYearPickerV2(
                      this, initial,
                      [self](const DateFilter &f) {
                          // The picker may report after the panel is gone; the QPointer is null
                          // then and the choice is dropped.
                          if (self)
                              self->applyFilter(f);
                      },
                      o),
        "search date month picker");
}

void DateFilterPanel::chooseYear()
{
    const DateFilter *cur = current();
    const DateFilter initial
        = DateFilter::newYearFilter(cur && cur->isYearFilter() ? cur->year : QDate::currentDate().year());
    QPointer self = this;
    YMonthYearPickerV2Options o;
    o.showDisplayMode = false;
    fireAndForget(showYMonthYearPickerV2(
                      this, initial,
                      [self](const DateFilter &f) {
                          if (self)
                              self->applyFilter(f);
                      },
                      o),
        "search date year picker");
}

void DateFilterPanel::openDatePicker(bool start)
{
    const DateFilter all;
    const DateFilter &range = _pending ? *_pending : (current() ? *current() : all);
    // The picker opens on the date its button stands for, taken from the pending range if there is
    // one. An open or invalid end passes no date.
    const std::optional<QDateTime> at = start ? range.start : range.end;
    QPointer self = this;
    fireAndForget(showCupertinoDatePickerV2(this, at && at->isValid() ? at : std::nullopt,
                      [self, start](const QDateTime &d) {
                          if (!self)
                              return;
                          // A picked date only changes the pending range, so the owner hears
                          // nothing at this point.
                          if (start)
                              self->pickStart(d);
                          else
                              self->pickEnd(d);
                      }),
        "search date picker");
}
