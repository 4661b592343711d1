/*
 * Holds the choices for an export and the state of its run in one widget page. The sort flag, date
 * filter and book list exist from the start, while the five other filters are optionals that begin
 * empty. choices() gives these out as one ExportChoices value, and the plain getters read the
 * run's state straight from the members. The running job sits behind a shared pointer, apart from
 * the widgets that show it.
 */
#pragma once

#include "bean/book.h"
#include "bean/filter/assets_filter.h"
#include "bean/filter/category_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/tags_filter.h"
#include "bean/filter/types_filter.h"
#include "core/export/export_run.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class DVButtonV2;
class DVTappable;
class ExportArrowRow;
class QLabel;
class QScrollArea;

// Setting up an export of bills to an xlsx workbook and running it: books
// and their order, date range and filters, then the start button; the
// written file afterwards, with a button that opens it.
class ExportPage : public QWidget {
    Q_OBJECT
public:
    explicit ExportPage(QWidget *parent = nullptr);
    ~ExportPage() override;

    // The summaries at the right of the rows.
    QString booksName() const;
    QString exportDateName() const;
    QString exportTypeName() const;
    QString assetsName() const;
    QString tagsName() const;
    QString categoryName() const;
    QString currencyName() const;

    bool exporting() const { return _exporting; }
    // Both optionals are handed out by reference, so copy the value if it must outlast a change or
    // the page itself.
    const std::optional<QString> &progressText() const { return _progressText; }
    const std::optional<QString> &resultPath() const { return _resultPath; }
    int exportedCount() const { return _exportedCount; }
    bool sortDesc() const { return _sortDesc; }
    ExportChoices choices() const;

    // A coroutine: the caller may get control back before the export is over.
    QCoro::Task<> startExport();
    void cancelExport();
    void toggleSort();
    void chooseBook();
    void chooseDateRange();
    void chooseBillType();
    void chooseAsset();
    void chooseTags();
    void chooseCategory();
    void chooseCurrency();

private:
    void rebuild();
    void reset();
    void openGuide();
    void openResult();
    void onExportFinished(int count);
    bool requireLogin() const;
    QStringList categoryBookIds() const;

    // State.
    bool _exporting = false;
    std::optional<QString> _progressText;
    std::optional<QString> _resultPath;
    int _exportedCount = 0;
    bool _sortDesc = true;
    DateFilter _dateFilter;
    QList<Book> _books;
    // Empty is a state of its own for these five, so test before reading.
    std::optional<TypesFilter> _typesFilter;
    std::optional<AssetsFilter> _assetsFilter;
    std::optional<TagsFilter> _tagsFilter;
    std::optional<CategoryFilter> _categoryFilter;
    std::optional<CurrencyFilter> _currencyFilter;
    // Shared ownership: a copy of this pointer held elsewhere keeps the runner alive after the
    // page lets go of it.
    std::shared_ptr<ExportRunner> _runner;

    // Views.
    ExportArrowRow *_sortRow = nullptr;
    ExportArrowRow *_bookRow = nullptr;
    ExportArrowRow *_dateRow = nullptr;
    ExportArrowRow *_typeRow = nullptr;
    ExportArrowRow *_assetRow = nullptr;
    ExportArrowRow *_tagRow = nullptr;
    ExportArrowRow *_categoryRow = nullptr;
    ExportArrowRow *_currencyRow = nullptr;
    QWidget *_resultCard = nullptr;
    QLabel *_resultTitle = nullptr;
    QLabel *_resultFile = nullptr;
    QWidget *_garbledLink = nullptr;
    QWidget *_startBox = nullptr;
    DVButtonV2 *_startButton = nullptr;
    // Whoever holds a copy of this pointer reads the text as it is now, not as it was when the
    // copy was taken.
    std::shared_ptr<QString> _startLabel = std::make_shared<QString>();
    DVButtonV2 *_cancelButton = nullptr;
};

void registerExportRoutes();
