/*
 * Supplies the picture hosts by asking an installed provider first and reading a deployment
 * setting when there is none. Each provider lives in a function-local static shared by its getter
 * and setter, so a change applies from the next call.
 */
#include "bean/resource_hosts.h"

#include "common/deploy/deploy_settings.h"

namespace {

std::function<QString(const QString &)> &resUrlProvider()
{
    static std::function<QString(const QString &)> p;
    return p;
}

std::function<QString()> &publicImageHostProvider()
{
    static std::function<QString()> p;
    return p;
}

} // namespace

QString ResourceHosts::resUrl(const QString &path)
{
    // The provider returns the complete URL; nothing is put before or after its result.
    if (const auto &p = resUrlProvider())
        return p(path);
    return DeploySettings::value(QStringLiteral("res_host")) + path;
}

QString ResourceHosts::publicImageHost()
{
    if (const auto &p = publicImageHostProvider())
        return p();
    return DeploySettings::value(QStringLiteral("pub_image_host"));
}

void ResourceHosts::setResUrlProvider(std::function<QString(const QString &)> provider)
{
    resUrlProvider() = std::move(provider);
}

void ResourceHosts::setPublicImageHostProvider(std::function<QString()> provider)
{
    publicImageHostProvider() = std::move(provider);
}
