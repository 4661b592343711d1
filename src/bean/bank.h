#pragma once

#include "common/records/i_bean.h"

#include <QString>
#include <optional>

// A bank of the server's list: gives a bank-backed account its icon,
// colour and bank name.
class Bank : public IBean {
public:
    std::optional<QString> icon;
    QString name;
    std::optional<QString> c; // colour text
    std::optional<QString> name2;
    std::optional<QString> name3;
    QString type; // the bank kind as the server sends it

    // Server maps and rows alike; "name" is required.
    static Bank fromJson(const Json &map);
    // Also the row: the kind is stored under "type2".
    Json toJson() const override;

    static Bank newEmpty() { return Bank(); }
};
