#pragma once

#include "common/records/bill.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Saving the images of selected bills: one file per image into a folder, or
// one zip archive packed from a working folder. The downloader is the image
// cache in the app and a stand-in in tests.
class BillBatchImageExport {
public:
    // The bytes behind an image address; none when they cannot be had.
    using Fetch = std::function<QCoro::Task<std::optional<QByteArray>>(QString url)>;

    // Every image key of every bill, in selection order, duplicates kept.
    static QStringList imageKeysOf(const QList<Bill> &bills);

    // "Dovane_2024-05-01_0-1714521600.jpg"
    static QString singleImageName(qint64 nowSeconds, int index);
    // "Dovane_2024-05-01_1.jpg"
    static QString zipEntryName(qint64 nowSeconds, int number);
    static QString zipArchiveName(qint64 nowSeconds);
    // The temporary directory's "Dovane-imgs".
    static QString defaultWorkingFolder();

    // The image cache's downloader.
    static Fetch cacheFetch();

    // Writes one image into `folder`; false on any failure (logged).
    static QCoro::Task<bool> saveSingleImage(QString key, int index, QString folder, Fetch fetch);

    struct SaveAllResult {
        int saved = 0;
        int failed = 0;
    };
    // One after the other, never in parallel.
    static QCoro::Task<SaveAllResult> saveAll(QStringList keys, QString folder, Fetch fetch);

    // Empties (and creates) the working folder, then downloads every image
    // into it. None on success, else the error. An earlier export's files
    // never reach this one's archive.
    static QCoro::Task<std::optional<QString>> prepareZip(
        QStringList keys, QString workingFolder, Fetch fetch);
    // Packs every file of `folder` into `archivePath`; none on success, else the error.
    static std::optional<QString> zipFolder(const QString &folder, const QString &archivePath);
    // Removes the working folder with its content.
    static void removeWorkingFolder(const QString &folder);
};
