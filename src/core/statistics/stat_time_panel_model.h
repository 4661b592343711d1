#pragma once

#include "bean/filter/date_filter.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// The period choice of the statistics filter list: six presets and a custom
// start and end. `filter` is the panel's current choice (what the filter
// list passes on Confirm); in apply-at-once mode every choice also goes to
// the statistics at once.
class StatTimePanelModel : public QObject {
    Q_OBJECT
public:
    explicit StatTimePanelModel(bool applyAtOnce, QObject *parent = nullptr);

    struct Preset {
        QString label;
        DateFilter period;
        bool selected = false;
    };
    // Row one: all, this month, last month, this year; row two: last year, the two years.
    std::vector<Preset> presets() const;

    // A preset other than all (this / last month, this / last / two years).
    static bool isDefaultDateFilter(const DateFilter &filter);

    // The period the panel opens with: a custom period shows in the custom buttons.
    void start(const std::optional<DateFilter> &initial);
    // Apply-at-once mode follows the statistics' period wherever it was
    // changed (the month and year switch, the arrows), so the panel never
    // marks a period other than the one shown.
    void follow(const DateFilter &shown);
    void tapPreset(int index);
    void updateFilter(const DateFilter &filter);
    void checkCustomFilter(const QDateTime &date, bool isStart);
    // Apply-at-once mode: the custom range goes to the statistics.
    void confirmCustom();
    bool showConfirm() const;

    bool applyAtOnce() const { return _applyAtOnce; }
    const DateFilter &filter() const { return _filter; }
    const std::optional<DateFilter> &customRange() const { return _customRange; }

signals:
    void changed();

private:
    bool _applyAtOnce;
    DateFilter _filter; // starts as all
    std::optional<DateFilter> _customRange;
};
