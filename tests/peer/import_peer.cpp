#include "peer/import_peer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QStringList>

namespace {
std::string str(const QString &s)
{
    return s.toStdString();
}

// One parsed row, or none for a line that is not one.
struct Row {
    qint64 time = 0;
    int type = 0;
    double money = 0;
    QString category;
    QString remark;
};
// Needs at least three fields; there is no quoting, so each comma ends a field and those after the
// fifth are ignored. An unknown type or an amount that is not above zero makes the whole line
// unreadable.
std::optional<Row> parseRow(const QString &line)
{
    const QStringList f = line.split(QLatin1Char(','));
    if (f.size() < 3)
        return std::nullopt;
    Row r;
    bool ok = false;
    // Unix seconds are tried first. "2024-03-05 09:05" fails as a number and is then read as local
    // time.
    r.time = f[0].trimmed().toLongLong(&ok);
    if (!ok) {
        const QDateTime t = QDateTime::fromString(f[0].trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!t.isValid())
            return std::nullopt;
        r.time = t.toSecsSinceEpoch();
    }
    const QString type = f[1].trimmed();
    if (type == QStringLiteral("支出") || type == QLatin1String("0"))
        r.type = 0;
    else if (type == QStringLiteral("收入") || type == QLatin1String("1"))
        r.type = 1;
    else
        return std::nullopt;
    r.money = f[2].trimmed().toDouble(&ok);
    if (!ok || r.money <= 0)
        return std::nullopt;
    // value() gives an empty string when the field is absent, so category and remark may be left
    // out.
    r.category = f.value(3).trimmed();
    r.remark = f.value(4).trimmed();
    return r;
}
} // namespace

ImportPeer::ImportPeer(ApiPeer &api, SyncPeer &sync, StoragePeer &storage)
    : _api(api)
    , _sync(sync)
    , _storage(storage)
{
    _api.addOperation("import/platforms", [this](const PeerRequest &r, const QString &) {
        QMutexLocker lock(&_mutex);
        count("platforms", r);
        return apiOk(Json { { "list", _platforms } });
    });
    _api.addOperation("import/submitfile",
        [this](const PeerRequest &r, const QString &userId) { return submit(r, userId); });
    _api.addOperation("import/confirmresult",
        [this](const PeerRequest &r, const QString &userId) { return confirm(r, userId); });
    _api.addOperation("import/packs", [this](const PeerRequest &r, const QString &userId) {
        {
            // The lock must end before packs() is called, since packs() takes the same
            // non-recursive mutex.
            QMutexLocker lock(&_mutex);
            count("packs", r);
        }
        return apiOk(Json { { "list", packs(userId) } });
    });
    _api.addOperation("import/deletepack", [this](const PeerRequest &r, const QString &userId) {
        QMutexLocker lock(&_mutex);
        count("deletepack", r);
        const auto it = _kept.find(r.formField(QStringLiteral("did")).toLongLong());
        // Another user's pack gets the same answer as one that does not exist.
        if (it == _kept.end() || it->second.userId != userId)
            return apiError(404, QStringLiteral("导入记录不存在"));
        for (const Json &b : it->second.bills)
            _sync.deleteBill(userId, b["id"].get<qint64>());
        // Erased last, because the loop reads the bills through this iterator. With the pack gone,
        // its digest no longer blocks importing the same file again.
        _kept.erase(it);
        return apiOk();
    });
}

// The caller must already hold _mutex. The old fields are cleared first, so one missing from the
// latest call does not linger from an earlier call.
void ImportPeer::count(const char *action, const PeerRequest &r)
{
    ++_calls[action];
    auto &fields = _fields[action];
    fields.clear();
    for (const auto &[k, v] : r.formFields())
        fields[k] = v;
}

void ImportPeer::setPlatforms(Json list)
{
    QMutexLocker lock(&_mutex);
    _platforms = std::move(list);
}

void ImportPeer::setDefaultBook(qint64 bookId)
{
    QMutexLocker lock(&_mutex);
    _defaultBook = bookId;
}

Json ImportPeer::packs(const QString &userId) const
{
    QMutexLocker lock(&_mutex);
    Json out = Json::array();
    // Pack ids grow with each submitted file, so walking the map backwards gives the newest first.
    for (auto it = _kept.rbegin(); it != _kept.rend(); ++it)
        if (it->second.userId == userId)
            out.push_back(it->second.pack);
    return out;
}

int ImportPeer::pendingCount() const
{
    QMutexLocker lock(&_mutex);
    return int(_pending.size());
}

int ImportPeer::calls(const char *action) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _calls.find(action);
    return it == _calls.end() ? 0 : it->second;
}

std::map<QString, QString> ImportPeer::lastFields(const char *action) const
{
    QMutexLocker lock(&_mutex);
    const auto it = _fields.find(action);
    return it == _fields.end() ? std::map<QString, QString> {} : it->second;
}

