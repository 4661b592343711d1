#include "utils/datetime_exts.h"

#include <QDebug>
#include <QHash>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

QString fromIcu(const icu::UnicodeString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

// Building a pattern generator loads locale data; keep one per locale.
icu::DateTimePatternGenerator *generatorFor(const QByteArray &localeName)
{
    static QHash<QByteArray, std::shared_ptr<icu::DateTimePatternGenerator>> cache;
    auto it = cache.find(localeName);
    if (it != cache.end())
        return it->get();
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale(localeName.constData()), status));
    if (U_FAILURE(status))
        generator.reset();
    cache.insert(localeName, generator);
    return generator.get();
}

} // namespace

QString DateTimeExtension::formatSkeleton(
    const QDateTime &dateTime, const char *skeleton, const QLocale &locale)
{
    const QByteArray localeName = locale.name().toLatin1();
    // A formatter takes a pattern search and locale data to build: keep one
    // per locale and skeleton (per thread, as a formatter is not shared safely).
    thread_local QHash<QByteArray, std::shared_ptr<icu::SimpleDateFormat>> formatters;
    const QByteArray key = localeName + '|' + skeleton;
    auto found = formatters.find(key);
    if (found == formatters.end()) {
        std::shared_ptr<icu::SimpleDateFormat> made;
        if (icu::DateTimePatternGenerator *generator = generatorFor(localeName)) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::UnicodeString pattern
                = generator->getBestPattern(icu::UnicodeString(skeleton), status);
            if (U_SUCCESS(status)) {
                made = std::make_shared<icu::SimpleDateFormat>(
                    pattern, icu::Locale(localeName.constData()), status);
                if (U_FAILURE(status))
                    made.reset();
                else
                    // Format the local wall clock as if it were UTC, so ICU's own idea of
                    // the machine's zone (read once per process) never shifts the day.
                    made->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString("UTC")));
            }
        }
        found = formatters.insert(key, made);
    }
    icu::SimpleDateFormat *formatter = found->get();
    if (!formatter)
        return {};
    const QDateTime wall(dateTime.date(), dateTime.time(), Qt::UTC);
    icu::UnicodeString out;
    formatter->format(UDate(wall.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

QString DateTimeExtension::formattedYear(const QDateTime &dateTime, const QLocale &locale)
{
    return formatSkeleton(dateTime, "y", locale);
}

QString DateTimeExtension::formattedMonth(const QDateTime &dateTime, const QLocale &locale)
{
    return formatSkeleton(dateTime, "yM", locale);
}

QString DateTimeExtension::formattedMonthShort(const QDateTime &dateTime, const QLocale &locale)
{
    return formatSkeleton(dateTime, "MMM", locale);
}

QString DateTimeExtension::formattedDate(const QDateTime &dateTime, const QLocale &locale)
{
    return formatSkeleton(dateTime, "yMd", locale);
}

QString DateTimeExtension::formattedMonthDate(const QDateTime &dateTime, const QLocale &locale)
{
    return formatSkeleton(dateTime, "Md", locale);
}
