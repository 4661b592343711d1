/*
 * Turns bills into an xlsx file, with a coroutine on the caller's side and a single worker thread
 * that makes the workbook calls. startExport pulls a page of bills, converts them to rows,
 * downloads their pictures when asked, and hands the page to Sink on the worker. Sink streams the
 * rows into a temporary workbook; its finish() closes that workbook and copies it over the target.
 * The order is open, write pages by ascending row, finish, release. The atomic cancel flag links
 * cancel() to a running export, which checks it between these steps.
 */
#include "core/export/xlsx_exporter.h"

#include "core/export/bill_export_row_helper.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QThreadPool>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <xlsxwriter.h>

#include <stdexcept>

namespace xlsx_sink {

constexpr double kEmuPerPixel = 9525;

// One row as the workbook writer gets it.
struct SheetRow {
    int row = 0;
    QVariantList values;
    bool embed = false; // the image column is written from the pictures
    QStringList addresses; // present large addresses, in order
    QList<DownloadedBillImage> pictures;
};

std::runtime_error failure(const char *what, lxw_error e)
{
    return std::runtime_error(std::string(what) + ": " + lxw_strerror(e));
}

// The workbook, used by one worker thread at a time.
class Sink {
public:
    Sink(QString tempFile, QString tempDir)
        : _tempFile(std::move(tempFile))
        , _tempDir(tempDir.toUtf8())
        , _path(_tempFile.toUtf8())
    {
        lxw_workbook_options options {};
        // In constant-memory mode the writer flushes a row once a later one is started, so rows
        // must arrive in ascending order and an earlier row cannot be changed afterwards.
        options.constant_memory = LXW_TRUE;
        // The writer gets a pointer into _tempDir, a member so that the buffer outlives this
        // constructor.
        options.tmpdir = _tempDir.data();
        options.use_zip64 = LXW_TRUE;
        _book = workbook_new_opt(_path.constData(), &options);
        if (!_book)
            throw std::runtime_error("cannot create the workbook");
        _sheet = workbook_add_worksheet(_book, "账单");
        if (!_sheet)
            throw std::runtime_error("cannot add the sheet");
        check("column width",
            worksheet_set_column(_sheet, BillExportRowHelper::kImageColumn, BillExportRowHelper::kImageColumn,
                XlsxExporter::kImageColumnWidth, nullptr));
        // The titles take row 0, which is why startExport numbers the bills from 1.
        const QStringList titles = BillExportRowHelper::getExportTitle();
        for (int col = 0; col < titles.size(); ++col)
            writeText(0, col, titles[col]);
    }
    ~Sink()
    {
        if (_book)
            lxw_workbook_free(_book);
    }
    Sink(const Sink &) = delete;
    Sink &operator=(const Sink &) = delete;

    // The failed addresses of the rows, counted.
    int write(const std::vector<SheetRow> &rows)
    {
        int failed = 0;
        for (const SheetRow &r : rows)
            failed += writeRow(r);
        return failed;
    }

    // Encodes the workbook and replaces `target` with it, flushed.
    bool finish(const QString &target)
    {
        // workbook_close frees the workbook even when it fails, so _book is cleared first;
        // otherwise the destructor would free it a second time.
        lxw_workbook *book = std::exchange(_book, nullptr);
        const lxw_error e = workbook_close(book);
        if (e != LXW_NO_ERROR)
            throw failure("cannot encode the workbook", e);
        QFile in(_tempFile);
        // A missing or empty temporary workbook is answered with false, not an exception, and the
        // target is not touched.
        if (!in.open(QIODevice::ReadOnly) || in.size() == 0)
            return false;
        // Never written in place: a failure leaves the earlier file whole.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly))
            throw ExportSaveError(target, out.errorString());
        // Copied in pieces of 1 MiB (1 << 20 bytes), so the size of the workbook does not decide
        // how much memory the copy takes.
        QByteArray chunk;
        while (!(chunk = in.read(1 << 20)).isEmpty())
            if (out.write(chunk) != chunk.size())
                throw ExportSaveError(target, out.errorString());
        // The target is replaced only here; on the throws above, QSaveFile is destroyed
        // uncommitted and discards what was written.
        if (!out.commit())
            throw ExportSaveError(target, out.errorString());
        in.close();
        QFile::remove(_tempFile);
        return true;
    }

private:
    void check(const char *what, lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            throw failure(what, e);
    }

    void writeText(int row, int col, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        check("cannot write a cell",
            worksheet_write_string(_sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), nullptr));
    }

