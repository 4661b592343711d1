#pragma once

#include "../core/database/db_test_env.h"
#include "account/account_manager.h"
#include "support/await.h"

// Holds a signed-in user (without storing it) for the lifetime of the object.
class SignedIn {
public:
    explicit SignedIn(const char *userId)
    {
        AccountManager::resetForTest();
        AccountManager::instance().onPreLogin(Json { { "id", userId } }, QStringLiteral("tok"));
    }
    ~SignedIn() { AccountManager::resetForTest(); }
};

// Inserts rows as they are, the way another version of the program left them.
inline void putRows(const QString &table, std::vector<Json> rows)
{
    awaitTask(DBProvider::db().run<void>([table, rows](SqlConnection &c) {
        for (const Json &r : rows)
            c.insert(table, r, true);
    }));
}
