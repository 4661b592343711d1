#include "core/share/share_card_loader.h"

#include "bean/filter/book_filter.h"
#include "common/time/clock.h"
#include "core/presenter/presenter.h"
#include "core/session/session_context.h"
#include "database/installment_dao.h"

#include <QDateTime>
#include <QFileInfo>

QCoro::Task<Result<YearCardConfig>> ShareCardLoader::load(
    int year, TimeRangeStatistics stat, ShareCardFilters filters)
{
    const QString uid = SessionContext::instance().loginUserId();
    QSet<qint64> bookIds;
    for (const StatFilterArg &f : filters.filters)
        if (const auto *books = std::get_if<const BookFilter *>(&f); books && *books)
            bookIds = (*books)->ids();
    if (!stat.bills || !stat.bills->list()) {
        // A statistics read from the table keeps only the count; the card's
        // largest and smallest expense and its days need the bills it
        // counted: the same filters over the book's range of the year.
        LocalStatHelper helper;
        auto reading = tableResult(helper.billsOf(std::move(filters.filters), std::move(filters.categories)));
        auto bills = co_await std::move(reading);
        if (!bills)
            co_return bills.failure();
        stat.bills = StatBills(bills.value());
    }
    std::optional<YearCardConfig> config = YearCardConfig::fromTimeRangeStat(year, stat);
    if (!config)
        co_return Failure { Failure::Kind::Table, std::nullopt, QStringLiteral("not signed in") };
    auto read = InstallmentDao().listByYear(uid, year);
    auto plans = co_await tableResult(std::move(read));
    if (!plans)
        co_return plans.failure();
    config->raiseByInstallments(plans.value(), bookIds);
    co_return *config;
}

QString ShareCardLoader::savedFileName()
{
    const int year = QDateTime::fromMSecsSinceEpoch(nowMs()).date().year();
    return QStringLiteral("Dovane-ShareCard-%1.jpg").arg(year, 4, 10, QLatin1Char('0'));
}

QByteArray ShareCardLoader::formatForPath(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return "JPEG";
    if (ext == QLatin1String("bmp"))
        return "BMP";
    return "PNG";
}
