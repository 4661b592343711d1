#pragma once

#include "bean/billlist/base_stat.h"
#include "bean/filter/currency_filter.h"
#include "ui/base/dv_tappable.h"

#include <QColor>

#include <functional>
#include <optional>

// One line of the category ranking: icon, name and share, the change
// against the previous period, the amount and the share bar.
class CategoryStatWidget : public DVTappable {
    Q_OBJECT
public:
    struct Fields {
        CategoryStat stat;
        int type = 0; // 1 income, else expense
        double value = 0;
        double total = 0;
        int index = 0;
        bool isLast = false;
        std::function<void(const CategoryStat &, int)> onTap;
        std::optional<CurrencyFilter> currencyFilter;
        std::optional<double> lastValue;
        bool showMoM = false;
        std::optional<QColor> bgColor;
    };

    explicit CategoryStatWidget(Fields fields, QWidget *parent = nullptr);

    const Fields &fields() const { return _f; }
    double share() const;
    QString shareText() const;
    QString amountText() const;
    QColor rowColor() const;
    // The comparison chip's difference, none when no chip shows.
    std::optional<double> compareDelta() const;
    QString spokenLabel() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _sign() const;

    Fields _f;
};
