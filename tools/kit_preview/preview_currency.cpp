// The currency screens with sample rates. The management page, pickers and
// conversion dialog read a scratch database of this run seeded with the
// samples, so they load as in the app; fresh refresh times keep them off the
// server.
#include "bean/currency.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "currency/currency_convertor.h"
#include "currency/currency_manage_presenter_impl.h"
#include "database/currency_dao.h"
#include "generated/l10n/s.h"
#include "preview_registry.h"
#include "ui/currency/choose_currency_list_sheet.h"
#include "ui/currency/convertdialog/currency_convert_dialog.h"
#include "ui/currency/currency_choose_widget.h"
#include "ui/currency/currency_manage_page.h"
#include "ui/currency/moneysetsheet/currency_set_detail_sheet.h"
#include "ui/currency/selected_currency_list_sheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

namespace {
Currency sample(const char *symbol, const char *name, const char *sign, double price, int selected)
{
    Currency c;
    c.symbol = QString::fromLatin1(symbol);
    c.name = QString::fromUtf8(name);
    c.sign = QString::fromUtf8(sign);
    c.baseprice = price;
    c.iscommon = selected;
    c.type = 1;
    return c;
}

std::vector<Currency> samples()
{
    return { sample("CNY", "人民币", "¥", 1, 1), sample("USD", "美元", "$", 7.1234, 1),
        sample("EUR", "欧元", "€", 7.7801, -1), sample("JPY", "日元", "J¥", 0.0479, 0),
        sample("HKD", "港币", "HK$", 0.9132, 1), sample("VND", "越南盾", "₫", 0.000281, 0) };
}

QCoro::Task<> saveThenQuit(std::vector<Currency> rows, bool *done, QEventLoop *loop)
{
    co_await CurrencyDao().saveAll(std::move(rows));
    *done = true;
    loop->quit();
}

// The samples in the run's scratch table, once. Another preview may have
// opened the scratch data directory already; the rows then go there.
void seedTable()
{
    static QTemporaryDir dir;
    static bool seeded = false;
    if (seeded)
        return;
    seeded = true;
    if (!qEnvironmentVariableIsSet("DOVANE_DATA_DIR")) {
        qputenv("DOVANE_DATA_DIR", dir.path().toUtf8());
        KV::init();
    }
    recordExpire(QString::fromLatin1(CurrencyManagePresenterImpl::kRefreshKey));
    // The save answers through the event loop, so it is waited on with one
    // (bounded) rather than blocking the thread it answers on.
    QEventLoop loop;
    bool done = false;
    auto save = saveThenQuit(samples(), &done, &loop);
    if (!done) {
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

template<typename Done> void settle(Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QWidget *managePage()
{
    seedTable();
    auto *page = new CurrencyManagePage();
    page->resize(480, 640);
    page->QWidget::show();
    settle([page] { return page->model()->rowCount() == 6; });
    return page;
}

template<typename Sheet> QWidget *pickerSheet()
{
    seedTable();
    auto *sheet = new Sheet(S::currency_manage_title(), [](const Currency &) {});
    sheet->resize(420, 480);
    sheet->show();
    settle([sheet] { return sheet->model()->rowCount() > 2; });
    return sheet;
}

QWidget *convertDialog()
{
    seedTable();
    CurrencyValues v;
    v.srcSymbol = QStringLiteral("USD");
    v.targetSymbol = QStringLiteral("CNY");
    v.baseSymbol = QStringLiteral("CNY");
    v.srcValue = 100;
    v.srcFeeOrCoupon = 5;
    AccountRef to;
    to.currency = QStringLiteral("CNY");
    auto *dialog = new CurrencyConvertDialog(2, to, v, [](const CurrencyValues &) {});
    dialog->QWidget::show();
    settle([dialog] { return !dialog->logic().priceText().isEmpty(); });
    return dialog;
}

QWidget *chips()
{
    return previewBoard({
        { QStringLiteral("enabled"),
            new CurrencyChooseWidget(
                QStringLiteral("USD"), [] {}, true) },
        { QStringLiteral("disabled"), new CurrencyChooseWidget(QStringLiteral("USD"), {}, false) },
    });
}

QWidget *details()
{
    CurrencyPriceMap prices;
    for (const Currency &c : samples())
        prices.put(c.symbol, c);
    prices.put(QStringLiteral("XAU"), sample("XAU", "黄金", "XAU", 450.5, 0));
    prices.markUnlisted(QStringLiteral("XAU"));
    return new CurrencySetDetailSheet(
        S::currency_convert_detail_title(), S::currency_update_tips(), [](const QString &) {},
        CurrencyMoneyMap { { "CNY", 1200 }, { "USD", 35.5 }, { "XAU", 2 }, { "EUR", 0 }, { "GBP", 10 } },
        prices);
}

static PreviewRegistrar reg({
    { "currency_manage_page", managePage, { 480, 640 } },
    { "currency_choose_sheet", pickerSheet<ChooseCurrencyListSheet>, { 420, 480 } },
    { "currency_selected_sheet", pickerSheet<SelectedCurrencyListSheet>, { 420, 480 } },
    { "currency_chips", chips, {} },
    { "currency_details_sheet", details, { 420, 420 } },
    { "currency_convert_dialog", convertDialog, { 400, 440 } },
});
} // namespace
