/*
 * Turns the bytes of an uploaded bill file into checked bills in two steps. readFile picks a
 * reader by the leading bytes, and readCsv or readXlsx yields a Table of plain text cells. billsOf
 * then finds the header, maps its titles to columns and converts the rows into ImportedBill
 * values. Each step returns an Outcome holding either the full result or a refusal message for the
 * user, so one bad row or broken part refuses the whole file. Caps on rows, columns, cell length
 * and unpacked size are checked while reading, before the data can grow far past them.
 */
#include "modules/imports_read.h"

#include "common/money/amount_rule.h"
#include "common/money/decimal.h"
#include "common/time/local_date.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace ImportRead {

namespace {

QString rowError(int row, const QString &what)
{
    return QStringLiteral("第%1行：%2").arg(row).arg(what);
}

// Shared by both readers and billsOf. The limit counts bills, which is why the readers compare
// against kMaxRows + 1: the extra row is the header.
QString tooBig()
{
    return QStringLiteral("文件过大：一次最多导入 %1 行").arg(kMaxRows);
}

// ---- CSV ----

QChar delimiterOf(const QString &text)
{
    // Only the first line decides. With no line break indexOf gives -1, and left(-1) is the whole
    // text. A tab is chosen only when that line has no comma, so a comma-separated header with a
    // stray tab still splits on commas.
    const QString first = text.left(text.indexOf(QLatin1Char('\n')));
    if (!first.contains(QLatin1Char(',')) && first.contains(QLatin1Char('\t')))
        return QLatin1Char('\t');
    return QLatin1Char(',');
}

} // namespace

// A character-by-character parser with one piece of state, quoted. Cells gather in row and rows in
// t, and the first broken limit ends the parse with a refusal.
Outcome<Table> readCsv(const QByteArray &bytes)
{
    // UTF-16 text in the ASCII range has a zero byte in every character, so the zero test catches
    // such files even without a byte order mark. This must come before decoding, because zero
    // bytes are valid UTF-8 and would not count as an error.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.contains('\0'))
        return Outcome<Table>::refused(
            QStringLiteral("文件编码不是 UTF-8（可能是 UTF-16），请另存为 UTF-8 编码的 CSV 后再导入"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() converts only when its result is assigned to the QString, so hasError() is
    // meaningful after this line and not before.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return Outcome<Table>::refused(
            QStringLiteral("文件编码不是 UTF-8（可能是 GBK），请另存为 UTF-8 编码的 CSV 后再导入"));
    // A mark left here would become part of the first title, trimmed() would not remove it, and
    // columnNamed would not recognise the column.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    const QChar sep = delimiterOf(text);
    Table t;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool any = false; // the row has something, even an empty quoted cell
    auto endCell = [&]() -> bool {
        // The column test runs before the append, so a row can hold exactly kMaxColumns cells and
        // the next one fails.
        if (cell.size() > kMaxCellChars || row.size() >= kMaxColumns)
            return false;
        row << cell;
        cell.clear();
        return true;
    };
    // Closes the last cell and then the row. It returns false for two different reasons, a cell or
    // column limit or too many rows; the callers look at t.rows.size() to choose the message.
    auto endRow = [&]() -> bool {
        if (!endCell())
            return false;
        // A blank line yields one blank cell and is dropped. A line such as ",," has separators
        // and is kept here; billsOf skips it later.
        if (any || row.size() > 1 || !row.first().trimmed().isEmpty())
            t.rows.push_back(row);
        row.clear();
        any = false;
        // The row is stored before this test, so on failure the size is kMaxRows + 2, which is
        // what the callers test for.
        return int(t.rows.size()) <= kMaxRows + 1;
    };
    const QString limits = QStringLiteral("文件的格式不对：一行最多 %1 列，一格最多 %2 个字")
                               .arg(kMaxColumns)
                               .arg(kMaxCellChars);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // Inside quotes, separators and line breaks are ordinary text, so one cell may span
        // several lines.
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote stands for one quote character: "a""b" gives a"b. The extra step
                // of i skips the second quote, which would otherwise close the cell.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell += ch;
                    ++i;
                } else
                    quoted = false;
            } else
                cell += ch;
            // Checked on each character as well as in endCell, so an unclosed quote cannot gather
            // the rest of a large file into one cell.
            if (cell.size() > kMaxCellChars)
                return Outcome<Table>::refused(limits);
            continue;
        }
        // A quote opens a quoted section only when nothing but blanks precede it, and those blanks
        // are dropped. In a cell like 5"x the quote is kept as plain text.
        if (ch == QLatin1Char('"') && cell.trimmed().isEmpty()) {
            cell.clear();
            quoted = true;
            any = true;
        } else if (ch == sep) {
            any = true;
            if (!endCell())
                return Outcome<Table>::refused(limits);
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            // Takes CR LF as one line end; a lone CR or a lone LF ends a row too.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (!endRow())
                return Outcome<Table>::refused(int(t.rows.size()) > kMaxRows + 1 ? tooBig() : limits);
        } else {
            cell += ch;
            if (cell.size() > kMaxCellChars)
                return Outcome<Table>::refused(limits);
        }
    }
    // Still quoted at the end means the rows after the open quote were swallowed as text, so the
    // result cannot be used.
    if (quoted)
        return Outcome<Table>::refused(QStringLiteral("文件的格式不对：引号没有配对"));
    // Stores a last row that has no line break after it. When the text ends with a line break all
    // three tests are false and no extra row is added.
    if (!cell.isEmpty() || !row.isEmpty() || any)
        if (!endRow())
            return Outcome<Table>::refused(int(t.rows.size()) > kMaxRows + 1 ? tooBig() : limits);
    return Outcome<Table>::ok(std::move(t));
}

