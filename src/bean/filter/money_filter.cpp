/*
 * Writes both bounds as one text, the minimum first.
 */
#include "bean/filter/money_filter.h"

#include "common/json/json.h"

QString MoneyFilter::getValue() const
{
    return doubleToText(min) + u',' + doubleToText(max);
}
