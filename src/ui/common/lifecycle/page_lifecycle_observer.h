#pragma once

#include "core/lifecycle/page_lifecycle_listener.h"

#include <QObject>

// Feeds a page's lifecycle listener from the application's state changes for
// as long as the page (its parent) lives.
class PageLifecycleObserver : public QObject {
    Q_OBJECT
public:
    PageLifecycleObserver(
        QObject *page, std::function<void(qint64 awayMs)> onResume, std::function<void()> onPause = {});

    PageLifecycleListener &listener() { return _listener; }

private:
    PageLifecycleListener _listener;
};
