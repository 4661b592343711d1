// Bill lists by filter and the bill search.
#include "core/session/session_context.h"
#include "database/bill_dao.h"
#include "database/bill_search_matches.h"

#include "common/json/json_field.h"
#include "common/money/decimal.h"
#include "common/time/clock.h"
#include "common/time/local_date.h"
#include "core/database/db_schema.h"
#include "core/database/remark_tokenizer.h"
#include "database/period_sums_mark.h"
#include "utils/money/dv_money_formatter.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <tuple>

Q_DECLARE_LOGGING_CATEGORY(lcBillDao)

namespace {

QString currencyOf(const Bill &bill, const QString &baseCurrency)
{
    if (const auto c = bill.getCurrencyExtra(); c && c->srcSymbol)
        return *c->srcSymbol;
    return baseCurrency;
}

QString orderText(const OrderCols &order, bool desc)
{
    if (order && !order->empty()) {
        for (const OrderByCol &col : *order)
            SqlConnection::checkIdentifier(col.column);
        return dao_sql::buildOrderSQL(order);
    }
    return dao_sql::buildOrderSQL(BillDao::billOrderCols(!desc));
}

BillPredicate currencyPredicate(const std::optional<QString> &currency, const QString &baseCurrency)
{
    if (!currency)
        return {};
    const QString symbol = *currency;
    return [symbol, baseCurrency](const Bill &b) { return currencyOf(b, baseCurrency) == symbol; };
}

// LIKE pattern holding the keyword literally (with ESCAPE '\').
QString containsPattern(const QString &keyword)
{
    QString escaped = keyword;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"))
        .replace(QLatin1String("%"), QLatin1String("\\%"))
        .replace(QLatin1String("_"), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

bool plainDecimal(const QString &text, double &value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

// What a keyword of the search matches, read once per book.
struct KeywordMatch {
    QString keyword;
    QRegularExpression regex;
    QSet<qint64> categoryIds;
    std::optional<QString> amountText; // the keyword as an amount, 2 decimals
    double amount = 0;
    std::optional<QSet<QString>> tagIds;
};

// True when SQLite's LIKE (ASCII case-insensitive) finds every remark the
// case-insensitive pattern finds: characters without case, and ASCII
// letters other than k and s (which have non-ASCII case partners).
bool likeFindsAllCases(const QString &keyword, bool &hasAsciiLetter)
{
    hasAsciiLetter = false;
    for (char32_t u : keyword.toUcs4()) {
        if (u < 0x80) {
            const char ch = char(u);
            if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
                hasAsciiLetter = true;
                if (ch == 'k' || ch == 'K' || ch == 's' || ch == 'S')
                    return false;
            }
            continue;
        }
        switch (QChar::category(u)) {
        case QChar::Letter_Other:
        case QChar::Number_DecimalDigit:
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
        case QChar::Separator_Space:
        case QChar::Symbol_Math:
        case QChar::Symbol_Currency:
        case QChar::Symbol_Modifier:
            break;
        default:
            return false;
        }
    }
    return true;
}

// A text that JSON writers keep as it is inside a string.
bool plainInJson(const QString &text)
{
    for (QChar ch : text)
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\') || ch.unicode() < 0x20)
            return false;
    return true;
}

constexpr qsizetype kMaxPushedIds = 200;

// The SQL remark test of the keyword on `column`; none when SQL cannot
// tell every case the in-memory test finds.
std::optional<std::pair<QString, QVariantList>> remarkTest(const KeywordMatch &m, const QString &column)
{
    bool asciiLetters = false;
    if (!likeFindsAllCases(m.keyword, asciiLetters))
        return std::nullopt;
    if (asciiLetters)
        return std::make_pair(
            column + QStringLiteral(" LIKE ? ESCAPE '\\'"), QVariantList { containsPattern(m.keyword) });
    return std::make_pair(
        QStringLiteral("instr(") + column + QStringLiteral(", ?)>0"), QVariantList { m.keyword });
}

// A condition that holds for every row the keyword can match (the match
// itself is still decided in memory), so the scan returns only candidate
// rows; none when it cannot be written without missing a match.
std::optional<std::pair<QString, QVariantList>> keywordCondition(
    const KeywordMatch &m, bool exactTags = false)
{
    QStringList parts;
    QVariantList args;
    if (!m.categoryIds.isEmpty()) {
        if (m.categoryIds.size() > kMaxPushedIds)
            return std::nullopt;
        QStringList marks;
        for (qint64 id : m.categoryIds) {
            marks << QStringLiteral("?");
            args << id;
        }
        parts << QStringLiteral("cateid IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (m.amountText) {
        // Two amounts with the same 2-decimal text are less than a cent apart.
        if (!(std::fabs(m.amount) < 1e12))
            return std::nullopt;
        parts << QStringLiteral("(money>=? AND money<=?)") << QStringLiteral("instr(extra, ?)>0");
        args << m.amount - 0.011 << m.amount + 0.011 << QStringLiteral("sv");
    }
    if (m.tagIds && !m.tagIds->isEmpty()) {
        if (m.tagIds->size() > kMaxPushedIds)
            return std::nullopt;
        QStringList texts;
        QVariantList ids;
        for (const QString &id : *m.tagIds) {
            if (!plainInJson(id))
                return std::nullopt;
            texts << QStringLiteral("instr(extra, ?)>0");
            ids << id;
        }
        if (!exactTags) {
            parts << texts;
            args << ids;
        } else {
            // As the row reader takes the tags: the text ids of the list
            // under "tags" of an extra that is a JSON object (the members of
            // a list alone have a number for key). The texts first, so only
            // the rows that hold an id are parsed.
            parts << QStringLiteral("((") + texts.join(QStringLiteral(" OR "))
                    + QStringLiteral(") AND json_valid(extra) AND EXISTS (SELECT 1 FROM json_each(extra, "
                                     "'$.tags') WHERE typeof(key)='integer' AND type='text' AND value IN (")
                    + QStringList(ids.size(), QStringLiteral("?")).join(QLatin1Char(','))
                    + QStringLiteral(")))");
            args << ids << ids;
        }
    }
    const auto remark = remarkTest(m, QStringLiteral("remark"));
    if (!remark)
        return std::nullopt;
    parts << remark->first;
    args << remark->second;
    return std::make_pair(QStringLiteral("(") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')'), args);
}

// The keyword's condition when it is the match itself, so the table can
// sum and page the matches as it does a search without keyword: the
// categories, the tags and the remark decide (no amount or whole-text
// match, which the in-memory test still narrows).
std::optional<std::pair<QString, QVariantList>> exactKeywordCondition(const KeywordMatch &m, bool exactSearch)
{
    if (exactSearch || m.amountText)
        return std::nullopt;
    return keywordCondition(m, true);
}

std::optional<KeywordMatch> keywordMatch(SqlConnection &c, const QString &userId, qint64 bookId,
    const std::optional<QString> &keyword, bool includeSubCategories, bool tagEnabled, bool exactSearch)
{
    if (!keyword || keyword->isEmpty())
        return std::nullopt;
    KeywordMatch m;
    m.keyword = *keyword;
    QString pattern = QRegularExpression::escape(*keyword);
    if (exactSearch)
        pattern = QLatin1Char('^') + pattern + QLatin1Char('$');
    m.regex = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
    m.categoryIds = BillDao::_searchCategoryIds(c, userId, bookId, *keyword, includeSubCategories);
    const double amount = DVMoneyFormatter::string2Double(*keyword, -1.0);
    double plain = 0;
    if (amount > 0 && plainDecimal(keyword->trimmed(), plain)) {
        m.amountText = toFixedText(plain, 2);
        m.amount = plain;
    }
    if (tagEnabled)
        m.tagIds = BillDao::_searchTags(c, userId, *keyword);
    return m;
}

BillPredicate predicateOf(KeywordMatch m)
{
    return [m = std::move(m)](const Bill &b) {
        if (b.cateid && m.categoryIds.contains(*b.cateid))
            return true;
        if (m.amountText) {
            if (toFixedText(b.money, 2) == *m.amountText)
                return true;
            if (const auto curr = b.getCurrencyExtra();
                curr && toFixedText(curr->srcValue, 2) == *m.amountText)
                return true;
        }
        if (m.tagIds && !m.tagIds->isEmpty() && b.extra && b.extra->tagIDs) {
            for (const QString &id : *b.extra->tagIDs)
                if (m.tagIds->contains(id))
                    return true;
        }
        return m.regex.match(b.remark.value_or(QString())).hasMatch();
    };
}

} // namespace

bool billMatchesTags(const Bill &bill, const QSet<QString> &tagIds, TagMatchMode mode)
{
    if (!bill.extra || !bill.extra->tagIDs || bill.extra->tagIDs->isEmpty())
        return false;
    const QStringList &mine = *bill.extra->tagIDs;
    if (mode == TagMatchMode::all) {
        for (const QString &id : tagIds)
            if (!mine.contains(id))
                return false;
        return true;
    }
    for (const QString &id : mine)
        if (tagIds.contains(id))
            return true;
    return false;
}

bool BillDao::tagEnabled()
{
    return SessionContext::instance().tagEnabled();
}

QString BillDao::baseCurrency()
{
    return SessionContext::instance().baseCurrency();
}

// ---- lists ------------------------------------------------------------------

namespace {

// " AND " the rows of every book, for a period of every book: each book's
// range of the book and time index, the books found a step each in that
// index, where a condition on the time alone would read the whole table.
QString ofEveryBook()
{
    return QStringLiteral(
        " AND (bookid IS NULL OR bookid IN (WITH RECURSIVE b(v) AS (SELECT min(bookid) FROM user_bill "
        "UNION ALL SELECT (SELECT min(bookid) FROM user_bill WHERE bookid>b.v) FROM b WHERE b.v IS NOT "
        "NULL) SELECT v FROM b WHERE v IS NOT NULL))");
}

} // namespace

QCoro::Task<QList<Bill>> BillDao::listByTime(
    QString userId, QList<qint64> bookIds, BillTimeRange range, ListByTimeOptions options)
{
    const QString order = orderText(options.order, options.sortByTimeDesc);
    const BillPredicate currency
        = currencyPredicate(options.currency, options.currency ? baseCurrency() : QString());
    const bool loadCategory = options.loadCategory;
    AssembleOptions assemble;
    assemble.filter = currency;
    assemble.loadParentCategory = options.loadParentCategory;
    const std::optional<QString> member = options.memberId;
    const bool desc = options.sortByTimeDesc;
    auto task = DBProvider::db().run<QList<Bill>>([=](SqlConnection &c) {
        QList<Bill> all;
        for (qint64 bookId : bookIds) {
            QString where;
            QVariantList args;
            if (bookId == -1) {
                where = QStringLiteral(
                    "(userid=? OR userid='') AND bookid=? AND time>=? AND time<=? AND status!=?");
                args = { userId, -1, range.start, range.end, 0 };
            } else {
                where = QStringLiteral("bookid=? AND time>=? AND time<=? AND status!=?");
                args = { bookId, range.start, range.end, 0 };
                if (member) {
                    where += QStringLiteral(" AND userid=?");
                    args << *member;
                }
            }
            QList<Bill> part = _assemble(c, selectBills(c, where, args, order), loadCategory, assemble);
            if (bookIds.size() == 1)
                return part;
            all.append(std::move(part));
        }
        sortBillsByTime(all, desc);
        return all;
    });
    return filtered(std::move(task), options.dbFilter);
}

QCoro::Task<QList<Bill>> BillDao::listByMember(QString userId, QString memberId, BillTimeRange range,
    QList<qint64> bookIds, std::optional<QString> currency, BillPredicate dbFilter)
{
    ListByTimeOptions options;
    options.currency = std::move(currency);
    options.dbFilter = std::move(dbFilter);
    options.memberId = std::move(memberId);
    return listByTime(std::move(userId), std::move(bookIds), range, std::move(options));
}

QList<qint64> BillDao::getSubListIds(SqlConnection &c, qint64 categoryId)
{
    QList<qint64> ids;
    const auto rows
        = c.rawQuery(QStringLiteral("SELECT id FROM category WHERE parentid=? AND level=? ORDER BY sort,id"),
            { categoryId, 2 });
    for (const Json &row : rows)
        if (!row["id"].is_null())
            ids << parseAsInt(row["id"], 0);
    return ids;
}

QCoro::Task<QList<Bill>> BillDao::listByCategory(QString userId, qint64 bookId, qint64 categoryId,
    BillTimeRange range, bool withSubCategories, std::optional<QString> currency, BillPredicate dbFilter)
{
    const QString order = buildOrderCols();
    AssembleOptions assemble;
    assemble.filter = currencyPredicate(currency, currency ? baseCurrency() : QString());
    assemble.loadParentCategory = true;
    auto task = DBProvider::db().run<QList<Bill>>([=](SqlConnection &c) {
        auto one = [&](qint64 cateId) {
            if (bookId == -1)
                return _assemble(c,
                    selectBills(c,
                        QStringLiteral(
                            "(userid=? OR userid='') AND cateid=? AND time>=? AND time<=? AND status!=?")
                            + ofEveryBook(),
                        { userId, cateId, range.start, range.end, 0 }, order),
                    true, assemble);
            return _assemble(c,
                selectBills(c, QStringLiteral("bookid=? AND cateid=? AND time>=? AND time<=? AND status!=?"),
                    { bookId, cateId, range.start, range.end, 0 }, order),
                true, assemble);
        };
        QList<Bill> bills = one(categoryId);
        if (!withSubCategories)
            return bills;
        const QList<qint64> subs = getSubListIds(c, categoryId);
        for (qint64 sub : subs)
            bills.append(one(sub));
        if (!subs.isEmpty())
            sortBillsByTime(bills, true);
        return bills;
    });
    return filtered(std::move(task), std::move(dbFilter));
}

QCoro::Task<QList<Bill>> BillDao::listByAsset(
    QString userId, qint64 assetId, qint64 startTimeInSec, qint64 endTimeInSec)
{
    QString where = QStringLiteral("userid=? AND (assetid=? OR fromid=? OR targetid=?)  AND status!=?");
    QVariantList args { userId, assetId, assetId, assetId, 0 };
    if (startTimeInSec >= 0) {
        where += QStringLiteral(" AND time>=?");
        args << startTimeInSec;
    }
    if (endTimeInSec > 0) {
        where += QStringLiteral(" AND time<=?");
        args << endTimeInSec;
    }
    if (startTimeInSec >= 0 && endTimeInSec > 0)
        where += ofEveryBook();
    const QString order = buildOrderCols();
    AssembleOptions assemble;
    assemble.loadParentCategory = true;
    return DBProvider::db().run<QList<Bill>>(
        [=](SqlConnection &c) { return _assemble(c, selectBills(c, where, args, order), true, assemble); });
}

QCoro::Task<QList<Bill>> BillDao::listByTag(
    QString userId, QSet<QString> tagIds, qint64 endSec, qint64 startSec)
{
    QString where = QStringLiteral("userid=?  AND status!=?");
    QVariantList args { userId, 0 };
    if (startSec >= 0) {
        where += QStringLiteral(" AND time>=?");
        args << startSec;
    }
    if (endSec > 0) {
        where += QStringLiteral(" AND time<=?");
        args << endSec;
    }
    if (startSec >= 0 && endSec > 0)
        where += ofEveryBook();
    const QString order = buildOrderCols();
    AssembleOptions assemble;
    assemble.loadParentCategory = true;
    if (!tagIds.isEmpty())
        assemble.filter = [tagIds](const Bill &b) { return billMatchesTags(b, tagIds, TagMatchMode::any); };
    return DBProvider::db().run<QList<Bill>>(
        [=](SqlConnection &c) { return _assemble(c, selectBills(c, where, args, order), true, assemble); });
}

QCoro::Task<QList<Bill>> BillDao::listByPackId(
    QString userId, qint64 packId, std::optional<qint64> assetId, bool sortByTimeDesc)
{
    QString where = QStringLiteral("userid=? AND packid=? AND status!=?");
    QVariantList args { userId, packId, 0 };
    if (assetId) {
        where += QStringLiteral(" AND assetid=?");
        args << *assetId;
    }
    const QString order = dao_sql::buildOrderSQL(billOrderCols(!sortByTimeDesc));
    return DBProvider::db().run<QList<Bill>>(
        [=](SqlConnection &c) { return _assemble(c, selectBills(c, where, args, order), true); });
}

QCoro::Task<QList<Bill>> BillDao::loadBaoxiao(QString userId, qint64 bookId, BXFilterType filterType,
    std::optional<QString> keyword, bool includeSubCategories)
{
    QString where = bookId == -1 ? QStringLiteral("userid=? AND bookid=?") : QStringLiteral("bookid=?");
    QVariantList args;
    if (bookId == -1)
        args << userId;
    args << bookId << 5;
    if (filterType == BXFilterType::Not) {
        where += QStringLiteral(" AND (type=?)");
    } else {
        where += QStringLiteral(" AND (type=? OR type=? OR type=?)");
        args << 21 << 20;
    }
    where += QStringLiteral(" AND status=?");
    args << 1;
    const QString order = buildOrderCols();
    const bool tags = tagEnabled();
    return DBProvider::db().run<QList<Bill>>([=](SqlConnection &c) {
        const bool hasKeyword = keyword && !keyword->isEmpty();
        const BillPredicate matcher = hasKeyword
            ? _buildSearchDBFilter(c, userId, bookId, keyword, includeSubCategories, tags)
            : BillPredicate();
        AssembleOptions assemble;
        assemble.loadSubBaoxiaoBills = filterType != BXFilterType::Not;
        assemble.filter = [=](const Bill &b) {
            if (!b.isBaoXiao())
                return false;
            if (filterType == BXFilterType::OnlyHas && !b.hasBaoxiaoedCompat())
                return false;
            if (filterType == BXFilterType::Not && b.hasBaoxiaoedCompat())
                return false;
            if (!hasKeyword)
                return true;
            return matcher ? matcher(b) : false;
        };
        return _assemble(c, selectBills(c, where, args, order), true, assemble);
    });
}

QCoro::Task<qint64> BillDao::findLastBillByCategory(QString userId, Category category)
{
    const qint64 bookId = category.bookId;
    const qint64 cateId = category.id.value_or(-1);
    const qint64 now = nowSeconds();
    const QString order = buildOrderCols();
    return DBProvider::db().run<qint64>([=](SqlConnection &c) -> qint64 {
        const auto bills = _assemble(c,
            selectBills(c,
                QStringLiteral("(userid=? or userid='' ) AND bookid=? AND cateid=? AND status!=? AND time<=? "
                               "AND type!=? AND type!=?"),
                { userId, bookId, cateId, 0, now, 21, 20 }, order, 1),
            false);
        return bills.isEmpty() ? -1 : bills.front().assetid;
    });
}

QCoro::Task<qint64> BillDao::findLastBillOfTransfer(QString userId, qint64 bookId)
{
    const QString order = buildOrderCols();
    return DBProvider::db().run<qint64>([=](SqlConnection &c) -> qint64 {
        const auto bills = _assemble(c,
            selectBills(c,
                QStringLiteral("(userid=? or userid='' ) AND bookid=? AND (type=? OR type=?) AND status!=?"),
                { userId, bookId, 2, 3, 0 }, order, 1),
            false);
        return bills.isEmpty() ? -1 : bills.front().fromid;
    });
}

QCoro::Task<int> BillDao::countBillsByBookId(qint64 bookId)
{
    return DBProvider::db().run<int>([=](SqlConnection &c) {
        const auto rows = c.rawQuery(
            QStringLiteral("SELECT count(id) FROM user_bill WHERE bookid=? AND status!=?"), { bookId, 0 });
        if (rows.empty() || rows.front().empty())
            return 0;
        return parseAsInt<int>(rows.front().begin().value(), 0);
    });
}

// ---- search -----------------------------------------------------------------

QCoro::Task<QList<Bill>> BillDao::search(BillSearchQuery query)
{
    SearchContext context;
    context.loginUserId = loginUserId();
    context.tagEnabled = tagEnabled();
    return DBProvider::db().run<QList<Bill>>([=](SqlConnection &c) {
        QElapsedTimer timer;
        timer.start();
        QList<Bill> out;
        for (qint64 bookId : query.bookIds)
            out.append(_searchInner(c, query, bookId, context));
        qCDebug(lcBillDao).noquote() << "搜索耗时 " + QString::number(timer.elapsed()) + "ms";
        return out;
    });
}

namespace bill_search_where {
// The conditions of one book's search that the table decides, without the
// keyword.
std::pair<QString, QVariantList> ofBook(const BillSearchQuery &q, qint64 bookId, const SearchContext &context)
{
    QString where;
    QVariantList args;
    if (bookId == -1) {
        where = QStringLiteral("userid=? AND bookid=?");
        args << context.loginUserId << -1;
    } else {
        where = QStringLiteral("bookid=?");
        args << bookId;
    }
    if (q.range) {
        where += QStringLiteral(" AND time>=? AND time<=?");
        args << q.range->start << q.range->end;
    }
    if (!q.types.contains(-1) && !q.types.isEmpty()) {
        QStringList parts;
        for (int type : q.types) {
            parts << QStringLiteral(" type=? ");
            args << type;
        }
        where += QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    if (q.source && *q.source != bill_source::kAll) {
        if (*q.source == bill_source::kRepeat) {
            where += QStringLiteral(" AND (platform=? OR platform=?)");
            args << 120 << 1;
        } else if (*q.source == bill_source::kImport) {
            where += QStringLiteral(" AND (platform>? AND platform!=? AND platform!=? AND platform!=?)");
            args << 0 << 120 << 1 << 121;
        } else {
            where += QStringLiteral(" AND platform=? ");
            args << *q.source;
        }
    }
    if (q.money) {
        double m = q.money->first, x = q.money->second;
        if (std::isnan(m))
            m = -1;
        if (std::isnan(x))
            x = -1;
        if (m >= 0 && x < 0) {
            where += QStringLiteral(" AND money>=? ");
            args << m;
        } else if (m < 0 && x > 0) {
            where += QStringLiteral(" AND money<=? ");
            args << x;
        } else if (m >= 0 && x >= m) {
            where += QStringLiteral(" AND money>=? AND money<=? ");
            args << m << x;
        }
    }
    if (q.image) {
        if (*q.image == 1) {
            where += QStringLiteral(" AND images IS NOT NULL AND images!=? ");
            args << QStringLiteral("[]");
        } else if (*q.image == 0) {
            where += QStringLiteral(" AND (images IS NULL OR images==?) ");
            args << QStringLiteral("[]");
        }
    }
    where += QStringLiteral(" AND status!=?");
    args << 0;
    if (q.noAsset) {
        where += QStringLiteral(" AND assetid<=? AND fromid<=? AND targetid<=? ");
        args << 0 << 0 << 0;
    }
    return { where, args };
}
} // namespace bill_search_where

QList<Bill> BillDao::_searchInner(
    SqlConnection &c, const BillSearchQuery &q, qint64 bookId, const SearchContext &context)
{
    auto [where, args] = bill_search_where::ofBook(q, bookId, context);
    const bool hasKeyword = q.keyword && !q.keyword->isEmpty();
    std::optional<KeywordMatch> keyword
        = keywordMatch(c, q.userId, bookId, q.keyword, q.includeSubCategories, context.tagEnabled, q.exact);
    if (keyword) {
        if (const auto condition = keywordCondition(*keyword)) {
            where += QStringLiteral(" AND ") + condition->first;
            args << condition->second;
        }
    }
    // The standard order of the book's rows, so the answer rarely needs a sort.
    QList<Bill> rows = selectBills(c, where, args, dao_sql::buildOrderSQL(billOrderCols(!q.newestFirst)));
    const BillPredicate matcher = keyword ? predicateOf(std::move(*keyword)) : BillPredicate();
    const QSet<QString> tagIds(q.tagIds.cbegin(), q.tagIds.cend());
    const QSet<qint64> assetIds(q.assetIds.cbegin(), q.assetIds.cend());
    AssembleOptions assemble;
    assemble.loadParentCategory = true;
    assemble.filter = [&](const Bill &b) {
        if (!assetIds.isEmpty() && !assetIds.contains(b.assetid) && !assetIds.contains(b.fromid)
            && !assetIds.contains(b.targetid))
            return false;
        if (!q.includeNotCount && b.isNotCount())
            return false;
        if (!q.includeNotBudget && b.isNotBudget())
            return false;
        if (!tagIds.isEmpty() && !billMatchesTags(b, tagIds, q.tagMode))
            return false;
        if (!hasKeyword)
            return true;
        return matcher ? matcher(b) : false;
    };
    QList<Bill> bills = _assemble(c, std::move(rows), true, assemble);
    sortBillsByTime(bills, q.newestFirst);
    return bills;
}

BillPredicate BillDao::_buildSearchDBFilter(SqlConnection &c, const QString &userId, qint64 bookId,
    const std::optional<QString> &keyword, bool includeSubCategories, bool tagEnabled, bool exactSearch)
{
    auto m = keywordMatch(c, userId, bookId, keyword, includeSubCategories, tagEnabled, exactSearch);
    if (!m)
        return {};
    return predicateOf(std::move(*m));
}

QSet<qint64> BillDao::_searchCategoryIds(
    SqlConnection &c, const QString &userId, qint64 bookId, const QString &keyword, bool includeSubCategories)
{
    // The keyword is matched literally: its own % and _ are no wildcards.
    const QString like = containsPattern(keyword);
    const auto rows = bookId == -1
        ? c.rawQuery(
            QStringLiteral("SELECT id, parentid, level, type FROM category WHERE userid=? AND bookid=? AND "
                           "name LIKE ? ESCAPE '\\'"),
            { userId, -1, like })
        : c.rawQuery(
            QStringLiteral(
                "SELECT id, parentid, level, type FROM category WHERE bookid=? AND name LIKE ? ESCAPE '\\'"),
            { bookId, like });
    QSet<qint64> ids;
    for (const Json &row : rows) {
        const qint64 id = parseAsInt(row["id"], 0);
        if (includeSubCategories && parseAsInt(row["level"], 1) == 1
            && parseAsInt(row["parentid"], -1) == -1) {
            for (const Json &sub : c.rawQuery(
                     QStringLiteral("SELECT id, name FROM category WHERE parentid=? AND level=?"), { id, 2 }))
                ids.insert(parseAsInt(sub["id"], 0));
        }
        ids.insert(id);
    }
    return ids;
}

std::optional<QSet<QString>> BillDao::_searchTags(
    SqlConnection &c, const QString &userId, const QString &keyword)
{
    if (keyword.isEmpty())
        return std::nullopt;
    QSet<QString> ids;
    for (const Json &row :
        c.rawQuery(QStringLiteral("SELECT id FROM bill_tags8 WHERE userid=? AND name LIKE ? ESCAPE '\\'"),
            { userId, containsPattern(keyword) }))
        if (row["id"].is_string())
            ids.insert(fromStd(row["id"].get<std::string>()));
    return ids;
}

// ---- search a page at a time ------------------------------------------------

QDate billMonthKey(qint64 time)
{
    const QDate day = fromSeconds(time).date();
    return QDate(day.year(), day.month(), 1);
}

namespace bill_search_pages {

using BookConditions = QList<QPair<QString, QVariantList>>;

QString orderOf(bool newestFirst)
{
    return newestFirst ? QStringLiteral("time DESC, packid DESC, id DESC")
                       : QStringLiteral("time ASC, packid ASC, id ASC");
}

void addTo(BillTypeSum &s, qint64 count, double positive, double total)
{
    s.count += count;
    s.positive = Decimal::add(s.positive, positive);
    s.total = Decimal::add(s.total, total);
}

// The plain rows' sums per type: the rows whose figures are their type and
// amount alone. Per book, with the book's own condition and the row kind
// word for word, SQLite reads the sums index alone (the rows the home sums
// and the other plain ones, each kind in type order) instead of working the
// kind out for every row.
// With a keyword's condition (`richOf` given: each book's rich rows without
// it), the plain rows are those not among the rich ones: the sums index
// holds no remark, and working the mark out for every candidate of the
// book and time index would cost more than the rich rows' ids. `richMore`
// narrows those rich rows as `more` narrows the rows (the same when empty).
BillTypeSums plainSums(SqlConnection &c, const BookConditions &books, const QString &more = QString(),
    const QVariantList &moreArgs = {}, const BookConditions &richOf = {}, const QString &richMore = QString())
{
    BillTypeSums sums;
    for (qsizetype i = 0; i < books.size(); ++i) {
        const auto &[where, bookArgs] = books.at(i);
        QVariantList args = bookArgs;
        args << moreArgs;
        QStringList kinds { billRowKindIs(BillRowKind::Summed), billRowKindIs(BillRowKind::Plain) };
        if (i < richOf.size()) {
            kinds = { QStringLiteral(" AND id NOT IN (SELECT id FROM ") + QLatin1String(kBillsBySums)
                + QStringLiteral(" WHERE (") + richOf.at(i).first + QStringLiteral(")")
                + (richMore.isEmpty() ? more : richMore) + billRowKindIs(BillRowKind::Rich)
                + QLatin1Char(')') };
            args << richOf.at(i).second << moreArgs;
        }
        for (const QString &mark : std::as_const(kinds)) {
            QSqlQuery q = c.cursor(
                QStringLiteral("SELECT type, count(*), total(CASE WHEN money>0 THEN money "
                               "ELSE 0 END), total(money) FROM %1 WHERE (")
                        .arg(i < richOf.size() ? QStringLiteral("user_bill") : QLatin1String(kBillsBySums))
                    + where + QLatin1Char(')') + more + mark + QStringLiteral(" GROUP BY type"),
                args);
            while (q.next())
                addTo(sums[q.value(0).toInt()], q.value(1).toLongLong(), q.value(2).toDouble(),
                    q.value(3).toDouble());
        }
    }
    return sums;
}

// Every rich row of the books, read whole, each book's from the sums index.
QList<Bill> richRows(SqlConnection &c, const BookConditions &books)
{
    const QString rich = billRowKindIs(BillRowKind::Rich);
    QList<Bill> rows;
    for (const auto &[where, args] : books)
        rows.append(BillDao::selectBills(c,
            QStringLiteral("id IN (SELECT id FROM ") + QLatin1String(kBillsBySums)
                + QStringLiteral(" WHERE (") + where + QLatin1Char(')') + rich + QLatin1Char(')'),
            args));
    return rows;
}

struct RowKey {
    std::optional<qint64> time;
    std::optional<qint64> packId;
    qint64 id;
};

// The table's order: a missing value below every value.
int compareKeyPart(const std::optional<qint64> &a, const std::optional<qint64> &b)
{
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

bool keyBefore(const RowKey &a, const RowKey &b, bool newestFirst)
{
    int c = compareKeyPart(a.time, b.time);
    if (c == 0)
        c = compareKeyPart(a.packId, b.packId);
    if (c == 0)
        c = a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
    return newestFirst ? c > 0 : c < 0;
}

// The condition "after this column's value, or equal and `rest`", a missing
// value being the least; its arguments are appended to `args`.
QString afterPart(const QString &col, const std::optional<qint64> &v, bool desc, const QString &rest,
    const QVariantList &restArgs, QVariantList &args)
{
    if (!v) {
        args << restArgs;
        return desc ? QStringLiteral("(") + col + QStringLiteral(" IS NULL AND ") + rest + QLatin1Char(')')
                    : QStringLiteral("(") + col + QStringLiteral(" IS NOT NULL OR (") + col
                + QStringLiteral(" IS NULL AND ") + rest + QStringLiteral("))");
    }
    args << *v << *v << restArgs;
    return desc ? QStringLiteral("(") + col + QStringLiteral("<? OR ") + col + QStringLiteral(" IS NULL OR (")
            + col + QStringLiteral("=? AND ") + rest + QStringLiteral("))")
                : QStringLiteral("(") + col + QStringLiteral(">? OR (") + col + QStringLiteral("=? AND ")
            + rest + QStringLiteral("))");
}

// The sort keys of the next rows in display order, each book's from its
// index, merged. Keys come first: a row the reader refuses still moves the
// next read past it.
std::vector<RowKey> keysAfter(SqlConnection &c, const BillSearchRowsQuery &from, int rows)
{
    std::vector<RowKey> keys;
    for (const auto &[bookWhere, bookArgs] : from.books) {
        QString where = QStringLiteral("(") + bookWhere + QLatin1Char(')');
        QVariantList args = bookArgs;
        if (from.started) {
            const bool desc = from.newestFirst;
            QVariantList packArgs;
            const QString pack = afterPart(QStringLiteral("packid"), from.packId, desc,
                desc ? QStringLiteral("id<?") : QStringLiteral("id>?"), { from.id }, packArgs);
            where += QStringLiteral(" AND ")
                + afterPart(QStringLiteral("time"), from.time, desc, pack, packArgs, args);
        }
        QSqlQuery q = c.cursor(QStringLiteral("SELECT time, packid, id FROM user_bill WHERE ") + where
                + QStringLiteral(" ORDER BY ") + orderOf(from.newestFirst) + QStringLiteral(" LIMIT ")
                + QString::number(rows),
            args);
        const auto opt = [&q](int i) {
            const QVariant v = q.value(i);
            return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
        };
        while (q.next())
            keys.push_back({ opt(0), opt(1), q.value(2).toLongLong() });
    }
    std::sort(keys.begin(), keys.end(),
        [&](const RowKey &a, const RowKey &b) { return keyBefore(a, b, from.newestFirst); });
    if (keys.size() > size_t(rows))
        keys.resize(size_t(rows));
    return keys;
}

QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// The bills of these ids in this order, whole, with categories, tags and
// sub-bills (read in batches, so a long reload stays within SQLite's
// limit of bound values).
QList<Bill> wholeBills(SqlConnection &c, const QList<qint64> &ids)
{
    const QHash<qint64, Bill> read = BillDao::_getBillsInBatches(c, ids);
    QList<Bill> bills;
    bills.reserve(read.size());
    for (qint64 id : ids)
        if (const auto it = read.constFind(id); it != read.cend())
            bills.append(*it);
    AssembleOptions assemble;
    assemble.loadParentCategory = true;
    return BillDao::_assemble(c, std::move(bills), true, assemble);
}

// The plain sums of each month of `bills` that is not in `known` yet,
// through `sumsOf(start, end)`.
template<typename Sums>
void addMonthSums(const QList<Bill> &bills, QSet<QDate> &known, QHash<QDate, BillTypeSums> &into, Sums sumsOf)
{
    for (const Bill &b : bills) {
        const QDate month = billMonthKey(b.time);
        if (known.contains(month))
            continue;
        known.insert(month);
        const QDate after = month.addMonths(1);
        into.insert(month,
            sumsOf(
                localSeconds(month.year(), month.month(), 1), localSeconds(after.year(), after.month(), 1)));
    }
}

// The slice's rows, the next key and the plain sums of their new months.
// The next rows after `from` and the key after them.
void readRowsAfter(SqlConnection &c, BillSearchSlice &out, const BillSearchRowsQuery &from, int rows)
{
    // One key more than asked tells whether there are more.
    std::vector<RowKey> keys = keysAfter(c, from, rows + 1);
    out.hasMore = keys.size() > size_t(rows);
    if (out.hasMore)
        keys.resize(size_t(rows));
    out.next = from;
    if (!keys.empty()) {
        out.next.started = true;
        out.next.time = keys.back().time;
        out.next.packId = keys.back().packId;
        out.next.id = keys.back().id;
        QList<qint64> ids;
        for (const RowKey &k : keys)
            ids << k.id;
        out.bills = wholeBills(c, ids);
    }
}

// The figures of one month of the rows `from` reads: its plain sums, and
// with `richByMonth` its rich rows.
void addMonthFigures(SqlConnection &c, const BillSearchRowsQuery &from, QDate month, BillSearchSlice &out)
{
    const QDate after = month.addMonths(1);
    const qint64 start = localSeconds(month.year(), month.month(), 1);
    const qint64 end = localSeconds(after.year(), after.month(), 1);
    const QString inMonth = QStringLiteral(" AND time>=? AND time<?");
    // The month's rich rows are sought in the sums index by their kind and
    // book, their times tested there: on the plain time range SQLite 3.40
    // skips through every kind, book and type of that index instead, and
    // works each row's kind out again from the table.
    const QString richInMonth = QStringLiteral(" AND +time>=? AND +time<?");
    if (from.richByMonth) {
        BookConditions monthBooks = from.books;
        for (auto &[where, args] : monthBooks) {
            where = QStringLiteral("(") + where + QLatin1Char(')') + richInMonth;
            args << start << end;
        }
        AssembleOptions subBills;
        out.richMonthBills.insert(month, BillDao::_assemble(c, richRows(c, monthBooks), false, subBills));
    }
    out.plainMonthSums.insert(
        month, plainSums(c, from.books, inMonth, { start, end }, from.richOf, richInMonth));
}

// The rows after `from` and the figures of their new months; with
// `monthsLater` those months are only named, for a read of their own.
void fillRows(SqlConnection &c, BillSearchSlice &out, const BillSearchRowsQuery &from, int rows,
    bool monthsLater = false)
{
    readRowsAfter(c, out, from, rows);
    for (const Bill &b : std::as_const(out.bills)) {
        const QDate month = billMonthKey(b.time);
        if (out.next.knownMonths.contains(month))
            continue;
        out.next.knownMonths.insert(month);
        if (monthsLater)
            out.monthsLater << month;
        else
            addMonthFigures(c, from, month, out);
    }
}

// The sums of the plain matches among [begin, end).
BillTypeSums sumsOfMatches(const BillSearchMatch *begin, const BillSearchMatch *end)
{
    BillTypeSums sums;
    for (const BillSearchMatch *m = begin; m != end; ++m)
        if (m->plain)
            addTo(sums[m->type], 1, m->money > 0 ? m->money : 0, m->money);
    return sums;
}

// The next rows of a keyword search from its matches.
BillMatchedSlice matchedRows(SqlConnection &c, const BillSearchMatches &from, int rows)
{
    BillMatchedSlice out;
    const std::vector<BillSearchMatch> &all = *from.rows;
    const size_t begin = std::min(size_t(std::max<qsizetype>(from.position, 0)), all.size());
    const size_t end = std::min(begin + size_t(std::max(rows, 0)), all.size());
    out.next = from;
    out.next.position = qsizetype(end);
    out.slice.hasMore = out.next.hasMore();
    QList<qint64> ids;
    for (size_t i = begin; i < end; ++i)
        ids << all[i].id;
    if (!ids.isEmpty())
        out.slice.bills = wholeBills(c, ids);
    // The matches are in time order, so a month's are one run of them.
    const bool desc = from.newestFirst;
    const auto before = [desc](qint64 t) {
        return [t, desc](const BillSearchMatch &m) { return desc ? m.time >= t : m.time < t; };
    };
    addMonthSums(
        out.slice.bills, out.next.knownMonths, out.slice.plainMonthSums, [&](qint64 start, qint64 stop) {
            const auto first = std::partition_point(all.begin(), all.end(), before(desc ? stop : start));
            const auto last = std::partition_point(first, all.end(), before(desc ? start : stop));
            return sumsOfMatches(all.data() + (first - all.begin()), all.data() + (last - all.begin()));
        });
    return out;
}

// Whether the file has the remark index (an engine without the full-text
// module goes without it), brought up to date for the search that reads it.
bool hasRemarkIndex(SqlConnection &c)
{
    if (!c.cursor(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='user_bill_text'"))
             .next())
        return false;
    remark_tokenizer::catchUp(c);
    return true;
}

// A book's rows that meet `condition` in the book and category index.
QString onBookCategoryIndex(const QString &condition)
{
    return QStringLiteral("SELECT id FROM user_bill WHERE bookid=? AND ")
        + QLatin1String(DbSchema::kBookCategoryRows) + QStringLiteral(" AND ") + condition;
}

// A book's rows whose remark is no text (nor none), which the remark index
// does not hold.
QString oddRemarksOfBook()
{
    return QStringLiteral("SELECT id FROM user_bill WHERE bookid=? AND ")
        + QLatin1String(DbSchema::kOddRemarkRows);
}

// A keyword whose tests are its amount and the remark alone finds its
// candidates through indexes instead of a scan of the book: the remarks
// that hold it through the remark index (the remarks that are no texts,
// which it does not hold, through their own), and the amount's range under
// each of the book's categories in the book and category index, since a
// book holds far fewer distinct categories than rows; a book with more of
// them than stepping through pays for has the amounts of its rows scanned
// in that index. None (the book's rows are scanned) without the remark
// index, or with more candidates than reading them one by one pays for.
constexpr int kMaxDistinctCategories = 4000;
std::atomic<qint64> g_maxIndexedCandidates { 50000 };
constexpr qsizetype kValuesPerStatement = 500;

std::optional<QList<qint64>> indexedCandidates(
    SqlConnection &c, const KeywordMatch &m, qint64 bookId, const QString &where, const QVariantList &args)
{
    if (!m.amountText || !m.categoryIds.isEmpty() || (m.tagIds && !m.tagIds->isEmpty())
        || !(std::fabs(m.amount) < 1e12))
        return std::nullopt;
    const auto query = hasRemarkIndex(c) ? remark_tokenizer::matchQuery(m.keyword) : std::nullopt;
    if (!query)
        return std::nullopt;
    QSet<qint64> ids;
    const auto collect = [&](const QString &sql, const QVariantList &values) {
        QSqlQuery q = c.cursor(sql, values);
        while (q.next())
            ids.insert(q.value(0).toLongLong());
        return ids.size() <= g_maxIndexedCandidates.load();
    };
    // A currency record's amount: the plain rows hold none.
    const auto currencyRecords = [&] {
        return collect(QStringLiteral("SELECT id FROM ") + QLatin1String(kBillsBySums)
                + QStringLiteral(" WHERE (") + where + QLatin1Char(')') + billRowKindIs(BillRowKind::Rich)
                + QStringLiteral(" AND instr(extra, 'sv')>0"),
            args);
    };
    const auto sortedIds = [&ids] {
        QList<qint64> sorted(ids.cbegin(), ids.cend());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    };
    const QVariantList range { m.amount - 0.011, m.amount + 0.011 };
    const QString inRange = QStringLiteral("money>=? AND money<=?");
    // Every book's remarks that hold the keyword: the book's condition
    // takes its own. A keyword that many remarks hold (a digit or two) has
    // the book's remarks and amounts scanned in the book and time index,
    // which holds both, instead: an amount holds digits, a sign and a point
    // alone, which have no other case.
    if (!collect(QStringLiteral("SELECT rowid FROM user_bill_text WHERE user_bill_text MATCH ? LIMIT ?"),
            { *query, g_maxIndexedCandidates.load() + 1 })) {
        ids.clear();
        if (!collect(QStringLiteral("SELECT id FROM user_bill WHERE bookid=? AND (instr(remark, ?)>0 OR (")
                    + inRange + QStringLiteral("))"),
                QVariantList { bookId, m.keyword } << range)
            || !collect(oddRemarksOfBook(), { bookId }))
            return std::nullopt;
        return currencyRecords() ? std::optional(sortedIds()) : std::nullopt;
    }
    if (!collect(oddRemarksOfBook(), { bookId }))
        return std::nullopt;
    // The distinct categories, each found by one step of the index, in its
    // order whatever their types (min passes the rows without one by).
    const QString step = QStringLiteral("SELECT min(cateid) FROM user_bill WHERE bookid=? AND ")
        + QLatin1String(DbSchema::kBookCategoryRows);
    QSqlQuery d = c.cursor(QStringLiteral("WITH RECURSIVE r(v) AS (SELECT (%1) UNION ALL SELECT (%1 AND "
                                          "cateid>r.v) FROM r WHERE r.v IS NOT NULL LIMIT ?) SELECT v FROM r "
                                          "WHERE v IS NOT NULL")
                               .arg(step),
        { bookId, bookId, kMaxDistinctCategories + 2 });
    QVariantList categories;
    while (d.next())
        categories << d.value(0);
    if (categories.size() <= kMaxDistinctCategories) {
        for (qsizetype from = 0; from < categories.size(); from += kValuesPerStatement) {
            const QVariantList slice = categories.mid(from, kValuesPerStatement);
            if (!collect(onBookCategoryIndex(QStringLiteral("cateid IN (") + marks(slice.size())
                             + QStringLiteral(") AND ") + inRange),
                    QVariantList { bookId } << slice << range))
                return std::nullopt;
        }
        if (!collect(onBookCategoryIndex(QStringLiteral("cateid IS NULL AND ") + inRange),
                QVariantList { bookId } << range))
            return std::nullopt;
    } else if (!collect(onBookCategoryIndex(inRange), QVariantList { bookId } << range)) {
        return std::nullopt;
    }
    return currencyRecords() ? std::optional(sortedIds()) : std::nullopt;
}

// The tested fields of the candidates of these ids under the book's
// condition, as `forEachSearchFields` gives them; false where that reader
// refuses a row.
bool forEachCandidate(SqlConnection &c, const QString &where, const QVariantList &args,
    const QList<qint64> &ids, const std::function<void(const Bill &)> &each)
{
    for (qsizetype from = 0; from < ids.size(); from += kValuesPerStatement) {
        const QList<qint64> slice = ids.mid(from, kValuesPerStatement);
        QVariantList all = args;
        for (qint64 id : slice)
            all << id;
        if (!BillDao::forEachSearchFields(c,
                QStringLiteral("(") + where + QStringLiteral(") AND id IN (") + marks(slice.size())
                    + QLatin1Char(')'),
                all, each))
            return false;
    }
    return true;
}

// The ids of a book's rows that can meet the keyword's exact condition,
// each of its tests answered by an index: the tags' rows by the tag table,
// the categories' by the book and category index, the matching remarks' by
// the remark index (the remarks that are no texts, which it does not hold,
// by their own). The condition itself still decides among them. None when
// reading the rows one by one would cost more than the book's scan (more
// than `most` candidates), or without the remark index.
constexpr qint64 kMaxSummedCandidates = 16000;
// Past this many in a book, its first rows are found sooner in its order.
std::atomic<qint64> g_maxPageCandidates { 2000 };

std::optional<std::pair<QString, QVariantList>> keywordCandidates(
    SqlConnection &c, const KeywordMatch &m, qint64 bookId, qint64 most = kMaxSummedCandidates)
{
    QStringList parts;
    QVariantList args;
    qint64 count = 0;
    // Counted no further than the limit: a keyword matching half the book
    // is told apart at the limit's cost.
    const auto add = [&](const QString &part, const QVariantList &partArgs) {
        QSqlQuery n = c.cursor(QStringLiteral("SELECT count(*) FROM (") + part + QStringLiteral(" LIMIT ")
                + QString::number(most + 1 - count) + QLatin1Char(')'),
            partArgs);
        if (n.next())
            count += n.value(0).toLongLong();
        parts << part;
        args << partArgs;
        return count <= most;
    };
    if (!m.categoryIds.isEmpty()) {
        QVariantList ids { bookId };
        for (qint64 id : m.categoryIds)
            ids << id;
        if (!add(onBookCategoryIndex(
                     QStringLiteral("cateid IN (") + marks(m.categoryIds.size()) + QLatin1Char(')')),
                ids))
            return std::nullopt;
    }
    if (m.tagIds && !m.tagIds->isEmpty()) {
        QVariantList ids { bookId };
        for (const QString &id : *m.tagIds)
            ids << id;
        if (!add(QStringLiteral("SELECT billid FROM user_bill_tag WHERE bookid=? AND tagid IN (")
                    + marks(m.tagIds->size()) + QLatin1Char(')'),
                ids))
            return std::nullopt;
    }
    const auto query = hasRemarkIndex(c) ? remark_tokenizer::matchQuery(m.keyword) : std::nullopt;
    if (!query)
        return std::nullopt;
    // Every book's matching remarks: the book's condition takes its own.
    if (!add(QStringLiteral("SELECT rowid FROM user_bill_text WHERE user_bill_text MATCH ?"), { *query })
        || !add(oddRemarksOfBook(), { bookId }))
        return std::nullopt;
    return std::make_pair(
        QStringLiteral("id IN (") + parts.join(QStringLiteral(" UNION ALL ")) + QLatin1Char(')'), args);
}

// The ids of a book's rows that can match the keyword, through the indexes
// as `keywordCandidates` finds them, sorted; none where the remark index
// is missing or they are more than reading them one by one pays for. Not
// for an amount (`indexedCandidates` finds those).
std::optional<QList<qint64>> remarkIndexCandidates(SqlConnection &c, const KeywordMatch &m, qint64 bookId)
{
    if (m.amountText || !hasRemarkIndex(c))
        return std::nullopt;
    const auto part = keywordCandidates(c, m, bookId, g_maxIndexedCandidates.load());
    if (!part)
        return std::nullopt;
    QSet<qint64> ids;
    QSqlQuery q = c.cursor(QStringLiteral("SELECT id FROM user_bill WHERE ") + part->first, part->second);
    while (q.next())
        ids.insert(q.value(0).toLongLong());
    QList<qint64> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Every bill a keyword matches among the rows the books' conditions select,
// in display order; the rich ones whole (no categories) into `rich`. The
// keyword is matched exactly as the whole search matches it.
std::vector<BillSearchMatch> keywordMatches(SqlConnection &c, const BillSearchQuery &q,
    const SearchContext &context, const BookConditions &books, QList<Bill> &rich)
{
    const QString richMark = billRowKindIs(BillRowKind::Rich);
    std::vector<BillSearchMatch> out;
    for (qsizetype i = 0; i < books.size() && i < q.bookIds.size(); ++i) {
        auto [where, args] = books.at(i);
        // The book's rich rows from the sums index; the keyword's condition
        // would make SQLite scan the candidates a second time.
        QSet<qint64> richIds;
        QSqlQuery r = c.cursor(QStringLiteral("SELECT id FROM ") + QLatin1String(kBillsBySums)
                + QStringLiteral(" WHERE (") + where + QLatin1Char(')') + richMark,
            args);
        while (r.next())
            richIds.insert(r.value(0).toLongLong());
        std::optional<KeywordMatch> keyword = keywordMatch(
            c, q.userId, q.bookIds.at(i), q.keyword, q.includeSubCategories, context.tagEnabled, q.exact);
        if (!keyword)
            continue;
        std::optional<QList<qint64>> candidates
            = indexedCandidates(c, *keyword, q.bookIds.at(i), where, args);
        if (!candidates)
            candidates = remarkIndexCandidates(c, *keyword, q.bookIds.at(i));
        const QString bookWhere = where;
        const QVariantList bookArgs = args;
        if (const auto condition = keywordCondition(*keyword)) {
            where += QStringLiteral(" AND ") + condition->first;
            args << condition->second;
        }
        const BillPredicate matches = predicateOf(std::move(*keyword));
        // The candidates' tested fields alone; the rich matches are read
        // whole afterwards, by the same reader as the whole read.
        const size_t firstOfBook = out.size();
        QList<qint64> richMatched;
        const auto take = [&](const Bill &b) {
            if (!matches(b))
                return;
            const bool plain = !richIds.contains(b.id);
            out.push_back({ b.id, b.time, b.packId, b.type, b.money, plain });
            if (!plain)
                richMatched << b.id;
        };
        const bool fields = candidates ? forEachCandidate(c, bookWhere, bookArgs, *candidates, take)
                                       : BillDao::forEachSearchFields(c, where, args, take);
        if (!fields) {
            out.resize(firstOfBook);
            for (Bill &b : BillDao::selectBills(c, where, args)) {
                if (!matches(b))
                    continue;
                const bool plain = !richIds.contains(b.id);
                out.push_back({ b.id, b.time, b.packId, b.type, b.money, plain });
                if (!plain)
                    rich.append(std::move(b));
            }
            continue;
        }
        if (richMatched.isEmpty())
            continue;
        QHash<qint64, Bill> read = BillDao::_getBillsInBatches(c, richMatched);
        for (qint64 id : std::as_const(richMatched))
            if (auto it = read.find(id); it != read.end())
                rich.append(std::move(it.value()));
        // A row the whole reader refuses is no match, as in the whole read.
        if (read.size() < richMatched.size())
            out.erase(std::remove_if(out.begin() + qsizetype(firstOfBook), out.end(),
                          [&read](const BillSearchMatch &m) { return !m.plain && !read.contains(m.id); }),
                out.end());
    }
    // The order of Bill::sortByTime, as the whole search's list sorts.
    const bool desc = q.newestFirst;
    std::sort(out.begin(), out.end(), [desc](const BillSearchMatch &a, const BillSearchMatch &b) {
        const auto key = [](const BillSearchMatch &m) { return std::tie(m.time, m.packId, m.id); };
        return desc ? key(b) < key(a) : key(a) < key(b);
    });
    return out;
}

// Each book's condition with the narrowing by accounts, categories and
// members, exactly as the in-memory narrowing.
BookConditions bookConditions(
    const BillSearchQuery &q, const BillSearchNarrowing &narrowing, const SearchContext &context)
{
    QString narrow;
    QVariantList narrowArgs;
    if (!q.assetIds.isEmpty()) {
        const QString in = QStringLiteral(" IN (") + marks(q.assetIds.size()) + QLatin1Char(')');
        narrow += QStringLiteral(" AND (ifnull(assetid,-1)") + in + QStringLiteral(" OR ifnull(fromid,-1)")
            + in + QStringLiteral(" OR ifnull(targetid,-1)") + in + QLatin1Char(')');
        for (int side = 0; side < 3; ++side)
            for (qint64 id : q.assetIds)
                narrowArgs << id;
    }
    if (narrowing.categoryIds) {
        narrow
            += QStringLiteral(" AND cateid IN (") + marks(narrowing.categoryIds->size()) + QLatin1Char(')');
        for (qint64 id : *narrowing.categoryIds)
            narrowArgs << id;
    }
    if (!narrowing.memberIds.isEmpty()) {
        narrow += QStringLiteral(" AND userid IN (") + marks(narrowing.memberIds.size()) + QLatin1Char(')');
        for (const QString &id : narrowing.memberIds)
            narrowArgs << id;
    }
    BookConditions books;
    for (qint64 bookId : q.bookIds) {
        auto [where, bookArgs] = bill_search_where::ofBook(q, bookId, context);
        where += narrow;
        bookArgs << narrowArgs;
        books.append({ where, bookArgs });
    }
    return books;
}

// The first rows and the whole figures of a search the books' conditions
// decide alone.
BillSearchSlice tableFirstRows(SqlConnection &c, BookConditions books, bool newestFirst, int rows,
    BookConditions richOf = {}, bool totalsLater = false, BookConditions sums = {})
{
    BillSearchSlice out;
    out.next.newestFirst = newestFirst;
    out.next.books = std::move(books);
    out.next.richOf = std::move(richOf);
    out.next.sums = std::move(sums);
    QStringList parts;
    for (const auto &[where, bookArgs] : std::as_const(out.next.books)) {
        parts << QStringLiteral("(") + where + QLatin1Char(')');
        out.next.args << bookArgs;
    }
    out.next.where = QStringLiteral("(") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    out.next.richByMonth = totalsLater;
    out.totalsLater = totalsLater;
    if (!totalsLater) {
        const BookConditions &whole = out.next.sums.isEmpty() ? out.next.books : out.next.sums;
        out.plainSums = plainSums(c, whole, QString(), {}, out.next.richOf);
        AssembleOptions subBills;
        out.richBills = BillDao::_assemble(c, richRows(c, whole), false, subBills);
    }
    fillRows(c, out, BillSearchRowsQuery(out.next), rows, totalsLater);
    return out;
}

// Each book's condition with the keyword's, when the keyword's condition
// is its match in every book; `keywords` gets each book's match, from which
// `keywordSums` finds the ids the totals read.
std::optional<BookConditions> exactKeywordBooks(SqlConnection &c, const BillSearchQuery &q,
    const BillSearchNarrowing &narrowing, const SearchContext &context, BookConditions &richOf,
    std::vector<KeywordMatch> &keywords)
{
    BookConditions books = bookConditions(q, narrowing, context);
    richOf = books;
    keywords.clear();
    for (qsizetype i = 0; i < books.size(); ++i) {
        std::optional<KeywordMatch> keyword = keywordMatch(
            c, q.userId, q.bookIds.at(i), q.keyword, q.includeSubCategories, context.tagEnabled, q.exact);
        if (!keyword)
            return std::nullopt;
        const auto condition = exactKeywordCondition(*keyword, q.exact);
        if (!condition)
            return std::nullopt;
        books[i].first += QStringLiteral(" AND ") + condition->first;
        books[i].second << condition->second;
        keywords.push_back(std::move(*keyword));
    }
    return books;
}

// Each book's condition for the totals: the ids that can match where an
// index finds them, the book's keyword condition where it does not.
BookConditions keywordSums(SqlConnection &c, const BookConditions &books,
    const std::vector<KeywordMatch> &keywords, const QList<qint64> &bookIds)
{
    BookConditions sums;
    for (qsizetype i = 0; i < books.size(); ++i) {
        if (const auto ids = keywordCandidates(c, keywords.at(size_t(i)), bookIds.at(i)))
            sums.append({ books[i].first + QStringLiteral(" AND ") + ids->first,
                QVariantList(books[i].second) << ids->second });
        else
            sums.append(books[i]);
    }
    return sums;
}

// Whether the remark index and the others give every book's candidates of
// the keyword, and few: reading them all, and matching them in memory,
// then costs less than walking a book's order for the first rows and its
// months' sums for the rows found.
bool fewCandidates(SqlConnection &c, const std::vector<KeywordMatch> &keywords, const QList<qint64> &bookIds)
{
    if (keywords.empty() || size_t(bookIds.size()) != keywords.size() || g_maxPageCandidates.load() <= 0
        || !hasRemarkIndex(c))
        return false;
    for (size_t i = 0; i < keywords.size(); ++i)
        if (keywords[i].amountText
            || !keywordCandidates(c, keywords[i], bookIds.at(qsizetype(i)), g_maxPageCandidates.load()))
            return false;
    return true;
}

} // namespace bill_search_pages

struct BillSearchKeywordBooks {
    std::vector<KeywordMatch> matches;
    QList<qint64> bookIds;
};

bool BillDao::tableDecidesSearch(const BillSearchQuery &q)
{
    return !(q.keyword && !q.keyword->isEmpty()) && q.tagIds.isEmpty() && q.includeNotCount
        && q.includeNotBudget;
}

QCoro::Task<BillSearchSlice> BillDao::searchFirstRows(
    BillSearchQuery query, BillSearchNarrowing narrowing, int rows)
{
    SearchContext context;
    context.loginUserId = loginUserId();
    context.tagEnabled = tagEnabled();
    return DBProvider::db().run<BillSearchSlice>(
        [=](SqlConnection &c) { return _searchFirstRows(c, query, narrowing, context, rows); });
}

QCoro::Task<BillSearchSlice> BillDao::searchNextRows(BillSearchRowsQuery from, int rows)
{
    return DBProvider::db().run<BillSearchSlice>(
        [=](SqlConnection &c) { return _searchNextRows(c, from, rows); });
}

BillSearchSlice BillDao::_searchFirstRows(SqlConnection &c, const BillSearchQuery &q,
    const BillSearchNarrowing &narrowing, const SearchContext &context, int rows)
{
    using namespace bill_search_pages;
    if (q.bookIds.isEmpty() || !tableDecidesSearch(q)) {
        BillSearchSlice out;
        out.next.newestFirst = q.newestFirst;
        return out;
    }
    return tableFirstRows(c, bookConditions(q, narrowing, context), q.newestFirst, rows);
}

BillSearchSlice BillDao::_searchNextRows(SqlConnection &c, const BillSearchRowsQuery &from, int rows)
{
    BillSearchSlice out;
    bill_search_pages::fillRows(c, out, from, rows);
    return out;
}

BillSearchRowsQuery BillDao::pageQueryByTime(
    const QString &userId, const QList<qint64> &bookIds, BillTimeRange range, bool sortByTimeDesc)
{
    BillSearchRowsQuery q;
    q.newestFirst = sortByTimeDesc;
    for (qint64 bookId : bookIds) {
        if (bookId == -1)
            q.books.append(
                { QStringLiteral(
                      "(userid=? OR userid='') AND bookid=? AND time>=? AND time<=? AND status!=?"),
                    { userId, -1, range.start, range.end, 0 } });
        else
            q.books.append({ QStringLiteral("bookid=? AND time>=? AND time<=? AND status!=?"),
                { bookId, range.start, range.end, 0 } });
    }
    return q;
}

BillSearchSlice BillDao::_listPageByTime(SqlConnection &c, const BillSearchRowsQuery &from, int rows)
{
    BillSearchSlice out;
    bill_search_pages::readRowsAfter(c, out, from, rows);
    return out;
}

QCoro::Task<BillSearchSlice> BillDao::listPageByTime(QString userId, QList<qint64> bookIds,
    BillTimeRange range, bool sortByTimeDesc, std::optional<BillSearchRowsQuery> after, int rows)
{
    const BillSearchRowsQuery from = after ? *after : pageQueryByTime(userId, bookIds, range, sortByTimeDesc);
    return DBProvider::db().run<BillSearchSlice>(
        [=](SqlConnection &c) { return _listPageByTime(c, from, rows); });
}

namespace bill_search_matches {

QCoro::Task<BillMatchedSlice> firstRows(BillSearchQuery query, BillSearchNarrowing narrowing, int rows)
{
    SearchContext context;
    context.loginUserId = BillDao::loginUserId();
    context.tagEnabled = BillDao::tagEnabled();
    return DBProvider::db().run<BillMatchedSlice>(
        [=](SqlConnection &c) { return _firstRows(c, query, narrowing, context, rows); });
}

QCoro::Task<BillMatchedSlice> nextRows(BillSearchMatches from, int rows)
{
    return DBProvider::db().run<BillMatchedSlice>([=](SqlConnection &c) { return _nextRows(c, from, rows); });
}

BillMatchedSlice _firstRows(SqlConnection &c, const BillSearchQuery &q, const BillSearchNarrowing &narrowing,
    const SearchContext &context, int rows)
{
    using namespace bill_search_pages;
    BillMatchedSlice out;
    out.next.newestFirst = q.newestFirst;
    out.next.rows = std::make_shared<const std::vector<BillSearchMatch>>();
    const bool keyword = q.keyword && !q.keyword->isEmpty();
    if (q.bookIds.isEmpty() || !keyword || !q.tagIds.isEmpty() || !q.includeNotCount || !q.includeNotBudget)
        return out;
    BookConditions richOf;
    std::vector<KeywordMatch> keywords;
    std::optional<BookConditions> books = exactKeywordBooks(c, q, narrowing, context, richOf, keywords);
    if (books && fewCandidates(c, keywords, q.bookIds))
        books.reset();
    if (books) {
        BookConditions sums = keywordSums(c, *books, keywords, q.bookIds);
        out.slice = tableFirstRows(
            c, std::move(*books), q.newestFirst, rows, std::move(richOf), false, std::move(sums));
        out.next.table = out.slice.next;
        out.next.tableHasMore = out.slice.hasMore;
        return out;
    }
    QList<Bill> rich;
    auto matches = std::make_shared<const std::vector<BillSearchMatch>>(
        keywordMatches(c, q, context, bookConditions(q, narrowing, context), rich));
    out.next.rows = matches;
    BillMatchedSlice page = matchedRows(c, out.next, rows);
    page.slice.plainSums = sumsOfMatches(matches->data(), matches->data() + matches->size());
    AssembleOptions subBills;
    page.slice.richBills = BillDao::_assemble(c, std::move(rich), false, subBills);
    return page;
}

QCoro::Task<BillMatchedSlice> firstPage(BillSearchQuery query, BillSearchNarrowing narrowing, int rows)
{
    SearchContext context;
    context.loginUserId = BillDao::loginUserId();
    context.tagEnabled = BillDao::tagEnabled();
    return DBProvider::db().run<BillMatchedSlice>(
        [=](SqlConnection &c) { return _firstPage(c, query, narrowing, context, rows); });
}

QCoro::Task<BillSearchSlice> months(BillSearchRowsQuery of, QList<QDate> months)
{
    return DBProvider::db().run<BillSearchSlice>([=](SqlConnection &c) { return _months(c, of, months); });
}

QCoro::Task<BillSearchSlice> totals(BillSearchRowsQuery of)
{
    return DBProvider::db().run<BillSearchSlice>([=](SqlConnection &c) { return _totals(c, of); });
}

BillMatchedSlice _firstPage(SqlConnection &c, const BillSearchQuery &q, const BillSearchNarrowing &narrowing,
    const SearchContext &context, int rows)
{
    using namespace bill_search_pages;
    BillMatchedSlice out;
    out.next.newestFirst = q.newestFirst;
    out.next.rows = std::make_shared<const std::vector<BillSearchMatch>>();
    if (q.bookIds.isEmpty() || !q.tagIds.isEmpty() || !q.includeNotCount || !q.includeNotBudget)
        return out;
    std::optional<BookConditions> books;
    BookConditions richOf;
    auto keywords = std::make_shared<BillSearchKeywordBooks>();
    if (!(q.keyword && !q.keyword->isEmpty()))
        books = bookConditions(q, narrowing, context);
    else
        books = exactKeywordBooks(c, q, narrowing, context, richOf, keywords->matches);
    // A keyword of few matches goes the way of one matched in memory: its
    // candidates, found through the indexes, are all its rows.
    if (!books || fewCandidates(c, keywords->matches, q.bookIds))
        return _firstRows(c, q, narrowing, context, rows);
    out.slice = tableFirstRows(c, std::move(*books), q.newestFirst, rows, std::move(richOf), true);
    // The candidates only the totals read are found when they are read.
    if (!keywords->matches.empty()) {
        keywords->bookIds = q.bookIds;
        out.slice.next.sumsLater = std::move(keywords);
    }
    out.next.table = out.slice.next;
    out.next.tableHasMore = out.slice.hasMore;
    return out;
}

BillSearchSlice _months(SqlConnection &c, const BillSearchRowsQuery &of, const QList<QDate> &months)
{
    BillSearchSlice out;
    for (const QDate &month : months)
        bill_search_pages::addMonthFigures(c, of, month, out);
    return out;
}

BillSearchSlice _totals(SqlConnection &c, const BillSearchRowsQuery &of)
{
    using namespace bill_search_pages;
    BillSearchSlice out;
    BookConditions found;
    if (of.sums.isEmpty() && of.sumsLater)
        found = keywordSums(c, of.books, of.sumsLater->matches, of.sumsLater->bookIds);
    const BookConditions &whole = !found.isEmpty() ? found : of.sums.isEmpty() ? of.books : of.sums;
    out.plainSums = plainSums(c, whole, QString(), {}, of.richOf);
    AssembleOptions subBills;
    out.richBills = BillDao::_assemble(c, richRows(c, whole), false, subBills);
    return out;
}

BillMatchedSlice _nextRows(SqlConnection &c, const BillSearchMatches &from, int rows)
{
    if (from.table) {
        BillMatchedSlice out;
        out.slice = BillDao::_searchNextRows(c, *from.table, rows);
        out.next = from;
        out.next.table = out.slice.next;
        out.next.tableHasMore = out.slice.hasMore;
        return out;
    }
    if (!from.rows)
        return {};
    return bill_search_pages::matchedRows(c, from, rows);
}

std::optional<QList<qint64>> _indexedCandidates(SqlConnection &c, const BillSearchQuery &q,
    const BillSearchNarrowing &narrowing, const SearchContext &context, qsizetype book)
{
    using namespace bill_search_pages;
    const BookConditions books = bookConditions(q, narrowing, context);
    const std::optional<KeywordMatch> keyword = keywordMatch(
        c, q.userId, q.bookIds.at(book), q.keyword, q.includeSubCategories, context.tagEnabled, q.exact);
    if (!keyword)
        return std::nullopt;
    return indexedCandidates(c, *keyword, q.bookIds.at(book), books.at(book).first, books.at(book).second);
}

std::optional<QList<qint64>> _remarkIndexCandidates(
    SqlConnection &c, const BillSearchQuery &q, const SearchContext &context, qsizetype book)
{
    using namespace bill_search_pages;
    const std::optional<KeywordMatch> keyword = keywordMatch(
        c, q.userId, q.bookIds.at(book), q.keyword, q.includeSubCategories, context.tagEnabled, q.exact);
    if (!keyword)
        return std::nullopt;
    return remarkIndexCandidates(c, *keyword, q.bookIds.at(book));
}

void _setMostCandidatesMatchedInMemory(qint64 most)
{
    bill_search_pages::g_maxPageCandidates.store(most);
}

void _setMostCandidatesReadById(qint64 most)
{
    bill_search_pages::g_maxIndexedCandidates.store(most);
}

} // namespace bill_search_matches
