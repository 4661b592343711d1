#include "core/login/location_state.h"

#include "core/config/image_host_config.h"

LocationState &LocationState::instance()
{
    static LocationState s;
    return s;
}

QString LocationState::name() const
{
    if (_name.isEmpty())
        _name = ImageHostConfig::getLocationName();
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
    co_await ImageHostConfig::updateLocation(overseas);
    setName(ImageHostConfig::getLocationName());
}

QCoro::Task<> LocationState::guessLocation()
{
    if (!ImageHostConfig::maybeOverseas() || ImageHostConfig::isOverseas())
        co_return;
    co_await ImageHostConfig::updateLocation(true);
    setName(ImageHostConfig::getLocationName());
}