// ---- xlsx ----

namespace {

QString notAWorkbook()
{
    return QStringLiteral("文件不是可以读取的 xlsx 工作簿");
}

// The zip's parts, read with caps on count and size whatever the headers
// claim, since a hostile archive may lie about them.
class Zip {
public:
    // The archive is closed in the destructor body, which runs before the members are destroyed,
    // so minizip has let go of the temporary file by the time QTemporaryFile removes it.
    ~Zip()
    {
        if (_zip)
            unzClose(_zip);
    }
    // Returns an empty string on success, otherwise the message for the user. It must succeed
    // before has() or read() is used, since it fills _names and sets _zip.
    QString open(const QByteArray &bytes)
    {
        // minizip reads files; the copy lives as long as this object.
        if (!_file.open() || _file.write(bytes) != bytes.size() || !_file.flush())
            return notAWorkbook();
        _zip = unzOpen64(_file.fileName().toLocal8Bit().constData());
        if (!_zip)
            return notAWorkbook();
        unz_global_info64 info {};
        if (unzGetGlobalInfo64(_zip, &info) != UNZ_OK)
            return notAWorkbook();
        // A cheap early exit on the declared count. The loop below counts the entries itself and
        // does not rely on this number.
        if (info.number_entry > uLong(kMaxZipEntries))
            return QStringLiteral("工作簿的组成部分太多，不像是账单文件");
        int count = 0;
        for (int r = unzGoToFirstFile(_zip); r == UNZ_OK; r = unzGoToNextFile(_zip)) {
            if (++count > kMaxZipEntries)
                return QStringLiteral("工作簿的组成部分太多，不像是账单文件");
            char name[512];
            unz_file_info64 fi {};
            if (unzGetCurrentFileInfo64(_zip, &fi, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
                return notAWorkbook();
            const QString n = QString::fromUtf8(name);
            // A name that climbs out or starts at a root is never a part of a
            // workbook: nothing is extracted, but such a file is not taken.
            if (n.startsWith(QLatin1Char('/')) || n.contains(QLatin1Char('\\'))
                || n.contains(QLatin1Char(':')) || n.split(QLatin1Char('/')).contains(QStringLiteral("..")))
                return QStringLiteral("工作簿里有不安全的路径，文件未导入");
            _names << n;
        }
        return {};
    }
    bool has(const QString &name) const { return _names.contains(name); }
    // The part's bytes; none when missing, unreadable or over the caps.
    std::optional<QByteArray> read(const QString &name, QString *error)
    {
        // The 1 asks unzLocateFile for a case-sensitive match, in line with has(), which compares
        // names exactly.
        if (!has(name) || unzLocateFile(_zip, name.toUtf8().constData(), 1) != UNZ_OK
            || unzOpenCurrentFile(_zip) != UNZ_OK) {
            *error = notAWorkbook();
            return std::nullopt;
        }
        QByteArray out;
        char buf[65536];
        for (;;) {
            // A negative result is an error, zero is the end of the part, and anything else is the
            // number of bytes placed in buf.
            const int n = unzReadCurrentFile(_zip, buf, sizeof buf);
            if (n < 0) {
                unzCloseCurrentFile(_zip);
                *error = notAWorkbook();
                return std::nullopt;
            }
            if (n == 0)
                break;
            out.append(buf, n);
            _total += n;
            // The caps apply to bytes really unpacked. They are tested after each block, so the
            // overshoot is at most one buffer.
            if (out.size() > kMaxEntryBytes || _total > kMaxZipBytes) {
                unzCloseCurrentFile(_zip);
                *error = QStringLiteral("工作簿解压后过大，文件未导入");
                return std::nullopt;
            }
        }
        // minizip compares the checksum on closing, once all the data has been read, so the bytes
        // count as good only after this call.
        if (unzCloseCurrentFile(_zip) != UNZ_OK) { // a bad checksum
            *error = notAWorkbook();
            return std::nullopt;
        }
        return out;
    }

private:
    QTemporaryFile _file;
    unzFile _zip = nullptr;
    QStringList _names;
    // Unpacked bytes over all read() calls on this object, so many medium parts together also meet
    // kMaxZipBytes.
    qint64 _total = 0;
};

// A reader that refuses document type declarations (entity tricks).
bool nextToken(QXmlStreamReader &x)
{
    // False means a normal end, a parse error or a DTD alike. A loop that runs until false must
    // call failed() afterwards to tell them apart.
    const auto t = x.readNext();
    return t != QXmlStreamReader::Invalid && t != QXmlStreamReader::DTD && t != QXmlStreamReader::EndDocument;
}

bool failed(const QXmlStreamReader &x)
{
    // A DTD is a valid token and sets no error in the reader, so the token type has to be tested
    // separately.
    return x.hasError() || x.tokenType() == QXmlStreamReader::DTD;
}

// The text of the <t> elements inside the current element (a shared or
// inline string, rich runs joined), phonetic guides left out.
QString stringItem(QXmlStreamReader &x)
{
    QString out;
    // Copied because name() is a view into the reader that changes with each token. The end tag to
    // wait for is "si" or "is", depending on the caller.
    const QString end = x.name().toString();
    int skip = 0;
    while (nextToken(x)) {
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++skip;
            else if (x.name() == QLatin1String("t") && skip == 0)
                out += x.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --skip;
            else if (x.name() == end)
                break;
        }
        // Stops early with text over the limit. The oversized string is returned as it is, and
        // readXlsx refuses the file when a cell within the column limit uses it.
        if (out.size() > kMaxCellChars)
            break;
    }
    return out;
}

// Zero-based column of a cell reference, read as a base-26 number with A as 1. For "BC12" B gives
// 2, C gives 2 * 26 + 3 = 55, and the result is 54. No leading capital letter, or more than three,
// gives -1.
int columnOf(const QString &ref)
{
    int col = 0;
    int letters = 0;
    for (const QChar ch : ref) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            break;
        col = col * 26 + (ch.unicode() - 'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters ? col - 1 : -1;
}

// The part the workbook's first sheet is in.
QString firstSheetPart(Zip &zip, QString *error)
{
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!zip.has(QStringLiteral("xl/workbook.xml")))
        return zip.has(fallback) ? fallback : QString();
    const auto book = zip.read(QStringLiteral("xl/workbook.xml"), error);
    if (!book)
        return {};
    QString rid;
    QXmlStreamReader x(*book);
    while (nextToken(x))
        if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
            // Matches the local name, so the id is found whatever namespace prefix it carries, and
            // sheetId is not mistaken for it.
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == QLatin1String("id"))
                    rid = a.value().toString();
            break;
        }
    if (failed(x)) {
        *error = notAWorkbook();
        return {};
    }
    if (rid.isEmpty() || !zip.has(QStringLiteral("xl/_rels/workbook.xml.rels")))
        return zip.has(fallback) ? fallback : QString();
    const auto rels = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), error);
    if (!rels)
        return {};
    QXmlStreamReader r(*rels);
    while (nextToken(r))
        if (r.isStartElement() && r.name() == QLatin1String("Relationship")
            && r.attributes().value(QStringLiteral("Id")) == rid) {
            QString target = r.attributes().value(QStringLiteral("Target")).toString();
            // Zip names have no leading slash and relative targets start from xl/. Both
            // "/xl/worksheets/sheet2.xml" and "worksheets/sheet2.xml" become
            // "xl/worksheets/sheet2.xml".
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            return target;
        }
    if (failed(r))
        *error = notAWorkbook();
    return zip.has(fallback) ? fallback : QString();
}

} // namespace

