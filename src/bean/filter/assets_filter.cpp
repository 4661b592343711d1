/*
 * Gathers the selected accounts and renders them as ids for a query. Every account given to the
 * constructor passes through add, which drops duplicates, and the single asset goes in first.
 */
#include "bean/filter/assets_filter.h"

#include <QStringList>

AssetsFilter::AssetsFilter(bool singleAccount_, const std::optional<Asset> &asset, const QList<Asset> &more)
    : singleAccount(singleAccount_)
{
    if (asset)
        add(*asset);
    for (const Asset &a : more)
        add(a);
}

void AssetsFilter::add(const Asset &asset)
{
    if (!assets.contains(asset))
        assets.append(asset);
}

QSet<qint64> AssetsFilter::ids() const
{
    QSet<qint64> out;
    for (const Asset &a : assets)
        out.insert(a.assetId);
    return out;
}

std::optional<Asset> AssetsFilter::getSingle() const
{
    if (assets.isEmpty())
        return std::nullopt;
    // With several accounts selected this is the earliest added one.
    return assets.first();
}

QString AssetsFilter::getValue() const
{
    QStringList parts;
    for (const Asset &a : assets)
        parts << QString::number(a.assetId);
    return parts.join(u',');
}
