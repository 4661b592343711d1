#pragma once

#include "bean/card.h"
#include "database/base_dao.h"

// Bank cards ("user_card").
class CardDao : public BaseDao<Card> {
public:
    QString getTableName() const override { return QStringLiteral("user_card"); }
    std::optional<Card> parseFromDB(const std::optional<Json> &row) const override;
    Json toDbJson(const Card &card) const override { return card.toJson(); }

    QCoro::Task<> reOrder(std::vector<Card> cards);
};
