#pragma once

#include "core/statistics/stat_filter_providers.h"
#include "core/statistics/stat_filter_working_copy.h"

#include <QWidget>

class DVAppBarAction;
class QHBoxLayout;

// The filter button of the statistics app bar: marked while a filter is
// applied; opens the filter page, which hands its choice to `onFilters`.
class StatFilterActionButtonForMobile : public QWidget {
    Q_OBJECT
public:
    StatFilterActionButtonForMobile(StatFiltersCallback onFilters, bool v2Style, QWidget *parent = nullptr);

    bool applied() const;
    QString label() const;
    DVAppBarAction *action() const { return _action; }
    void open();

private:
    void rebuild();

    StatFiltersCallback _onFilters;
    bool _v2;
    StatFilterProviders::Lease _lease;
    QHBoxLayout *_layout = nullptr;
    DVAppBarAction *_action = nullptr;
};
