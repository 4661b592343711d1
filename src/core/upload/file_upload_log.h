#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct FileUploadLogStep {
    qint64 time = 0; // epoch milliseconds
    QString text;
};

// The readable step list of one running upload.
class FileUploadLog {
public:
    QList<FileUploadLogStep> steps;

    void addStep(const std::optional<QString> &text);
};

using FileUploadLogPtr = std::shared_ptr<FileUploadLog>;

// The step logs of running uploads by object key, in memory only.
class FileUploadLogManager {
public:
    static FileUploadLogPtr getLog(const std::optional<QString> &fileKey);
    static bool updateLog(const QString &fileKey, FileUploadLogPtr log);
    static void removeLog(const std::optional<QString> &fileKey);
    static void moveLog(const std::optional<QString> &oldKey, const std::optional<QString> &newKey);

    static void clearForTest();
};
