/*
 * Collects text filters into one JSON object and returns it as text.
 */
#include "bean/filter/base_filter.h"

#include "common/json/json.h"

QString buildTextFilterParams(const QList<const BaseFilter<QString> *> &filters)
{
    Json map = Json::object();
    for (const BaseFilter<QString> *f : filters)
        if (f)
            map[toStd(f->getKey())] = toStd(f->getValue());
    return dumpJsonText(map);
}
