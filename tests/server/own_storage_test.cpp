// Addresses of the server's own files that devices kept whole: another
// machine of the household reaches the server at another address, so a
// cover is answered as its key and an avatar on the asker's own address,
// but only when the address really is this server's and names a file it
// holds.
#include "server/shelf_test_support.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

class OwnStorageTest : public TwoShelfUsersTest {
protected:
    void SetUp() override
    {
        TwoShelfUsersTest::SetUp();
        if (HasFatalFailure())
            return;
        here = fixture->server().baseUrl();
        port = QString::number(QUrl(here).port());
        other = "192.0.2.2:" + port.toLatin1();
        // A picture Ann uploaded.
        exec(QStringLiteral("INSERT INTO stored_files (file_key, stored_name, user_id, bucket, content_type, "
                            "size, created_at) VALUES (?, 'ab/ab', 'ann', 'avatars', 'image/png', 10, 0)"),
            { QStringLiteral("avatar/ann/own.png") });
    }
    void exec(const QString &statement, const QVariantList &values)
    {
        fixture->server().context().store.transaction(
            Store::Kind::Write, [&](Sql &s) { s.exec(statement, values); });
    }
    QVariant one(const QString &statement, const QVariantList &values)
    {
        QVariant out;
        fixture->server().context().store.transaction(Store::Kind::Read, [&](Sql &s) {
            if (const auto r = s.one(statement, values))
                out = r->first();
        });
        return out;
    }
    // The request as the second machine sends it: to the address it reaches.
    Json fromOtherMachine(const ShelfUser &u, const QString &path, TestClient::Fields fields = {})
    {
        fields.prepend({ QStringLiteral("uid"), u.id });
        const auto a = u.client.postRaw(
            path, TestClient::formBody(fields), [&](QList<QPair<QByteArray, QByteArray>> &h) {
                h.append({ "Host", other });
            });
        EXPECT_EQ(a.ec(), 200) << dumpJsonText(a.envelope).toStdString();
        return a.data();
    }
    QString here, port;
    QByteArray other;
};

struct Kept {
    QString stored;
    QString answered; // empty: answered as stored
};

TEST_P(OwnStorageTest, ACoverKeptAsAWholeAddressOfOurOwnFileIsAnsweredAsItsKey)
{
    const qint64 book = ann->createBook(QStringLiteral("trip"));
    const std::vector<Kept> cases {
        { here + QStringLiteral("/covers/dovane_cover_03.png!headimages"),
            QStringLiteral("covers/dovane_cover_03.png") },
        { QStringLiteral("http://localhost:%1/avatar/ann/own.png!headimages").arg(port),
            QStringLiteral("avatar/ann/own.png") },
        { here + QStringLiteral("/headerimages2/book_cover_default.jpg"),
            QStringLiteral("headerimages2/book_cover_default.jpg") },
        // Another host, or another port of this machine, with our path: not ours.
        { QStringLiteral("http://img.example.com:%1/covers/dovane_cover_03.png").arg(port), {} },
        { QStringLiteral("http://img.example.com/avatar/ann/own.png"), {} },
        { QStringLiteral("http://127.0.0.1:%1/covers/dovane_cover_03.png").arg(port.toInt() + 1), {} },
        // Nothing held under the path.
        { here + QStringLiteral("/avatar/ann/gone.png"), {} },
        { here + QStringLiteral("/covers/dovane_cover_13.png"), {} },
        { here + QStringLiteral("/avatar/ANN/own.png"), {} },
        // Not an address the app makes.
        { here + QStringLiteral("/avatar/ann/own.png?size=2"), {} },
        { here + QStringLiteral("/avatar/ann/own.png#top"), {} },
        { here + QStringLiteral("/avatar/ann/own.png!bad-style"), {} },
        { QStringLiteral("http://ann@127.0.0.1:%1/avatar/ann/own.png").arg(port), {} },
        { QStringLiteral("--"), {} },
        { QStringLiteral("covers/dovane_cover_04.png"), {} },
    };
    for (const Kept &k : cases) {
        SCOPED_TRACE(k.stored.toStdString());
        // Kept so by an earlier server, as the machine that chose it sent it.
        exec(QStringLiteral("UPDATE book SET cover = ? WHERE bookid = ?"), { k.stored, book });
        exec(QStringLiteral(
                 "INSERT INTO default_book (userid, cover, sort, createtime) VALUES ('ann', ?, 0, 0) "
                 "ON CONFLICT (userid) DO UPDATE SET cover = excluded.cover"),
            { k.stored });
        const std::string expected = toStd(k.answered.isEmpty() ? k.stored : k.answered);
        std::map<qint64, Json> listed;
        const Json list = fromOtherMachine(*ann, QStringLiteral("book/list"));
        for (const Json &b : list["list"])
            listed[b["bookid"].get<qint64>()] = b["cover"];
        EXPECT_EQ(listed[book], expected);
        EXPECT_EQ(listed[-1], expected);
        // Read at answer time: the row stays as it was kept.
        EXPECT_EQ(
            one(QStringLiteral("SELECT cover FROM book WHERE bookid = ?"), { book }).toString(), k.stored);
    }

    // The sign-in reply's books are answered the same way.
    QString cat;
    const QString password = QStringLiteral("a long password");
    ASSERT_FALSE(fixture->registerUser(QStringLiteral("cat@example.org"), password, &cat).isEmpty());
    exec(QStringLiteral("UPDATE default_book SET cover = ? WHERE userid = ?"),
        { here + QStringLiteral("/covers/dovane_cover_07.png!headimages"), cat });
    const auto signedIn = fixture->client().postRaw(QStringLiteral("account/login"),
        TestClient::formBody({ { QStringLiteral("v"), QStringLiteral("cat@example.org") },
            { QStringLiteral("pwd"), Security::md5Hex(password) } }),
        [&](QList<QPair<QByteArray, QByteArray>> &h) {
            h.append({ "Host", other });
        });
    ASSERT_EQ(signedIn.ec(), 200) << dumpJsonText(signedIn.envelope).toStdString();
    ASSERT_EQ(signedIn.data()["books"].size(), 1u);
    EXPECT_EQ(signedIn.data()["books"][0]["cover"], "covers/dovane_cover_07.png");
}

