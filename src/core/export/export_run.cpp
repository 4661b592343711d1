/*
 * Reads the chosen bills page by page and runs an export over them in two passes. ExportBillReader
 * pulls slices from the database, drops bills that fail the test built by billTest, and fills in
 * missing book and account names. ExportRunner reads everything once in count() and again in
 * write(), which hands the pages to the exporter; count() has to run first, since write() takes
 * its progress totals from the stored result. Exceptions end here as Failure values, and cancel()
 * acts on both passes.
 */
#include "core/export/export_run.h"

#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger/logger.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace export_run {

// Reduces the filters to plain sets once, so the test per bill is cheap. The returned lambda holds
// copies and does not depend on the choices afterwards. A bill must pass every filter that is set.
BillPredicate billTest(const ExportChoices &choices, bool multiCurrency, const QString &baseCurrency)
{
    std::optional<TypesFilter> types = choices.typesFilter;
    if (types && types->isAll())
        types.reset();
    // An empty set means no account filter.
    const QSet<qint64> accounts = choices.assetsFilter ? choices.assetsFilter->ids() : QSet<qint64>();
    std::optional<TagsFilter> tags = choices.tagsFilter;
    if (tags && !tags->hasFilter())
        tags.reset();
    QSet<qint64> categories;
    if (choices.categoryFilter)
        for (const Category &c : choices.categoryFilter->categories)
            if (c.id)
                categories.insert(*c.id);
    // Looks at the chosen list, not at the ids gathered from it: if none of the chosen categories
    // has an id, the filter still applies and no bill passes.
    const bool anyCategory = choices.categoryFilter && !choices.categoryFilter->categories.isEmpty();
    std::optional<QSet<QString>> currencies;
    if (multiCurrency && choices.currencyFilter && !choices.currencyFilter->isEmpty()) {
        QSet<QString> symbols;
        bool all = false;
        for (const Currency &c : choices.currencyFilter->currencies) {
            symbols.insert(c.symbol);
            // One entry with the symbol "all" switches the currency filter off, whatever else is
            // chosen.
            all = all || c.symbol == QLatin1String("all");
        }
        if (!all)
            currencies = symbols;
    }
    return [=](const Bill &b) {
        if (types && !types->contains(b.type))
            return false;
        // One match among the three account fields is enough, so a transfer is kept from either
        // side.
        if (!accounts.isEmpty() && !accounts.contains(b.assetid) && !accounts.contains(b.fromid)
            && !accounts.contains(b.targetid))
            return false;
        if (tags && !tags->matchBillTagIds(b.extra ? b.extra->tagIDs : std::nullopt))
            return false;
        if (anyCategory) {
            // A chosen parent category brings in its children: choosing 5 keeps a bill in category
            // 12 whose parent is 5.
            const bool own = b.cateid && categories.contains(*b.cateid);
            const bool parent
                = b.parentCategory && b.parentCategory->id && categories.contains(*b.parentCategory->id);
            if (!own && !parent)
                return false;
        }
        if (currencies) {
            // A bill without currency data counts as one in the base currency.
            std::optional<QString> symbol = baseCurrency;
            if (b.extra && b.extra->curr)
                symbol = b.extra->curr->srcSymbol;
            if (!symbol || !currencies->contains(*symbol))
                return false;
        }
        return true;
    };
}

// Removes the characters rather than replacing them: "Home/Trip: A?" becomes "HomeTrip A".
QString filterFileName(const QString &text)
{
    // Control characters too: a NUL would cut the name where the system reads it.
    static const QRegularExpression banned(QStringLiteral(R"([/\\:*?"<>|\x{0000}-\x{001F}\x{007F}])"));
    QString out = text;
    return out.remove(banned);
}

