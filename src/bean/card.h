#pragma once

#include "common/records/i_bean.h"

#include <QString>
#include <QStringList>
#include <optional>

// A bank card kept in the user's card list. The number holds no spaces.
class Card : public IBean {
public:
    std::optional<qint64> id; // -1 for a card not yet saved
    QString userid;
    int type = 0;
    std::optional<QString> cardno;
    std::optional<QString> bank;
    std::optional<QString> owner;
    std::optional<QString> remark;
    std::optional<qint64> createtime;
    int sort = 0;
    std::optional<QStringList> images;

    // None for null or an empty map; "userid" and "type" are required.
    static std::optional<Card> fromJson(const Json &map);
    // One map for the server and the row.
    Json toJson() const override;

    static QString getCardName(int type);
};
