#pragma once

#include "core/database/database.h"
#include "core/database/sql_connection.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <map>
#include <memory>

// The remarks of a generated file: a few everyday texts, or those with an
// order number on one bill in eight (about 40,000 distinct texts, as a
// household's own notes give) and a few rare ones: "生日蛋糕" on one bill in
// 3,001 and "Netflix subscription" on one in 2,503.
enum class FixtureText { Few, Varied };

// A generated bill database for the benchmarks: `count` bills over ten
// years (2015 to 2024) in three books, with categories, sub-categories,
// tags and Chinese remarks, each bill's id made at its own time as the app
// makes one, written in id order. Built once and kept under `dir`; later
// runs reuse the file.
QString ensureBillFixture(const QString &dir, int count, FixtureText text = FixtureText::Few);

// First second of a month (local time) of the fixture's span.
qint64 fixtureMonthStart(int year, int month);

// The provider over the generated database of `count` bills, kept in `open`
// (made on first use).
DBProvider &fixtureProvider(
    std::map<int, std::unique_ptr<DBProvider>> &open, int count, FixtureText text = FixtureText::Few);

// Reads every column of every row, as little work as a caller can do; the
// number of rows.
int bareRows(QSqlDatabase &db, const QString &sql, const QVariantList &args);

// The generated database of `count` bills open on a connection of its own,
// named `connection`, with the app's connection settings.
struct OpenBillFixture {
    QSqlDatabase db;
    std::unique_ptr<SqlConnection> conn;
};
// Opened once a program and connection; `prepare` runs on the first opening.
OpenBillFixture &openBillFixture(
    int count, const QString &connection, const std::function<void(SqlConnection &)> &prepare = {});
