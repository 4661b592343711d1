// "import/*": a bill file the user uploaded is read into a pack that waits
// for the user's word; a kept pack's bills go into the synchronised store
// (with the pack's id, so every device pulls them) and a deleted pack takes
// its bills along as deletions.
#include "app/server.h"
#include "common/records/bill.h"
#include "common/time/clock.h"
#include "http/operation.h"
#include "modules/account_hooks.h"
#include "modules/category_catalogue.h"
#include "modules/category_seed.h"
#include "modules/imports_read.h"
#include "modules/record_fields.h"
#include "modules/shelf_sql.h"
#include "modules/sync_store.h"
#include "store/migrations.h"
#include "util/reply_texts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <map>
#include <set>

namespace {
using namespace RecordFields;
using ImportRead::ImportedBill;

// The summary is the pack's JSON as submit built it, and packs returns it unchanged. The digest
// recognises a file imported before, and asset_id is -1 when the user chose no account.
static const MigrationSteps importSteps {
    { 701, "import packs",
        [](Sql &s) {
            // A pack waits (kept 0) with its parsed bills, or is kept (1) with
            // the ids of the bills it stored.
            s.exec(QStringLiteral("CREATE TABLE import_packs (id BIGINT PRIMARY KEY, user_id TEXT NOT NULL, "
                                  "book_id BIGINT NOT NULL, asset_id BIGINT NOT NULL, digest TEXT NOT NULL, "
                                  "kept INTEGER NOT NULL, created_at BIGINT NOT NULL, summary TEXT NOT NULL, "
                                  "bills TEXT NOT NULL)"));
            s.exec(QStringLiteral("CREATE INDEX import_packs_user ON import_packs (user_id, kept)"));
        } },
};

// The sources this server reads; a file from any other is refused.
constexpr qint64 kDovane = 1;
// These ids go out in platformList and come back as "pt". A new source needs an entry there, a
// place in submit's check and a name in the pack it builds.
constexpr qint64 kCsv = 2;
// Bills shown in the preview; the pack keeps them all.
constexpr int kPreviewBills = 200;
// A pack nobody kept or discarded is dropped after this.
constexpr qint64 kPendingLifetimeSec = 24 * 3600;

constexpr int kNotReadable = 8002;
constexpr int kRepeated = 8001;

Reply notReadable(const QString &why)
{
    return refuse(kNotReadable, why);
}

// One answer for an unknown id, another user's pack and a pack in the wrong state, such as
// confirming one that is already kept.
Reply noPack()
{
    return fail(ErrorCode::kNotFound, QStringLiteral("导入记录不存在"));
}

Json platformList()
{
    return Json::array({
        Json { { "id", kDovane }, { "name", "Dovane（导出的 xlsx）" }, { "icon", "" } },
        Json { { "id", kCsv }, { "name", "CSV 表格（UTF-8）" }, { "icon", "" } },
    });
}

Reply platforms(Call &)
{
    return ok(Json { { "list", platformList() } });
}

// Types 2 and 3 move money between two accounts: they use targetAccount and get no category. Type
// 0 is spending and 1 is income, as submit counts them.
bool isTransfer(int type)
{
    return type == 2 || type == 3;
}

// The form in which a waiting pack keeps its bills; billOf reads it back. The keys of the two must
// agree, since a renamed key would silently read as its default for packs already stored.
Json billJson(const ImportedBill &b)
{
    Json tags = Json::array();
    for (const QString &t : b.tags)
        tags.push_back(toStd(t));
    return Json { { "time", b.time }, { "type", b.type }, { "money", b.money },
        { "category", toStd(b.category) }, { "subcategory", toStd(b.subcategory) },
        { "account", toStd(b.account) }, { "target", toStd(b.targetAccount) }, { "remark", toStd(b.remark) },
        { "tags", tags }, { "flag", b.flag }, { "fee", b.fee } };
}

// A missing field takes its default, so a stored bill without "fee" reads as 0.0 instead of
// failing the whole pack.
ImportedBill billOf(const Json &j)
{
    ImportedBill b;
    b.time = j.value("time", qint64(0));
    b.type = j.value("type", 0);
    b.money = j.value("money", 0.0);
    b.category = fromStd(j.value("category", std::string()));
    b.subcategory = fromStd(j.value("subcategory", std::string()));
    b.account = fromStd(j.value("account", std::string()));
    b.targetAccount = fromStd(j.value("target", std::string()));
    b.remark = fromStd(j.value("remark", std::string()));
    for (const Json &t : j.value("tags", Json::array()))
        if (t.is_string())
            b.tags << fromStd(t.get<std::string>());
    b.flag = j.value("flag", 0);
    b.fee = j.value("fee", 0.0);
    return b;
}

// The user's accounts of money by name.
std::map<QString, qint64> accountsByName(Sql &db, const QString &userId)
{
    std::map<QString, qint64> out;
    for (const Row &r :
        db.select(QStringLiteral("SELECT id, record FROM money_accounts WHERE user_id = ? ORDER BY id"),
            { userId })) {
        const Json a = parseJsonOrDiscarded(r.value(QStringLiteral("record")).toString());
        // The rows come in id order and emplace keeps the first entry, so of two accounts with the
        // same name the one with the lower id is used. Records without a text name are passed
        // over.
        if (a.is_object() && a.value("name", Json()).is_string())
            out.emplace(fromStd(a["name"].get<std::string>()), r.value(QStringLiteral("id")).toLongLong());
    }
    return out;
}

// No value means the account does not exist or is not this user's. An empty string means it is
// theirs but its record holds no readable name, so callers must test for presence, not for
// emptiness.
std::optional<QString> ownAccountName(Sql &db, const QString &userId, qint64 id)
{
    const auto r = db.one(
        QStringLiteral("SELECT record FROM money_accounts WHERE id = ? AND user_id = ?"), { id, userId });
    if (!r)
        return std::nullopt;
    const Json a = parseJsonOrDiscarded(r->value(QStringLiteral("record")).toString());
    return fromStd(a.is_object() && a.value("name", Json()).is_string() ? a["name"].get<std::string>() : "");
}

// A book's categories: roots by type and name, children by root and name.
struct Categories {
    // The type is part of a root's key because spending and income may use the same name. A child
    // needs no type: its root's id already settles it.
    std::map<std::pair<int, QString>, qint64> roots;
    std::map<std::pair<qint64, QString>, qint64> children;

