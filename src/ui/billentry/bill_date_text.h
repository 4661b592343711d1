#pragma once

#include <QString>

// The texts of the entry page's time chip.
namespace BillDateText {
// "Today", "-1Day" or "-2Days" for the last three calendar days (local time,
// so a day with a clock change still counts as one day), else "MM-dd" in the
// current year and "yyyy-MM-dd" before; " HH:mm" follows with `withTime`.
QString printDate(qint64 seconds, qint64 nowSeconds, bool withTime);
// The spoken form: the locale's long date and its time.
QString longDate(qint64 seconds, qint64 nowSeconds);
} // namespace BillDateText
