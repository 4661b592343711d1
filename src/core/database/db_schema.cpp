#include "core/database/db_schema.h"
#include "core/database/db_error.h"
#include "core/database/remark_tokenizer.h"
#include "database/period_sums_mark.h"

#include <QDebug>
#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <functional>
#include <initializer_list>

Q_LOGGING_CATEGORY(lcSchema, "dovane.db.schema", QtInfoMsg)

namespace {

QString joined(const char *opening, std::initializer_list<const char *> columns, const char *closing)
{
    QString sql = QString::fromUtf8(opening);
    for (const char *c : columns)
        sql += QString::fromUtf8(c);
    return sql + QString::fromUtf8(closing);
}

const char *const kAssetTypeSql = "CREATE TABLE IF NOT EXISTS asset_type (name TEXT, type TEXT);";
const char *const kBankSql
    = "CREATE TABLE IF NOT EXISTS bank (name TEXT, icon TEXT, c TEXT, name2 TEXT DEFAULT NULL, "
      "name3 TEXT DEFAULT NULL,type2 TEXT DEFAULT \"\");";
const char *const kBookTypeSql
    = "CREATE TABLE IF NOT EXISTS book_type (type INTEGER PRIMARY KEY,name TEXT,desc "
      "TEXT,icon TEXT DEFAULT NULL,range TEXT DEFAULT NULL);";
const char *const kKeyValueSql = "CREATE TABLE IF NOT EXISTS key_value (key TEXT, value TEXT);";
const char *const kGracePeriodSql
    = "CREATE TABLE IF NOT EXISTS grace_period_disable (id INTEGER NOT NULL PRIMARY KEY);";
const char *const kSavingPlanSql
    = "CREATE TABLE IF NOT EXISTS saving_plan (planid TEXT PRIMARY KEY,userid TEXT NOT NULL,name TEXT NOT "
      "NULL,remark "
      "TEXT,createtime INTEGER DEFAULT 0,updatetime INTEGER DEFAULT 0,sort INTEGER DEFAULT 0,mode TEXT NOT "
      "NULL,currency TEXT DEFAULT NULL,rule TEXT NOT NULL,icon TEXT,color TEXT,status INTEGER DEFAULT 1);";
const char *const kSavingTransactionSql
    = "CREATE TABLE IF NOT EXISTS saving_transaction (transid TEXT PRIMARY KEY,planid TEXT NOT NULL,userid "
      "TEXT NOT "
      "NULL,amount NUMBER NOT NULL,time INTEGER DEFAULT 0,remark TEXT,billid INTEGER DEFAULT NULL);";
const char *const kAssetGroupSql
    = "CREATE TABLE IF NOT EXISTS asset_group (id TEXT PRIMARY KEY,name TEXT NOT "
      "NULL,sort INTEGER DEFAULT 500,userid TEXT NOT NULL);";
const char *const kAssetAiConfigSql = "      CREATE TABLE IF NOT EXISTS asset_ai_config3 (\n"
                                      "        userid TEXT NOT NULL,\n"
                                      "        assetid INTEGER PRIMARY KEY,\n"
                                      "        skip_ai INTEGER DEFAULT 0\n"
                                      "      )\n"
                                      "    ";
const char *const kAutoBillSaveLogSql
    = "CREATE TABLE IF NOT EXISTS auto_bill_save_log4 (id TEXT PRIMARY KEY,logId TEXT,billId INTEGER NOT "
      "NULL,userId "
      "TEXT NOT NULL,bookId INTEGER NOT NULL,saveTime INTEGER NOT NULL,autoMode TEXT);";
const char *const kOcrAutoBillLogSql = "CREATE TABLE IF NOT EXISTS ocr_auto_bill_log4 (id TEXT PRIMARY "
                                       "KEY,userId TEXT NOT NULL,bookId UNLIMITED INT "
                                       "NOT NULL,billId UNLIMITED INT,requestId TEXT,createTime INTEGER NOT "
                                       "NULL,matchingMode TEXT NOT NULL,ocrText "
                                       "TEXT,filteredOcrText TEXT,aiRequestCategories TEXT,aiRequestAssets "
                                       "TEXT,recognitionData TEXT,finalAmount "
                                       "REAL,finalCategoryName TEXT,finalFirstAssetName "
                                       "TEXT,finalSecondAssetName TEXT,finalRemark TEXT,errorMessage "
                                       "TEXT,times TEXT);";
const char *const kImageUploadTraceSql
    = "CREATE TABLE IF NOT EXISTS image_upload_trace (id TEXT PRIMARY KEY,created_at INTEGER NOT "
      "NULL,finished_at "
      "INTEGER,status TEXT NOT NULL,source TEXT NOT NULL,platform TEXT NOT NULL,file_key TEXT,failed_stage "
      "TEXT,token_source TEXT NOT NULL,token_cache_age INTEGER,token_cache_remaining INTEGER,token_attempts "
      "INTEGER NOT "
      "NULL,token_status INTEGER,api_host TEXT NOT NULL,upload_host TEXT NOT NULL,original_bytes "
      "INTEGER,upload_bytes "
      "INTEGER,image_width INTEGER,image_height INTEGER,image_format TEXT,http_status INTEGER,error "
      "TEXT,stages TEXT "
      "NOT NULL);";

const QHash<QString, std::function<QString()>> &statements()
{
    static const QHash<QString, std::function<QString()>> all = {
        { QStringLiteral("user_bill"), &DbSchema::_createBillSql },
        { QStringLiteral("category"), &DbSchema::_createCategorySql },
        { QStringLiteral("category_icon"), &DbSchema::_createCategoryIconSql },
        { QStringLiteral("asset_type"), [] { return QString::fromUtf8(kAssetTypeSql); } },
        { QStringLiteral("user_asset"), &DbSchema::_createAssetSQL },
        { QStringLiteral("bank"), [] { return QString::fromUtf8(kBankSql); } },
        { QStringLiteral("user_card"), &DbSchema::_createCardSql },
        { QStringLiteral("user_book2"), &DbSchema::_createBookSql },
        { QStringLiteral("book_type"), [] { return QString::fromUtf8(kBookTypeSql); } },
        { QStringLiteral("key_value"), [] { return QString::fromUtf8(kKeyValueSql); } },
        { QStringLiteral("user_budget"), &DbSchema::_createBudgetSql },
        { QStringLiteral("user_installment"), &DbSchema::_createInstallmentSql },
        { QStringLiteral("user_repeattask"), &DbSchema::_createRepeatTaskSql },
        { QStringLiteral("book_member"), &DbSchema::_createBookMemberSql },
        { QStringLiteral("currency3"), &DbSchema::_createCurrencySql },
        { QStringLiteral("user_log"), &DbSchema::_createUserLogSql },
        { QStringLiteral("fabletrove_faq"), &DbSchema::_createFaqTableSql },
        { QStringLiteral("asset_snapshot"), &DbSchema::_createAssetSnapshotSql },
        { QStringLiteral("grace_period_disable"), [] { return QString::fromUtf8(kGracePeriodSql); } },
        { QStringLiteral("bill_tag_groups"), &DbSchema::_createTagGroupSql },
        { QStringLiteral("bill_tags8"), &DbSchema::_createTagSql },
        { QStringLiteral("saving_plan"), [] { return QString::fromUtf8(kSavingPlanSql); } },
        { QStringLiteral("saving_transaction"), [] { return QString::fromUtf8(kSavingTransactionSql); } },
        { QStringLiteral("asset_group"), [] { return QString::fromUtf8(kAssetGroupSql); } },
        { QStringLiteral("asset_ai_config3"), [] { return QString::fromUtf8(kAssetAiConfigSql); } },
        { QStringLiteral("auto_bill_save_log4"), [] { return QString::fromUtf8(kAutoBillSaveLogSql); } },
        { QStringLiteral("ocr_auto_bill_log4"), [] { return QString::fromUtf8(kOcrAutoBillLogSql); } },
        { QStringLiteral("image_upload_trace"), [] { return QString::fromUtf8(kImageUploadTraceSql); } },
    };
    return all;
}

// One statement of an upgrade step.
struct UpgradeStatement {
    enum Kind { Create, Sql, DeleteWrongImportBills, MigrateTags } kind;
    QString text; // table of a Create, statement of a Sql
};

UpgradeStatement create(const char *table)
{
    return { UpgradeStatement::Create, QString::fromUtf8(table) };
}
UpgradeStatement sql(const char *text)
{
    return { UpgradeStatement::Sql, QString::fromUtf8(text) };
}
UpgradeStatement sql(const QString &text)
{
    return { UpgradeStatement::Sql, text };
}

struct UpgradeStep {
    int below; // runs when the stored version is below this
    std::vector<UpgradeStatement> statements;
};

const std::vector<UpgradeStep> &upgradeSteps()
{
    static const std::vector<UpgradeStep> steps = {
        { 13, { create("asset_type"), create("user_asset"), create("bank") } },
        { 18,
            { sql("ALTER TABLE user_bill ADD COLUMN fromact TEXT DEFAULT NULL;"),
                sql("ALTER TABLE user_bill ADD COLUMN targetact TEXT DEFAULT NULL;") } },
        { 23, { sql("ALTER TABLE user_asset ADD COLUMN loan TEXT DEFAULT NULL;") } },
        { 24, { create("user_card") } },
        { 26,
            { sql(DbSchema::_buildAppendColumn(
                  QStringLiteral("category"), QStringLiteral("parentid"), QStringLiteral("INTEGER"), -1)),
                sql("ALTER TABLE category ADD COLUMN level INTEGER DEFAULT 1;") } },
        { 38,
            { sql("ALTER TABLE category ADD COLUMN editable INTEGER DEFAULT 1;"),
                sql(DbSchema::_buildAppendColumn(
                    QStringLiteral("user_bill"), QStringLiteral("packid"), QStringLiteral("INTEGER"), -1)),
                sql("ALTER TABLE user_asset ADD COLUMN sort INTEGER DEFAULT 0;") } },
        { 39,
            { sql(DbSchema::_buildAppendColumn(QStringLiteral("user_asset"), QStringLiteral("lastpaytime"),
                QStringLiteral("INTEGER"), -1)) } },
        { 44, { create("book_type") } },
        { 45, { create("key_value") } },
        { 46,
            { create("user_book2"), sql("ALTER TABLE user_bill ADD COLUMN bookid INTEGER DEFAULT -1;"),
                sql("ALTER TABLE category ADD COLUMN bookid INTEGER DEFAULT -1;") } },
        { 47, { create("user_budget") } },
        { 48, { sql("ALTER TABLE user_book2 ADD COLUMN memberid TEXT DEFAULT NULL;") } },
        { 49, { sql("ALTER TABLE user_bill ADD COLUMN images TEXT DEFAULT NULL;") } },
        { 50, { create("user_installment") } },
        { 51, { sql("ALTER TABLE user_bill ADD COLUMN platform INTEGER DEFAULT 0;") } },
        { 54, { create("user_repeattask") } },
        { 55, { sql("ALTER TABLE user_bill ADD COLUMN username TEXT DEFAULT NULL;") } },
        { 304, { sql("ALTER TABLE user_card ADD COLUMN sort INTEGER DEFAULT 0;") } },
        { 305, { sql("ALTER TABLE user_book2 ADD COLUMN config TEXT DEFAULT NULL;") } },
        { 306, { create("book_member") } },
        { 307, { sql("ALTER TABLE user_budget ADD COLUMN sort INTEGER DEFAULT 0;") } },
        { 312,
            { sql("ALTER TABLE user_asset ADD COLUMN currency TEXT DEFAULT NULL;"), create("currency3") } },
        { 313,
            { sql("ALTER TABLE bank ADD COLUMN name2 TEXT DEFAULT NULL;"),
                sql("ALTER TABLE bank ADD COLUMN name3 TEXT DEFAULT NULL;") } },
        { 315, { sql("ALTER TABLE user_bill ADD COLUMN bookname TEXT DEFAULT NULL;") } },
        { 736, { create("user_log") } },
        { 737, { sql("ALTER TABLE book_type ADD COLUMN icon TEXT DEFAULT NULL;") } },
        { 801, { create("asset_snapshot") } },
        { 803, { sql("ALTER TABLE user_log ADD COLUMN tag TEXT DEFAULT NULL;") } },
        { 900, { { UpgradeStatement::DeleteWrongImportBills, QString() } } },
        { 903, { sql("ALTER TABLE user_asset ADD COLUMN remark TEXT DEFAULT NULL;") } },
        { 910, { create("grace_period_disable") } },
        { 913, { sql("ALTER TABLE bank ADD COLUMN type2 TEXT DEFAULT \"\";") } },
        { 914, { sql("ALTER TABLE book_type ADD COLUMN range TEXT DEFAULT NULL;") } },
        { 938,
            { create("bill_tag_groups"), create("bill_tags8"),
                { UpgradeStatement::MigrateTags, QString() } } },
        { 940, { create("saving_plan"), create("saving_transaction") } },
        { 945,
            { create("asset_group"), sql("ALTER TABLE user_asset ADD COLUMN groupid TEXT DEFAULT NULL;"),
                sql("ALTER TABLE user_card ADD COLUMN images TEXT DEFAULT NULL;") } },
        { 948, { create("asset_ai_config3") } },
        { 953, { create("auto_bill_save_log4") } },
        { 960, { create("ocr_auto_bill_log4") } },
        { 963, { create("fabletrove_faq") } },
        { 964, { create("image_upload_trace") } },
    };
    return steps;
}

// Indexes of the bill queries, as name and definition. Indexes only, so a
// file of any version can take them without changing its layout. Every
// index costs each written and deleted row a seek of its own (a merged
// book's rows go in one statement), so the set is what the reads need:
// - the book and time index holds the order's pack id and the columns the
//   search tests (status, category, amount, remark, extra) and the type its
//   sums need, so a keyword search over a whole book reads this index
//   alone; and the user, user name and images, so the statistics of a
//   period do too; a period of every book steps through it book by book;
// - the sums index holds the rows the table sums (the home's figures and
//   the search's totals) apart from the rest, each in type and time order;
// - a book's categories, and the amounts under each, for the search's
//   category and amount keywords (its remark keywords read the remark
//   index, `user_bill_text`);
// - a book's remarks that the remark index does not hold, and the bills
//   waiting to be sent: a few rows of the whole table each.
struct BillIndex {
    const char *name;
    const char *columns;
    QString where; // a partial index: the condition of its rows
    // Analyzed in a file that keeps statistics. Not the sums index: only
    // statements on a row kind can use it, and with statistics (a third of
    // the rows for each kind, the rich ones being few) the planner would
    // skip through its kinds and books to a time range instead of reading
    // the few rows of one kind.
    bool analyzed = true;
};

const std::vector<BillIndex> &billIndexes()
{
    static const std::vector<BillIndex> indexes = {
        { "user_bill_book_time",
            "bookid, time, packid, status, type, cateid, money, remark, extra, userid, username, images",
            {} },
        { "user_bill_status", "status", QLatin1String(DbSchema::kUnsentBills) },
        { kPeriodSumsIndex, kPeriodSumsIndexColumns, {}, false },
        // A book's rows of some categories, for the search's keyword sums;
        // its distinct categories step by step, and an amount under each.
        // Every row, but only statements that name the condition use it:
        // with it, the planner would read a book's rows of a few categories
        // through it and sort them, where the book and time index gives the
        // first rows in order at once.
        { "user_bill_book_cate", "bookid, cateid, money", QLatin1String(DbSchema::kBookCategoryRows) },
        // Each row costs a bill written or deleted only the test of its
        // condition. The remark makes it cover its statements, which the
        // planner would otherwise answer from the book and time index.
        { "user_bill_book_odd_remark", "bookid, remark", QLatin1String(DbSchema::kOddRemarkRows) },
    };
    return indexes;
}

// Each bill's tag ids as the search reads them (the text members of the list
// under "tags" of an extra that is JSON), kept in step by triggers, so a tag
// keyword finds a book's tagged rows without parsing every extra. The search
// tests every row it finds here again, so a row kept here longer than it
// holds the tag costs a lookup, never a wrong answer; a tag missing here
// would, so the table is refilled whenever a trigger is missing.
QString putTagsOf(const char *row)
{
    const QLatin1String r(row);
    return QStringLiteral(
        "INSERT INTO user_bill_tag (billid, bookid, tagid) SELECT %1.id, %1.bookid, j.value "
        "FROM %2json_each(CASE WHEN json_valid(%1.extra) THEN %1.extra END, '$.tags') AS j "
        "WHERE typeof(j.key)='integer' AND j.type='text'")
        .arg(r, r == QLatin1String("user_bill") ? QStringLiteral("user_bill, ") : QString());
}

// Whether a row's extra may name tags: only such a row has tag rows.
#define DOVANE_MAY_HAVE_TAGS(row) "instr(" row ".extra, 'tags')>0"

struct BillTagTrigger {
    const char *name;
    QString body;
};

const std::vector<BillTagTrigger> &billTagTriggers()
{
    // A replacing insert deletes the old row without its delete trigger
    // (recursive triggers are off), so an insert clears the id first.
    static const std::vector<BillTagTrigger> triggers = {
        { "user_bill_tag_insert",
            QStringLiteral("AFTER INSERT ON user_bill BEGIN DELETE FROM user_bill_tag WHERE billid=new.id; ")
                + putTagsOf("new") + QStringLiteral("; END") },
        { "user_bill_tag_update",
            QStringLiteral("AFTER UPDATE OF id, bookid, extra ON user_bill BEGIN DELETE FROM user_bill_tag "
                           "WHERE billid=old.id; ")
                + putTagsOf("new") + QStringLiteral("; END") },
        // A row without "tags" in its extra has no tag rows (a key spelled
        // with escapes would leave rows of a gone bill, which cost a lookup):
        // a merged book's rows go without a lookup each.
        { "user_bill_tag_delete",
            QStringLiteral("AFTER DELETE ON user_bill WHEN " DOVANE_MAY_HAVE_TAGS(
                "old") " BEGIN DELETE FROM user_bill_tag WHERE billid=old.id; END") },
    };
    return triggers;
}

QString createTriggerSql(const BillTagTrigger &t)
{
    return QStringLiteral("CREATE TRIGGER ") + QLatin1String(t.name) + QLatin1Char(' ') + t.body;
}

bool triggerCurrent(SqlConnection &c, const BillTagTrigger &t)
{
    const auto rows
        = c.rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='trigger' AND name=?"),
            { QLatin1String(t.name) });
    return !rows.empty() && rows.front()["sql"].is_string()
        && fromStd(rows.front()["sql"].get<std::string>()) == createTriggerSql(t);
}

