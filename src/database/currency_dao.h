#pragma once

#include "bean/currency.h"
#include "database/base_dao.h"

// The currency list with exchange prices ("currency3"), keyed by symbol.
class CurrencyDao : public BaseDao<Currency> {
public:
    static const QString kTable;

    QString getTableName() const override { return kTable; }
    QString getPKName() const override { return QStringLiteral("symbol"); }
    std::optional<Currency> parseFromDB(const std::optional<Json> &row) const override { return read(row); }

    // Saves the list, keeping the user's common mark (1 or -1) of every
    // stored currency over what the server sent. Never clears the table.
    QCoro::Task<> saveAll(std::vector<Currency> records, bool clearAllAtFirst = false) override;
    QCoro::Task<std::vector<Currency>> listSelected();
    // Code or name containing the keyword as typed (Latin letters in any case).
    QCoro::Task<std::vector<Currency>> search(QString keyword);

    static std::optional<Currency> read(const std::optional<Json> &row);
};
