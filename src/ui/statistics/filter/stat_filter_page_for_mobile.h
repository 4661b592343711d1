#pragma once

#include "core/statistics/stat_filter_working_copy.h"

#include <QWidget>

class BillStatFilterList;
class DVButtonV2;

// The narrow filter page: the filter list in confirm mode, Reset in the app
// bar and Confirm at the bottom; both hand the choice to `onFilters`.
class StatFilterPageForMobile : public QWidget {
    Q_OBJECT
public:
    explicit StatFilterPageForMobile(StatFiltersCallback onFilters, QWidget *parent = nullptr);

    BillStatFilterList *list() const { return _list; }
    void confirm();
    void reset();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void close();

    StatFiltersCallback _onFilters;
    BillStatFilterList *_list = nullptr;
    DVButtonV2 *_confirm = nullptr;
};

// The page and the statistics' other routes, by name.
void registerStatisticsRoutes();
