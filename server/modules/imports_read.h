#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Reading an uploaded bill file: a CSV text or an xlsx workbook becomes a
// table of text cells, and the table, whose first row names its columns,
// becomes bills. Nothing here touches storage: a file is read whole or
// refused with the reason the user is shown.
namespace ImportRead {

// Caps on what a file may make us read.
inline constexpr int kMaxRows = 50000;
inline constexpr int kMaxColumns = 64;
inline constexpr int kMaxCellChars = 2000;
inline constexpr int kMaxZipEntries = 200;
inline constexpr qint64 kMaxEntryBytes = 64LL * 1024 * 1024; // one part, uncompressed
inline constexpr qint64 kMaxZipBytes = 128LL * 1024 * 1024; // the parts read, together

struct Table {
    std::vector<QStringList> rows; // the first is the header
};

template<typename T> struct Outcome {
    std::optional<T> value;
    QString error; // for the user, when there is no value

    static Outcome ok(T v) { return Outcome { std::move(v), QString() }; }
    static Outcome refused(QString why) { return Outcome { std::nullopt, std::move(why) }; }
    explicit operator bool() const { return value.has_value(); }
};

// UTF-8 text, with or without a byte order mark; fields in double quotes may
// hold commas, quotes ("") and line breaks.
Outcome<Table> readCsv(const QByteArray &bytes);
// The first sheet of a workbook; shared and inline strings, numbers as
// written. A cell holding a formula refuses the file: nothing is evaluated.
Outcome<Table> readXlsx(const QByteArray &bytes);
// By the bytes: a zip is a workbook, an old binary workbook is refused,
// anything else is read as CSV.
Outcome<Table> readFile(const QByteArray &bytes);

struct ImportedBill {
    qint64 time = 0; // Unix seconds
    int type = 0; // 0 expense, 1 income, 2 transfer, 3 repayment
    double money = 0; // to the cent, never negative
    QString category; // first level, empty when none
    QString subcategory; // second level under it
    QString account; // where the money comes from (or goes to, for income)
    QString targetAccount; // of a transfer or repayment
    QString remark;
    QStringList tags;
    int flag = 0; // 1 not counted, 2 not in budgets
    double fee = 0; // a fee when above 0, a coupon when below
};

// The header names its columns in any order (Chinese or English titles;
// the titles of Dovane's own export among them). Time, type and amount are
// needed; every other column may be absent.
Outcome<std::vector<ImportedBill>> billsOf(const Table &table);

} // namespace ImportRead