bool triggersCurrent(SqlConnection &c, const std::vector<BillTagTrigger> &triggers)
{
    return std::all_of(
        triggers.begin(), triggers.end(), [&c](const BillTagTrigger &t) { return triggerCurrent(c, t); });
}

const BillTagTrigger &triggerNamed(const std::vector<BillTagTrigger> &triggers, const char *name)
{
    return *std::find_if(triggers.begin(), triggers.end(),
        [name](const BillTagTrigger &t) { return qstrcmp(t.name, name) == 0; });
}

bool billTagsCurrent(SqlConnection &c)
{
    if (c.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='user_bill_tag'"))
            .empty())
        return false;
    return triggersCurrent(c, billTagTriggers());
}

// The bills' remark index: each remark that is a text, under its bill's id,
// found by any piece of it (remark_tokenizer). It keeps its own copy of the
// remarks, so a row leaves it by its id alone, whatever the bill holds by
// then; rows only, no positions or sizes, since the search asks for every
// piece of a keyword and tests each row it finds against the keyword again.
// Writing a row of it costs far more than writing a bill, so the triggers
// only note the ids of the bills written (`remark_tokenizer::catchUp` brings
// the index up to date before any search reads it, and while the database
// is idle): a pulled page or a merged book pays a row of a small table per
// bill. A row kept longer than its bill's remark costs a lookup, never a
// wrong answer; a remark missing here would, so the index is made anew
// whenever a trigger is missing.
constexpr char kRemarkIndexSql[] = "CREATE VIRTUAL TABLE user_bill_text USING fts5(remark, tokenize='"
                                   "dovane_pairs', detail=none, columnsize=0)";
