#pragma once

#include <QWidget>

class QLabel;

// A header cell of summary cards: the amount in the bold money style over
// its title in the hint style.
class HeaderMoneyItemWidget : public QWidget {
    Q_OBJECT
public:
    HeaderMoneyItemWidget(double money, const QString &title, QWidget *parent = nullptr);

    QLabel *moneyLabel() const { return _money; }

private:
    QLabel *_money = nullptr;
};
