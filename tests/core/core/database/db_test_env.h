#pragma once

#include "core/database/database.h"
#include "support/await.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

// Every database test gets its own data directory and a closed provider, so
// the next access opens (or creates) the file of that directory.
class DbTestEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        oldDataDir = qgetenv("DOVANE_DATA_DIR");
        qputenv("DOVANE_DATA_DIR", dir.path().toUtf8());
        awaitTask(DBProvider::db().close());
        DBProvider::db().setBusyTimeoutMs(200);
    }
    void TearDown() override
    {
        awaitTask(DBProvider::db().close());
        DBProvider::db().setBusyTimeoutMs(5000);
        qputenv("DOVANE_DATA_DIR", oldDataDir);
    }

    QString dbPath() const { return dir.filePath(QStringLiteral("dovaneapp.db")); }

    // Runs statements on the file directly (a second connection, as another
    // program would), to build old files or inspect results.
    static std::vector<QVariantList> sqlOn(const QString &path, const QStringList &statements)
    {
        const QString name = QUuid::createUuid().toString();
        std::vector<QVariantList> rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            for (const QString &s : statements) {
                QSqlQuery q(db);
                EXPECT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
                while (q.next()) {
                    QVariantList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i);
                    rows.push_back(row);
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }

    // Runs a body on the database thread through the provider.
    template<typename R> static R onDb(std::function<R(SqlConnection &)> body)
    {
        return awaitTask(DBProvider::db().run<R>(std::move(body)));
    }

    static QStringList columnsOf(SqlConnection &c, const QString &table)
    {
        QStringList names;
        for (const Json &row : c.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
            names << fromStd(row["name"].get<std::string>());
        return names;
    }

    static QStringList tablesOf(SqlConnection &c)
    {
        QStringList names;
        for (const Json &row :
            c.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid")))
            names << fromStd(row["name"].get<std::string>());
        return names;
    }

    // A file whose category table reads while the root page of the bill
    // table is garbage: only a statement that reaches the bill rows, or a
    // check of the whole file, meets the damage.
    void makeFileWithBrokenBillPage()
    {
        onDb<void>([](SqlConnection &c) {
            c.execute(QStringLiteral("INSERT INTO category (id, name) VALUES (1, '工资')"));
            for (int i = 0; i < 400; ++i)
                c.execute(QStringLiteral("INSERT INTO user_bill (id, money, remark) VALUES (?, 1, ?)"),
                    { i + 1, QStringLiteral("备注%1").arg(i).repeated(30) });
        });
        awaitTask(DBProvider::db().close());
        const auto facts = sqlOn(dbPath(),
            { QStringLiteral("PRAGMA page_size"),
                QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='user_bill'") });
        ASSERT_EQ(facts.size(), 2u);
        const qint64 pageSize = facts[0].front().toLongLong();
        const qint64 root = facts[1].front().toLongLong();
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((root - 1) * pageSize));
        f.write(QByteArray(int(pageSize), char(0x5a)));
    }

    QTemporaryDir dir;
    QByteArray oldDataDir;
};
