// The remark index: its queries, what it finds, and its rows following every
// write of the bill table.
#include "core/database/remark_tokenizer.h"
#include "database/bill_dao.h"
#include "db_test_env.h"

#include "common/time/local_date.h"

#include <QRegularExpression>
#include <QSet>

namespace {

TEST(RemarkTokenizer, AKeywordAsksForEveryPairOfItsCharactersOrItsOneCharacter)
{
    struct Case {
        const char *keyword;
        std::optional<const char *> query;
    };
    const std::vector<Case> cases {
        { "", std::nullopt }, { "咖", "\"咖\" *" }, { "咖啡", "\"咖啡\"" },
        { "生日蛋糕", "\"生日\" AND \"日蛋\" AND \"蛋糕\"" },
        { "abab", "\"ab\" AND \"ba\"" }, // a pair met twice is asked once
        { "aBAb", "\"aB\" AND \"BA\"" }, // the same pairs once folded
        { "a\"b", "\"a\"\"\" AND \"\"\"b\"" },
        { "\U0001F600x", "\"\U0001F600x\"" }, // outside the basic plane, one character
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.keyword);
        const auto q = remark_tokenizer::matchQuery(QString::fromUtf8(k.keyword));
        ASSERT_EQ(q.has_value(), k.query.has_value());
        if (q) {
            EXPECT_EQ(q->toStdString(), std::string(*k.query));
        }
    }
}

// Characters a case-insensitive match takes for one another are kept as one.
TEST(RemarkTokenizer, CasePartnersFoldToOneCharacter)
{
    const std::vector<std::vector<char32_t>> partners {
        { U'k', U'K', U'\u212A' }, // Kelvin sign
        { U's', U'S', U'\u017F' }, // long s
        { U'σ', U'Σ', U'ς' }, { U'ß', U'\u1E9E' }, { U'µ', U'μ', U'Μ' },
        { U'å', U'Å', U'\u212B' }, // Angstrom sign
    };
    for (const auto &set : partners) {
        for (char32_t c : set) {
            EXPECT_EQ(remark_tokenizer::fold(c), remark_tokenizer::fold(set.front())) << uint(c);
            const QString one = QString::fromUcs4(&c, 1), first = QString::fromUcs4(&set.front(), 1);
            EXPECT_TRUE(QRegularExpression(
                QRegularExpression::escape(first), QRegularExpression::CaseInsensitiveOption)
                            .match(one)
                            .hasMatch())
                << "the search's own test takes them for one another: " << uint(c);
        }
    }
}

class RemarkIndexTest : public DbTestEnv {
protected:
    static Bill bill(qint64 id, const QString &remark)
    {
        Bill b;
        b.id = id;
        b.userid = QStringLiteral("me");
        b.bookId = 1;
        b.status = Bill::StatusSynced;
        b.time = localSeconds(2024, 3, 1) + id;
        b.updatetime = b.time;
        b.money = 1;
        b.remark = remark;
        return b;
    }

    // Once brought up to date, the index holds exactly the remarks that are
    // texts, each once.
    static void expectIndexOfTheBills()
    {
        onDb<void>([](SqlConnection &c) {
            remark_tokenizer::catchUp(c);
            EXPECT_TRUE(c.rawQuery(QStringLiteral("SELECT id FROM user_bill_text_todo")).empty());
            const auto rows = [&c](const QString &sql) {
                QStringList out;
                for (const Json &r : c.rawQuery(sql))
                    out << QString::fromStdString(r.dump());
                return out;
            };
            EXPECT_EQ(rows(QStringLiteral("SELECT rowid AS id, remark FROM user_bill_text ORDER BY 1")),
                rows(QStringLiteral("SELECT id, remark FROM user_bill WHERE typeof(remark)='text' AND "
                                    "remark!='' ORDER BY 1")));
            c.execute(
                QStringLiteral("INSERT INTO user_bill_text (user_bill_text) VALUES ('integrity-check')"));
        });
    }

