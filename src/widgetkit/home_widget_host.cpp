/*
 * Keeps one process-wide host and passes the widget document to native code over the method
 * channel. current() returns null until install() has run, and its pointer stays owned by the
 * slot, so it is valid only until the next install.
 */
#include "widgetkit/home_widget_host.h"

#include "core/methodchannel/native_method_channel.h"

#include <QVariantMap>

namespace {
std::unique_ptr<HomeWidgetHost> &slot()
{
    static std::unique_ptr<HomeWidgetHost> host;
    return host;
}

QVariant arguments(const QString &widgetData)
{
    QVariantMap map;
    map.insert(QStringLiteral("widgetData"), widgetData);
    return map;
}

QString methodName()
{
    return QStringLiteral("refreshWidgetKit");
}
} // namespace

HomeWidgetHost *HomeWidgetHost::current()
{
    return slot().get();
}

void HomeWidgetHost::install(std::unique_ptr<HomeWidgetHost> host)
{
    slot() = std::move(host);
}

QCoro::Task<> MethodChannelWidgetHost::send(QString widgetData)
{
    // The result is not used; a platform error is printed by the channel.
    co_await NativeMethodChannel::invokeMethod(methodName(), arguments(widgetData));
}
