#pragma once

#include "bean/asset.h"

#include <QWidget>

#include <optional>

class QLabel;

// The value at the end of the credit-limit row: the card's own limit, or the
// card whose limit it shares with that card's limit under its name, or
// "Not set".
class SetCreditLimitWidget : public QWidget {
    Q_OBJECT
public:
    explicit SetCreditLimitWidget(QWidget *parent = nullptr);

    void setValues(std::optional<double> limitAmount, std::optional<Asset> shareCard);
    // The texts shown, top to bottom.
    QStringList texts() const;

private:
    QLabel *_amount;
    QLabel *_shareName;
    QLabel *_shareLimit;
    QLabel *_notSet;
};

// The account icon of the form's type row: the picture, or the name's first
// letter on a circle while there is none.
class AssetFormIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 24;
    explicit AssetFormIcon(QWidget *parent = nullptr);
    void setIcon(const QString &path, const QString &name);
    QString iconPath() const { return _path; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _path;
    QString _name;
};
