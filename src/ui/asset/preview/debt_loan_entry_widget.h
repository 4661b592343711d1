#pragma once

#include <QWidget>

#include <functional>

class AssetStat;
class DVTappable;
class AssetGlyphButton;

// The debt management card of the account list: total borrowed and total
// lent out, each opening the debts and loans home. Absent while signed out
// or switched off.
class DebtLoanEntryWidget : public QWidget {
    Q_OBJECT
public:
    explicit DebtLoanEntryWidget(const AssetStat *stat, QWidget *parent = nullptr);

    // The user setting "open_debt_loan" (on unless turned off).
    static bool isEntryOpen();
    static void setEntryOpen(bool open);

    // A tap on a tile: subtype 51 for debts, 52 for loans.
    std::function<void(int stype)> onOpenHome;
    // The card was switched off: the list lays itself out again.
    std::function<void()> onChanged;

    QString debtText() const;
    QString loanText() const;
    bool shown() const;

    QSize sizeHint() const override;
    void refresh();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

    // The settings sheet of the "more" icon: the card's show switch.
    void showSettings();
    // The closing confirmation.
    void askToClose();

private:
    QRectF cardRect() const;

    const AssetStat *_stat;
    AssetGlyphButton *_more;
    DVTappable *_debtTile;
    DVTappable *_loanTile;
};
