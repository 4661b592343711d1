#pragma once

#include "common/records/i_bean.h"

#include <QList>
#include <optional>

// The server's answer for one kind of pushed records.
class SyncDataSet : public IBean {
public:
    std::optional<QList<qint64>> updateIds; // marked synced
    std::optional<QList<qint64>> newIds; // marked synced
    std::optional<QList<qint64>> delIds; // deleted locally
    std::optional<QList<qint64>> confIds; // collide with server ids: get new local ids
    std::optional<bool> hasFailed;

    // Throws JsonFormatError for a value of the wrong kind.
    static SyncDataSet fromJson(const Json &map);
    Json toJson() const override;
};

// The answer of a push: the set for bills.
class SyncDataAll : public IBean {
public:
    std::optional<SyncDataSet> bill;

    // With a "bill" key its value (a map, or null for no set); without it the
    // map itself is the bill set.
    static SyncDataAll fromJson(const Json &map);
    Json toJson() const override;
};
