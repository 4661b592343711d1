#pragma once

#include "common/records/i_bean.h"

#include <QString>

// A named group of accounts made by the user; accounts name it by id.
class AssetGroup : public IBean {
public:
    QString id;
    QString name;
    int sort = 500;
    QString userid;

    // The server names the id "groupid", the row "id".
    static AssetGroup fromJson(const Json &map);
    static AssetGroup fromDB(const Json &row);
    // The row form.
    Json toJson() const override;
};
