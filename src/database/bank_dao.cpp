#include "database/bank_dao.h"

#include "database/dao_support.h"

std::optional<Bank> BankDao::parseFromDB(const std::optional<Json> &row) const
{
    return dao_support::readRecord<Bank>(row, [](const Json &r) { return Bank::fromJson(r); });
}

QCoro::Task<std::vector<Bank>> BankDao::search(QString keyword)
{
    const QString pattern = dao_support::likeContains(keyword);
    return listAll(
        QStringList { QStringLiteral("(name LIKE ? ESCAPE '\\' OR name2 LIKE ? ESCAPE '\\' OR name3 LIKE ? "
                                     "ESCAPE '\\')") },
        { pattern, pattern, pattern }, { .whereEquals = false });
}