    void writeValue(int row, int col, const QVariant &value)
    {
        // These four types become numeric cells that a spreadsheet can sum; other types go in as
        // text, and a null value as an empty string.
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
            check("cannot write a cell",
                worksheet_write_number(_sheet, lxw_row_t(row), lxw_col_t(col), value.toDouble(), nullptr));
            return;
        default:
            writeText(row, col, value.isNull() ? QString() : value.toString());
        }
    }

    int writeRow(const SheetRow &r)
    {
        QStringList placed;
        if (r.embed) {
            // Pictures stand side by side: x starts at 0, and after one shown 120 pixels wide the
            // next starts at 120 + 4 = 124. A picture that cannot be inserted leaves x alone, so
            // it makes no gap.
            int x = 0;
            for (const DownloadedBillImage &image : r.pictures) {
                lxw_image_options o {};
                o.x_offset = x;
                o.y_offset = XlsxExporter::kImageTop;
                o.x_scale = image.scaleX;
                o.y_scale = image.scaleY;
                // The picture moves with its cell but keeps its size when rows or columns are
                // resized.
                o.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
                const QByteArray file = QFile::encodeName(image.filePath);
                if (worksheet_insert_image_opt(
                        _sheet, lxw_row_t(r.row), BillExportRowHelper::kImageColumn, file.constData(), &o)
                    != LXW_NO_ERROR)
                    continue; // its address stays in the cell
                placed << image.url;
                x += image.displaySize.width() + XlsxExporter::kImageGap;
            }
            // The row is made tall only if a picture was really placed; a row with nothing but
            // failed addresses keeps the default height.
            if (!placed.isEmpty())
                check("cannot set a row height",
                    worksheet_set_row(_sheet, lxw_row_t(r.row), XlsxExporter::kImageRowHeight, nullptr));
        }
        for (int col = 0; col < r.values.size(); ++col) {
            // The image cell is left out here because it is filled below, and then only with the
            // addresses that have no picture.
            if (r.embed && col == BillExportRowHelper::kImageColumn)
                continue;
            writeValue(r.row, col, r.values[col]);
        }
        if (!r.embed)
            return 0;
        // With addresses A, B and C and pictures placed for A and C, the cell gets the text B and
        // the result is 1. The match is by exact text, so image.url has to equal the parsed
        // address.
        QStringList failed;
        for (const QString &url : r.addresses)
            if (!placed.contains(url))
                failed << url;
        if (!failed.isEmpty())
            writeText(r.row, BillExportRowHelper::kImageColumn, failed.join(QLatin1Char('\n')));
        return int(failed.size());
    }

    QString _tempFile;
    QByteArray _tempDir;
    QByteArray _path;
    lxw_workbook *_book = nullptr;
    lxw_worksheet *_sheet = nullptr;
};

std::shared_ptr<Sink> openSink(QString tempFile, QString tempDir)
{
    return std::make_shared<Sink>(std::move(tempFile), std::move(tempDir));
}

int writeRows(std::shared_ptr<Sink> sink, std::vector<SheetRow> rows)
{
    return sink->write(rows);
}

bool finishSink(std::shared_ptr<Sink> sink, QString target)
{
    return sink->finish(target);
}

// Run on the worker so that, when this is the last reference, the Sink destructor frees the
// workbook on that thread.
void releaseSink(std::shared_ptr<Sink> sink)
{
    sink.reset();
}

// A worker's exception arrives wrapped, its text only "std::exception":
// the original goes on instead.
template<typename T> QCoro::Task<T> onWorker(QFuture<T> future)
{
    try {
        // The await has to stay inside the try: the worker's exception is rethrown at this point,
        // not when the job is queued.
        co_return co_await std::move(future);
    } catch (const QUnhandledException &e) {
        if (e.exception())
            std::rethrow_exception(e.exception());
        throw;
    }
}

} // namespace xlsx_sink

// `images` may be null only for exports that embed no pictures: cancel() tests the pointer, the
// download step does not.
XlsxExporter::XlsxExporter(QString outputFile, std::unique_ptr<BillImageDownloadHelper> images)
    : _file(std::move(outputFile))
    , _images(std::move(images))
    , _worker(std::make_shared<QThreadPool>())
    , _cancelled(std::make_shared<std::atomic_bool>(false))
{
    // One thread: the workbook writer is used by one thread at a time.
    _worker->setMaxThreadCount(1);
}

// Blocks until the jobs already queued on the worker have ended.
XlsxExporter::~XlsxExporter()
{
    cancel();
    _worker->waitForDone();
}

// The flag is set before the downloads are aborted, so an export resumed by the abort already sees
// it and stops.
void XlsxExporter::cancel()
{
    *_cancelled = true;
    if (_images)
        _images->abortAll();
}

