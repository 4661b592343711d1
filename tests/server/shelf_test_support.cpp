#include "server/shelf_test_support.h"

#include "util/secrets.h"

#include <gtest/gtest.h>

TestClient::Answer ShelfUser::post(const QString &path, TestClient::Fields fields) const
{
    fields.prepend({ QStringLiteral("uid"), id });
    return client.post(path, fields);
}

Json ShelfUser::data(const QString &path, TestClient::Fields fields) const
{
    const TestClient::Answer a = post(path, std::move(fields));
    EXPECT_EQ(a.ec(), 200) << path.toStdString() << ": " << a.envelope.dump();
    return a.ec() == 200 ? a.data() : Json();
}

ShelfUser::Pulled ShelfUser::pullAll(Json lastTimes, const std::function<void(int)> &between) const
{
    Pulled out;
    qint64 book = -1;
    qint64 offset = 0;
    std::optional<QString> sign;
    std::set<qint64> seen;
    // Bounded: a server that never ends a run fails the test.
    for (int page = 0; page < 1000; ++page) {
        TestClient::Fields f { { QStringLiteral("bookid"), QString::number(book) },
            { QStringLiteral("lasttimes"), dumpJsonText(lastTimes) },
            { QStringLiteral("pageoffset"), QString::number(offset) } };
        if (sign)
            f.append({ QStringLiteral("pagesign"), *sign });
        const Json d = data(QStringLiteral("syncv2/pull"), f);
        if (!d.is_object())
            return out;
        ++out.pages;
        for (const Json &b : d["changes"]) {
            const qint64 id = b["id"].get<qint64>();
            out.repeats += seen.insert(id).second ? 0 : 1;
            out.changes[id] = b;
        }
        for (const Json &id : d["deletes"]) {
            out.repeats += seen.insert(id.get<qint64>()).second ? 0 : 1;
            out.deletes.push_back(id.get<qint64>());
        }
        EXPECT_EQ(d["count"].get<qint64>(), qint64(d["changes"].size() + d["deletes"].size()));
        if (d.contains("lasttimes"))
            for (auto it = d["lasttimes"].begin(); it != d["lasttimes"].end(); ++it)
                out.lastTimes[it.key()] = it.value();
        if (d["hasmore"].get<int>() != 1)
            break;
        book = d["bookid"].get<qint64>();
        offset = d["pageoffset"].get<qint64>();
        sign = fromStd(d["pagesign"].get<std::string>());
        if (between)
            between(page);
    }
    // The client keeps what it had and takes the run's new times over it.
    for (auto it = out.lastTimes.begin(); it != out.lastTimes.end(); ++it)
        lastTimes[it.key()] = it.value();
    out.lastTimes = lastTimes;
    return out;
}

Json ShelfUser::push(const std::vector<Json> &changed, const std::vector<qint64> &deleted) const
{
    Json bills = Json::object();
    if (!changed.empty()) {
        Json list = Json::array();
        for (const Json &b : changed)
            list.push_back(b);
        bills["changelist"] = dumpJson(list).toStdString();
    }
    if (!deleted.empty()) {
        Json ids = Json::array();
        for (qint64 id : deleted)
            ids.push_back(id);
        bills["dellist"] = ids;
    }
    const Json d = data(QStringLiteral("bill/syncall"),
        { { QStringLiteral("v"), dumpJsonText(Json { { "bills", bills } }) } });
    return d.is_object() ? d["sync_result"]["bill"] : Json();
}

qint64 ShelfUser::createBook(const QString &name) const
{
    const Json d = data(QStringLiteral("book/submit"),
        { { QStringLiteral("v"),
            dumpJsonText(Json { { "name", toStd(name) }, { "cover", nullptr }, { "range", nullptr } }) } });
    return d.is_object() ? d["v"]["bookid"].get<qint64>() : 0;
}

QString ShelfUser::inviteCode(qint64 book) const
{
    const Json d
        = data(QStringLiteral("book/invitecode"), { { QStringLiteral("bookid"), QString::number(book) } });
    return d.is_object() ? fromStd(d["v"].get<std::string>()) : QString();
}

void ShelfUser::join(const QString &code) const
{
    data(QStringLiteral("book/addbycode"), { { QStringLiteral("v"), code } });
}

ShelfUser makeShelfUser(ServerFixture &f, const QString &id)
{
    const QString token = Secrets::randomHex(24);
    f.server().context().store.transaction(Store::Kind::Write, [&](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO users (id, email, name, created_at) VALUES (?, ?, ?, 0)"),
            { id, id + QStringLiteral("@example.org"), QStringLiteral("name of ") + id });
        s.exec(QStringLiteral("INSERT INTO tokens (token_digest, id, user_id, created_at, expires_at) VALUES "
                              "(?, ?, ?, 0, ?)"),
            { Secrets::digest(token), s.nextId(QStringLiteral("token"), 1), id, qint64(4102444800) });
    });
    TestClient c = f.client();
    c.setToken(token);
    return ShelfUser { id, c };
}

Json shelfBill(qint64 id, qint64 book, qint64 updatetime, const QString &remark, qint64 cateid, qint64 time)
{
    return Json { { "id", id }, { "bookid", book }, { "userid", "" }, { "type", 0 }, { "money", 12.5 },
        { "time", time }, { "cateid", cateid },
        { "remark", toStd(remark.isEmpty() ? QStringLiteral("r%1").arg(id) : remark) },
        { "createtime", updatetime }, { "updatetime", updatetime }, { "status", 2 } };
}

std::set<qint64> idsOf(const std::vector<Json> &ids)
{
    std::set<qint64> out;
    for (const Json &id : ids)
        out.insert(id.get<qint64>());
    return out;
}

std::set<qint64> idsOf(const Json &array)
{
    std::set<qint64> out;
    if (array.is_array())
        for (const Json &id : array)
            out.insert(id.get<qint64>());
    return out;
}
