/*
 * Maps a source code to the localized label shown for it.
 */
#include "bean/filter/source_filter.h"

#include "generated/l10n/s/bill.h"
#include "generated/l10n/s/dovane.h"
#include "generated/l10n/s/installment.h"
#include "generated/l10n/s/misc.h"
#include "generated/l10n/s/repeattask.h"

QString SourceFilter::getTitle(int source)
{
    switch (source) {
    case 0:
        return S::bill_source_by_hand();
    case 1:
        return S::bill_source_import();
    case 120:
        return S::repeattask_list_title();
    case 121:
        return S::installment_list_title();
    case 122:
        return S::dovane_auto_title();
    // Reached by -1, the default of a new filter, and by any unlisted code such as 5.
    default:
        return S::all();
    }
}
