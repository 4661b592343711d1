#pragma once

#include "bean/bank.h"
#include "core/chooser/bank_list_loader.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <functional>

class DVInputV2;
class QLineEdit;
class QTimer;

// The bank chooser: the banks of one bank type with a search over all banks,
// and a feedback link for a missing bank at the end of every list.
class ChooseBankSheetV2 : public AbsListSheetWidget<Bank> {
public:
    using OnSelect = std::function<void(const Bank &)>;

    // `preset`: ready banks shown without loading (previews); callers leave it.
    ChooseBankSheetV2(QString bankType, OnSelect onSelect, std::optional<QList<Bank>> preset = std::nullopt,
        QWidget *parent = nullptr);

    const QList<Bank> &allBanks() const { return _allBanks; }
    QLineEdit *searchBox() const;
    // Searches at once (what submitting the box does).
    QCoro::Task<> search(QString text);

    // Opens the chooser on top of `context`; a tapped bank closes it and then
    // reaches `onSelect`.
    static void show(QWidget *context, OnSelect onSelect, QString bankType);

protected:
    QCoro::Task<std::optional<QList<Bank>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Bank>> local) override;
    QCoro::Task<std::optional<QList<Bank>>> loadFromAPI() override;
    void onGetData(std::optional<QList<Bank>> list) override;
    QWidget *buildTitle(const QString &title, std::optional<QString> subTitle) override;
    double estimateExtraHeaderHeight() const override;
    bool eventFilter(QObject *watched, QEvent *e) override;

    int itemHeight(int index, int width) const override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;
    void onItemTapped(int index) override;

private:
    void onInputChanged(const QString &text);
    QString currentText() const;

    QString _bankType;
    OnSelect _onSelect;
    QList<Bank> _allBanks;
    BankListLoader *_loader = new BankListLoader(this);
    DVInputV2 *_input = nullptr;
    QTimer *_searchTimer = nullptr;
    QString _pendingSearch;
};