constexpr char kRemarkTodoSql[] = "CREATE TABLE user_bill_text_todo (id INTEGER PRIMARY KEY)";
#define DOVANE_REMARK_INDEXED(row) "typeof(" row ".remark)='text' AND " row ".remark!=''"

const std::vector<BillTagTrigger> &remarkIndexTriggers()
{
    // An insert replacing a bill deletes the old row without its delete
    // trigger, so every insert is noted; an update may move a bill onto
    // another's id. A deleted bill without a remark has no row to take away.
    static const std::vector<BillTagTrigger> triggers = {
        { "user_bill_text_insert",
            QStringLiteral("AFTER INSERT ON user_bill BEGIN INSERT OR IGNORE INTO user_bill_text_todo (id) "
                           "VALUES (new.id); END") },
        { "user_bill_text_update",
            QStringLiteral("AFTER UPDATE OF id, remark ON user_bill BEGIN INSERT OR IGNORE INTO "
                           "user_bill_text_todo (id) VALUES (old.id), (new.id); END") },
        { "user_bill_text_delete",
            QStringLiteral("AFTER DELETE ON user_bill WHEN " DOVANE_REMARK_INDEXED(
                "old") " BEGIN INSERT OR IGNORE INTO user_bill_text_todo (id) VALUES (old.id); END") },
    };
    return triggers;
}