    // Every bill whose remark holds the piece, as the search tests it, is
    // among the rows the index gives for it.
    static void expectEveryPieceFound()
    {
        onDb<void>([](SqlConnection &c) {
            QHash<qint64, QString> remarks;
            for (const Json &r :
                c.rawQuery(QStringLiteral("SELECT id, remark FROM user_bill WHERE typeof(remark)='text'")))
                remarks.insert(r["id"].get<qint64>(), fromStd(r["remark"].get<std::string>()));
            QSet<QString> pieces;
            for (const QString &remark : std::as_const(remarks)) {
                const QList<uint> chars = remark.toUcs4();
                for (qsizetype from = 0; from < chars.size(); ++from)
                    for (qsizetype n = 1; n <= 3 && from + n <= chars.size(); ++n) {
                        QString piece = QString::fromUcs4(
                            reinterpret_cast<const char32_t *>(chars.constData() + from), n);
                        pieces << piece << piece.toUpper() << piece.toLower();
                    }
            }
            for (const QString &piece : std::as_const(pieces)) {
                SCOPED_TRACE(piece.toStdString());
                QSet<qint64> found;
                for (const Json &r :
                    c.rawQuery(
                        QStringLiteral("SELECT rowid AS id FROM user_bill_text WHERE user_bill_text MATCH ?"),
                        { *remark_tokenizer::matchQuery(piece) }))
                    found.insert(r["id"].get<qint64>());
                const QRegularExpression test(
                    QRegularExpression::escape(piece), QRegularExpression::CaseInsensitiveOption);
                for (auto it = remarks.cbegin(); it != remarks.cend(); ++it)
                    if (test.match(it.value()).hasMatch()) {
                        EXPECT_TRUE(found.contains(it.key())) << it.value().toStdString();
                    }
            }
        });
    }
};

} // namespace

TEST_F(RemarkIndexTest, TheIndexFollowsEveryWriteAndFindsEveryPieceOfARemark)
{
    std::vector<Bill> bills;
    qint64 id = 100;
    for (const char *remark : { "咖啡", "周末咖啡店", "Tea Time", "a%b_c", "ſtraße", "\u212Aelvin", "Σίσυφος",
             "say \"hi\"", "x", "", "  two  spaces" })
        bills.push_back(bill(++id, QString::fromUtf8(remark)));
    awaitTask(BillDao().saveAll(std::move(bills)));
    expectIndexOfTheBills();
    expectEveryPieceFound();

    // A pulled page writing bills over (a new remark, none, the same), a
    // bill edited in place, one moved onto another's id, one deleted.
    Bill changed = bill(101, QStringLiteral("新的备注"));
    changed.updatetime += 10;
    Bill emptied = bill(102, QString());
    emptied.updatetime += 10;
    Bill same = bill(103, QStringLiteral("Tea Time"));
    same.updatetime += 10;
    BillPullPage page;
    page.changes = QList<Bill> { changed, emptied, same, bill(120, QStringLiteral("拉取的")) };
    awaitTask(BillDao().savePullResult(page));
    onDb<void>([](SqlConnection &c) {
        c.execute(QStringLiteral("UPDATE user_bill SET remark='改过 Remark' WHERE id=104"));
        c.execute(QStringLiteral("UPDATE user_bill SET remark=NULL WHERE id=105"));
        c.execute(QStringLiteral("UPDATE OR REPLACE user_bill SET id=106 WHERE id=107"));
        c.execute(QStringLiteral("UPDATE OR REPLACE user_bill SET id=108, remark='' WHERE id=109"));
        c.execute(QStringLiteral("DELETE FROM user_bill WHERE id IN (110, 111)"));
        c.execute(QStringLiteral("INSERT OR REPLACE INTO user_bill (id, userid, type, money, status, time, "
                                 "bookid, remark) VALUES (108, 'me', 0, 2, 1, 5, 1, '换过')"));
        c.execute(
            QStringLiteral("INSERT INTO user_bill (id, userid, type, money, status, time, bookid, remark) "
                           "VALUES (130, 'me', 0, 2, 1, 5, 1, CAST('字节' AS BLOB))"));
    });
    expectIndexOfTheBills();
    expectEveryPieceFound();
}

// A file whose index is not the current one (an older version's, or one
// whose triggers another program dropped) gets it made anew at the next
// open, as an index step, from the remarks it holds.
TEST_F(RemarkIndexTest, AFileWithoutTheCurrentIndexGetsItFromItsRemarks)
{
    awaitTask(BillDao().saveAll(
        std::vector<Bill> { bill(1, QStringLiteral("早餐")), bill(2, QStringLiteral("Lunch")) }));
    awaitTask(DBProvider::db().close());
    // Another program needs no tokenizer to write the bills.
    sqlOn(dbPath(),
        { QStringLiteral(
              "INSERT INTO user_bill (id, userid, type, money, status, time, bookid, remark) VALUES "
              "(3, 'me', 0, 2, 1, 5, 1, '别的程序')"),
            QStringLiteral("DROP TRIGGER user_bill_text_update"),
            QStringLiteral("UPDATE user_bill SET remark='晚饭' WHERE id=2") });
    expectIndexOfTheBills();
    expectEveryPieceFound();
}
