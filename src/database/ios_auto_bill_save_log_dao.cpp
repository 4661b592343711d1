/*
 * Writes one link row, replacing a conflicting one, and returns the id that insert gives.
 */
#include "database/ios_auto_bill_save_log_dao.h"

QCoro::Task<qint64> IosAutoBillSaveLogDao::insertOrUpdate(Json link)
{
    const QString table = getTableName();
    return DBProvider::db().run<qint64>([=](SqlConnection &c) { return c.insert(table, link, true); });
}
