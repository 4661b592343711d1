/*
 * Chooses the localized label for an image choice, treating unlisted values as no restriction.
 */
#include "bean/filter/image_filter.h"

#include "generated/l10n/s/bill.h"
#include "generated/l10n/s/misc.h"

QString ImageFilter::getTitle(int value)
{
    if (value == 1)
        return S::bill_image_has();
    if (value == 0)
        return S::bill_image_none();
    return S::all();
}
