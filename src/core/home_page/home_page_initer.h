#pragma once

#include "bean/filter/date_filter.h"
#include "core/network/common_request.h"
#include "core/network/parser/value_parsers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The home page's once-per-life start-up work that needs no window.
class HomePageIniter {
public:
    static constexpr qint64 kClientConfigRefreshMs = 14'400'000;
    static inline const QString kRefreshTimeKey = QStringLiteral("time_refresh_client_configs");
    static inline const QString kInstalledKey = QStringLiteral("app_has_installed");
    static inline const QString kConfigVersionKey = QStringLiteral("client_config_version");

    // Asks the server for the client configuration at most every four hours
    // per user and stores what it sends: the application settings, the
    // user record and the user's settings. Never fails to its caller; a
    // failed call leaves the refresh time as it was so the next start tries
    // again.
    static QCoro::Task<> refreshClientConfigs();
    // The same request now, whatever the refresh time, for a page that needs
    // the user record; its outcome is the caller's to show.
    static QCoro::Task<APIResult<EmptyValue>> fetchClientConfigs();

    // Starts a synchronisation when the last one is more than an hour old;
    // completes when it has ended.
    static QCoro::Task<> startSyncIfNeeded();
};

// Keeps the displayed period in step with the calendar when the application
// comes back: it moves only while the user left it on the period the page
// itself set, so a period the user chose is never replaced.
class HomeTimeFollower {
public:
    explicit HomeTimeFollower(DateFilter lastAuto)
        : _lastAutoHomeTime(std::move(lastAuto))
    {
    }

    static bool isSameDateFilter(const DateFilter &a, const DateFilter &b);

    // The period to show instead of `shown`, if any; `today` becomes the
    // last automatic period in every case.
    std::optional<DateFilter> follow(const DateFilter &shown, const DateFilter &today);
    const DateFilter &lastAutoHomeTime() const { return _lastAutoHomeTime; }

private:
    DateFilter _lastAutoHomeTime;
};
