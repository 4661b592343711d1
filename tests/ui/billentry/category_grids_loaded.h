#pragma once

#include "ui/billentry/category/choose_category_grid_model.h"
#include "ui/billentry/category/choose_category_page.h"

#include <QWidget>

// Whether the entry page shows a category grid and every grid it shows has
// its categories (a new book's come from the server after its empty local
// read). A grid loads when it first shows, so one behind another tab never
// does: waiting for it too only ran into the timeout.
inline bool shownCategoryGridsLoaded(const QWidget *page)
{
    bool shown = false;
    for (const ChooseCategoryPage *g : page->findChildren<ChooseCategoryPage *>()) {
        if (!g->isVisible())
            continue;
        if (g->loading() || g->gridModel()->rowCount() == 0)
            return false;
        shown = true;
    }
    return shown;
}
