#pragma once

#include "bean/card.h"
#include "database/base_dao.h"

// Bank cards ("user_card").
class CardDao : public BaseDao<Card> {
public:
    QString getTableName() const override { return QStringLiteral("user_card"); }
    std::optional<Card> parseFromDB(const std::optional<Json> &row) const override;
    Json toDbJson(const Card &card) const override { return card.toJson(); }

    // Numbers the cards' `sort` from 0 in list order, writing that column only.
    QCoro::Task<> reOrder(std::vector<Card> cards);
};