bool remarkIndexCurrent(SqlConnection &c)
{
    const auto sqlOf = [&c](const char *name) {
        const auto rows
            = c.rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"),
                { QLatin1String(name) });
        return rows.empty() || !rows.front()["sql"].is_string()
            ? QString()
            : fromStd(rows.front()["sql"].get<std::string>());
    };
    return sqlOf("user_bill_text") == QLatin1String(kRemarkIndexSql)
        && sqlOf("user_bill_text_todo") == QLatin1String(kRemarkTodoSql)
        && triggersCurrent(c, remarkIndexTriggers());
}

// The definition after "CREATE INDEX ".
QString indexDefinition(const BillIndex &index)
{
    QString sql
        = QStringLiteral("%1 ON user_bill (%2)").arg(QLatin1String(index.name), QLatin1String(index.columns));
    if (!index.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + index.where;
    return sql;
}

// The definition as the file keeps it in sqlite_master.
QString storedIndexSql(const BillIndex &index)
{
    return QStringLiteral("CREATE INDEX ") + indexDefinition(index);
}

// The bill table's stored kind column, as its definition ends the stored
// CREATE statement.
constexpr char kBillRowKindColumnSql[]
    = DOVANE_BILL_ROW_KIND_COLUMN " INTEGER GENERATED ALWAYS AS (" DOVANE_BILL_ROW_KIND ") STORED";

QString storedBillTableSql(SqlConnection &c)
{
    const auto rows
        = c.rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name='user_bill'"));
    return rows.empty() || !rows.front()["sql"].is_string() ? QString()
                                                            : fromStd(rows.front()["sql"].get<std::string>());
}

bool billRowKindCurrent(SqlConnection &c)
{
    return storedBillTableSql(c).endsWith(
        QStringLiteral(", ") + QLatin1String(kBillRowKindColumnSql) + QLatin1Char(')'));
}

// A generated column cannot be added to a table that holds rows, so the
// bill table is made anew with it: the same columns and rows (ids kept, so
// the remark index and the tag table still name the same bills), its
// triggers as they were; its indexes come back by the steps after this one.
// Every statement throws on failure (no `_execute_sql`): the step's
// transaction then leaves the file as it was.
void rebuildBillTableWithRowKind(SqlConnection &c);

// The bill table's CREATE statement with the kind column, for a new file.
QString billTableWithRowKindSql()
{
    QString sql = DbSchema::_createBillSql();
    sql.truncate(sql.lastIndexOf(QLatin1Char(')')));
    return sql + QStringLiteral(", ") + QLatin1String(kBillRowKindColumnSql) + QStringLiteral(");");
}

// A statement error (a table of an odd file without a column the kind
// reads) is logged and skipped as a failing index is, the file as it was;
// the next open tries again. A passing condition (a full disk, a lock) or a
// stop fails the step.
void rebuildBillTableWithRowKindOrSkip(SqlConnection &c)
{
    c.execute(QStringLiteral("SAVEPOINT bill_row_kind"));
    try {
        rebuildBillTableWithRowKind(c);
    } catch (const DbError &e) {
        // The step's own transaction undoes the rest (SQLite may have
        // rolled it back already).
        constexpr int kInterrupted = 9;
        if (e.kind() != DbError::Kind::Other || (e.sqliteCode() & 0xff) == kInterrupted)
            throw;
        c.execute(QStringLiteral("ROLLBACK TO bill_row_kind"));
        c.execute(QStringLiteral("RELEASE bill_row_kind"));
        qCWarning(lcSchema).noquote() << "升级语句失败, 已跳过:" << e.what();
        return;
    }
    c.execute(QStringLiteral("RELEASE bill_row_kind"));
}

void rebuildBillTableWithRowKind(SqlConnection &c)
{
    const QString table = storedBillTableSql(c);
    const qsizetype open = table.indexOf(QLatin1Char('('));
    const qsizetype close = table.lastIndexOf(QLatin1Char(')'));
    const QString unexpected = QStringLiteral("unexpected bill table");
    if (open < 0 || close < open)
        throw DbError(unexpected, table, -1, DbError::Kind::Other);
    QStringList columns;
    bool hadKind = false;
    for (const Json &col : c.rawQuery(QStringLiteral("PRAGMA table_xinfo(user_bill)"))) {
        const QString name = fromStd(col["name"].get<std::string>());
        // 2 and 3: generated columns, not copied.
        const qint64 hidden = col["hidden"].is_number() ? col["hidden"].get<qint64>() : 0;
        if (name.compare(QLatin1String(DOVANE_BILL_ROW_KIND_COLUMN), Qt::CaseInsensitive) == 0)
            hadKind = true;
        else if (hidden == 0)
            columns << QLatin1Char('"') + name + QLatin1Char('"');
    }
    // A kind column of another definition gives way to the current one: its
    // definition runs to the next comma outside brackets and quotes.
    QString body = table.mid(open + 1, close - open - 1);
    if (hadKind) {
        const qsizetype at = body.lastIndexOf(QStringLiteral(", " DOVANE_BILL_ROW_KIND_COLUMN " "));
        if (at < 0)
            throw DbError(unexpected, table, -1, DbError::Kind::Other);
        qsizetype end = at + 2;
        int depth = 0;
        QChar quote;
        for (; end < body.size(); ++end) {
            const QChar ch = body.at(end);
            if (!quote.isNull())
                quote = ch == quote ? QChar() : quote;
            else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"'))
                quote = ch;
            else if (ch == QLatin1Char('('))
                ++depth;
            else if (ch == QLatin1Char(')'))
                --depth;
            else if (ch == QLatin1Char(',') && depth == 0)
                break;
        }
        body.remove(at, end - at);
    }
    std::vector<std::string> triggers;
    for (const Json &row : c.rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='trigger' AND "
                                                     "tbl_name='user_bill' AND sql IS NOT NULL")))
        triggers.push_back(row["sql"].get<std::string>());
    c.execute(QStringLiteral("CREATE TABLE user_bill_rebuilt (") + body + QStringLiteral(", ")
        + QLatin1String(kBillRowKindColumnSql) + QLatin1Char(')'));
    const QString list = columns.join(QLatin1Char(','));
    c.execute(QStringLiteral("INSERT INTO user_bill_rebuilt (") + list + QStringLiteral(") SELECT ") + list
        + QStringLiteral(" FROM user_bill ORDER BY id"));
    // The old pages hold what the new table holds: they are freed without
    // being overwritten (an engine built to overwrite freed pages writes
    // the whole old table again otherwise).
    {
        struct Restore {
            SqlConnection &c;
            qint64 was;
            ~Restore()
            {
                try {
                    c.rawQuery(QStringLiteral("PRAGMA secure_delete=") + QString::number(was));
                } catch (const std::exception &e) {
                    qCWarning(lcSchema).noquote() << "secure_delete:" << e.what();
                }
            }
        } restore { c,
            c.rawQuery(QStringLiteral("PRAGMA secure_delete")).front()["secure_delete"].get<qint64>() };
        c.rawQuery(QStringLiteral("PRAGMA secure_delete=0"));
        c.execute(QStringLiteral("DROP TABLE user_bill"));
    }
    c.execute(QStringLiteral("ALTER TABLE user_bill_rebuilt RENAME TO user_bill"));
    for (const std::string &sql : triggers)
        c.execute(fromStd(sql));
}

