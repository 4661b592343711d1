/*
 * Collects categories, either one at a time or as a set without repeats, and writes their ids as
 * text.
 */
#include "bean/filter/category_filter.h"

#include <QStringList>

CategoryFilter CategoryFilter::newSingle(const Category &category)
{
    CategoryFilter f(true);
    f.add(category);
    return f;
}

void CategoryFilter::add(const Category &category)
{
    // A single-select filter replaces its category, while a set keeps the first occurrence in
    // place.
    if (singleSelect)
        categories.clear();
    else if (categories.contains(category))
        return;
    categories.append(category);
}

std::optional<Category> CategoryFilter::getSingle() const
{
    if (categories.isEmpty())
        return std::nullopt;
    return categories.first();
}

QString CategoryFilter::getValue() const
{
    QStringList ids;
    // A category without an id is left out of the text, though it stays in the list.
    for (const Category &c : categories)
        if (c.id)
            ids << QString::number(*c.id);
    return ids.join(u',');
}
