#include "core/share/share_card_loader.h"

#include "core/clock/clock.h"
#include "core/presenter/presenter.h"
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "database/installment_dao.h"

#include <QDateTime>
#include <QFileInfo>

QCoro::Task<Result<YearCardConfig>> ShareCardLoader::load(
    int year, TimeRangeStatistics stat, QSet<qint64> bookIds)
{
    const QString uid = SessionContext::instance().loginUserId();
    if (!stat.bills || !stat.bills->list()) {
        // A statistics read from the table keeps only the count; the card's
        // largest and smallest expense and its days need the year's bills.
        const QDate first(year, 1, 1);
        // The list's end is inclusive: the last second of the year.
        const BillTimeRange range { first.startOfDay().toSecsSinceEpoch(),
            first.addYears(1).startOfDay().toSecsSinceEpoch() - 1 };
        auto reading = BillDao().listByTime(uid, QList<qint64>(bookIds.begin(), bookIds.end()), range);
        auto bills = co_await tableResult(std::move(reading));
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
