#pragma once

#include "common/json/json.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

class OcrLogFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One recognition of the native automation side, as its row in
// "ocr_auto_bill_log4" holds it. Written outside this program; only read.
struct OcrAutoBillLog {
    QString id;
    QString userId;
    qint64 bookId = 0;
    std::optional<qint64> billId;
    std::optional<QString> requestId;
    qint64 createTime = 0;
    QString matchingMode;
    std::optional<QString> ocrText;
    std::optional<QString> filteredOcrText;
    std::optional<QString> aiRequestCategories;
    std::optional<QString> aiRequestAssets;
    std::optional<QString> recognitionData;
    std::optional<double> finalAmount;
    std::optional<QString> finalCategoryName;
    std::optional<QString> finalFirstAssetName;
    std::optional<QString> finalSecondAssetName;
    std::optional<QString> finalRemark;
    std::optional<QString> errorMessage;
    std::optional<QString> times;

    // Throws OcrLogFormatError when a required field is missing or of
    // another type.
    static OcrAutoBillLog fromDb(const Json &row);
    Json toDbJson() const;
};

// One entry of the log list: the record and its row map.
struct CombinedAutoBillLog {
    OcrAutoBillLog log;
    Json map;

    bool isAi() const { return log.matchingMode == QLatin1String("ai"); }
    QString errorMessage() const;
    bool isAiFallback() const { return !isAi() && !errorMessage().isEmpty(); }
    bool isFailed() const { return !log.billId || *log.billId < 1; }
    std::optional<double> finalAmount() const;
    std::optional<QString> finalCategoryName() const;
    // "AI", "AI超时", "AI降级" or empty.
    QString badge() const;
    // "¥12.30 餐饮", or none when neither amount nor category is there.
    std::optional<QString> amountLine() const;
    // The error line, "失败：" first for a log without a bill; none when empty.
    std::optional<QString> errorLine() const;
};

// The user's logs, newest first, at most 200. A row that does not read is
// skipped (with a warning), not the whole list.
class OcrAutoBillLogReader {
public:
    static std::vector<CombinedAutoBillLog> combine(const std::vector<Json> &rows);
};
