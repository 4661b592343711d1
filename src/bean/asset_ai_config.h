#pragma once

#include "common/records/i_bean.h"

#include <QString>

// Whether one account takes part in the AI bill matching.
class AssetAiConfig : public IBean {
public:
    QString userid;
    qint64 assetid = -1;
    int skipAi = 0; // 1: left out of the matching

    // "userid" and "assetid" are required.
    static AssetAiConfig fromJson(const Json &map);
    Json toJson() const override;
};