// The tag row rule of the tag table: a row needs an id and a name, and a
// group id that is a text or none.
std::optional<Json> tagRow(const Json &row)
{
    auto text = [&row](const char *key) -> Json {
        if (!row.contains(key) || row[key].is_null())
            return nullptr;
        const Json &v = row[key];
        return v.is_string() ? v : Json(v.dump());
    };
    auto integer = [&row](const char *key, std::int64_t def) -> Json {
        if (!row.contains(key) || row[key].is_null())
            return def;
        const Json &v = row[key];
        if (v.is_number())
            return v.get<std::int64_t>();
        if (v.is_string()) {
            bool ok = false;
            const qint64 n = fromStd(v.get<std::string>()).toLongLong(&ok);
            return ok ? n : def;
        }
        return def;
    };
    if (!row.contains("id") || row["id"].is_null() || !row.contains("name") || row["name"].is_null())
        return std::nullopt;
    if (row.contains("groupid") && !row["groupid"].is_null() && !row["groupid"].is_string())
        return std::nullopt;
    Json out = Json::object();
    out["id"] = text("id");
    out["groupid"] = row.contains("groupid") ? row["groupid"] : Json(nullptr);
    out["name"] = text("name");
    out["sort"] = integer("sort", 0);
    out["bookid"] = integer("bookid", -1);
    out["userid"] = text("userid");
    out["color"] = text("color");
    out["createtime"] = integer("createtime", 0);
    out["updatetime"] = integer("updatetime", 0);
    out["status"] = integer("status", 1);
    return out;
}

} // namespace

QString DbSchema::_createBillSql()
{
    return joined("CREATE TABLE IF NOT EXISTS user_bill (",
        { "id INTEGER PRIMARY KEY,", "userid TEXT,", "type INTEGER DEFAULT 0,", "remark TEXT,",
            "money NUMBER NOT NULL,", "status INTEGER,", "cateid INTEGER,", "time INTEGER,",
            "createtime INTEGER,", "updatetime INTEGER,", "assetid INTEGER,", "fromid INTEGER,",
            "targetid INTEGER,", "descinfo TEXT,", "extra TEXT,", "fromact TEXT,", "targetact TEXT,",
            "packid INTEGER  DEFAULT -1,", "bookid INTEGER  DEFAULT -1,", "images TEXT,",
            "platform INTEGER DEFAULT 0,", "username TEXT,", "bookname TEXT,", "tags TEXT DEFAULT NULL" },
        ");");
}

QString DbSchema::_createCategorySql()
{
    return joined("CREATE TABLE IF NOT EXISTS category (",
        { "id INTEGER PRIMARY KEY,", "name TEXT,", "type INTEGER DEFAULT 0,", "sort INTEGER DEFAULT 0,",
            "icon TEXT,", "userid TEXT,", "parentid INTEGER DEFAULT -1,", "level INTEGER DEFAULT 1,",
            "editable INTEGER DEFAULT 1,", "bookid INTEGER  DEFAULT -1" },
        ");");
}

QString DbSchema::_createCategoryIconSql()
{
    return joined("CREATE TABLE IF NOT EXISTS category_icon (",
        { "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,", "groupname TEXT,", "name TEXT,", "icon TEXT" },
        ");");
}