PeerResponse ImportPeer::submit(const PeerRequest &r, const QString &userId)
{
    QMutexLocker lock(&_mutex);
    count("submitfile", r);
    const QString key = r.formField(QStringLiteral("v"));
    if (key.isEmpty() || !_storage.objectKeys().contains(key))
        return apiError(404, QStringLiteral("文件不存在"));
    const QByteArray bytes = _storage.object(key);
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // Duplicates are found by content, not by name, and per user. Packs still pending are not
    // compared.
    for (const auto &[id, kept] : _kept)
        if (kept.userId == userId && kept.digest == digest)
            return apiRefuse(8001, QStringLiteral("重复导入"));

    Pack p;
    p.userId = userId;
    p.digest = digest;
    p.bookId = r.formField(QStringLiteral("bookid")).toLongLong();
    if (p.bookId == -1)
        p.bookId = _defaultBook;
    const qint64 assetId = r.formField(QStringLiteral("assetid")).toLongLong();
    // Operations run under the API stand-in's lock: its lists are not read here.
    std::set<std::pair<QString, int>> known;
    // Name and type together identify a category, so a name known for spending can still be new
    // for income.
    for (const auto &[key, id] : _categories[userId])
        known.insert(key);
    int spend = 0, income = 0;
    // Empty lines are dropped before numbering, so the line number in a refusal counts the
    // remaining lines from 1.
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<Row> row = parseRow(lines[i].trimmed());
        // One unreadable line after the first refuses the whole file, and no pack is stored
        // because p is still local.
        if (!row) {
            if (i == 0)
                continue; // a header
            return apiRefuse(8002, QStringLiteral("第%1行无法识别").arg(i + 1));
        }
        // The category travels by name for now, as its id may not exist until confirm() runs.
        Json b { { "id", _nextBill++ }, { "userid", str(userId) }, { "bookid", p.bookId },
            { "type", row->type }, { "money", row->money }, { "time", row->time },
            { "remark", str(row->remark) }, { "catename", str(row->category) },
            { "assetid", assetId > 0 ? assetId : -1 }, { "status", 1 } };
        p.bills.push_back(b);
        (row->type == 0 ? spend : income)++;
        const std::pair<QString, int> cate { row->category, row->type };
        // Adding to known at once lists a repeated category a single time. Rows with "Food" as
        // type 0, 0 and 1 give two new categories, one for each type.
        if (!row->category.isEmpty() && !known.count(cate)) {
            known.insert(cate);
            p.newCates.push_back(cate);
        }
    }
    if (p.bills.empty())
        return apiRefuse(8002, QStringLiteral("文件里没有账单"));
    // Drawn after the last refusal, so a refused file uses up no pack id; bill ids already drawn
    // are not given back.
    const qint64 id = _nextPack++;
    Json spendNames = Json::array(), incomeNames = Json::array();
    for (const auto &[name, type] : p.newCates)
        (type == 0 ? spendNames : incomeNames).push_back(str(name));
    p.pack = Json { { "id", id }, { "name", str(QStringLiteral("导入 %1").arg(id)) },
        { "time", QDateTime::currentSecsSinceEpoch() }, { "count", int(p.bills.size()) },
        { "spend_count", spend }, { "income_count", income }, { "new_spend_cates", spendNames },
        { "new_income_cates", incomeNames },
        { "info", Json { { "name", str(r.formField(QStringLiteral("filename"))) } } } };
    // The bills are added to a copy, which keeps them out of what packs() lists.
    Json answer = p.pack;
    answer["billlist"] = p.bills;
    _pending[id] = std::move(p);
    return apiOk(Json { { "pack", answer } });
}

PeerResponse ImportPeer::confirm(const PeerRequest &r, const QString &userId)
{
    QMutexLocker lock(&_mutex);
    count("confirmresult", r);
    const qint64 id = r.formField(QStringLiteral("did")).toLongLong();
    const auto it = _pending.find(id);
    if (it == _pending.end() || it->second.userId != userId)
        return apiError(404, QStringLiteral("导入不存在"));
    const QString v = r.formField(QStringLiteral("v"));
    // The pack leaves _pending whether it is kept or discarded, so a second confirmation of the
    // same id gets 404. It is moved out first because erase() destroys the entry.
    Pack p = std::move(it->second);
    _pending.erase(it);
    if (v != QLatin1String("true") && v != QLatin1String("1"))
        return apiOk(Json { { "cates", Json::array() } });

    Json cates = Json::array();
    std::map<std::pair<QString, int>, qint64> &cateIds = _categories[userId];
    for (const auto &[name, type] : p.newCates) {
        // Ids are given out here and not in submit(), so a discarded pack leaves no categories
        // behind.
        const qint64 cid = _nextCate++;
        Json cat { { "id", cid }, { "name", str(name) }, { "type", type }, { "sort", 0 }, { "icon", "" },
            { "userid", str(userId) }, { "parentid", -1 }, { "level", 1 }, { "editable", 1 },
            { "bookid", p.bookId } };
        cates.push_back(cat);
        cateIds[{ name, type }] = cid;
    }
    for (Json &b : p.bills) {
        const std::pair<QString, int> cate { QString::fromStdString(b["catename"].get<std::string>()),
            b["type"].get<int>() };
        // A row without a category finds no id and gets -1.
        b["cateid"] = cateIds.count(cate) ? cateIds[cate] : -1;
        b.erase("catename");
        b["packid"] = id;
        _sync.putBill(userId, b);
    }
    _kept[id] = std::move(p);
    return apiOk(Json { { "cates", cates } });
}
