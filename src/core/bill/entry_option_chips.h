#pragma once

#include <QString>

// Labels of the entry page's option chips.
namespace EntryOptionChips {
// "Fee", or "Fee(2.00)" while closed with a fee above 0.
QString feeLabel(bool open, const QString &feeText);
QString couponLabel(bool open, const QString &couponText);
// "#", or "#(n)" with n chosen tags.
QString tagsLabel(int tagCount);
} // namespace EntryOptionChips