Outcome<Table> readXlsx(const QByteArray &bytes)
{
    Zip zip;
    if (const QString e = zip.open(bytes); !e.isEmpty())
        return Outcome<Table>::refused(e);
    QString error;
    const QString sheet = firstSheetPart(zip, &error);
    if (!error.isEmpty())
        return Outcome<Table>::refused(error);
    if (sheet.isEmpty() || !zip.has(sheet))
        return Outcome<Table>::refused(notAWorkbook());

    // Cells refer to shared strings by position, so every <si> must add one entry, even an empty
    // one, or later indexes would shift. The part is optional, as a workbook may hold only numbers
    // and inline strings.
    QStringList shared;
    if (zip.has(QStringLiteral("xl/sharedStrings.xml"))) {
        const auto part = zip.read(QStringLiteral("xl/sharedStrings.xml"), &error);
        if (!part)
            return Outcome<Table>::refused(error);
        QXmlStreamReader x(*part);
        while (nextToken(x))
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                shared << stringItem(x);
        if (failed(x))
            return Outcome<Table>::refused(notAWorkbook());
    }

    const auto part = zip.read(sheet, &error);
    if (!part)
        return Outcome<Table>::refused(error);
    Table t;
    QXmlStreamReader x(*part);
    int rowNumber = 0;
    QStringList row;
    bool inRow = false;
    while (nextToken(x)) {
        if (x.isStartElement() && x.name() == QLatin1String("row")) {
            // A missing or unreadable number gives 0, and the row then counts as the one after the
            // previous row. The cap is on this number, so a single row placed far down the sheet
            // is refused too.
            const int r = x.attributes().value(QStringLiteral("r")).toInt();
            rowNumber = r > 0 ? r : rowNumber + 1;
            if (rowNumber > kMaxRows + 1)
                return Outcome<Table>::refused(tooBig());
            row.clear();
            inRow = true;
        } else if (x.isEndElement() && x.name() == QLatin1String("row")) {
            // Rows left out of the sheet are empty; they are skipped like any.
            t.rows.push_back(row);
            inRow = false;
        } else if (inRow && x.isStartElement() && x.name() == QLatin1String("c")) {
            const QString ref = x.attributes().value(QStringLiteral("r")).toString();
            const QString type = x.attributes().value(QStringLiteral("t")).toString();
            // A cell without a reference takes the next free position in the row.
            const int col = ref.isEmpty() ? int(row.size()) : columnOf(ref);
            if (col < 0)
                return Outcome<Table>::refused(notAWorkbook());
            QString value;
            while (nextToken(x)) {
                if (x.isEndElement() && x.name() == QLatin1String("c"))
                    break;
                if (!x.isStartElement())
                    continue;
                // Any formula refuses the file, even if the cell also stores a computed value.
                // That keeps possibly outdated results out of the bills.
                if (x.name() == QLatin1String("f"))
                    return Outcome<Table>::refused(
                        QStringLiteral("第%1行有公式：公式不会被计算，请把单元格换成数值后再导入")
                            .arg(rowNumber));
                if (x.name() == QLatin1String("v")) {
                    value = x.readElementText();
                } else if (x.name() == QLatin1String("is"))
                    value = stringItem(x);
            }
            // For type "s" the value is an index into shared, so it is range-checked before use.
            // Error cells of type "e" are treated as empty.
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0 || i >= shared.size())
                    return Outcome<Table>::refused(notAWorkbook());
                value = shared[i];
            } else if (type == QLatin1String("e"))
                value.clear();
            // Empty cells past the limit, such as ones that carry only formatting, are ignored; a
            // value there refuses the file.
            if (col >= kMaxColumns) {
                if (!value.isEmpty())
                    return Outcome<Table>::refused(
                        QStringLiteral("文件的格式不对：一行最多 %1 列").arg(kMaxColumns));
                continue;
            }
            if (value.size() > kMaxCellChars)
                return Outcome<Table>::refused(
                    QStringLiteral("文件的格式不对：一格最多 %1 个字").arg(kMaxCellChars));
            // Sheets leave out empty cells. With only A1 and D1 present, the row has size 1 when
            // col is 3, so two empty strings are added first. A second cell for the same column
            // replaces the earlier value.
            while (row.size() < col)
                row << QString();
            if (row.size() == col)
                row << value;
            else
                row[col] = value;
        }
    }
    // The loop also ends on a parse error, so without this test a damaged sheet would pass as a
    // shorter one.
    if (failed(x))
        return Outcome<Table>::refused(notAWorkbook());
    return Outcome<Table>::ok(std::move(t));
}

