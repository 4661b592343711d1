#pragma once

#include "bean/filter/date_filter.h"
#include "ui/search/base_filter_panel.h"

#include <functional>
#include <optional>

class FilterOptionButton;
class QLabel;
class DVTappable;

// The period of a search: fixed periods, a chosen year or month, and a
// custom range confirmed as a whole. It edits the owner's filter in place
// and reports it after every applied choice.
class DateFilterPanel : public BaseFilterPanel {
    Q_OBJECT
public:
    struct Fields {
        // The filter to edit; none: the panel makes its own on the first choice.
        DateFilter *dateFilter = nullptr;
        std::function<void(const DateFilter &)> onChanged;
        bool inSheet = false;
    };
    DateFilterPanel(BaseFilterPanel::Options base, Fields fields, QWidget *parent = nullptr);

    // Applies a filter as a cell, a picker or Confirm does.
    void applyFilter(const DateFilter &f);
    // The custom range's picks, as the date pickers report them.
    void pickStart(const QDateTime &date);
    void pickEnd(const QDateTime &date);
    const std::optional<DateFilter> &pendingRange() const { return _pending; }
    void refresh();

private:
    const DateFilter *current() const;
    void tapCell(const std::function<void()> &apply);
    void chooseMonth();
    void chooseYear();
    void openDatePicker(bool start);

    Fields _f;
    std::optional<DateFilter> _own;
    std::optional<DateFilter> _pending;
    QList<FilterOptionButton *> _cells;
    FilterOptionButton *_start = nullptr;
    FilterOptionButton *_end = nullptr;
    DVTappable *_confirm = nullptr;
};
