#pragma once

#include "core/statistics/stat_filter_providers.h"
#include "core/statistics/stat_filter_rules.h"
#include "ui/base/dv_tappable.h"

#include <QStringList>

#include <optional>

// The currency switch of the statistics app bar: shows the statistics
// currency and opens a small list under itself to choose another one.
class BillStatCurrencyActionButton : public DVTappable {
    Q_OBJECT
public:
    BillStatCurrencyActionButton(
        std::optional<QStringList> currencies, bool v2Style, QWidget *parent = nullptr);

    std::optional<QString> currentSymbol() const;
    bool shown() const;
    QString label() const;
    // The widest popover text, in the title and body styles.
    double widestText() const;
    // Where the popover stands in a window of `window` size.
    CurrencyPopoverPlacement placement(const QSizeF &window) const;
    // Opens the list; nothing before the button is laid out.
    void showCurrencyPopover();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void refreshState();

    std::optional<QStringList> _currencies;
    bool _v2;
    StatFilterProviders::Lease _lease;
};

// The popover's pointer: a filled triangle pointing up, 18 × 10.
class CurrencyPopoverPointer : public QWidget {
    Q_OBJECT
public:
    explicit CurrencyPopoverPointer(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};
