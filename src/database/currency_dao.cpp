/*
 * Keeps the currency list, saving server data without losing the user's own choices, and finds
 * currencies by mark or text.
 */
#include "database/currency_dao.h"

#include "database/dao_support.h"

const QString CurrencyDao::kTable = QStringLiteral("currency3");

std::optional<Currency> CurrencyDao::read(const std::optional<Json> &row)
{
    return dao_support::readRecord<Currency>(row, [](const Json &r) { return Currency::fromJson(r); });
}

QCoro::Task<> CurrencyDao::saveAll(std::vector<Currency> records, bool)
{
    // The lambda is `mutable` because the marks are patched into its own copy of the records.
    // Reading and saving share a transaction, so a mark cannot change in between.
    return DBProvider::db().run<void>([=](SqlConnection &c) mutable {
        c.transaction([&] {
            for (Currency &cur : records) {
                const auto stored
                    = c.query(kTable, QStringLiteral("symbol = ?"), { cur.symbol }, QString(), 1);
                if (stored.empty())
                    continue;
                const qint64 mark = dao_support::rowInt(stored.front(), "iscommon", 0);
                // A stored -1 wins over a sent 1; a stored 0 is no choice, so the sent value
                // stays.
                if (mark == 1 || mark == -1)
                    cur.iscommon = int(mark);
            }
            dao_support::saveOn(c, kTable, dao_support::dbRows(records));
        });
    });
}

QCoro::Task<std::vector<Currency>> CurrencyDao::listSelected()
{
    return listAll(QStringList { QStringLiteral("iscommon") }, { 1 });
}

QCoro::Task<std::vector<Currency>> CurrencyDao::search(QString keyword)
{
    // One pattern serves both columns, hence it is bound twice.
    const QString pattern = dao_support::likeContains(keyword);
    return listAll(
        QStringList { QStringLiteral("((symbol like ? ESCAPE '\\') OR (name like ? ESCAPE '\\'))") },
        { pattern, pattern }, { .whereEquals = false });
}
