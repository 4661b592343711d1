#pragma once

#include <QtGlobal>
#include <qnamespace.h>

#include <functional>
#include <optional>

// The application's lifecycle as pages see it.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// The platform's application states mapped onto the lifecycle: active is
// resumed, suspended is paused.
AppLifecycleState appLifecycleStateFromQt(Qt::ApplicationState state);

// Tells a page how long the application was away when it comes back,
// counted from when it stopped being in front (went inactive). The
// page feeds it every lifecycle change (the UI wires the application's
// state signal to `didChangeAppLifecycleState`); the time comes from Clock.
class PageLifecycleListener {
public:
    explicit PageLifecycleListener(
        std::function<void(qint64 awayMs)> onResume, std::function<void()> onPause = {});

    void didChangeAppLifecycleState(AppLifecycleState state);

    std::optional<AppLifecycleState> lastState() const { return _lastState; }
    // -1 until the application first goes to the background (paused or hidden).
    qint64 timeOfLeaving() const { return _timeOfLeaving; }
    // When the application stopped being in front (inactive, hidden or
    // paused); -1 while it is resumed.
    qint64 awaySince() const { return _awaySince; }

private:
    void leave();

    std::function<void(qint64)> _onResume;
    std::function<void()> _onPause;
    std::optional<AppLifecycleState> _lastState;
    qint64 _timeOfLeaving = -1;
    qint64 _awaySince = -1;
};
