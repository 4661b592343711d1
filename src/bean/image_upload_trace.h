#pragma once

#include "common/json/json.h"

#include <QMap>
#include <QString>
#include <optional>

// The diagnostic record of one image upload. Times are epoch milliseconds;
// only reduced values are kept (masked host, hashed key, redacted error).
class ImageUploadTrace {
public:
    QString id;
    qint64 createdAt = 0;
    std::optional<qint64> finishedAt;
    QString status = QStringLiteral("queued");
    QString source = QStringLiteral("bill_image");
    QString platform = QStringLiteral("windows");
    std::optional<QString> fileKey;
    std::optional<QString> failedStage;
    QString tokenSource = QStringLiteral("unknown");
    std::optional<qint64> tokenCacheAgeSeconds;
    std::optional<qint64> tokenCacheRemainingSeconds;
    int tokenAttempts = 0;
    std::optional<int> tokenStatus;
    QString apiHost;
    QString uploadHost;
    std::optional<qint64> originalBytes;
    std::optional<qint64> uploadBytes;
    std::optional<int> imageWidth;
    std::optional<int> imageHeight;
    std::optional<QString> imageFormat;
    std::optional<int> httpStatus;
    std::optional<QString> error;
    QMap<QString, qint64> stages; // finished stage -> duration in ms

    // The values a copy replaces; none keeps the field as it was.
    struct Changes {
        std::optional<QString> apiHost;
        std::optional<QString> error;
        std::optional<QString> failedStage;
        std::optional<QString> fileKey;
        std::optional<qint64> finishedAt;
        std::optional<int> httpStatus;
        std::optional<QString> imageFormat;
        std::optional<int> imageHeight;
        std::optional<int> imageWidth;
        std::optional<qint64> originalBytes;
        std::optional<QMap<QString, qint64>> stages;
        std::optional<QString> status;
        std::optional<int> tokenAttempts;
        std::optional<qint64> tokenCacheAgeSeconds;
        std::optional<qint64> tokenCacheRemainingSeconds;
        std::optional<QString> tokenSource;
        std::optional<int> tokenStatus;
        std::optional<qint64> uploadBytes;
        std::optional<QString> uploadHost;
    };

    Json toDbMap() const;
    // Throws MissingKeysError / JsonFormatError for a row that is not a trace.
    static ImageUploadTrace fromDbMap(const Json &row);
    ImageUploadTrace copyWith(const Changes &changes) const;
    std::optional<double> uploadSpeedBytesPerSecond() const;
    QString toRedactedSummary() const;

    bool operator==(const ImageUploadTrace &o) const;
};