QString DbSchema::_createBookSql()
{
    return joined("CREATE TABLE IF NOT EXISTS user_book2 (",
        { "bookid INTEGER PRIMARY KEY,", "userid TEXT,", "name TEXT,", "cover TEXT,",
            "createtime INTEGER DEFAULT 0,", "status INTEGER DEFAULT 0,", "sort INTEGER DEFAULT 0,",
            "type INTEGER DEFAULT 0,", "visible INTEGER DEFAULT 1,", "membercount INTEGER DEFAULT 1,",
            "typename TEXT,", "memberid TEXT,", "config TEXT" },
        ");");
}

QString DbSchema::_createBookMemberSql()
{
    return joined("CREATE TABLE IF NOT EXISTS book_member (",
        { "pkey TEXT PRIMARY KEY,", "id TEXT,", "name TEXT,", "avatar TEXT,", "bookid INTEGER" }, ");");
}

QString DbSchema::_createTagGroupSql()
{
    return joined("CREATE TABLE IF NOT EXISTS bill_tag_groups (",
        { "id TEXT PRIMARY KEY,", "name TEXT,", "sort INTEGER DEFAULT 0,", "userid TEXT,",
            "bookid INTEGER  DEFAULT -1,", "createtime INTEGER DEFAULT 0" },
        ");");
}

QString DbSchema::_createTagSql()
{
    return joined("CREATE TABLE IF NOT EXISTS bill_tags8 (",
        { "id TEXT PRIMARY KEY,", "groupid TEXT,", "name TEXT,", "sort INTEGER DEFAULT 0,",
            "bookid INTEGER  DEFAULT -1,", "userid TEXT,", "color TEXT DEFAULT NULL,",
            "status INTEGER DEFAULT 1,", "createtime INTEGER DEFAULT 0,", "updatetime INTEGER DEFAULT 0" },
        ");");
}

QString DbSchema::_createUserLogSql()
{
    return joined("CREATE TABLE IF NOT EXISTS user_log (",
        { "logid int NOT NULL PRIMARY KEY,", "userid TEXT,", "time INTEGER NOT NULL,",
            "tag TEXT DEFAULT NULL,", "message TEXT" },
        ");");
}

QString DbSchema::_createAssetSQL()
{
    return joined("CREATE TABLE IF NOT EXISTS user_asset (",
        { "id INTEGER NOT NULL PRIMARY KEY,", "userid TEXT NOT NULL,", "name TEXT NOT NULL,",
            "icon TEXT NOT NULL,", "color TEXT,", "money NUMBER NOT NULL,", "incount INTEGER DEFAULT 1,",
            "type INTEGER NOT NULL,", "stype INTEGER NOT NULL,", "credit TEXT,", "createtime INTEGER,",
            "status INTEGER DEFAULT 0,", "extra TEXT DEFAULT NULL,", "loan TEXT DEFAULT NULL,",
            "sort INTEGER DEFAULT 0,", "lastpaytime INTEGER DEFAULT -1,", "currency TEXT DEFAULT NULL,",
            "remark TEXT DEFAULT NULL,", "groupid TEXT DEFAULT NULL" },
        ")");
}

QString DbSchema::_createCardSql()
{
    return joined("CREATE TABLE IF NOT EXISTS user_card (",
        { "id INTEGER PRIMARY KEY,", "userid TEXT,", "type INTEGER DEFAULT 0,", "cardno TEXT,", "bank TEXT,",
            "owner TEXT,", "remark TEXT,", "images TEXT,", "createtime INTEGER,", "sort INTEGER DEFAULT 0" },
        ");");
}

QString DbSchema::_createAssetSnapshotSql()
{
    return joined("CREATE TABLE IF NOT EXISTS asset_snapshot (",
        { "dataid TEXT NOT NULL PRIMARY KEY,", "time INTEGER NOT NULL,", "assetid INTEGER NOT NULL,",
            "userid TEXT NOT NULL,", "value NUMBER NOT NULL,", "curr TEXT DEFAULT NULL" },
        ");");
}

QString DbSchema::_createCurrencySql()
{
    return joined("CREATE TABLE IF NOT EXISTS currency3 (",
        { "symbol TEXT NOT NULL PRIMARY KEY,", "name TEXT,", "sign TEXT,",
            "iscommon INTEGER NOT NULL DEFAULT 0,", "type NTEGER NOT NULL,", "baseprice REAL NOT NULL,",
            "pricetime INTEGER NOT NULL,", "logo TEXT" },
        ");");
}

QString DbSchema::_createBudgetSql()
{
    return joined("CREATE TABLE IF NOT EXISTS user_budget (",
        { "budgetid INTEGER PRIMARY KEY,", "userid TEXT NOT NULL,", "bookid INTEGER NOT NULL,",
            "type INTEGER NOT NULL,", "typeinfo TEXT NOT NULL,", "flag INTEGER NOT NULL,", "cateid INTEGER,",
            "money NUMBER NOT NULL,", "createtime INTEGER DEFAULT 0,", "sort INTEGER DEFAULT 0" },
        ");");
}

QString DbSchema::_createInstallmentSql()
{
    return joined("CREATE TABLE IF NOT EXISTS user_installment (",
        { "id INTEGER PRIMARY KEY,", "name TEXT,", "userid TEXT,", "assetid INTEGER,", "type INTEGER,",
            "starttime INTEGER,", "updatetime INTEGER,", "createtime INTEGER,", "totalcount INTEGER,",
            "count INTEGER,", "totalmoney NUMBER NOT NULL,", "totalfee NUMBER NOT NULL,",
            "money NUMBER NOT NULL,", "fee NUMBER NOT NULL,", "status INTEGER,", "packid INTEGER,",
            "incount INTEGER,", "data TEXT NOT NULL" },
        ");");
}

QString DbSchema::_createRepeatTaskSql()
{
    return joined("CREATE TABLE IF NOT EXISTS user_repeattask (",
        { "id INTEGER PRIMARY KEY,", "userid TEXT,", "updatetime INTEGER,", "createtime INTEGER,",
            "type INTEGER,", "count INTEGER,", "status INTEGER,", "packid INTEGER,", "data TEXT NOT NULL" },
        ");");
}

QString DbSchema::_createFaqTableSql()
{
    return joined("CREATE TABLE IF NOT EXISTS fabletrove_faq (",
        { "title TEXT NOT NULL,", "answer TEXT,", "steps TEXT,", "keywords TEXT,", "url TEXT,",
            "platforms TEXT" },
        ");");
}

