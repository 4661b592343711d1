#pragma once

#include "bean/filter/date_filter.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class PickerCell;
class CellCanvas;
class QHBoxLayout;

// The end drawer in which a page's period is picked: this year, last year,
// both together, all time, or a custom range of whole months. Each choice
// goes to the page at once; the drawer stays open until its close button,
// a tap beside it or Esc. Keys: arrows move through the chips, Enter or
// Space taps.
class DateFilterDrawer : public QWidget {
public:
    DateFilterDrawer(DateFilter filter, std::function<void(const DateFilter &)> onFilterChanged,
        QWidget *parent = nullptr);

    // Opens the drawer over `page`.
    static DateFilterDrawer *open(
        QWidget *page, DateFilter filter, std::function<void(const DateFilter &)> onFilterChanged);

    const std::optional<DateFilter> &filter() const { return _filter; }
    const std::optional<QDateTime> &customStart() const { return _customStart; }
    const std::optional<QDateTime> &customEnd() const { return _customEnd; }

    void updateFilter(DateFilter filter);
    void clearCustom();
    // The start (or end) month picked in the month picker.
    void setCustomMonth(bool start, int year, int month);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void refresh();
    void layoutPresets();
    void startPickMonth(bool start);
    void confirmCustom();

    std::function<void(const DateFilter &)> _onFilterChanged;
    std::optional<DateFilter> _filter;
    std::optional<QDateTime> _customStart;
    std::optional<QDateTime> _customEnd;
    CellCanvas *_presetBox = nullptr;
    QList<PickerCell *> _presets;
    PickerCell *_startChip = nullptr;
    PickerCell *_endChip = nullptr;
    PickerCell *_confirm = nullptr;
};
