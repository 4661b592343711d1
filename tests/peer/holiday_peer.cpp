/*
 * Answers "repeat_task/holidays" from calendars stored by year and logs what was asked, with one
 * mutex over both.
 */
#include "peer/holiday_peer.h"

#include <QMutexLocker>
#include <QRegularExpression>

HolidayPeer::HolidayPeer(ApiPeer &api)
{
    api.addPublicOperation("repeat_task/holidays", [this](const PeerRequest &r, const QString &) {
        const QString years = r.formField(QStringLiteral("years"));
        QMutexLocker lock(&_mutex);
        // Logged before the format check, so refused calls appear in requests() too.
        _requests << years;
        static const QRegularExpression form(QStringLiteral("^\\d{4}(,\\d{4})*$"));
        // "2025" and "2025,2026" pass; an empty field or "2025," does not, so the loop below has
        // no empty parts to convert.
        if (!form.match(years).hasMatch())
            return apiError(400, QStringLiteral("参数错误"));
        Json out = Json::object();
        for (const QString &y : years.split(QLatin1Char(','))) {
            const auto it = _years.find(y.toInt());
            if (it != _years.end())
                out[toStd(y)] = it->second;
        }
        return apiOk(Json { { "years", out } });
    });
}

void HolidayPeer::put(int year, Json calendar)
{
    QMutexLocker lock(&_mutex);
    _years[year] = std::move(calendar);
}

QStringList HolidayPeer::requests() const
{
    QMutexLocker lock(&_mutex);
    return _requests;
}