// A single book gives its name, several give their number, such as "books3" for three.
QString suggestedFileName(const QList<Book> &books, const QDateTime &localNow)
{
    const QString bookPart = books.size() == 1 ? books.first().name.value_or(QString())
                                               : QStringLiteral("books") + QString::number(books.size());
    const QString head = QStringLiteral("Dovane_");
    const QString tail
        = QLatin1Char('_') + localNow.toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + QStringLiteral(".xlsx");
    // File systems count bytes (255 on most); the save beside the target
    // needs a few more for its temporary name, so the book's part gives way.
    QString book = filterFileName(bookPart);
    // The fixed parts take 30 bytes, 7 in front and 23 behind, and the book's part gets the rest.
    const qsizetype room = kMaxFileNameBytes - head.toUtf8().size() - tail.toUtf8().size();
    // Measured in UTF-8 bytes but cut by UTF-16 units, so the size is taken anew after each cut; a
    // Chinese character frees three bytes.
    while (book.toUtf8().size() > room) {
        book.chop(1);
        // Half of a surrogate pair is not a character, so when the cut takes the second half the
        // first goes too.
        if (!book.isEmpty() && book.back().isHighSurrogate())
            book.chop(1);
    }
    return head + book + tail;
}

} // namespace export_run

ExportBillReader::ExportBillReader(ExportChoices choices, QString userId, int pageRows)
    : _choices(std::move(choices))
    , _userId(std::move(userId))
    , _pageRows(pageRows)
{
    const SessionContext &session = SessionContext::instance();
    // The currency settings are read once here, so a change during the export does not alter which
    // bills match.
    _test = export_run::billTest(_choices, session.multiCurrency(), session.baseCurrency());
    for (const Book &b : _choices.books)
        _bookNames.insert(b.bookId, b.name.value_or(QString()));
}

// An empty list means the end. A page whose bills all fail the test is skipped, not returned, so
// callers may stop at the first empty result. A reader runs through the bills once.
QCoro::Task<QList<Bill>> ExportBillReader::next()
{
    QList<qint64> ids;
    for (const Book &b : _choices.books)
        ids << b.bookId;
    const BillTimeRange range { _choices.dateFilter.getStartDayInSec(),
        _choices.dateFilter.getEndDayInSec() };
    while (!_done) {
        const BillSearchSlice slice
            = co_await BillDao().listPageByTime(_userId, ids, range, _choices.sortDesc, _after, _pageRows);
        // The position and the end mark are stored before filtering, so the next call continues
        // after this slice even if no bill was kept.
        _after = slice.next;
        _done = !slice.hasMore;
        QList<Bill> kept;
        for (const Bill &b : slice.bills)
            if (_test(b))
                kept << b;
        if (!kept.isEmpty()) {
            co_await fillBookNames(kept);
            co_await fillAccountNames(kept);
            co_return kept;
        }
    }
    co_return QList<Bill>();
}

QCoro::Task<> ExportBillReader::fillBookNames(QList<Bill> &bills)
{
    for (Bill &b : bills) {
        // One lookup per book and reader. The stored name wins over the one in the choices, and
        // the default name serves only book -1; an empty result is remembered too.
        if (!_resolved.contains(b.bookId)) {
            const std::optional<Book> stored = co_await BookDao().findByUserAndId(b.bookId, _userId);
            QString name;
            if (stored && stored->name && !stored->name->isEmpty())
                name = *stored->name;
            else if (!_bookNames.value(b.bookId).isEmpty())
                name = _bookNames.value(b.bookId);
            else if (b.bookId == -1)
                name = S::book_default_name();
            _resolved.insert(b.bookId, name);
        }
        b.bookName = _resolved.value(b.bookId);
    }
}

QCoro::Task<QString> ExportBillReader::accountName(qint64 id)
{
    if (!_accountNames.contains(id)) {
        const std::optional<Asset> stored = co_await AssetDao().findByIdOfUser(id, _userId);
        // A missing account is stored as an empty name, so it is not looked up again for later
        // bills.
        _accountNames.insert(id, stored ? stored->name : QString());
    }
    co_return _accountNames.value(id);
}

