#pragma once

#include "common/records/bill.h"
#include "core/export/export_image_download.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

class QThreadPool;

// Where an export stands: rows written so far of all, images handled so far
// of all (only when images are embedded).
struct ExportProgress {
    int rows = 0;
    int totalRows = 0;
    int imagesDone = 0;
    int imagesTotal = 0;
};

struct ExportOutcome {
    bool written = false;
    bool cancelled = false;
    int rows = 0;
    int failedImages = 0; // addresses left as text in the image column
};

// The finished workbook could not take the place of the chosen file (no
// room, no rights, a name the file system refuses); the file is as it was.
class ExportSaveError : public std::runtime_error {
public:
    ExportSaveError(QString file, QString reason)
        : std::runtime_error(("cannot write " + file + ": " + reason).toStdString())
        , file(std::move(file))
        , reason(std::move(reason))
    {
    }
    QString file;
    QString reason; // the system's words
};

// Writes bills into a one-sheet xlsx workbook ("账单", 19 columns, the
// pictures in column 17). Rows go to the workbook writer as they come, a
// page at a time, on a worker thread of the exporter's own, and pictures are
// staged files, so neither the bills nor the images of a run sit in memory.
// The output file is touched only at the end, replaced whole.
class XlsxExporter {
public:
    static constexpr double kImageColumnWidth = 50.0;
    static constexpr double kImageRowHeight = 185.0;
    static constexpr int kImageGap = 4;
    static constexpr int kImageTop = 2;

    XlsxExporter(QString outputFile, std::unique_ptr<BillImageDownloadHelper> images);
    ~XlsxExporter();

    const QString &outputFile() const { return _file; }

    // The next bills in order; an empty list ends the export. Failures of
    // the worker thread arrive as what they were (an ExportSaveError when
    // the file could not be replaced).
    using Pages = std::function<QCoro::Task<QList<Bill>>()>;
    using Progress = std::function<void(const ExportProgress &)>;
    QCoro::Task<ExportOutcome> startExport(
        Pages pages, bool embedImages, ExportProgress totals, Progress progress = {});
    // A list at once; images progress as (done, total).
    QCoro::Task<bool> startExport(
        QList<Bill> bills, bool embedImages, std::function<void(int, int)> progress = {});

    // Stops at the next bill or page: nothing is written, temporary files go.
    void cancel();
    bool isCancelled() const { return *_cancelled; }

private:
    QString _file;
    std::unique_ptr<BillImageDownloadHelper> _images;
    std::shared_ptr<QThreadPool> _worker;
    std::shared_ptr<std::atomic_bool> _cancelled;
};

class ExportFactory {
public:
    static std::unique_ptr<XlsxExporter> getExporter(QString outputFile);
};
