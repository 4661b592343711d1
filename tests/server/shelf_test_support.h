#pragma once

#include "server/server_fixture.h"

#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

// A user of the real server with a live token, and the requests of the
// synchronisation and book operations as the client makes them.
struct ShelfUser {
    QString id;
    TestClient client;

    TestClient::Answer post(const QString &path, TestClient::Fields fields = {}) const;
    Json data(const QString &path, TestClient::Fields fields = {}) const; // fails the test unless ec 200

    struct Pulled {
        std::map<qint64, Json> changes; // the last copy of each id
        std::vector<qint64> deletes;
        Json lastTimes = Json::object();
        int pages = 0;
        int repeats = 0; // ids answered twice in one run
    };
    // One run of pages from `lastTimes` until "hasmore" is 0; `between`
    // runs after each page but the last.
    Pulled pullAll(Json lastTimes = Json::object(), const std::function<void(int page)> &between = {}) const;
    Json push(const std::vector<Json> &changed, const std::vector<qint64> &deleted = {}) const;

    qint64 createBook(const QString &name) const;
    QString inviteCode(qint64 book) const;
    void join(const QString &code) const;
};

// Makes the user with a token directly in the store.
ShelfUser makeShelfUser(ServerFixture &f, const QString &id);

// A bill as the client pushes it.
Json shelfBill(qint64 id, qint64 book, qint64 updatetime, const QString &remark = QString(),
    qint64 cateid = -1, qint64 time = 1700000000);

std::set<qint64> idsOf(const std::vector<Json> &ids);
std::set<qint64> idsOf(const Json &array);

// A server on either database with Ann and Bob holding live tokens.
class TwoShelfUsersTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        fixture = std::make_unique<ServerFixture>(GetParam());
        ASSERT_TRUE(fixture->start());
        ann = std::make_unique<ShelfUser>(makeShelfUser(*fixture, QStringLiteral("ann")));
        bob = std::make_unique<ShelfUser>(makeShelfUser(*fixture, QStringLiteral("bob")));
    }

    std::unique_ptr<ServerFixture> fixture;
    std::unique_ptr<ShelfUser> ann;
    std::unique_ptr<ShelfUser> bob;
};
