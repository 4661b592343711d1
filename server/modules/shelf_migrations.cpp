// Schema steps of books, members, synchronised bills, categories and tags.
#include "store/migrations.h"
#include "store/store.h"

namespace {

void run(Sql &s, std::initializer_list<const char *> statements)
{
    for (const char *statement : statements)
        s.exec(QString::fromUtf8(statement));
}

const MigrationSteps steps {
    { 101, "books and members",
        [](Sql &s) {
            run(s,
                {
                    "CREATE TABLE shelf_counter (name TEXT PRIMARY KEY, value BIGINT NOT NULL)",
                    "INSERT INTO shelf_counter (name, value) VALUES ('change', 0)",
                    "CREATE TABLE book (bookid BIGINT PRIMARY KEY, owner TEXT NOT NULL, name TEXT, cover "
                    "TEXT, "
                    "createtime BIGINT NOT NULL, type INTEGER, typename TEXT, config TEXT, "
                    "deleted INTEGER NOT NULL DEFAULT 0)",
                    "CREATE INDEX book_owner ON book (owner)",
                    // Order and visibility belong to each member's own list.
                    "CREATE TABLE book_member (bookid BIGINT NOT NULL, userid TEXT NOT NULL, name TEXT, "
                    "sort INTEGER NOT NULL DEFAULT 0, visible INTEGER NOT NULL DEFAULT 1, joined BIGINT NOT "
                    "NULL, "
                    "PRIMARY KEY (bookid, userid))",
                    "CREATE INDEX book_member_user ON book_member (userid)",
                    "CREATE TABLE book_invite (code TEXT PRIMARY KEY, bookid BIGINT NOT NULL, "
                    "expires BIGINT NOT NULL)",
                    "CREATE INDEX book_invite_book ON book_invite (bookid)",
                });
        } },
    { 102, "synchronised bills",
        [](Sql &s) {
            run(s,
                {
                    // One row per bill id: a retried push updates it in place.
                    "CREATE TABLE sync_bill (id BIGINT PRIMARY KEY, shelf TEXT NOT NULL, bookid BIGINT NOT "
                    "NULL, "
                    "userid TEXT NOT NULL, body TEXT NOT NULL, updatetime BIGINT NOT NULL, time BIGINT NOT "
                    "NULL, "
                    "cateid BIGINT NOT NULL, seq BIGINT NOT NULL, deleted INTEGER NOT NULL, "
                    "changed_at BIGINT NOT NULL)",
                    "CREATE INDEX sync_bill_shelf_seq ON sync_bill (shelf, seq)",
                    "CREATE INDEX sync_bill_shelf_cate ON sync_bill (shelf, cateid)",
                    "CREATE INDEX sync_bill_shelf_time ON sync_bill (shelf, time)",
                    // A bill that left a book: that book's members drop it.
                    "CREATE TABLE sync_gone (shelf TEXT NOT NULL, id BIGINT NOT NULL, seq BIGINT NOT NULL, "
                    "changed_at BIGINT NOT NULL, PRIMARY KEY (shelf, id))",
                    "CREATE INDEX sync_gone_shelf_seq ON sync_gone (shelf, seq)",
                });
        } },
    { 103, "categories and tags",
        [](Sql &s) {
            run(s,
                {
                    "CREATE TABLE category (id BIGINT PRIMARY KEY, shelf TEXT NOT NULL, bookid BIGINT NOT "
                    "NULL, "
                    "userid TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, sort INTEGER NOT NULL, "
                    "icon TEXT, parentid BIGINT NOT NULL, level INTEGER NOT NULL, editable INTEGER NOT NULL)",
                    "CREATE INDEX category_shelf ON category (shelf, type)",
                    // Books whose default catalogue was given once.
                    "CREATE TABLE category_seeded (shelf TEXT PRIMARY KEY)",
                    "CREATE TABLE tag_group (id TEXT PRIMARY KEY, userid TEXT NOT NULL, name TEXT, "
                    "sort INTEGER NOT NULL, createtime BIGINT NOT NULL)",
                    "CREATE INDEX tag_group_user ON tag_group (userid)",
                    "CREATE TABLE tag (id TEXT PRIMARY KEY, userid TEXT NOT NULL, groupid TEXT, name TEXT "
                    "NOT NULL, "
                    "sort INTEGER NOT NULL, bookid BIGINT NOT NULL, color TEXT, status INTEGER NOT NULL, "
                    "createtime BIGINT NOT NULL, updatetime BIGINT NOT NULL, stamp_ms BIGINT NOT NULL, "
                    "deleted INTEGER NOT NULL)",
                    "CREATE INDEX tag_user_stamp ON tag (userid, stamp_ms)",
                });
        } },
    { 104, "change numbers in commit order",
        [](Sql &s) {
            // PostgreSQL takes change numbers from a sequence (see
            // ChangeNumbers); SQLite keeps the counter row, its writers
            // taking turns anyway.
            if (!s.postgres())
                return;
            run(s,
                {
                    "CREATE SEQUENCE shelf_change_seq MINVALUE 0",
                    "SELECT setval('shelf_change_seq', (SELECT value FROM shelf_counter WHERE name = "
                    "'change'), true)",
                });
        } },
    { 105, "who pushed a bill and what each device pulled",
        [](Sql &s) {
            run(s,
                {
                    "ALTER TABLE sync_bill ADD COLUMN pushed_by TEXT",
                    // Per token and book: the change number its device last pulled up to.
                    "CREATE TABLE sync_pull_mark (token_digest TEXT NOT NULL, bookid BIGINT NOT NULL, "
                    "seq BIGINT NOT NULL, changed_at BIGINT NOT NULL, PRIMARY KEY (token_digest, bookid))",
                    // Wrong invitation codes per user and per client address.
                    "CREATE TABLE invite_guess (guesser TEXT PRIMARY KEY, failures INTEGER NOT NULL, "
                    "first_at BIGINT NOT NULL)",
                });
        } },
    { 106, "what each device last pushed",
        [](Sql &s) {
            run(s,
                {
                    // Per token: the highest change number of its pushes, so its
                    // next pull brings them even while the run's mark waits below
                    // another device's open write.
                    "CREATE TABLE sync_push_mark (token_digest TEXT PRIMARY KEY, seq BIGINT NOT NULL, "
                    "changed_at BIGINT NOT NULL)",
                });
        } },
};

} // namespace
