#pragma once

#include <QList>
#include <QString>

// A selection a bill query is limited to, able to name itself as a key and
// render its selection as a value; T is the type of that value.
template<typename T> class BaseFilter {
public:
    virtual ~BaseFilter() = default;
    virtual QString getKey() const = 0;
    virtual T getValue() const = 0;

    // The JSON text of a map from each filter's key to its value, in list
    // order; a later filter with the same key replaces the earlier value in
    // its place. Null entries are skipped; an empty list gives "{}".
    static QString buildFilterParams(const QList<const BaseFilter<QString> *> &filters);
};

// The filters whose value is text, the only ones requests carry.
using TextFilter = BaseFilter<QString>;

QString buildTextFilterParams(const QList<const BaseFilter<QString> *> &filters);

template<typename T>
QString BaseFilter<T>::buildFilterParams(const QList<const BaseFilter<QString> *> &filters)
{
    return buildTextFilterParams(filters);
}
