#pragma once

#include "core/home_page/home_switch_providers.h"
#include "currency/i_currency_manage_view.h"
#include "ui/settings/settings_kit.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class BaseCurrencyPresenter;
class CurrencyListModel;
class CurrencyManagePresenterImpl;
class ServerUnreachableNotice;

// The account features: accounts, grace periods, balance sheet and trend,
// debt management. The three below "Assets" show only while it is on.
class AssetManageSettingPageV2 : public SettingsListPage {
    Q_OBJECT
public:
    explicit AssetManageSettingPageV2(QWidget *parent = nullptr);

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;

private:
    std::vector<std::unique_ptr<SwitchProvider::Watch>> _watches;
};

// Which option chips the bill-entry keypad offers, with a preview of them
// in their fixed order.
class BillKeyboardManageSettingPageV2 : public SettingsListPage {
    Q_OBJECT
public:
    explicit BillKeyboardManageSettingPageV2(QWidget *parent = nullptr);
    // The chips the preview shows, in order.
    static QStringList previewChips();

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;

private:
    std::vector<std::unique_ptr<SwitchProvider::Watch>> _watches;
};

// Import, export and clearing bills in one card; what is active follows the
// sign-in when the page is built.
class BillManageSettingPageV2 : public SettingsListPage {
    Q_OBJECT
public:
    explicit BillManageSettingPageV2(QWidget *parent = nullptr);

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;
};

// The multi-currency switch, the base currency and, while the switch is on,
// the currency list with its search and selection switches, all in one
// scrolling column.
class MultiCurrencySettingPageV2 : public SettingsListPage, public ICurrencyManageView {
    Q_OBJECT
public:
    explicit MultiCurrencySettingPageV2(QWidget *parent = nullptr);
    ~MultiCurrencySettingPageV2() override;

    void onGetCurrencyList(std::optional<std::vector<Currency>> list, bool finished) override;
    void onSearch(std::vector<Currency> list) override;

    // The rows shown: the full list or the last search result.
    CurrencyListModel *model() const { return _model; }
    const std::vector<Currency> &fullList() const { return _all; }
    QString searchText() const { return _search; }
    void doSearch(const QString &text);
    void toggleSelected(int row);
    void toggleMultiCurrency();
    // The currency sheet, then the switch of the base currency.
    QCoro::Task<> chooseBase();
    // Asks, then changes the base currency on the server; nothing for the current one.
    QCoro::Task<> switchBase(QString code);

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;
    void showEvent(QShowEvent *e) override;

private:
    QCoro::Task<> applyList(std::vector<Currency> list);
    QCoro::Task<> rebuildPrices();
    QWidget *buildCurrencyList();

    CurrencyManagePresenterImpl *_presenter;
    BaseCurrencyPresenter *_basePresenter;
    CurrencyListModel *_model;
    std::vector<Currency> _all;
    QString _search;
    bool _firstLoad = true;
    bool _started = false;
    bool _shownOn = false;
    quint64 _serial = 0;
    // The address that did not answer the last base currency change; the
    // notice under the base currency row is made again with each rebuild.
    std::optional<QString> _unreachableHost;
    ServerUnreachableNotice *_unreachable = nullptr;
};

// Display and shortcut preferences in two cards.
class QuickFunctionManageSettingPageV2 : public SettingsListPage {
    Q_OBJECT
public:
    // `fromPushedMinePage`: opened from a "mine" page pushed as a page of
    // its own (the minimal navigation hides the mine tab).
    explicit QuickFunctionManageSettingPageV2(bool fromPushedMinePage = false, QWidget *parent = nullptr);

    void toggleMinimalNavigation();
    void showMoneyColorSheet();

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;

private:
    bool _fromPushedMinePage;
    bool _removedMinePage = false;
};

void registerSettingPagesV2();
