#include "bean/filter/money_filter.h"

#include "core/json/json.h"

QString MoneyFilter::getValue() const
{
    return doubleToText(min) + u',' + doubleToText(max);
}
