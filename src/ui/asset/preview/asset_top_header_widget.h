#pragma once

#include <QWidget>

#include <functional>

class AssetStat;
class AssetGlyphButton;
class DVTappable;

// The totals card on top of the account list: net assets with the eye that
// hides amounts, and total assets and total debt side by side.
class AssetTopHeaderWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetTopHeaderWidget(const AssetStat *stat, QWidget *parent = nullptr);

    // A tap on "Total assets" while several currencies are held.
    std::function<void()> onCurrencyDetail;

    QString netText() const;
    QString totalText() const;
    QString debtText() const;
    // The message of the debt dialog.
    QString debtDetailMessage() const;

    QSize sizeHint() const override;
    void refresh();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void showDebtDetail();
    QRectF cardRect() const;

    const AssetStat *_stat;
    AssetGlyphButton *_eye;
    DVTappable *_total;
    DVTappable *_debt;
};
