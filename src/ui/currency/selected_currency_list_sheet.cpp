/*
 * Fills a currency list sheet with the locally selected currencies and keeps the prices shown with
 * them current. Both list hooks end in the same local read, the API one after the presenter has
 * synced. Prices reach the model by two routes: for rows about to show, and for rows already in it
 * when the base currency changes. The sheet may be destroyed during an await, so the coroutines
 * that go on to use it hold a QPointer and test it first.
 */
#include "ui/currency/selected_currency_list_sheet.h"

#include "core/async/fire_and_forget.h"
#include "core/session/session_context.h"
#include "currency/currency_convertor.h"
#include "currency/currency_manage_presenter_impl.h"
#include "generated/l10n/s.h"
#include "ui/currency/currency_manage_page.h"

#include <QPointer>

namespace {
// A failed read becomes nullopt, which stays distinct from a successful read of an empty
// selection.
std::optional<std::vector<Currency>> selectedListOrNone(const Result<std::vector<Currency>> &r)
{
    return r ? std::optional(r.value()) : std::nullopt;
}
} // namespace

SelectedCurrencyListSheet::SelectedCurrencyListSheet(QString title, ChooseCallback onChoose, QWidget *parent)
    : CurrencyListSheet(std::move(title), std::move(onChoose), CurrencyListModel::Kind::SimpleWithPrice,
        QStringLiteral("selected_currency_sheet"), parent)
{
    addTitleAction(S::common_manage(), QStringLiteral("selected_currency_manage"),
        [this] { CurrencyManagePage::show(this); });
    // The base row of the price map follows a new base currency.
    connect(&SessionContext::instance(), &SessionContext::baseCurrencyChanged, this,
        [this] { fireAndForget(rebuildPrices(), "SelectedCurrencyListSheet.rebuildPrices"); });
}

QCoro::Task<std::optional<Currency>> SelectedCurrencyListSheet::pick(QWidget *context, QString title)
{
    return pickWith<SelectedCurrencyListSheet>(
        context, std::move(title), QStringLiteral("selected_currency_sheet"));
}

EventMap SelectedCurrencyListSheet::initEventBus()
{
    // The payload is ignored: a selection change reloads the whole list instead of patching rows.
    return { { QStringLiteral("currency.select_change"),
        [this](const QVariant &) { fireAndForget(reload(), "SelectedCurrencyListSheet.reload"); } } };
}

QCoro::Task<std::optional<std::vector<Currency>>> SelectedCurrencyListSheet::listFromDB()
{
    co_return selectedListOrNone(co_await presenter()->listSelected());
}

QCoro::Task<std::optional<std::vector<Currency>>> SelectedCurrencyListSheet::listFromAPI()
{
    QPointer<SelectedCurrencyListSheet> self = this;
    co_await presenter()->loadFromAPI();
    // presenter() is a member call, so this test has to come between the two awaits.
    if (!self)
        co_return std::nullopt;
    // Whatever the server said, the local selection is what is shown.
    co_return selectedListOrNone(co_await presenter()->listSelected());
}

QCoro::Task<> SelectedCurrencyListSheet::prepareRows(std::vector<Currency> rows)
{
    // The rates are ready before the rows show.
    QPointer<SelectedCurrencyListSheet> self = this;
    // `rows` is a by-value parameter, so it lives in the coroutine frame for the whole await.
    CurrencyPriceMap prices = co_await CurrencyConvertor::priceMapOf(rows);
    if (self)
        model()->setPriceMap(std::move(prices));
}

QCoro::Task<> SelectedCurrencyListSheet::rebuildPrices()
{
    QPointer<SelectedCurrencyListSheet> self = this;
    // Prices are asked for the rows the model holds at this moment; the rows themselves are not
    // read again.
    CurrencyPriceMap prices = co_await CurrencyConvertor::priceMapOf(model()->rows());
    if (self)
        model()->setPriceMap(std::move(prices));
}
