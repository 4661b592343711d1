#pragma once

#include "core/statistics/stat_filter_providers.h"

#include <QWidget>

class DatePickerTitleWidget;
class QHBoxLayout;

// The month / year switch in the statistics app bar, bound to the
// statistics period.
class StatTitleWidget2 : public QWidget {
    Q_OBJECT
public:
    explicit StatTitleWidget2(QWidget *parent = nullptr);

    DatePickerTitleWidget *control() const { return _control; }
    // Stores the period (a whole year for month -1) and reloads the statistics.
    static void _change(int year, int month);

private:
    void rebuild();

    StatFilterProviders::Lease _lease;
    QHBoxLayout *_layout = nullptr;
    DatePickerTitleWidget *_control = nullptr;
};
