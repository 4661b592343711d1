#pragma once

#include <QList>
#include <QString>

#include <optional>

// One step of an image download.
struct ImageLoadProgress {
    std::optional<qint64> total;
    qint64 downloaded = 0;
    double fraction = 0;

    QString toString() const;
};

// The download log of one bill image, shown by the image preview.
class ImageLoadLog {
public:
    // Host is the bill-image host of the build; start time is now.
    explicit ImageLoadLog(QString url);

    void addProgress(std::optional<qint64> total, qint64 downloaded);

    QString url;
    QString host;
    std::optional<QList<ImageLoadProgress>> progress;
    bool done = false;
    qint64 startTime = 0;
    std::optional<qint64> endTime;

    QString hostLine() const { return QStringLiteral("Host: ") + host; }
};
