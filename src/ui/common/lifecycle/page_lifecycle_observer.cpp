/*
 * Converts Qt's application state changes and passes them to the page's listener, which holds the
 * two callbacks; as a child of the page, the observer disconnects when the page is destroyed.
 */
#include "ui/common/lifecycle/page_lifecycle_observer.h"

#include <QGuiApplication>

PageLifecycleObserver::PageLifecycleObserver(
    QObject *page, std::function<void(qint64 awayMs)> onResume, std::function<void()> onPause)
    : QObject(page)
    , _listener(std::move(onResume), std::move(onPause))
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        _listener.didChangeAppLifecycleState(appLifecycleStateFromQt(state));
    });
}