// A cover chosen on one machine from the address another one used (an app
// that kept the list of covers from before) is kept as its key.
TEST_P(OwnStorageTest, ACoverSentOnAnotherOfOurAddressesIsKeptAsItsKey)
{
    const std::vector<Kept> cases {
        { here + QStringLiteral("/covers/dovane_cover_02.png!headimages"),
            QStringLiteral("covers/dovane_cover_02.png") },
        { QStringLiteral("http://localhost:%1/avatar/ann/own.png").arg(port),
            QStringLiteral("avatar/ann/own.png") },
        { QStringLiteral("http://img.example.com:%1/avatar/ann/own.png").arg(port), {} },
        { here + QStringLiteral("/avatar/ann/gone.png"), {} },
    };
    for (const Kept &k : cases) {
        SCOPED_TRACE(k.stored.toStdString());
        const Json made = fromOtherMachine(*ann, QStringLiteral("book/submit"),
            { { QStringLiteral("v"),
                dumpJsonText(Json { { "name", "trip" }, { "cover", toStd(k.stored) } }) } });
        const QString expected = k.answered.isEmpty() ? k.stored : k.answered;
        EXPECT_EQ(made["v"]["cover"], toStd(expected));
        EXPECT_EQ(one(QStringLiteral("SELECT cover FROM book WHERE bookid = ?"),
                      { made["v"]["bookid"].get<qint64>() })
                      .toString(),
            expected);
    }
}

// The app draws an avatar from its whole address: one on our own storage is
// answered on the address the asker reached the server at.
TEST_P(OwnStorageTest, AnAvatarOfOurOwnIsAnsweredOnTheAddressTheAskerUses)
{
    const qint64 book = ann->createBook(QStringLiteral("home"));
    bob->join(ann->inviteCode(book));
    const QString there = QStringLiteral("http://") + QString::fromLatin1(other);
    const std::vector<Kept> cases {
        { here + QStringLiteral("/avatar/ann/own.png!dovanewebp"),
            there + QStringLiteral("/avatar/ann/own.png!dovanewebp") },
        { here + QStringLiteral("/avatar/randv1_5.png"), there + QStringLiteral("/avatar/randv1_5.png") },
        { here + QStringLiteral("/avatar/randv1_749.png"), {} },
        { QStringLiteral("http://img.example.com:%1/avatar/ann/own.png").arg(port), {} },
        { here + QStringLiteral("/avatar/ann/gone.png!dovanewebp"), {} },
        { QString(), {} },
    };
    for (const Kept &k : cases) {
        SCOPED_TRACE(k.stored.toStdString());
        exec(QStringLiteral("UPDATE users SET avatar = ? WHERE id = 'ann'"), { k.stored });
        const std::string expected = toStd(k.answered.isEmpty() ? k.stored : k.answered);
        // Bob sees Ann among the book's members; Ann sees herself on her other machine.
        const Json members = fromOtherMachine(
            *bob, QStringLiteral("book/members"), { { QStringLiteral("bookid"), QString::number(book) } });
        ASSERT_EQ(members["list"].size(), 2u);
        EXPECT_EQ(members["list"][0]["avatar"], expected);
        const Json own = fromOtherMachine(
            *ann, QStringLiteral("book/members"), { { QStringLiteral("bookid"), QStringLiteral("-1") } });
        EXPECT_EQ(own["list"][0]["avatar"], expected);
        const Json init = fromOtherMachine(*ann, QStringLiteral("client/init"));
        EXPECT_EQ(init["userinfo"]["avatar"], expected);
        EXPECT_EQ(init["userinfo"]["headerimg"], expected);
        // The asker on this machine is answered its own address.
        const Json mine = ann->data(QStringLiteral("client/init"));
        EXPECT_EQ(mine["userinfo"]["avatar"], toStd(k.stored));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, OwnStorageTest, ::testing::ValuesIn(testBackends()),
    [](const ::testing::TestParamInfo<Backend> &info) { return std::string(backendName(info.param)); });

} // namespace
