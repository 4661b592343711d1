#include "store/migrations.h"
#include "store/store.h"

// The tables every module leans on: counters, users and their tokens.
static const MigrationSteps foundationSteps {
    { 1, "counters",
        [](Sql &s) {
            s.exec(QStringLiteral("CREATE TABLE id_counters (name TEXT PRIMARY KEY, value BIGINT NOT NULL)"));
        } },
    { 2, "users and tokens",
        [](Sql &s) {
            s.exec(QStringLiteral("CREATE TABLE users (id TEXT PRIMARY KEY, email TEXT UNIQUE, "
                                  "password_hash TEXT NOT NULL DEFAULT '', name TEXT NOT NULL DEFAULT '', "
                                  "avatar TEXT NOT NULL DEFAULT '', configs TEXT NOT NULL DEFAULT '{}', "
                                  "created_at BIGINT NOT NULL)"));
            // Only digests of tokens are kept: a copy of the database signs nobody in.
            s.exec(QStringLiteral(
                "CREATE TABLE tokens (token_digest TEXT PRIMARY KEY, id BIGINT NOT NULL UNIQUE, "
                "user_id TEXT NOT NULL, "
                "device_id TEXT NOT NULL DEFAULT '', device_name TEXT NOT NULL DEFAULT '', "
                "created_at BIGINT NOT NULL, expires_at BIGINT NOT NULL)"));
            s.exec(QStringLiteral("CREATE INDEX tokens_user ON tokens (user_id)"));
        } },
    { 3, "verification codes and locks",
        [](Sql &s) {
            // The live code of an address for one purpose, as a digest.
            s.exec(QStringLiteral("CREATE TABLE verify_codes (email TEXT NOT NULL, purpose INTEGER NOT NULL, "
                                  "code_digest TEXT NOT NULL, expires_at BIGINT NOT NULL, "
                                  "PRIMARY KEY (email, purpose))"));
            // Every code sent, for the limits per address and per client address.
            s.exec(QStringLiteral(
                "CREATE TABLE code_requests (email TEXT NOT NULL, client_address TEXT NOT NULL, "
                "requested_at BIGINT NOT NULL)"));
            s.exec(QStringLiteral("CREATE INDEX code_requests_email ON code_requests (email, requested_at)"));
            s.exec(QStringLiteral(
                "CREATE INDEX code_requests_client ON code_requests (client_address, requested_at)"));
            // Wrong codes and passwords per address; five lock it for a while.
            s.exec(QStringLiteral(
                "CREATE TABLE address_locks (email TEXT PRIMARY KEY, failures INTEGER NOT NULL, "
                "first_failure_at BIGINT NOT NULL, locked_until BIGINT NOT NULL)"));
        } },
    { 4, "sign-in failures per client address",
        [](Sql &s) {
            // Counted per client address and address tried: a stranger's
            // failures never lock the owner out from elsewhere.
            s.exec(QStringLiteral(
                "CREATE TABLE attempt_failures (client_address TEXT NOT NULL, email TEXT NOT NULL, "
                "failures INTEGER NOT NULL, first_failure_at BIGINT NOT NULL, locked_until BIGINT NOT NULL, "
                "PRIMARY KEY (client_address, email))"));
            s.exec(QStringLiteral("CREATE INDEX attempt_failures_client ON attempt_failures (client_address, "
                                  "first_failure_at)"));
        } },
};