QCoro::Task<> ExportBillReader::fillAccountNames(QList<Bill> &bills)
{
    for (Bill &b : bills) {
        // Transfers and repayments name their source by `fromid`, the rest by `assetid`.
        const bool byFromId = b.fromid > 0
            && (b.type == Bill::Transfer || b.type == Bill::CreditRepay || b.type == Bill::DebtLend
                || b.type == Bill::DebtRepay);
        // A transfer with fromid 7 uses 7; with fromid 0 it falls back to assetid.
        const qint64 fromId = byFromId ? b.fromid : b.assetid;
        if (fromId > 0 && (!b.fromact || b.fromact->isEmpty())) {
            const QString name = co_await accountName(fromId);
            // Names already on the bill are kept, and a failed lookup leaves the field as it was.
            if (!name.isEmpty())
                b.fromact = name;
        }
        if (b.targetid > 0 && (!b.targetact || b.targetact->isEmpty())) {
            const QString name = co_await accountName(b.targetid);
            if (!name.isEmpty())
                b.targetact = name;
        }
    }
}

ExportRunner::ExportRunner(ExportChoices choices, QString userId)
    : _choices(std::move(choices))
    , _userId(std::move(userId))
{
}

ExportRunner::~ExportRunner() = default;

void ExportRunner::cancel()
{
    // The flag stops count() between pages and also covers a cancel that comes before write() has
    // made its exporter.
    _cancelled = true;
    if (_exporter)
        _exporter->cancel();
}

QCoro::Task<Result<ExportCount>> ExportRunner::count()
{
    try {
        ExportBillReader reader(_choices, _userId);
        ExportCount count;
        while (!_cancelled) {
            const QList<Bill> page = co_await reader.next();
            if (page.isEmpty())
                break;
            count.bills += int(page.size());
            count.images += ExportConstants::countBillImages(page);
        }
        // Checked again after the loop, so a cancelled pass never stores or returns a partial
        // count.
        if (_cancelled)
            co_return Failure { Failure::Kind::Cancelled, std::nullopt, QString() };
        _count = count;
        co_return count;
    } catch (const std::exception &e) {
        loge(QStringLiteral("export: reading the bills failed"), QString::fromUtf8(e.what()));
        co_return Failure { Failure::Kind::Table, std::nullopt, QString::fromUtf8(e.what()) };
    }
}

QCoro::Task<Result<ExportOutcome>> ExportRunner::write(
    QString file, bool embedImages, XlsxExporter::Progress progress)
{
    try {
        _exporter = ExportFactory::getExporter(file);
        // Passes on a cancel that came while there was no exporter to receive it.
        if (_cancelled)
            _exporter->cancel();
        // A new reader, because the one used for counting is at its end. The lambda shares
        // ownership, which keeps the reader alive as long as the exporter may ask for pages.
        auto reader = std::make_shared<ExportBillReader>(_choices, _userId);
        XlsxExporter::Pages pages = [reader]() { return reader->next(); };
        ExportProgress totals;
        totals.totalRows = _count.bills;
        totals.imagesTotal = embedImages ? _count.images : 0;
        ExportOutcome outcome = co_await _exporter->startExport(pages, embedImages, totals, progress);
        co_return outcome;
    } catch (const ExportSaveError &e) {
        // A save error has its own message with the file name and the reason; other errors show a
        // general text and leave the details to the log.
        loge(QStringLiteral("export: saving the workbook failed"), QString::fromUtf8(e.what()));
        co_return Failure { Failure::Kind::Table, std::nullopt,
            S::export_failed_save(QFileInfo(e.file).fileName(), e.reason) };
    } catch (const std::exception &e) {
        loge(QStringLiteral("export: writing the workbook failed"), QString::fromUtf8(e.what()));
        co_return Failure { Failure::Kind::Table, std::nullopt, S::export_failed() };
    }
}
