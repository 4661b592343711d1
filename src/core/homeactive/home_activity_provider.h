#pragma once

#include "bean/home_activity.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <optional>

// The activity the home lists offer: the server's, kept for two hours
// under the user's keys, else one the app builds itself (here the year
// report; the HarmonyOS guides never come on this desktop). Loaded the first
// time a card asks and again after a dismissal; nothing else refreshes it.
class HomeActivityProvider : public QObject {
    Q_OBJECT
public:
    static HomeActivityProvider &instance();

    static constexpr qint64 kRefreshMs = 7200000;
    static const QString kActivityKey; // "home_activity"
    static const QString kRefreshKey; // "home_activity_refresh"

    // Starts the first load; later calls do nothing.
    void watch();
    bool loading() const { return _loading; }
    const std::optional<HomeActivity> &value() const { return _value; }
    // Loads again; the result replaces the held one.
    void invalidate();
    // Records the dismissal of the activity, then loads again.
    QCoro::Task<> onClose(HomeActivity activity);

    // One run of the loader.
    static QCoro::Task<std::optional<HomeActivity>> load();
    // The year whose report the home card offers at `now`, if any.
    static std::optional<int> yearReportToOffer(const QDateTime &now);
    // The facts the built-in activities are made of, on this desktop.
    static HomeActivitySources builtInSources();

    void resetForTest();

signals:
    void changed();

private:
    HomeActivityProvider() = default;
    QCoro::Task<> run();
    // The first built-in activity that is due and not dismissed.
    static QCoro::Task<std::optional<HomeActivity>> firstBuiltIn();

    bool _started = false;
    bool _loading = false;
    quint64 _runs = 0;
    std::optional<HomeActivity> _value;
};