// The content decides, not a file name. Whatever carries neither signature is read as CSV, and
// readCsv refuses it if it is not UTF-8.
Outcome<Table> readFile(const QByteArray &bytes)
{
    if (bytes.startsWith("PK\x03\x04"))
        return readXlsx(bytes);
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return Outcome<Table>::refused(
            QStringLiteral("暂不支持旧版 xls 文件，请另存为 xlsx 或 UTF-8 编码的 CSV 后再导入"));
    return readCsv(bytes);
}

// ---- rows to bills ----

namespace {

enum class Column {
    Time,
    Type,
    Amount,
    Category,
    Subcategory,
    Account,
    Target,
    Remark,
    Tags,
    Flag,
    Fee,
    Coupon
};

// Case and plain spaces do not matter: " Account 1 " is looked up as "account1". The keys below
// must therefore be lower case and without spaces, or they can never match. An unknown title gives
// nullopt and billsOf ignores that column.
std::optional<Column> columnNamed(QString title)
{
    title = title.trimmed().toLower();
    title.remove(QLatin1Char(' '));
    static const std::map<QString, Column> names {
        { QStringLiteral("时间"), Column::Time },
        { QStringLiteral("日期"), Column::Time },
        { QStringLiteral("交易时间"), Column::Time },
        { QStringLiteral("記帳時間"), Column::Time },
        { QStringLiteral("時間"), Column::Time },
        { QStringLiteral("date"), Column::Time },
        { QStringLiteral("time"), Column::Time },
        { QStringLiteral("datetime"), Column::Time },
        { QStringLiteral("类型"), Column::Type },
        { QStringLiteral("類型"), Column::Type },
        { QStringLiteral("收支类型"), Column::Type },
        { QStringLiteral("type"), Column::Type },
        { QStringLiteral("金额"), Column::Amount },
        { QStringLiteral("金額"), Column::Amount },
        { QStringLiteral("amount"), Column::Amount },
        { QStringLiteral("money"), Column::Amount },
        { QStringLiteral("分类"), Column::Category },
        { QStringLiteral("分類"), Column::Category },
        { QStringLiteral("一级分类"), Column::Category },
        { QStringLiteral("category"), Column::Category },
        { QStringLiteral("二级分类"), Column::Subcategory },
        { QStringLiteral("二級分類"), Column::Subcategory },
        { QStringLiteral("subcategory"), Column::Subcategory },
        { QStringLiteral("账户"), Column::Account },
        { QStringLiteral("账户1"), Column::Account },
        { QStringLiteral("帳戶"), Column::Account },
        { QStringLiteral("帳戶1"), Column::Account },
        { QStringLiteral("account"), Column::Account },
        { QStringLiteral("account1"), Column::Account },
        { QStringLiteral("账户2"), Column::Target },
        { QStringLiteral("帳戶2"), Column::Target },
        { QStringLiteral("account2"), Column::Target },
        { QStringLiteral("备注"), Column::Remark },
        { QStringLiteral("備註"), Column::Remark },
        { QStringLiteral("remark"), Column::Remark },
        { QStringLiteral("note"), Column::Remark },
        { QStringLiteral("标签"), Column::Tags },
        { QStringLiteral("標籤"), Column::Tags },
        { QStringLiteral("tags"), Column::Tags },
        { QStringLiteral("账单标记"), Column::Flag },
        { QStringLiteral("手续费"), Column::Fee },
        { QStringLiteral("优惠券"), Column::Coupon },
    };
    const auto it = names.find(title);
    return it == names.end() ? std::nullopt : std::optional(it->second);
}

// Type names as Dovane's export writes them in each language, and the numbers.
std::optional<int> typeNamed(QString name)
{
    name = name.trimmed().toLower();
    static const QHash<QString, int> names {
        { QStringLiteral("0"), 0 },
        { QStringLiteral("支出"), 0 },
        { QStringLiteral("expense"), 0 },
        { QStringLiteral("1"), 1 },
        { QStringLiteral("收入"), 1 },
        { QStringLiteral("income"), 1 },
        { QStringLiteral("2"), 2 },
        { QStringLiteral("转账"), 2 },
        { QStringLiteral("轉帳"), 2 },
        { QStringLiteral("轉賬"), 2 },
        { QStringLiteral("transfer"), 2 },
        { QStringLiteral("3"), 3 },
        { QStringLiteral("还款"), 3 },
        { QStringLiteral("還款"), 3 },
        { QStringLiteral("repayment"), 3 },
    };
    const auto it = names.find(name);
    return it == names.end() ? std::nullopt : std::optional(*it);
}

// Accepts written dates such as 2024-1-5, 2024/01/05 8:30 or 2024.1.5T08:30:15, and the serial
// numbers of workbook date cells. Text that has the shape of a date but is not a real one is
// refused without trying the number form.
std::optional<qint64> timeOf(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    if (const auto m = re.match(t); m.hasMatch()) {
        const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
        // Parts left out are captured as empty strings and toInt() makes them 0, so a date alone
        // means midnight.
        const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
        if (!QDate(y, mo, d).isValid() || h > 23 || mi > 59 || s > 59)
            return std::nullopt;
        return localSeconds(y, mo, d, h, mi, s);
    }
    // A workbook's date cell: days since 1899-12-30, the fraction the time.
    bool ok = false;
    const double serial = t.toDouble(&ok);
    // The upper bound also keeps out compact dates: 20240105 is a number but too large for a
    // serial.
    if (ok && std::isfinite(serial) && serial >= 1 && serial < 2958466) {
        const double days = std::floor(serial);
        // For 45292.5 the day is 2024-01-01 and the fraction gives 43200 seconds, 12:00:00. A
        // fraction just under one can round up to 86400, which would be hour 24, so it is held at
        // 23:59:59.
        const int secs = std::min(int(std::lround((serial - days) * 86400)), 86399);
        const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
        return localSeconds(date.year(), date.month(), date.day(), secs / 3600, secs / 60 % 60, secs % 60);
    }
    return std::nullopt;
}

std::optional<double> amountOf(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    t.remove(QChar(0x00A5)); // ¥
    t.remove(QChar(0xFFE5)); // ￥
    t.remove(QLatin1Char('$'));
    t = t.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    static const QRegularExpression re(QStringLiteral(R"(^[-+]?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?$)"));
    if (!re.match(t).hasMatch())
        return std::nullopt;
    // The sign is dropped, so "-1,234.50" gives 1234.5. Whether money comes in or goes out is told
    // by the type column alone.
    const double v = std::fabs(t.toDouble());
    if (!AmountRule::inRange(v))
        return std::nullopt;
    return Decimal::forceDigital(v);
}

// The two exclusions combine as bits: 1 leaves the bill out of income and expense, 2 out of the
// budget, and 3 does both. Unlike time or type, unknown text is no error and gives 0.
int flagOf(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("不计收支&预算") || t == QLatin1String("nc&nb"))
        return 3;
    if (t == QStringLiteral("不计收支") || t == QLatin1String("nc"))
        return 1;
    if (t == QStringLiteral("不计预算") || t == QLatin1String("nb"))
        return 2;
    return 0;
}

} // namespace