    static Categories of(Sql &db, const QString &shelf)
    {
        Categories c;
        for (const Row &r : db.select(
                 QStringLiteral("SELECT id, type, name, parentid FROM category WHERE shelf = ? ORDER BY id"),
                 { shelf })) {
            const qint64 id = r.value(QStringLiteral("id")).toLongLong();
            const qint64 parent = r.value(QStringLiteral("parentid")).toLongLong();
            const QString name = r.value(QStringLiteral("name")).toString();
            // insertCategory writes -1 as the parent of a root, and any value of 0 or below is
            // read as a root. Duplicates go to the lowest id, as with accounts.
            if (parent <= 0)
                c.roots.emplace(std::pair { r.value(QStringLiteral("type")).toInt(), name }, id);
            else
                c.children.emplace(std::pair { parent, name }, id);
        }
        return c;
    }
};

// What a pack would add: the names the preview lists.
struct Additions {
    QStringList accounts;
    QStringList spendCates;
    QStringList incomeCates;
};

// A dry run of what keep will create: it uses the same name lookups but writes nothing. The sets
// stop repeats, while the lists keep the order in which names first appear in the file.
Additions additionsOf(const std::vector<ImportedBill> &bills, const std::map<QString, qint64> &accounts,
    const Categories &cates)
{
    Additions a;
    std::set<QString> seenAccounts;
    std::set<std::pair<int, QString>> seenCates;
    auto account = [&](const QString &name) {
        // The order of the tests matters: a name enters the seen set only when it is neither empty
        // nor an existing account, and insert reports whether it is new.
        if (!name.isEmpty() && !accounts.count(name) && seenAccounts.insert(name).second)
            a.accounts << name;
    };
    for (const ImportedBill &b : bills) {
        account(b.account);
        if (isTransfer(b.type)) {
            account(b.targetAccount);
            continue;
        }
        if (b.category.isEmpty())
            continue;
        QStringList &names = b.type == 0 ? a.spendCates : a.incomeCates;
        const auto root = cates.roots.find({ b.type, b.category });
        if (root == cates.roots.end() && seenCates.insert({ b.type, b.category }).second)
            names << b.category;
        if (b.subcategory.isEmpty())
            continue;
        // A subcategory is listed with its root. Two bills under Food and Lunch, both unknown, add
        // "Food" and "Food/Lunch" once each.
        const QString path = b.category + QLatin1Char('/') + b.subcategory;
        // A root that does not exist yet cannot have children, so its subcategories count as new
        // without a lookup.
        const bool known = root != cates.roots.end() && cates.children.count({ root->second, b.subcategory });
        if (!known && seenCates.insert({ b.type, path }).second)
            names << path;
    }
    return a;
}

Json textArray(const QStringList &list)
{
    // Starting from an array makes an empty list come out as [] and not as null.
    Json out = Json::array();
    for (const QString &s : list)
        out.push_back(toStd(s));
    return out;
}

// One parsed bill as the preview shows it (never stored in this form).
Json previewBill(const ImportedBill &b, int index, const QString &userId, qint64 bookId)
{
    // The more specific name is shown: the subcategory when there is one, else the category.
    const QString cate = b.subcategory.isEmpty() ? b.category : b.subcategory;
    Bill bill;
    // A row number counted from 1, for this preview only; keep gives the bills their real ids.
    bill.id = index + 1;
    bill.userid = userId;
    bill.bookId = bookId;
    bill.type = b.type;
    bill.money = b.money;
    bill.status = Bill::StatusSynced;
    bill.time = b.time;
    bill.remark = b.remark;
    bill.fromact = b.account;
    bill.targetact = b.targetAccount;
    Json j = bill.toJson();
    // What the preview shows before the categories and tags exist.
    j["catename"] = toStd(cate);
    j["tagstr"] = toStd(b.tags.join(QLatin1Char('#')));
    return j;
}

// The file must be the caller's own and in the imports bucket. Another user's key, an avatar's key
// and a file gone from disk all look the same to submit: no file.
std::optional<QByteArray> uploadedFile(Call &c, const QString &key)
{
    const auto r = c.db().one(QStringLiteral("SELECT stored_name FROM stored_files WHERE file_key = ? AND "
                                             "user_id = ? AND bucket = 'imports'"),
        { key, c.userId });
    if (!r)
        return std::nullopt;
    QFile f(QDir(c.ctx.config.filesDir()).filePath(r->value(QStringLiteral("stored_name")).toString()));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// Checks the request, reads the file, and leaves a waiting pack with a preview of it. No bill
// enters the synchronised store until confirm is called with yes.
Reply submit(Call &c)
{
    const auto platform = integer(c, "pt");
    // A request without "bookid" means the default book, -1. One that sends it in unreadable form
    // has no value here and is refused below, so a bad id never falls back to the default book.
    const auto book = c.has("bookid") ? integer(c, "bookid") : std::optional<qint64>(-1);
    const QString key = c.field("v");
    if (!platform || !book || key.isEmpty())
        return badRequest();
    if (*platform != kDovane && *platform != kCsv)
        return notReadable(QStringLiteral("此服务器暂不支持该来源的文件。请把账单导出为 CSV（带标题行）或 "
                                          "Dovane 的 xlsx，再选择对应的来源导入"));
    if (!mayUseBook(c.db(), *book, c.userId))
        return fail(ErrorCode::kNotFound, QStringLiteral("账本不存在"));
    // No "assetid" gives -1, meaning no account chosen. One sent but unreadable becomes 0 and is
    // refused by the next check.
    const qint64 assetId = c.has("assetid") ? integer(c, "assetid").value_or(0) : -1;
    if (c.has("assetid") && (assetId <= 0 || !ownAccountName(c.db(), c.userId, assetId)))
        return fail(ErrorCode::kNotFound, QStringLiteral("账户不存在"));

    const auto bytes = uploadedFile(c, key);
    if (!bytes)
        return fail(ErrorCode::kNotFound, QStringLiteral("文件不存在"));
    // The digest covers the content alone: the same file under another name is still a repeat,
    // while one changed byte makes it a new file.
    const QString digest
        = QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex());
    // Only kept packs block a repeat. A waiting one is replaced further down, and a deleted pack
    // has no row left, so its file may be imported again.
    if (c.db().one(
            QStringLiteral("SELECT id FROM import_packs WHERE user_id = ? AND digest = ? AND kept = 1"),
            { c.userId, digest }))
        return refuse(kRepeated, QStringLiteral("重复导入"));

    const auto table = ImportRead::readFile(*bytes);
    if (!table)
        return notReadable(table.error);
    const auto parsed = ImportRead::billsOf(*table.value);
    if (!parsed)
        return notReadable(parsed.error);
    const std::vector<ImportedBill> &bills = *parsed.value;

    const qint64 now = nowSeconds();
    // Packs left waiting, and an earlier reading of this same file, go.
    c.db().exec(QStringLiteral("DELETE FROM import_packs WHERE kept = 0 AND (created_at < ? OR "
                               "(user_id = ? AND digest = ?))"),
        { now - kPendingLifetimeSec, c.userId, digest });

    // A new user's default book gets its catalogue first, so the preview
    // names only the categories the import really adds.
    if (*book == -1)
        CategorySeed::seedDefaultBook(c.db(), c.userId, CategorySeed::languageTag(c));
    // The names are read after the seeding above; otherwise the catalogue's own categories would
    // be listed as additions.
    const Additions adds = additionsOf(
        bills, accountsByName(c.db(), c.userId), Categories::of(c.db(), shelfOf(*book, c.userId)));
    int spend = 0, income = 0, transfer = 0;
    Json stored = Json::array();
    Json preview = Json::array();
    for (size_t i = 0; i < bills.size(); ++i) {
        const ImportedBill &b = bills[i];
        (b.type == 0 ? spend : b.type == 1 ? income : transfer)++;
        // All bills are stored but only the first ones are previewed: a file with 250 bills stores
        // 250 and shows 200.
        stored.push_back(billJson(b));
        if (int(i) < kPreviewBills)
            preview.push_back(previewBill(b, int(i), c.userId, *book));
    }
    // The id is taken before the pack is built because the summary, stored as text, carries it.
    const qint64 id = c.db().nextId(QStringLiteral("import_packs"), 1);
    // Any folders in the name the client sent are dropped and the rest is cut to 200 characters.
    // The name is only shown, never used to open a file.
    const QString fileName = QFileInfo(c.field("filename")).fileName().left(200);
    Json pack { { "id", id },
        { "name",
            toStd(ReplyTexts::in(ReplyTexts::languageOf(CategorySeed::languageTag(c)),
                QStringLiteral("%1 导入").arg(
                    *platform == kDovane ? QStringLiteral("Dovane") : QStringLiteral("CSV")))) },
        { "time", now }, { "count", int(bills.size()) }, { "spend_count", spend }, { "income_count", income },
        { "transfer_count", transfer }, { "baoxiao_count", 0 }, { "new_accounts", textArray(adds.accounts) },
        { "new_spend_cates", textArray(adds.spendCates) },
        { "new_income_cates", textArray(adds.incomeCates) },
        { "info", Json { { "name", toStd(fileName) } } } };
    c.db().exec(QStringLiteral("INSERT INTO import_packs (id, user_id, book_id, asset_id, digest, kept, "
                               "created_at, summary, bills) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)"),
        { id, c.userId, *book, assetId, digest, now, dumpJsonText(pack), dumpJsonText(stored) });
    // The preview is added to a copy after the summary has been stored, so the list that packs
    // returns stays free of bills.
    Json answer = pack;
    answer["billlist"] = std::move(preview);
    return ok(Json { { "pack", std::move(answer) } });
}

// A bill id as the devices make them (milliseconds, then six digits), one
// the store does not hold yet.
qint64 newBillId(Sql &db, qint64 &last)
{
    // At 1700000000000 ms with 123456 drawn, the id is 1700000000000123456, well within a signed
    // 64-bit integer. Many bills are made within one millisecond, so last + 1 sets a floor that
    // keeps the ids of one import rising and distinct.
    qint64 id
        = std::max(last + 1, nowMs() * 1000000 + qint64(QRandomGenerator::global()->bounded(100000, 999999)));
    // The lookup does not filter on deleted, so the id of a deleted bill that still has its row is
    // not used again.
    while (db.one(QStringLiteral("SELECT id FROM sync_bill WHERE id = ?"), { id }))
        ++id;
    last = id;
    return id;
}

qint64 insertCategory(Sql &db, const QString &shelf, qint64 book, const QString &userId, const QString &name,
    int type, qint64 parent, Json &created)
{
    const qint64 id = db.nextId(QStringLiteral("category"), CategoryCatalogue::kFirstCategoryId);
    // A new category goes after its siblings of the same shelf, type and parent. With none there,
    // MAX is NULL and the result is -1 + 1 = 0.
    const qint64 sort = shelfScalar(db,
        QStringLiteral("SELECT COALESCE(MAX(sort), -1) + 1 FROM category WHERE shelf = ? AND type = ? AND "
                       "parentid = ?"),
        { shelf, type, parent > 0 ? parent : -1 }, 0)
                            .toLongLong();
    db.exec(
        QStringLiteral("INSERT INTO category (id, shelf, bookid, userid, name, type, sort, icon, parentid, "
                       "level, editable) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
        { id, shelf, book, userId, name, type, sort, QStringLiteral("assets/catalogues/icons/other.svg"),
            parent > 0 ? parent : -1, parent > 0 ? 2 : 1 });
    // Read back from the table, so the app receives the category in the catalogue's own form. The
    // list becomes "cates" in the answer to confirm.
    created.push_back(CategoryCatalogue::categoryJson(*CategoryCatalogue::find(db, id)));
    return id;
}

// The name is stored under the key that accountsByName looks for, so a later import links to this
// account and does not create a second one.
qint64 insertAccount(Sql &db, const QString &userId, const QString &name)
{
    const qint64 id = db.nextId(QStringLiteral("money_accounts"), 1000);
    // A new account starts at zero: an import links bills, it moves no balance.
    const Json record { { "name", toStd(name) }, { "icon", "asset_cash" }, { "money", 0.0 }, { "incount", 1 },
        { "type", 1 }, { "stype", 11 } };
    db.exec(QStringLiteral("INSERT INTO money_accounts (id, user_id, status, sort, group_id, created_at, "
                           "record) VALUES (?, ?, 0, 0, NULL, ?, ?)"),
        { id, userId, nowSeconds(), dumpJsonText(record) });
    return id;
}

// Turns a waiting pack into bills. Missing accounts and categories are created on the way, each
// bill is handed to SyncStore, and the pack is marked kept at the end. Book and account are
// checked again because either may have changed since submit.
Reply keep(Call &c, const Row &row)
{
    const qint64 packId = row.value(QStringLiteral("id")).toLongLong();
    const qint64 book = row.value(QStringLiteral("book_id")).toLongLong();
    const qint64 bound = row.value(QStringLiteral("asset_id")).toLongLong();
    if (!mayUseBook(c.db(), book, c.userId))
        return fail(ErrorCode::kNotFound, QStringLiteral("账本不存在"));
    const QString shelf = shelfOf(book, c.userId);
    std::optional<QString> boundName;
    // Assigns and tests in one step: a bound account that is gone stops the import here, before
    // anything has been written. With -1 the lookup is skipped and boundName stays unset.
    if (bound > 0 && !(boundName = ownAccountName(c.db(), c.userId, bound)))
        return fail(ErrorCode::kNotFound, QStringLiteral("账户不存在"));

    if (book == -1)
        CategorySeed::seedDefaultBook(c.db(), c.userId, CategorySeed::languageTag(c));
    // Both maps are read once, after the seeding, and then grow with what is created below. Read
    // before it, they would lack the seeded categories, and those would be created a second time.
    Categories cates = Categories::of(c.db(), shelf);
    std::map<QString, qint64> accounts = accountsByName(c.db(), c.userId);
    Json created = Json::array();
    auto accountId = [&](const QString &name) -> qint64 {
        if (name.isEmpty())
            return -1;
        const auto it = accounts.find(name);
        // A new account's id goes into the map at once, so ten bills naming the same unknown
        // account create it only once.
        return it != accounts.end() ? it->second : (accounts[name] = insertAccount(c.db(), c.userId, name));
    };
    // Finds or creates the root first, since a child needs the root's id as its parent. With Food
    // known and Lunch not, only Lunch is inserted and its id returned; a bill without a
    // subcategory gets the root's id.
    auto categoryId = [&](const ImportedBill &b) -> qint64 {
        if (isTransfer(b.type) || b.category.isEmpty())
            return -1;
        auto root = cates.roots.find({ b.type, b.category });
        if (root == cates.roots.end())
            root = cates.roots
                       .emplace(std::pair { b.type, b.category },
                           insertCategory(c.db(), shelf, book, c.userId, b.category, b.type, -1, created))
                       .first;
        if (b.subcategory.isEmpty())
            return root->second;
        const std::pair child { root->second, b.subcategory };
        const auto it = cates.children.find(child);
        return it != cates.children.end() ? it->second
                                          : (cates.children[child] = insertCategory(c.db(), shelf, book,
                                                 c.userId, b.subcategory, b.type, root->second, created));
    };

    const Json parsed = parseJsonOrDiscarded(row.value(QStringLiteral("bills")).toString());
    const qint64 now = nowSeconds();
    // Starting from 0 lets the clock decide the first id; from then on newBillId carries the last
    // one forward.
    qint64 lastId = 0;
    Json ids = Json::array();
    for (const Json &j : parsed) {
        const ImportedBill b = billOf(j);
        const qint64 id = newBillId(c.db(), lastId);
        const qint64 cateId = categoryId(b);
        Bill made;
        made.id = id;
        made.userid = c.userId;
        made.bookId = book;
        made.type = b.type;
        made.money = b.money;
        made.status = Bill::StatusSynced;
        made.time = b.time;
        made.createtime = now;
        made.updatetime = now;
        made.remark = b.remark;
        made.cateid = cateId;
        // This mark is what deletePack later looks for in the bill's body before it removes the
        // bill.
        made.packId = packId;
        // A transfer names its two accounts in fromid and targetid, other bills a single one in
        // assetid. The chosen account does not step in for transfers: a side without a name gets
        // -1.
        if (isTransfer(b.type)) {
            made.fromid = accountId(b.account);
            made.targetid = accountId(b.targetAccount);
            made.fromact = b.account;
            made.targetact = b.targetAccount;
        } else if (b.account.isEmpty() && boundName) {
            // The account chosen at submit only fills a gap; a bill that names its own account
            // keeps it.
            made.assetid = bound;
            made.fromact = *boundName;
        } else {
            made.assetid = accountId(b.account);
            made.fromact = b.account;
        }
        if (b.flag != 0 || b.fee != 0) {
            made.setFlag(b.flag);
            made.setFeeOrCoupon(b.fee);
        }
        Json body = made.toJson();
        // The category travels inside the bill's body as well as by id. It is looked up for each
        // bill because it may have been created moments ago.
        if (const auto cat = cateId > 0 ? CategoryCatalogue::find(c.db(), cateId) : std::nullopt)
            body["category"] = CategoryCatalogue::categoryJson(*cat);
        // The false stands for not deleted; deletePack makes the same call with true.
        SyncStore::touchBill(c.db(), id, shelf, body, false, now);
        ids.push_back(id);
    }
    // From here the column holds the ids of the stored bills in place of the parsed ones. With
    // kept at 1, a second confirm no longer finds the pack and cannot store the bills twice.
    c.db().exec(QStringLiteral("UPDATE import_packs SET kept = 1, bills = ? WHERE id = ?"),
        { dumpJsonText(ids), packId });
    return ok(Json { { "cates", std::move(created) } });
}

Reply confirm(Call &c)
{
    const auto id = integer(c, "did");
    const QString v = c.field("v");
    const bool yes = v == QLatin1String("1") || v == QLatin1String("true");
    // Any other text is a bad request and is not taken as a no, because a no deletes the pack.
    if (!id || !(yes || v == QLatin1String("0") || v == QLatin1String("false")))
        return badRequest();
    const auto row = c.db().one(QStringLiteral("SELECT id, book_id, asset_id, bills FROM import_packs WHERE "
                                               "id = ? AND user_id = ? AND kept = 0"),
        { *id, c.userId });
    if (!row)
        return noPack();
    if (!yes) {
        c.db().exec(QStringLiteral("DELETE FROM import_packs WHERE id = ?"), { *id });
        // Saying no answers in the same shape as yes, with no categories created.
        return ok(Json { { "cates", Json::array() } });
    }
    return keep(c, *row);
}

Reply packs(Call &c)
{
    Json list = Json::array();
    // Newest first; the id decides between packs made in the same second. The counts in each
    // summary are those of submit and do not follow later changes to the bills.
    for (const Row &r : c.db().select(QStringLiteral("SELECT summary FROM import_packs WHERE user_id = ? AND "
                                                     "kept = 1 ORDER BY created_at DESC, id DESC"),
             { c.userId })) {
        const Json p = parseJsonOrDiscarded(r.value(QStringLiteral("summary")).toString());
        if (p.is_object())
            list.push_back(p);
    }
    return ok(Json { { "list", std::move(list) } });
}

// The pack's bills become deletions every device pulls; a bill the user has
// deleted already, or moved to a book they no longer share, is left alone.
Reply deletePack(Call &c)
{
    const auto id = integer(c, "did");
    if (!id)
        return badRequest();
    const auto row = c.db().one(
        QStringLiteral("SELECT bills FROM import_packs WHERE id = ? AND user_id = ? AND kept = 1"),
        { *id, c.userId });
    if (!row)
        return noPack();
    const qint64 now = nowSeconds();
    for (const Json &billId : parseJsonOrDiscarded(row->value(QStringLiteral("bills")).toString())) {
        if (!billId.is_number_integer())
            continue;
        // A bill that is gone or already deleted is passed over, so it gets no second deletion.
        const auto bill
            = c.db().one(QStringLiteral("SELECT shelf, body FROM sync_bill WHERE id = ? AND deleted = 0"),
                { billId.get<qint64>() });
        if (!bill)
            continue;
        const QString shelf = bill->value(QStringLiteral("shelf")).toString();
        const Json body = parseJsonOrDiscarded(bill->value(QStringLiteral("body")).toString());
        // Only the importer's own bills go, as a member deletes only their own.
        if (!body.is_object() || body.value("packid", Json()) != Json(*id)
            || body.value("userid", Json()) != Json(toStd(c.userId)) || !mayUseShelf(c.db(), shelf, c.userId))
            continue;
        // The shelf is the bill's present one, not the pack's, since the bill may have moved to
        // another book. The body is passed on with the deletion mark.
        SyncStore::touchBill(c.db(), billId.get<qint64>(), shelf, body, true, now);
    }
    // Removing the row also removes the digest that makes submit refuse the same file.
    c.db().exec(QStringLiteral("DELETE FROM import_packs WHERE id = ?"), { *id });
    return ok();
}

void install(OperationTable &t)
{
    t.add(QStringLiteral("import/platforms"), Access::SignedIn, Store::Kind::Read, platforms);
    // A write operation although no bill is stored yet: it inserts the waiting pack, drops old
    // ones and may seed the default book.
    t.add(QStringLiteral("import/submitfile"), Access::SignedIn, Store::Kind::Write, submit);
    t.add(QStringLiteral("import/confirmresult"), Access::SignedIn, Store::Kind::Write, confirm);
    t.add(QStringLiteral("import/packs"), Access::SignedIn, Store::Kind::Read, packs);
    t.add(QStringLiteral("import/deletepack"), Access::SignedIn, Store::Kind::Write, deletePack);
}
} // namespace

static const ModuleInstaller installer("imports", install);

// The packs go with the account; their bills go with the books' own rules.
static const AccountHooks::OnUserDeleted eraseOnClose([](Sql &sql, const QString &userId) {
    sql.exec(QStringLiteral("DELETE FROM import_packs WHERE user_id = ?"), { userId });
});
