#pragma once

#include "core/presenter/result.h"
#include "currency/i_currency_manage_view.h"
#include "ui/currency/currency_list_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class BaseCurrencyWidget;
class CurrencyIconButton;
class CurrencyListView;
class CurrencyManagePresenterImpl;
class DVAppBar;
class DVInputV2;
class DVRefreshIndicator;
class TextEditingController;

// Every currency with its rate against the base currency, searchable, each
// with a switch that selects it for bill entry and the account editor; the
// base-currency row at the top. The first refresh shows the local list and
// goes to the server only when needed; every later one is forced.
class CurrencyManagePage : public QWidget, public ICurrencyManageView {
    Q_OBJECT
public:
    explicit CurrencyManagePage(QWidget *parent = nullptr);
    ~CurrencyManagePage() override;

    // A dialog on desktop widths, a page elsewhere (by its route name).
    static void show(QWidget *context);

    void onGetCurrencyList(std::optional<std::vector<Currency>> list, bool finished) override;
    void onSearch(std::vector<Currency> list) override;

    void refresh();
    void toggleSelected(int row);
    void onSearchChanged(const QString &text);

    // The currency lists' shared steps, for this page and the settings one.
    // A search of `text`, or the full list back when it is blank.
    static void searchOrShowAll(CurrencyManagePresenterImpl *presenter, CurrencyListModel *model,
        const std::vector<Currency> &all, const QString &text, const char *what);
    // Flips whether row `row` of `model` is chosen; the full list follows
    // (a search result holds records of its own), the write is queued and
    // the change announced.
    static void toggleChosen(CurrencyManagePresenterImpl *presenter, CurrencyListModel *model,
        std::vector<Currency> &all, int row, const char *what);

    CurrencyListModel *model() const { return _model; }
    CurrencyListView *listView() const { return _list; }
    CurrencyIconButton *refreshButton() const { return _refresh; }
    DVAppBar *appBar() const { return _appBar; }
    DVRefreshIndicator *refreshIndicator() const { return _pull; }

signals:
    // The presenter's refresh has ended, with a list or without.
    void refreshFinished();

public:
    const std::vector<Currency> &allCurrencies() const { return _all; }

    QSize sizeHint() const override { return { 480, 640 }; }

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QCoro::Task<> applyList(std::vector<Currency> list);
    QCoro::Task<> rebuildPrices();
    // A refresh that the pull indicator waits for.
    QCoro::Task<> pullRefresh();
    static QCoro::Task<> discardResult(QCoro::Task<Done> task);
    void openHelp();

    CurrencyManagePresenterImpl *_presenter;
    CurrencyListModel *_model;
    CurrencyListView *_list = nullptr;
    CurrencyIconButton *_refresh = nullptr;
    DVAppBar *_appBar = nullptr;
    DVRefreshIndicator *_pull = nullptr;
    BaseCurrencyWidget *_base = nullptr;
    TextEditingController *_searchText = nullptr;
    DVInputV2 *_search = nullptr;
    std::vector<Currency> _all;
    bool _firstLoad = true;
    bool _started = false;
    qint64 _lastRefreshMs = -1;
    quint64 _listSerial = 0;
};
