#pragma once

#include <QString>

// The types of the summed bills, as the statements on the sums index repeat
// them: named beside the mark, they let a statement seek each type's time
// range in that index.
#define DOVANE_PERIOD_SUMS_TYPES "type IN (0,1,2)"
// The same for the search's other plain rows (the types its mark's CASE lists).
#define DOVANE_PLAIN_ROW_TYPES "type IN (0,1,2,3,4,6,7,9,10,11,20,21)"

// The marks below are worked out for every bill written (a pulled page or
// an import writes many at once), so they are written for the engine's
// cost: a list of three or more values builds a table each time, so those
// are comparisons or a CASE that works its value out once.

// An extra that holds nothing the figures read, once `removed` is taken out.
#define DOVANE_EXTRA_WITHOUT(removed)                                                                        \
    "CASE WHEN extra IS NULL THEN 1 WHEN typeof(extra)!='text' OR NOT json_valid(extra) THEN 0"              \
    " ELSE CASE json_remove(extra," removed ") WHEN 'null' THEN 1 WHEN '{}' THEN 1"                          \
    " WHEN '{\"transfee\":0.0}' THEN 1 WHEN '{\"transfee\":0}' THEN 1 WHEN '{\"transfee\":null}' THEN 1"     \
    " ELSE 0 END END"

// Whether the table sums a bill's figures for the home (1) or its bill is
// read (0): a bill of the plain types, read by the row reader as it is,
// without images, with an amount in whole cents and nothing in its extra
// that the figures read (no currency, fee, refund, reimbursement or flag).
#define DOVANE_PERIOD_SUMS_MARK                                                                              \
    "ifnull((typeof(id)='integer' AND typeof(type)='integer' AND typeof(status)='integer'"                   \
    " AND typeof(time)='integer' AND typeof(userid)='text' AND typeof(money) IN ('integer','real')"          \
    " AND (type=0 OR type=1 OR type=2)"                                                                      \
    " AND typeof(assetid) IN ('integer','null') AND typeof(fromid) IN ('integer','null')"                    \
    " AND typeof(targetid) IN ('integer','null') AND (images IS NULL OR images='[]') AND "                   \
    "round(money,2)=money AND " DOVANE_EXTRA_WITHOUT("'$.tags'") "), 0)"

// Whether a bill's figures in the search's totals are its type and amount
// alone (a wider set than the home's: the search's figures read no
// reimbursement or refund marks). The row reader takes the columns as they
// are; no images; no extra (none or a JSON null, which the program writes
// for a bill without one) or an extra that holds nothing the figures read
// apart from a zero fee (the program's form for a bill without currency,
// refunds, reimbursements, fee or flag). The CASE keeps a text that is not
// JSON away from json_remove. Any other form counts as rich, which is only
// slower.
#define DOVANE_PLAIN_ROW_MARK                                                                                \
    "ifnull((typeof(id)='integer' AND typeof(type)='integer' AND typeof(status)='integer'"                   \
    " AND typeof(time)='integer' AND typeof(userid)='text' AND typeof(money) IN ('integer','real')"          \
    " AND CASE type WHEN 0 THEN 1 WHEN 1 THEN 1 WHEN 2 THEN 1 WHEN 3 THEN 1 WHEN 4 THEN 1 WHEN 6 THEN 1"     \
    " WHEN 7 THEN 1 WHEN 9 THEN 1 WHEN 10 THEN 1 WHEN 11 THEN 1 WHEN 20 THEN 1 WHEN 21 THEN 1 ELSE 0 END"    \
    " AND (images IS NULL OR images='[]') AND " DOVANE_EXTRA_WITHOUT(                                        \
        "'$.tags','$.baoxiaoed','$.baoxiaotime','$.baoxiaov','$.bxsid','$.refundsid'") "), 0)"

// Each bill's kind: 2 for the rows the home sums (each of them plain for the
// search too), 1 for the other rows the search sums, 0 for the rich ones.
enum class BillRowKind { Rich = 0, Plain = 1, Summed = 2 };
#define DOVANE_BILL_ROW_KIND                                                                                 \
    "CASE WHEN " DOVANE_PERIOD_SUMS_MARK " THEN 2 WHEN " DOVANE_PLAIN_ROW_MARK " THEN 1 ELSE 0 END"
// The bill table keeps that kind in a stored column, worked out once when a
// row is written, whoever writes it: a row leaving the sums index (a merged
// book's hundred thousand at once) is found by the value kept, where an
// index over the expression would work it out again for every row.
#define DOVANE_BILL_ROW_KIND_COLUMN "rowkind"

#define DOVANE_PERIOD_SUMS_INDEX "user_bill_sums"
inline constexpr char kPeriodSumsIndex[] = DOVANE_PERIOD_SUMS_INDEX;
// The bills read through that index. The statements on a kind name it: the
// file's statistics give each kind a third of the rows (the rich ones are
// few), and the planner would read a period through the book and time index
// and work every row's kind out instead.
inline constexpr char kBillsBySums[] = "user_bill INDEXED BY " DOVANE_PERIOD_SUMS_INDEX;
// The columns of that index: the kind first, so no other read of a period
// takes it for the book and time index; then each type's rows in time order,
// so a book's sums per type need no sort and a period's are three ranges;
// then what the search narrows its totals by.
inline constexpr char kPeriodSumsIndexColumns[]
    = DOVANE_BILL_ROW_KIND_COLUMN ", bookid, type, time, status, money, assetid, fromid, "
                                  "targetid, cateid, platform, images";

// " AND " the row's kind is `kind`; the plain kinds with their types named,
// so the index gives each type's range.
inline QString billRowKindIs(BillRowKind kind)
{
    QString sql = QStringLiteral(" AND " DOVANE_BILL_ROW_KIND_COLUMN "=") + QString::number(int(kind));
    if (kind == BillRowKind::Summed)
        sql += QStringLiteral(" AND " DOVANE_PERIOD_SUMS_TYPES);
    else if (kind == BillRowKind::Plain)
        sql += QStringLiteral(" AND " DOVANE_PLAIN_ROW_TYPES);
    return sql;
}

// " AND " the row is one the home sums (`summed`) or one whose bill it reads.
inline QString periodSumsMarkIs(bool summed)
{
    return summed ? billRowKindIs(BillRowKind::Summed)
                  : QStringLiteral(" AND " DOVANE_BILL_ROW_KIND_COLUMN " IN (0,1)");
}
