#pragma once

#include "ui/base/dv_tappable.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class BaseCurrencyPresenter;
class ServerUnreachableNotice;
class QPainter;

// What the base-currency row shows.
struct BaseCurrencyRowData {
    QString title;
    QString subtitle;
    QString code;
    bool boldTitle = false;
};
void paintBaseCurrencyRow(QPainter &p, const QRect &rect, const BaseCurrencyRowData &row);

// The settings row of the user's base currency: shows it, lets the user pick
// another one, asks for confirmation and saves the choice on the server and
// locally. Below it a link opens a short explanation. Follows the session's
// base currency.
class BaseCurrencyWidget : public QWidget {
public:
    explicit BaseCurrencyWidget(bool onManagePage, QWidget *parent = nullptr);

    DVTappable *row() const { return _row; }
    DVTappable *guideLink() const { return _guide; }

    // Picking from the currency sheet, then switching.
    QCoro::Task<> choose();
    // Asks, then changes the base currency; nothing for the current one.
    QCoro::Task<> switchTo(QString code);
    void showGuide();

private:
    bool _onManagePage;
    DVTappable *_row;
    DVTappable *_guide;
    BaseCurrencyPresenter *_presenter;
    ServerUnreachableNotice *_unreachable = nullptr;
};
