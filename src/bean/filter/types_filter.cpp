/*
 * Keeps a set of type codes in which "all types" and single types exclude each other when added.
 */
#include "bean/filter/types_filter.h"

#include <QStringList>

void TypesFilter::add(int type)
{
    // Adding -1 to 1 and 2 leaves only -1; adding 3 then leaves only 3.
    if (singleSelect || type == -1)
        types.clear();
    else
        types.removeAll(-1);
    if (!types.contains(type))
        types.append(type);
}

void TypesFilter::copy(const TypesFilter *other)
{
    types.clear();
    if (other)
        types = other->types;
}

QString TypesFilter::getKey() const
{
    // The key follows the selection mode, not the number of codes held.
    return singleSelect ? QStringLiteral("type") : QStringLiteral("types");
}

QString TypesFilter::getValue() const
{
    QStringList parts;
    for (int t : types)
        parts << QString::number(t);
    return parts.join(u',');
}
