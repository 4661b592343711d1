#pragma once

#include "common/json/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

// Where the locally built banners get their facts; wired at start-up.
struct HomeActivitySources {
    using Params = QList<QPair<QString, QString>>;
    // The year the yearly share card offers for the current month, if any.
    std::function<QCoro::Task<std::optional<int>>()> yearToOffer;
    // Whether the native side asks for the anti-peep guide.
    std::function<QCoro::Task<bool>()> showAntiPeepGuide;
    // Whether the rating prompt is due.
    std::function<bool()> showAppStoreScore;
    // An app link of a path with query parameters.
    std::function<QString(const QString &path, const Params &params)> buildGoto;
    // The maker's help-docs host.
    std::function<QString()> helpHost;
};

// The banner the home screen can show above its content.
class HomeActivity {
public:
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> desc;
    std::optional<QString> gototitle;
    std::optional<QString> gotoLink; // key "goto"
    qint64 start = 0; // Unix seconds
    qint64 end = 0;
    bool forceShow = false;

    // A null map gives an activity with no texts, which fails `validate`.
    static HomeActivity fromJson(const Json &map);
    // None when the activity fails `validate`.
    std::optional<Json> toJson() const;
    bool validate() const;
    bool notExpired() const;
    static QString getRemoveKey(const QString &id);
    // Valid, within its window and not dismissed by the user.
    static bool check(const std::optional<HomeActivity> &activity);

    static QCoro::Task<std::optional<HomeActivity>> newYearStat(HomeActivitySources sources);
    static QCoro::Task<std::optional<HomeActivity>> newHarmonyAntiPeep(HomeActivitySources sources);
    static std::optional<HomeActivity> newAppStoreScore(const HomeActivitySources &sources);
};
