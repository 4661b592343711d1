#pragma once

#include "common/records/category.h"

#include <QCoro/QCoroTask>
#include <QList>

class QWidget;

// The options of a category cell of the entry page's grid (a long press, the
// context-menu key or a right click): manage the categories, see the
// category's statistics, and for a root add a sub-category. The pages open
// by route name.
class CategoryOptionSheet {
public:
    enum Option { Manage = 1, ViewStatistics = 2, AddSubcategory = 3 };

    // The rows for `category`: adding a sub-category only under a root.
    static QList<Option> optionsFor(const Category &category);
    // Opens the sheet and runs the chosen option once it has closed.
    static QCoro::Task<> show(QWidget *context, Category category);
    static void open(QWidget *context, const Category &category, Option option);
    static QString identifierOf(Option option);
};
