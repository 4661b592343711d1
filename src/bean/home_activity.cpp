/*
 * Reads, writes and builds the cards offered on the home page, and decides whether one may be
 * shown. A card comes from JSON or from one of the builders, which return none when their
 * condition fails. check then applies the tests in order: required texts, time window, and the
 * user's record of having removed it.
 */
#include "bean/home_activity.h"

#include "common/json/json_field.h"
#include "common/records/record_services.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"

namespace {

constexpr const char *kActivity = "HomeActivity";

// An empty text counts as missing, so validate rejects it as well.
bool present(const std::optional<QString> &v)
{
    return v && !v->isEmpty();
}

} // namespace

HomeActivity HomeActivity::fromJson(const Json &map)
{
    HomeActivity a;
    // Anything but an object yields a default card instead of an error.
    if (!map.is_object())
        return a;
    a.id = optText(map, "id", kActivity);
    a.title = optText(map, "title", kActivity);
    a.desc = optText(map, "desc", kActivity);
    a.gototitle = optText(map, "gototitle", kActivity);
    a.gotoLink = optText(map, "goto", kActivity);
    a.start = parseAsInt(fieldOf(map, "start"));
    a.end = parseAsInt(fieldOf(map, "end"));
    const Json &force = fieldOf(map, "force_show");
    // Only a JSON boolean counts: the number 1 or the text "true" reads as false.
    a.forceShow = force.is_boolean() && force.get<bool>();
    return a;
}

// Uses the same field names as fromJson, but a card that fails validate gives none rather than a
// partial object.
std::optional<Json> HomeActivity::toJson() const
{
    if (!validate())
        return std::nullopt;
    Json j = Json::object();
    j["id"] = jsonOf(id);
    j["title"] = jsonOf(title);
    j["desc"] = jsonOf(desc);
    j["gototitle"] = jsonOf(gototitle);
    j["goto"] = jsonOf(gotoLink);
    j["start"] = start;
    j["end"] = end;
    j["force_show"] = forceShow;
    return j;
}

bool HomeActivity::validate() const
{
    // The description and the button text may be missing; a card needs only an id, a title and a
    // target.
    return present(id) && present(title) && present(gotoLink);
}

bool HomeActivity::notExpired() const
{
    // Forcing skips the time window only; check still requires the texts and respects a removal.
    if (forceShow)
        return true;
    const qint64 now = nowSeconds();
    // Both ends are inclusive and in seconds.
    return start <= now && now <= end;
}

// The id is part of the key, so a card under a new id has its own removal record.
QString HomeActivity::getRemoveKey(const QString &id)
{
    return QStringLiteral("home_activity_rm_") + id;
}

bool HomeActivity::check(const std::optional<HomeActivity> &activity)
{
    // The order matters: validate guarantees the id that is dereferenced below.
    if (!activity || !activity->validate() || !activity->notExpired())
        return false;
    // No record or 0 lets the card show; 1 or more hides it.
    return recordUserInt(getRemoveKey(*activity->id)).value_or(0) < 1;
}

// The sources are taken by value, so the coroutine owns its copy while it is suspended.
QCoro::Task<std::optional<HomeActivity>> HomeActivity::newYearStat(HomeActivitySources sources)
{
    const std::optional<int> year = co_await sources.yearToOffer();
    if (!year)
        co_return std::nullopt;
    HomeActivity a;
    a.id = QStringLiteral("year_stat_card5");
    a.title = QString::number(*year) + QLatin1Char(' ') + recordText(QStringLiteral("share_card_title_year"));
    a.gototitle = recordText(QStringLiteral("common_see_more"));
    a.gotoLink = sources.buildGoto(
        QStringLiteral("open_stat"), { { QStringLiteral("year"), QString::number(*year) } });
    // A millisecond end read as seconds lies far ahead: the window never hides it.
    a.end = nowMs() + 86400000;
    co_return a;
}

QCoro::Task<std::optional<HomeActivity>> HomeActivity::newHarmonyAntiPeep(HomeActivitySources sources)
{
    if (!(co_await sources.showAntiPeepGuide()))
        co_return std::nullopt;
    HomeActivity a;
    a.id = QStringLiteral("harmony_anti_peep6");
    a.title = recordText(QStringLiteral("harmony_anti_peep_title"));
    a.desc = recordText(QStringLiteral("harmony_anti_peep_hint"));
    a.gototitle = recordText(QStringLiteral("common_see_more"));
    a.gotoLink = sources.buildGoto(QStringLiteral("/webview"),
        { { QStringLiteral("url"), sources.helpHost() + QStringLiteral("/harmony/anti_peep.html") },
            { QStringLiteral("title"), QString() } });
    // Also in milliseconds, about a thousand times the seconds that notExpired compares it with.
    a.end = nowMs();
    co_return a;
}

std::optional<HomeActivity> HomeActivity::newAppStoreScore(const HomeActivitySources &sources)
{
    if (!sources.showAppStoreScore())
        return std::nullopt;
    const int day = fromSeconds(nowSeconds()).date().day();
    // Drawn anew on each call, so the answer can change within a day: day 12 passes with either
    // divisor, day 9 only with 3, day 8 only with 4, and day 7 with neither.
    const int divisor = recordRandom(2) == 0 ? 3 : 4;
    if (day % divisor != 0)
        return std::nullopt;
    HomeActivity a;
    a.id = QStringLiteral("appstore_score");
    a.title = recordText(QStringLiteral("appstore_score_title"));
    a.desc = recordText(QStringLiteral("appstore_score_hint"));
    a.gototitle = recordText(QStringLiteral("appstore_score_action"));
    a.gotoLink = sources.buildGoto(QStringLiteral("appstore_score"), {});
    a.end = nowMs();
    return a;
}
