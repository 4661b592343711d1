#include "database/card_dao.h"

#include "database/dao_support.h"

std::optional<Card> CardDao::parseFromDB(const std::optional<Json> &row) const
{
    return dao_support::readRecord<Card>(row, [](const Json &r) { return Card::fromJson(r); });
}

QCoro::Task<> CardDao::reOrder(std::vector<Card> cards)
{
    QVariantList ids;
    for (const Card &c : cards)
        ids << c.id.value_or(-1);
    const QString table = getTableName();
    // Only the order: the rest of a card may have changed since the list
    // was read.
    return DBProvider::db().run<void>([ids, table](SqlConnection &c) {
        c.transaction([&] {
            for (int i = 0; i < ids.size(); ++i)
                c.update(table, Json { { "sort", i } }, QStringLiteral("id = ?"), { ids[i] });
        });
    });
}
