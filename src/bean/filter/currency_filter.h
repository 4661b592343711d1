#pragma once

#include "bean/currency.h"
#include "bean/filter/base_filter.h"

#include <QList>
#include <optional>

// Currencies a query is limited to, and the one statistics are taken in.
// Two currencies are the same when their symbols are equal.
class CurrencyFilter : public BaseFilter<QString> {
public:
    QList<Currency> currencies;

    explicit CurrencyFilter(std::optional<QString> symbol = std::nullopt)
        : _symbol(std::move(symbol))
    {
    }

    // Ignored when listed; the first currency of an empty filter without a
    // symbol also becomes the symbol.
    void add(const Currency &currency);
    // Removes every entry with that symbol; the symbol moves to the first
    // remaining currency (or none) when it was this one.
    void remove(const Currency &currency);
    void clear();
    // The filter's symbol, else the first listed currency's, else none.
    std::optional<QString> symbol() const;
    bool isEmpty() const { return currencies.isEmpty() && !_symbol; }

    QString getKey() const override { return QStringLiteral("currency"); }
    QString getValue() const override;

private:
    std::optional<QString> _symbol;
};
