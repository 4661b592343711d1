/*
 * Converts a sort order to text and back.
 */
#include "bean/filter/sort_filter.h"

#include <QStringList>

std::optional<SortFilter> SortFilter::parse(const QString &text)
{
    const QStringList parts = text.split(u',');
    // Further parts are ignored: "3,1,9" reads as field 3, ascending.
    if (parts.size() < 2)
        return std::nullopt;
    bool fieldOk = false;
    bool flagOk = false;
    const int field = parts[0].toInt(&fieldOk);
    const int flag = parts[1].toInt(&flagOk);
    if (!fieldOk || !flagOk)
        return std::nullopt;
    // Any integer flag other than 1 means descending.
    return SortFilter(field, flag == 1);
}

QString SortFilter::getValue() const
{
    return QString::number(field) + (ascending ? QStringLiteral(",1") : QStringLiteral(",0"));
}
