/*
 * Classifies a book's range text and steps it to the next mode. Each step builds a fresh
 * configuration, so nothing of the old one carries over.
 */
#include "core/period/book_range_mode.h"

#include "utils/date_utils.h"

namespace BookRangeMode {

namespace {
std::optional<QString> rangeOf(const std::optional<BookConfig> &config)
{
    return config ? config->range : std::nullopt;
}
} // namespace

Mode modeOf(const std::optional<BookConfig> &config)
{
    const std::optional<QString> r = rangeOf(config);
    if (r == kAll)
        return Mode::AllTime;
    if (r == kYear)
        return Mode::Annual;
    if (r == kQuarter)
        return Mode::Quarterly;
    // A custom month such as "m…" ends here, as does a missing range.
    return Mode::Monthly;
}

bool isMonth(const std::optional<BookConfig> &config)
{
    return !config || config->isCustomMonth() || !config->range || config->range->isEmpty();
}

BookConfig withRange(std::optional<QString> range)
{
    BookConfig c;
    c.startDay = 1;
    c.setRangeValue(range);
    return c;
}

BookConfig next(const std::optional<BookConfig> &config)
{
    // Quarterly joins the months here, so the cycle can leave it but does not lead back to it.
    if (isMonth(config) || rangeOf(config) == kQuarter)
        return withRange(kYear);
    if (rangeOf(config) == kYear)
        return withRange(kAll);
    return withRange(std::nullopt);
}

QString startDayText(const std::optional<BookConfig> &config)
{
    return twoDigits(config ? config->startDay : 1);
}

// Start days are not compared: only the range text decides.
bool sameRange(const std::optional<BookConfig> &a, const std::optional<BookConfig> &b)
{
    return rangeOf(a) == rangeOf(b);
}

} // namespace BookRangeMode