QCoro::Task<ExportOutcome> XlsxExporter::startExport(
    Pages pages, bool embedImages, ExportProgress totals, Progress progress)
{
    using namespace xlsx_sink;
    ExportOutcome outcome;
    // Holds the staged pictures and the temporary workbook. The writer reads the picture files
    // again when it closes the workbook, so the store must live until finish() is done; being
    // declared before the sink, it is also destroyed after it.
    auto store = std::make_shared<ExportImageStore>();
    if (!store->isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QString tempFile = QDir(store->folder()).filePath(QStringLiteral("workbook.xlsx"));
    std::shared_ptr<Sink> sink
        = co_await onWorker(QtConcurrent::run(_worker.get(), openSink, tempFile, store->folder()));
    // The workbook is freed on the worker, also when the run stops early.
    struct Release {
        std::shared_ptr<QThreadPool> pool;
        // Points at the local variable rather than holding a second reference, so the move in the
        // destructor really empties it. The guard is declared after `sink` and therefore runs
        // before it goes.
        std::shared_ptr<Sink> *sink;
        ~Release()
        {
            if (*sink)
                QtConcurrent::run(pool.get(), releaseSink, std::move(*sink)).waitForFinished();
        }
    } releaseOnExit { _worker, &sink };

    // Taken once, so that rows of different pages are converted under the same context.
    const ExportRowContext context = ExportRowContext::current();
    // The caller's totals are kept, while the two running counters start at 0 whatever was passed
    // in.
    ExportProgress now = totals;
    now.rows = 0;
    now.imagesDone = 0;
    int row = 1;
    while (true) {
        if (*_cancelled) {
            outcome.cancelled = true;
            co_return outcome;
        }
        QList<Bill> page = co_await pages();
        if (page.isEmpty())
            break;
        std::vector<SheetRow> rows;
        rows.reserve(size_t(page.size()));
        for (const Bill &bill : page) {
            SheetRow r;
            r.row = row++;
            r.values = BillExportRowHelper::parseExportRow(bill, context);
            // A bill without images takes the plain path even in an embedding run, so its image
            // cell comes from parseExportRow.
            r.embed = embedImages && bill.hasImages();
            if (r.embed) {
                for (const auto &url : BillExportRowHelper::parseImageUrlList(bill.images))
                    if (url && !url->isEmpty())
                        r.addresses << *url;
                const int before = now.imagesDone;
                // downloadAll counts from 0 for each bill, so the images of earlier bills are
                // added: with 7 before and 2 done, 9 is reported.
                auto report = [&now, before, progress](int done, int) {
                    now.imagesDone = before + done;
                    if (progress)
                        progress(now);
                };
                r.pictures = co_await _images->downloadAll(bill.images, report, store);
                // Moves the counter on by the bill's full count, however many reports came in, so
                // the next bill starts from the right base.
                now.imagesDone = before + BillImageDownloadHelper::countDownloadableUrls(bill.images);
                // An aborted download also returns here; without this check its missing pictures
                // would be written as failed addresses.
                if (*_cancelled) {
                    outcome.cancelled = true;
                    co_return outcome;
                }
            }
            rows.push_back(std::move(r));
        }
        outcome.failedImages
            += co_await onWorker(QtConcurrent::run(_worker.get(), writeRows, sink, std::move(rows)));
        // Rows count as done only after the worker has written the page.
        now.rows += int(page.size());
        outcome.rows = now.rows;
        if (progress)
            progress(now);
    }
    // A cancel may have come while the last, empty page was awaited; this is the last check before
    // the target can be replaced.
    if (*_cancelled) {
        outcome.cancelled = true;
        co_return outcome;
    }
    outcome.written = co_await onWorker(QtConcurrent::run(_worker.get(), finishSink, sink, _file));
    co_return outcome;
}

QCoro::Task<bool> XlsxExporter::startExport(
    QList<Bill> bills, bool embedImages, std::function<void(int, int)> progress)
{
    auto given = std::make_shared<QList<Bill>>(std::move(bills));
    ExportProgress totals;
    totals.totalRows = int(given->size());
    for (const Bill &b : *given)
        totals.imagesTotal += BillImageDownloadHelper::countDownloadableUrls(b.images);
    // The first call hands over the whole list and leaves an empty one behind, so the second call
    // ends the export.
    Pages pages = [given]() -> QCoro::Task<QList<Bill>> { co_return std::exchange(*given, {}); };
    Progress report;
    if (progress)
        // Only image downloads report; a written page does not.
        report = [progress, last = std::make_shared<int>(0)](const ExportProgress &p) {
            // Drops calls in which the image count has not moved: counts of 1, 1, 2 are passed on
            // as 1, 2. Without embedded images the count stays 0 and the callback is never called.
            if (p.imagesDone == *last)
                return;
            *last = p.imagesDone;
            progress(p.imagesDone, p.imagesTotal);
        };
    const ExportOutcome outcome = co_await startExport(std::move(pages), embedImages, totals, report);
    // False covers both a cancelled run and a workbook that came out empty; other failures are
    // thrown.
    co_return outcome.written;
}

std::unique_ptr<XlsxExporter> ExportFactory::getExporter(QString outputFile)
{
    return std::make_unique<XlsxExporter>(std::move(outputFile), std::make_unique<BillImageDownloadHelper>());
}
