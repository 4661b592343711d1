#include "core/login/location_state.h"

#include "core/config/image_host_config.h"
#include "core/config/own_server.h"
#include "generated/l10n/s.h"

#include <QUrl>

namespace {
// The own server by its host (and port), when one is in use.
QString shownLocation()
{
    const QString own = OwnServer::current();
    if (own.isEmpty())
        return ImageHostConfig::getLocationName();
    const QUrl u(own);
    return S::location_own_server_name(
        u.port() > 0 ? u.host() + QLatin1Char(':') + QString::number(u.port()) : u.host());
}
} // namespace

LocationState &LocationState::instance()
{
    static LocationState s;
    return s;
}

QString LocationState::name() const
{
    if (_name.isEmpty())
        _name = shownLocation();
    return _name;
}

void LocationState::setName(const QString &name)
{
    if (name == _name)
        return;
    _name = name;
    emit changed(_name);
}

QCoro::Task<> LocationState::choose(bool overseas)
{
    // A location of the built-in servers replaces an own server.
    OwnServer::forget();
    co_await ImageHostConfig::updateLocation(overseas);
    setName(shownLocation());
}

bool LocationState::chooseOwnServer(const QString &url)
{
    if (url.trimmed().isEmpty() || !OwnServer::choose(url.trimmed()))
        return false;
    // Said even when the name stays (the same server chosen again once its
    // certificate was compared): what the pages said of the old choice goes.
    _name = shownLocation();
    emit changed(_name);
    return true;
}

QCoro::Task<> LocationState::guessLocation()
{
    // An own server is where it is, whatever the device's region.
    if (!OwnServer::current().isEmpty() || !ImageHostConfig::maybeOverseas() || ImageHostConfig::isOverseas())
        co_return;
    co_await ImageHostConfig::updateLocation(true);
    setName(shownLocation());
}
