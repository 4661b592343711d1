/*
 * Feeds the simple currency list sheet from two sources, the local table and the server, both read
 * through the presenter.
 */
#include "ui/currency/choose_currency_list_sheet.h"

#include "currency/currency_manage_presenter_impl.h"

namespace {
std::optional<std::vector<Currency>> chooseListOrNone(const Result<std::vector<Currency>> &r)
{
    // A successful read of an empty list stays a value with no elements, so it remains distinct
    // from a failed read, which gives none.
    return r ? std::optional(r.value()) : std::nullopt;
}
} // namespace

ChooseCurrencyListSheet::ChooseCurrencyListSheet(QString title, ChooseCallback onChoose, QWidget *parent)
    : CurrencyListSheet(std::move(title), std::move(onChoose), CurrencyListModel::Kind::Simple,
        QStringLiteral("choose_currency_sheet"), parent)
{
}

QCoro::Task<std::optional<Currency>> ChooseCurrencyListSheet::pick(QWidget *context, QString title)
{
    // The template argument makes the shared helper work with this class, whose overrides supply
    // the lists.
    return pickWith<ChooseCurrencyListSheet>(
        context, std::move(title), QStringLiteral("choose_currency_sheet"));
}

QCoro::Task<std::optional<std::vector<Currency>>> ChooseCurrencyListSheet::listFromDB()
{
    co_return chooseListOrNone(co_await presenter()->loadFromDB());
}

QCoro::Task<std::optional<std::vector<Currency>>> ChooseCurrencyListSheet::listFromAPI()
{
    // A failure gives nothing, which leaves the list shown.
    co_return chooseListOrNone(co_await presenter()->loadFromAPI());
}