// Works on the table of either reader and relies on neither having dropped blank rows. The first
// row that cannot be converted refuses the whole file, so the caller never gets a partial list.
Outcome<std::vector<ImportedBill>> billsOf(const Table &table)
{
    using Result = Outcome<std::vector<ImportedBill>>;
    // The header is the first row that is not empty.
    size_t at = 0;
    while (at < table.rows.size() && table.rows[at].join(QString()).trimmed().isEmpty())
        ++at;
    if (at == table.rows.size())
        return Result::refused(QStringLiteral("文件里没有账单"));
    std::map<Column, int> cols;
    const QStringList &header = table.rows[at];
    // When two titles mean the same column, such as "date" and "time", the leftmost one is used.
    for (int i = 0; i < header.size(); ++i)
        if (const auto c = columnNamed(header[i]); c && !cols.count(*c))
            cols[*c] = i;
    if (!cols.count(Column::Time) || !cols.count(Column::Type) || !cols.count(Column::Amount))
        return Result::refused(
            QStringLiteral("第%1行应是标题行，并含有“时间”“类型”“金额”三列（也可以是 date、type、amount）")
                .arg(at + 1));

    std::vector<ImportedBill> out;
    for (size_t r = at + 1; r < table.rows.size(); ++r) {
        const QStringList &row = table.rows[r];
        if (row.join(QString()).trimmed().isEmpty())
            continue;
        const int line = int(r) + 1;
        // Gives an empty string both for a column the header lacks and for a row that is too
        // short, so optional fields need no further checks.
        auto cell = [&](Column c) {
            const auto it = cols.find(c);
            return it == cols.end() ? QString() : row.value(it->second).trimmed();
        };
        ImportedBill b;
        const auto time = timeOf(cell(Column::Time));
        if (!time)
            return Result::refused(
                rowError(line, QStringLiteral("时间“%1”无法识别").arg(cell(Column::Time))));
        b.time = *time;
        const auto type = typeNamed(cell(Column::Type));
        if (!type)
            return Result::refused(rowError(line,
                QStringLiteral("类型“%1”不支持（可用：支出、收入、转账、还款）").arg(cell(Column::Type))));
        b.type = *type;
        const auto money = amountOf(cell(Column::Amount));
        if (!money)
            return Result::refused(
                rowError(line, QStringLiteral("金额“%1”不是数字").arg(cell(Column::Amount))));
        b.money = *money;
        b.category = cell(Column::Category);
        b.subcategory = cell(Column::Subcategory);
        b.account = cell(Column::Account);
        b.targetAccount = cell(Column::Target);
        b.remark = cell(Column::Remark);
        if (b.category.size() > 100 || b.subcategory.size() > 100 || b.account.size() > 100
            || b.targetAccount.size() > 100)
            return Result::refused(rowError(line, QStringLiteral("分类或账户的名字太长")));
        // "#food#trip" gives the tags food and trip; blank pieces between the signs are dropped.
        for (const QString &tag : cell(Column::Tags).split(QLatin1Char('#'), Qt::SkipEmptyParts))
            if (!tag.trimmed().isEmpty())
                b.tags << tag.trimmed();
        b.flag = flagOf(cell(Column::Flag));
        // Fee and coupon share b.fee, told apart by sign: a fee of 5 is stored as 5, a coupon of 5
        // as -5. amountOf never returns a negative value, so a coupon written as "-5" also becomes
        // -5. If the fee cell has any text, even "0", the coupon is not read.
        if (const QString fee = cell(Column::Fee); !fee.isEmpty()) {
            const auto v = amountOf(fee);
            if (!v)
                return Result::refused(rowError(line, QStringLiteral("手续费“%1”不是数字").arg(fee)));
            b.fee = *v;
        } else if (const QString coupon = cell(Column::Coupon); !coupon.isEmpty()) {
            const auto v = amountOf(coupon);
            if (!v)
                return Result::refused(rowError(line, QStringLiteral("优惠券“%1”不是数字").arg(coupon)));
            b.fee = -*v;
        }
        out.push_back(std::move(b));
        if (int(out.size()) > kMaxRows)
            return Result::refused(tooBig());
    }
    // A header with nothing but blank rows below it gets the same answer as an empty file.
    if (out.empty())
        return Result::refused(QStringLiteral("文件里没有账单"));
    return Result::ok(std::move(out));
}

} // namespace ImportRead
