#include "database/card_dao.h"

#include "database/dao_support.h"

std::optional<Card> CardDao::parseFromDB(const std::optional<Json> &row) const
{
    return dao_support::readRecord<Card>(row, [](const Json &r) { return Card::fromJson(r); });
}

QCoro::Task<> CardDao::reOrder(std::vector<Card> cards)
{
    for (size_t i = 0; i < cards.size(); ++i)
        cards[i].sort = int(i);
    return saveAll(std::move(cards));
}
