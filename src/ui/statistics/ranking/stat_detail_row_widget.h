#pragma once

#include "bean/billlist/base_stat.h"
#include "bean/filter/currency_filter.h"
#include "ui/base/dv_tappable.h"

#include <functional>
#include <memory>
#include <optional>

// One line of the table of days, months or years: the period, its income,
// its expense and its balance.
class StatDetailRowWidget : public DVTappable {
    Q_OBJECT
public:
    StatDetailRowWidget(std::shared_ptr<TimeGroupStat> stat, std::function<void()> onTap, bool isLast,
        std::optional<CurrencyFilter> currencyFilter = std::nullopt, QWidget *parent = nullptr);

    // An amount's text in the row's currency; millions with "M".
    QString getValue(double amount) const;
    QString periodLabel() const;
    QString incomeText() const;
    QString expenseText() const;
    QString balanceText() const;
    QString spokenLabel() const;
    bool hasRow() const { return static_cast<bool>(_stat); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _sign() const;

    std::shared_ptr<TimeGroupStat> _stat;
    std::function<void()> _onTap;
    bool _isLast;
    std::optional<CurrencyFilter> _currency;
};
