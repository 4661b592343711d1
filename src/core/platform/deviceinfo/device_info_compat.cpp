/*
 * Fills one process-wide record with package and device facts and formats it as text. init writes
 * the fields in order and gets the device id from stableDeviceId, which reuses a stored id or
 * creates and stores one. Until init has run, readers see the field defaults.
 */
#include "core/platform/deviceinfo/device_info_compat.h"

#include "core/kv/kv.h"
#include "utils/logger/logger.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QUuid>

namespace {
// The two hooks live outside the instance, so resetForTest leaves them installed.
DeviceInfoCompat::IdRead &idRead()
{
    static DeviceInfoCompat::IdRead r;
    return r;
}
DeviceInfoCompat::IdWrite &idWrite()
{
    static DeviceInfoCompat::IdWrite w;
    return w;
}
} // namespace

QString PackageInfo::toString() const
{
    return QStringLiteral("PackageInfo(appName: ") + appName + QStringLiteral(", packageName: ") + packageName
        + QStringLiteral(", version: ") + version + QStringLiteral(", buildNumber: ") + buildNumber
        + QStringLiteral(", buildSignature: ") + buildSignature + QLatin1Char(')');
}

DeviceInfoCompat &DeviceInfoCompat::instance()
{
    static DeviceInfoCompat info;
    return info;
}

void DeviceInfoCompat::setDeviceIdStore(IdRead read, IdWrite write)
{
    idRead() = std::move(read);
    idWrite() = std::move(write);
}

void DeviceInfoCompat::resetForTest()
{
    instance() = DeviceInfoCompat();
}

QString DeviceInfoCompat::stableDeviceId()
{
    const QString key = QStringLiteral("local_device_id");
    // Reading and writing each check their own hook. Setting just one would read the id from one
    // place and store it in another.
    const std::optional<QString> stored = idRead() ? idRead()() : KV::getSysString(key);
    // An empty stored id counts as missing and is replaced by a new one.
    if (stored && !stored->isEmpty())
        return *stored;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    if (idWrite())
        idWrite()(id);
    else
        KV::saveSysString(key, id);
    return id;
}

QCoro::Task<> DeviceInfoCompat::init()
{
    DeviceInfoCompat &d = instance();
    bool packageDone = false;
    try {
        PackageInfo p;
        p.appName = QCoreApplication::applicationName();
        p.packageName = QString::fromLatin1(kPackageName);
        p.version = QString::fromLatin1(kVersionName);
        p.buildNumber = QString::fromLatin1(kBuildNumber);
        // Assigned in one step from a local, so a failure while the facts are gathered leaves no
        // half-filled package.
        d.packageInfo = p;
        packageDone = true;

        // The server relies on the fixed Windows facts; only the OS version
        // is read from the platform.
        d.deviceBrand = QStringLiteral("Windows");
        d.deviceModel = QStringLiteral("Windows");
        d.deviceId = stableDeviceId();
        d.osName = QStringLiteral("windows");
        d.osVersion = QSysInfo::prettyProductName();
        d.osApiVersionInt = 0;
        d.isIpad = false;
        d._androidMarket = QString();
    } catch (const std::exception &e) {
        loge(QStringLiteral("DeviceInfoCompat.init failed"), QString::fromUtf8(e.what()));
        // A failure after the package step, for example in the id store, keeps the package facts
        // and the device fields already set; later fields keep their earlier values.
        if (!packageDone)
            d.packageInfo = PackageInfo {};
    }
    // Nothing above is awaited; this statement is what makes the function a coroutine that can
    // return a Task.
    co_return;
}

std::optional<QString> DeviceInfoCompat::getDeviceIdOrNull() const
{
    // An empty id means that none has been set, and callers get none instead of an empty string.
    if (deviceId.isEmpty())
        return std::nullopt;
    return deviceId;
}

QString DeviceInfoCompat::toString() const
{
    return QStringLiteral("Brand=") + deviceBrand + QStringLiteral(";Model=") + deviceModel
        + QStringLiteral(";deviceId=") + deviceId + QStringLiteral(";OSName=") + osName
        + QStringLiteral(";OSVersion=") + osVersion + QStringLiteral(";OSApiVersionInt=")
        + QString::number(osApiVersionInt) + QStringLiteral(";PackageInfo=") + packageInfo.toString();
}
