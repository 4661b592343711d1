#pragma once

#include "bean/asset.h"
#include "bean/filter/base_filter.h"

#include <QList>
#include <QSet>
#include <optional>

// Accounts a query is limited to: a bill matches when its account, source
// account or target account is selected.
class AssetsFilter : public BaseFilter<QString> {
public:
    // Set when made for one account (its statistics page); only carried along.
    bool singleAccount = false;
    QList<Asset> assets; // a set by account id, kept in insertion order

    explicit AssetsFilter(bool singleAccount = false, const std::optional<Asset> &asset = std::nullopt,
        const QList<Asset> &more = {});

    void add(const Asset &asset);
    QSet<qint64> ids() const;
    bool isAll() const { return assets.isEmpty(); }
    std::optional<Asset> getSingle() const;

    QString getKey() const override { return QStringLiteral("assets"); }
    QString getValue() const override;
};
