#pragma once

#include "common/records/bill.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What a row needs of the session and the language, read once per export
// on the UI thread so rows can be built in any order afterwards.
struct ExportRowContext {
    bool chinese = false;
    QString loginUserId;
    QString loginUserName;
    QString baseCurrency;
    QString otherCategory; // the "Other" text of a bill without a category

    static ExportRowContext current();
};

// One bill as the 19 values of a row of the bills workbook: column 6 (the
// amount) is a double, every other value a text ("" for missing data).
class BillExportRowHelper {
public:
    static constexpr int kColumns = 19;
    static constexpr int kImageColumn = 17;
    static constexpr int kAmountColumn = 6;

    static QStringList getExportTitle();
    static QVariantList parseExportRow(const Bill &bill, const ExportRowContext &context);
    static QVariantList parseExportRow(const Bill &bill)
    {
        return parseExportRow(bill, ExportRowContext::current());
    }

    // The large address of every entry, absent entries kept as absent.
    static QList<std::optional<QString>> parseImageUrlList(const std::optional<QStringList> &images);
    static QString parseRealImageUrls(const std::optional<QStringList> &images);
    static QString parseTags(const CowBox<QList<Tag>> &tags);
    static QString parseBillFlag(const CowBox<BillExtra> &extra, bool chinese);
    static QString parseUserName(const Bill &bill, const ExportRowContext &context);
    static QString wrapBillId(qint64 id);
    static std::optional<QString> getSourceBillId(const Bill &bill);
    // The shortest text that reads back to the same double, whole values
    // with one decimal zero (2.0), exponent form from 1e21 and below 1e-6.
    static QString amountText(double value);
};
