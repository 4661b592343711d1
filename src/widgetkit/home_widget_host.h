#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

// The operating system's home-screen widgets, drawn by the native side from
// one JSON document. Only some platforms have them; this desktop has none,
// so no host is installed and nothing is gathered or sent.
class HomeWidgetHost {
public:
    virtual ~HomeWidgetHost() = default;
    virtual QCoro::Task<> send(QString widgetData) = 0;

    // The host chosen at start-up; none where the platform has no widgets.
    static HomeWidgetHost *current();
    static void install(std::unique_ptr<HomeWidgetHost> host);
};

// The platforms whose native runner draws the widgets take the document
// through the method call "refreshWidgetKit" with {"widgetData": text}.
class MethodChannelWidgetHost : public HomeWidgetHost {
public:
    QCoro::Task<> send(QString widgetData) override;
};