QString DbSchema::createStatement(const QString &table)
{
    const auto it = statements().constFind(table);
    if (it == statements().cend())
        throw std::invalid_argument("unknown table " + table.toStdString());
    return (*it)();
}

const QStringList &DbSchema::creationOrder()
{
    static const QStringList order = {
        QStringLiteral("user_bill"),
        QStringLiteral("category"),
        QStringLiteral("category_icon"),
        QStringLiteral("asset_type"),
        QStringLiteral("user_asset"),
        QStringLiteral("bank"),
        QStringLiteral("user_card"),
        QStringLiteral("user_book2"),
        QStringLiteral("book_type"),
        QStringLiteral("key_value"),
        QStringLiteral("user_budget"),
        QStringLiteral("user_installment"),
        QStringLiteral("user_repeattask"),
        QStringLiteral("book_member"),
        QStringLiteral("currency3"),
        QStringLiteral("user_log"),
        QStringLiteral("fabletrove_faq"),
        QStringLiteral("asset_snapshot"),
        QStringLiteral("grace_period_disable"),
        QStringLiteral("bill_tag_groups"),
        QStringLiteral("bill_tags8"),
        QStringLiteral("saving_plan"),
        QStringLiteral("saving_transaction"),
        QStringLiteral("asset_group"),
        QStringLiteral("asset_ai_config3"),
        QStringLiteral("auto_bill_save_log4"),
        QStringLiteral("ocr_auto_bill_log4"),
        QStringLiteral("image_upload_trace"),
    };
    return order;
}

void DbSchema::_execute_sql(SqlConnection &c, const QString &sql)
{
    qCDebug(lcSchema).noquote() << "=======SQL========== " + sql;
    try {
        c.execute(sql);
    } catch (const std::exception &e) {
        qCWarning(lcSchema).noquote() << "升级语句失败, 已跳过:" << e.what() << "|" << sql;
    }
}

QString DbSchema::_buildAppendColumn(
    const QString &table, const QString &column, const QString &type, std::optional<qint64> defaultValue)
{
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column + QLatin1Char(' ')
        + type + QStringLiteral(" DEFAULT ")
        + (defaultValue ? QString::number(*defaultValue) : QStringLiteral("NULL")) + QLatin1Char(';');
}

void DbSchema::onCreate(SqlConnection &c, int newVersion)
{
    qCDebug(lcSchema).noquote() << "创建数据库 version=" + QString::number(newVersion);
    for (const QString &table : creationOrder())
        _execute_sql(
            c, table == QLatin1String("user_bill") ? billTableWithRowKindSql() : createStatement(table));
    ensureIndexes(c);
}

void DbSchema::configureConnection(SqlConnection &c)
{
    c.rawQuery(QStringLiteral("PRAGMA journal_mode=WAL"));
    // 32 MiB instead of SQLite's 2 MiB: lists and searches over a book of a
    // large file read pages all over the bill table, and with the small
    // cache most of those reads go to the file again.
    c.execute(QStringLiteral("PRAGMA cache_size=-32768"));
    // The remark index's triggers tokenize every bill written.
    remark_tokenizer::registerOn(c.sqliteHandle());
}

int DbSchema::deleteBills(
    SqlConnection &c, const QString &where, const QVariantList &args, std::optional<qint64> wholeBook)
{
    // A row trigger costs each deleted row a program of its own, more than
    // an index entry; for a book's rows the same work is one statement over
    // all of them. Only a trigger the file holds exactly as written here is
    // lifted, so its statement does just what the trigger would have done;
    // the statements run before the rows go, while `where` still finds them.
    struct Lifted {
        const BillTagTrigger &trigger;
        QString work;
    };
    // A whole book's tag rows are the book's range of the tag table (its
    // triggers keep each row under its bill's book): no lookup per bill. A
    // row left there by a bill gone before goes too, which only saves the
    // search a lookup.
    const QString rows = QStringLiteral(" FROM user_bill WHERE (") + where + QStringLiteral(")");
    const QString tagRows = wholeBook
        ? QStringLiteral("DELETE FROM user_bill_tag WHERE bookid=") + QString::number(*wholeBook)
        : QStringLiteral("DELETE FROM user_bill_tag WHERE billid IN (SELECT id") + rows
            + QStringLiteral(" AND " DOVANE_MAY_HAVE_TAGS("user_bill") ")");
    const Lifted known[] = {
        { triggerNamed(billTagTriggers(), "user_bill_tag_delete"), tagRows },
        { triggerNamed(remarkIndexTriggers(), "user_bill_text_delete"),
            QStringLiteral("INSERT OR IGNORE INTO user_bill_text_todo (id) SELECT id") + rows
                + QStringLiteral(" AND " DOVANE_REMARK_INDEXED("user_bill") " ORDER BY id") },
    };
    // The triggers go and come back inside the transaction: a failure at any
    // point leaves the bills, the side tables and the triggers as they were.
    return c.transaction([&] {
        std::vector<const Lifted *> lifted;
        for (const Lifted &l : known)
            if (triggerCurrent(c, l.trigger)) {
                c.execute(l.work, l.work.contains(QLatin1Char('?')) ? args : QVariantList());
                c.execute(QStringLiteral("DROP TRIGGER ") + QLatin1String(l.trigger.name));
                lifted.push_back(&l);
            }
        const int removed = c.remove(QStringLiteral("user_bill"), where, args);
        for (const Lifted *l : lifted)
            c.execute(createTriggerSql(l->trigger));
        return removed;
    });
}

