#pragma once

// Whether the table sums a bill's figures for the home (1) or its bill is
// read (0): a bill of the plain types, read by the row reader as it is,
// without images, with an amount in whole cents and nothing in its extra
// that the figures read (no currency, fee, refund, reimbursement or flag).
// The index that serves the sums holds it word for word.
#define DOVANE_PERIOD_SUMS_MARK                                                                              \
    "ifnull((typeof(id)='integer' AND typeof(type)='integer' AND typeof(status)='integer'"                   \
    " AND typeof(time)='integer' AND typeof(userid)='text' AND typeof(money) IN ('integer','real')"          \
    " AND type IN (0,1,2) AND typeof(assetid) IN ('integer','null') AND typeof(fromid) IN "                  \
    "('integer','null')"                                                                                     \
    " AND typeof(targetid) IN ('integer','null') AND (images IS NULL OR images='[]') AND "                   \
    "round(money,2)=money"                                                                                   \
    " AND CASE WHEN extra IS NULL THEN 1 WHEN typeof(extra)!='text' OR NOT json_valid(extra) THEN 0"         \
    " ELSE json_remove(extra,'$.tags') IN ('null','{}','{\"transfee\":0.0}','{\"transfee\":0}',"             \
    "'{\"transfee\":null}') END), 0)"

inline constexpr char kPeriodSumsMark[] = DOVANE_PERIOD_SUMS_MARK;
inline constexpr char kPeriodSumsIndex[] = "user_bill_sums";
// The columns of that index: the mark first, so no other read of a period
// takes it for the book and time index.
inline constexpr char kPeriodSumsIndexColumns[]
    = "(" DOVANE_PERIOD_SUMS_MARK "), bookid, time, status, type, money, assetid, fromid, targetid";
