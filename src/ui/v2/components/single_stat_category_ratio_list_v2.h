#pragma once

#include "core/chart/stat_share.h"

#include <QWidget>

#include <functional>
#include <optional>

class SwitchButton;
class StatPropItemV2;

// The category shares of one period on the single-statistics page: every
// category, largest first, in two columns, with an expense and income switch
// when the period holds both kinds. The page keeps the kind and rebuilds.
class SingleStatCategoryRatioListV2 : public QWidget {
    Q_OBJECT
public:
    // `singleCategory`: the category of a category filter's page, if any.
    SingleStatCategoryRatioListV2(const CategoryStatsByType &categoryStats, const StatSet &totals,
        int showType, std::optional<Category> singleCategory, std::function<void(int)> onShowTypeChanged,
        QWidget *parent = nullptr);

    const CategoryShareList &list() const { return _list; }
    QList<StatPropItemV2 *> cards() const { return _cards; }
    SwitchButton *typeSwitch() const { return _switch; }

private:
    CategoryShareList _list;
    QList<StatPropItemV2 *> _cards;
    SwitchButton *_switch = nullptr;
};