std::vector<DbSchema::IndexStep> DbSchema::pendingIndexSteps(SqlConnection &c)
{
    std::vector<IndexStep> steps;
    const bool hasBills
        = !c.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='user_bill'"))
               .empty();
    if (!hasBills)
        return steps;
    const bool hasStatistics
        = !c.rawQuery(
                QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='sqlite_stat1'"))
               .empty();
    // The table made anew goes first: its old indexes go with it, and each
    // index is then built once, over the rows as they are stored.
    const bool rebuilt = !billRowKindCurrent(c);
    if (rebuilt)
        steps.push_back({ QStringLiteral(DOVANE_BILL_ROW_KIND_COLUMN), &rebuildBillTableWithRowKindOrSkip });
    // Indexes of an older set go first: each one dropped makes the builds
    // after it (and every later write) cheaper.
    QStringList current;
    for (const BillIndex &index : billIndexes())
        current << QLatin1String(index.name);
    for (const Json &row : c.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND "
                                                     "tbl_name='user_bill' AND sql IS NOT NULL"))) {
        const QString name = fromStd(row["name"].get<std::string>());
        if (!rebuilt && !current.contains(name))
            steps.push_back({ name, [name](SqlConnection &conn) {
                                 _execute_sql(conn, QStringLiteral("DROP INDEX IF EXISTS ") + name);
                             } });
    }
    for (const BillIndex &index : billIndexes()) {
        const auto rows
            = c.rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND name=?"),
                { QLatin1String(index.name) });
        if (!rebuilt && !rows.empty() && rows.front()["sql"].is_string()
            && fromStd(rows.front()["sql"].get<std::string>()) == storedIndexSql(index))
            continue;
        const bool replaced = !rebuilt && !rows.empty();
        steps.push_back(
            { QLatin1String(index.name), [&index, replaced, hasStatistics](SqlConnection &conn) {
                 // An older definition under the same name is replaced.
                 if (replaced)
                     _execute_sql(conn, QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(index.name));
                 _execute_sql(conn, QStringLiteral("CREATE INDEX IF NOT EXISTS ") + indexDefinition(index));
                 // In a file with statistics, an index without any looks
                 // cheaper to the planner than it is, and takes queries the
                 // others serve better. A new index as much as a replaced one.
                 if (hasStatistics && index.analyzed)
                     _execute_sql(conn, QStringLiteral("ANALYZE ") + QLatin1String(index.name));
             } });
    }
    if (!billTagsCurrent(c)) {
        steps.push_back(
            { QStringLiteral("user_bill_tag"), [hasStatistics](SqlConnection &conn) {
                 for (const BillTagTrigger &t : billTagTriggers())
                     _execute_sql(conn, QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(t.name));
                 _execute_sql(conn, QStringLiteral("DROP TABLE IF EXISTS user_bill_tag"));
                 _execute_sql(conn,
                     QStringLiteral("CREATE TABLE user_bill_tag (billid INTEGER NOT NULL, bookid, tagid)"));
                 _execute_sql(
                     conn, QStringLiteral("CREATE INDEX user_bill_tag_bill ON user_bill_tag (billid)"));
                 _execute_sql(conn,
                     QStringLiteral(
                         "CREATE INDEX user_bill_tag_book ON user_bill_tag (bookid, tagid, billid)"));
                 for (const BillTagTrigger &t : billTagTriggers())
                     _execute_sql(conn, createTriggerSql(t));
                 _execute_sql(conn, putTagsOf("user_bill"));
                 if (hasStatistics)
                     _execute_sql(conn, QStringLiteral("ANALYZE user_bill_tag"));
             } });
    }
    // An engine without the full-text module goes without the index: the
    // search then reads the remarks themselves, as before it.
    if (remark_tokenizer::registerOn(c.sqliteHandle()) && !remarkIndexCurrent(c)) {
        steps.push_back(
            { QStringLiteral("user_bill_text"), [](SqlConnection &conn) {
                 for (const BillTagTrigger &t : remarkIndexTriggers())
                     _execute_sql(conn, QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(t.name));
                 _execute_sql(conn, QStringLiteral("DROP TABLE IF EXISTS user_bill_text"));
                 _execute_sql(conn, QStringLiteral("DROP TABLE IF EXISTS user_bill_text_todo"));
                 _execute_sql(conn, QLatin1String(kRemarkIndexSql));
                 _execute_sql(conn, QLatin1String(kRemarkTodoSql));
                 for (const BillTagTrigger &t : remarkIndexTriggers())
                     _execute_sql(conn, createTriggerSql(t));
                 _execute_sql(conn,
                     QStringLiteral("INSERT INTO user_bill_text (rowid, remark) SELECT id, remark "
                                    "FROM user_bill WHERE " DOVANE_REMARK_INDEXED("user_bill")));
                 // One segment: what a search reads first.
                 _execute_sql(
                     conn, QStringLiteral("INSERT INTO user_bill_text (user_bill_text) VALUES ('optimize')"));
             } });
    }
    return steps;
}

void DbSchema::ensureIndexes(SqlConnection &c)
{
    for (const IndexStep &step : pendingIndexSteps(c))
        step.run(c);
}

bool DbSchema::billIndexesCurrent(SqlConnection &c)
{
    return pendingIndexSteps(c).empty();
}

void DbSchema::onUpgrade(SqlConnection &c, int oldVersion, int newVersion, const QString &loginUserId)
{
    qCDebug(lcSchema).noquote() << "升级数据库" << oldVersion << "->" << newVersion;
    for (const UpgradeStep &step : upgradeSteps()) {
        if (oldVersion >= step.below)
            continue;
        for (const UpgradeStatement &s : step.statements) {
            switch (s.kind) {
            case UpgradeStatement::Create:
                _execute_sql(c, createStatement(s.text));
                break;
            case UpgradeStatement::Sql:
                _execute_sql(c, s.text);
                break;
            case UpgradeStatement::DeleteWrongImportBills:
                deleteWrongDeletedImportBills(c, loginUserId);
                break;
            case UpgradeStatement::MigrateTags:
                _migrateTags(c);
                break;
            }
        }
    }
    // No step creates the category icon table, so files that predate it
    // would fail on every icon access; creating it when missing changes
    // nothing that exists.
    _execute_sql(c, createStatement(QStringLiteral("category_icon")));
    // The opener builds the indexes after this, a step at a time.
}

int DbSchema::deleteWrongDeletedImportBills(SqlConnection &c, const QString &loginUserId)
{
    const int count
        = c.rawUpdate(QStringLiteral("DELETE from user_bill WHERE userid=? AND status>? and packid>0"),
            { loginUserId, 10086 });
    qCDebug(lcSchema).noquote() << "deleteWrongDeletedImportBills count=" + QString::number(count);
    return count;
}

bool DbSchema::_migrateTags(SqlConnection &c)
{
    try {
        std::vector<Json> tags;
        for (const Json &row : c.rawQuery(QStringLiteral("SELECT * FROM bill_tags"))) {
            if (auto tag = tagRow(row))
                tags.push_back(std::move(*tag));
        }
        if (!tags.empty()) {
            c.transaction([&] {
                for (const Json &tag : tags)
                    c.insert(QStringLiteral("bill_tags8"), tag, true);
            });
        }
        qCDebug(lcSchema).noquote() << "======迁移 user_tag 表成功,count=" + QString::number(tags.size());
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcSchema).noquote() << "标签迁移失败:" << e.what();
        return false;
    }
}
