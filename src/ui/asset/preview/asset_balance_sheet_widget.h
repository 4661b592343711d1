#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class BalanceSheet;
class AssetGlyphButton;

// The "Asset Analysis" card of the account list: the debt ratio of the
// current month's sheet as a bar, the count of assets and liabilities and
// the ratio. Shown only while asset records are on.
class AssetBalanceSheetWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetBalanceSheetWidget(const BalanceSheet *sheet, QWidget *parent = nullptr);

    // 0 without liabilities; liabilities over assets, or 1 when there are no
    // assets to set them against.
    static double entryRatio(double totalAsset, double totalLiability);
    // The level's colour from 0.7 up, else the accent.
    static QColor barColor(double ratio, const QColor &accent);
    // "5 assets | 2 liabilities", or "**" for both counts while hidden.
    static QString summaryText(int assets, int liabilities, bool amountsShown);
    // "Debt Ratio" and the ratio in percent, or "****" while hidden.
    static QString ratioText(double ratio, bool amountsShown);

    static bool switchOn();
    // Turns asset records off here and on the server.
    static void switchOff();

    bool shown() const;
    double ratio() const;
    // Opens the asset trend with the sheet.
    std::function<void()> onOpen;
    // The card was switched off: the list lays itself out again.
    std::function<void()> onChanged;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void showOptionSheet();
    void confirmHide();
    QRectF cardRect() const;

    const BalanceSheet *_sheet;
    AssetGlyphButton *_more;
};
