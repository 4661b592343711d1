#pragma once

#include "bean/book.h"
#include "bean/filter/assets_filter.h"
#include "bean/filter/category_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/tags_filter.h"
#include "bean/filter/types_filter.h"
#include "common/records/bill.h"
#include "core/export/xlsx_exporter.h"
#include "core/presenter/result.h"
#include "database/bill_query.h"
#include "database/bill_search_slice.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>

#include <memory>
#include <optional>

// What the export page hands the run: the books in their chosen order and
// the filters (an absent filter means all).
struct ExportChoices {
    QList<Book> books;
    DateFilter dateFilter;
    bool sortDesc = true;
    std::optional<TypesFilter> typesFilter;
    std::optional<AssetsFilter> assetsFilter;
    std::optional<TagsFilter> tagsFilter;
    std::optional<CategoryFilter> categoryFilter;
    std::optional<CurrencyFilter> currencyFilter;
};

namespace export_run {
// The filters as one test of a loaded bill (category, parent and tags).
BillPredicate billTest(const ExportChoices &choices, bool multiCurrency, const QString &baseCurrency);
// The text without / \ : * ? " < > | and control characters.
QString filterFileName(const QString &text);
// "Dovane_" + book part + "_" + 2024-03-05_091502 + ".xlsx".
// At most kMaxFileNameBytes in UTF-8, the extension kept.
constexpr qsizetype kMaxFileNameBytes = 200;
QString suggestedFileName(const QList<Book> &books, const QDateTime &localNow);
} // namespace export_run

// The chosen bills in order, a page at a time, tested and named after
// their books; nothing of earlier pages is kept.
class ExportBillReader {
public:
    static constexpr int kPageRows = 500;

    ExportBillReader(ExportChoices choices, QString userId, int pageRows = kPageRows);

    // The next bills that pass the test; empty at the end. Throws on a table error.
    QCoro::Task<QList<Bill>> next();
    // Sets every bill's book name: the stored book's, else the chosen
    // book's, else for book -1 the default name (each book looked up once).
    QCoro::Task<> fillBookNames(QList<Bill> &bills);
    // Fills the account names a bill stores only as ids from the accounts
    // table (each account looked up once); a stored name is kept.
    QCoro::Task<> fillAccountNames(QList<Bill> &bills);

private:
    QCoro::Task<QString> accountName(qint64 id);

    ExportChoices _choices;
    QString _userId;
    int _pageRows;
    BillPredicate _test;
    std::optional<BillSearchRowsQuery> _after;
    bool _done = false;
    QHash<qint64, QString> _bookNames; // the chosen books'
    QHash<qint64, QString> _resolved;
    QHash<qint64, QString> _accountNames;
};

struct ExportCount {
    int bills = 0;
    int images = 0;
};

// The export run's work away from the page: the counting pass, then the
// workbook, with progress and a cancel. Failures come back as values.
class ExportRunner {
public:
    ExportRunner(ExportChoices choices, QString userId);
    ~ExportRunner();

    QCoro::Task<Result<ExportCount>> count();
    // A failure's message is the text for the user: what could not be
    // saved and the system's reason, or that the export failed.
    QCoro::Task<Result<ExportOutcome>> write(QString file, bool embedImages, XlsxExporter::Progress progress);
    void cancel();
    bool isCancelled() const { return _cancelled; }

private:
    ExportChoices _choices;
    QString _userId;
    ExportCount _count;
    std::unique_ptr<XlsxExporter> _exporter;
    bool _cancelled = false;
};
