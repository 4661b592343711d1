// The currency chip states and the conversion details with sample rates.
// The management page and pickers load from the database, which the preview
// does not open.
#include "bean/currency.h"
#include "currency/currency_convertor.h"
#include "generated/l10n/s.h"
#include "preview_registry.h"
#include "ui/currency/currency_choose_widget.h"
#include "ui/currency/moneysetsheet/currency_set_detail_sheet.h"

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
    { "currency_chips", chips, {} },
    { "currency_details_sheet", details, { 420, 420 } },
});
} // namespace
