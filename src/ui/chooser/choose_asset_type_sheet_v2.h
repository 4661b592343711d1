#pragma once

#include "bean/bank.h"
#include "core/chooser/asset_type_list_loader.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <QPointer>

#include <functional>

class AssetTypeGroupWidget;
class QScrollArea;
class QVBoxLayout;

// The first step of creating an account: the server's account types under
// their titles, one kit type-group card per title in a scrolling column. A
// type that carries a bank asks for it through the bank chooser first.
class ChooseAssetTypeSheetV2 : public AbsListSheetWidget<std::optional<AssetTypeGroup>> {
public:
    using OnSelect = std::function<void(const AssetType &, const std::optional<Bank> &)>;

    // `preset`: ready rows shown without loading (previews); callers leave it.
    ChooseAssetTypeSheetV2(OnSelect onSelect, bool withInstallment,
        std::optional<AssetTypeSheetItems> preset = std::nullopt, QWidget *parent = nullptr);

    QString titleText() const;
    // The group cards in their order.
    QList<AssetTypeGroupWidget *> groupWidgets() const;
    // The instalment entry; none without it.
    QWidget *installmentEntry() const { return _installment; }
    // Shown when the server could not be asked and nothing is stored: the
    // reason and a retry.
    QWidget *errorView() const { return _error; }
    // Taps a type: asks for its bank first when its subtype carries one.
    void chooseType(const AssetType &type);
    // Subtypes that carry a bank, and the bank type each asks for.
    static std::optional<QString> bankTypeFor(std::optional<int> stype);

    // Opens the chooser; a pick closes it and then reaches `onSelect`.
    static void show(QWidget *context, OnSelect onSelect, bool withInstallment = false);

    // Tall enough for the offline message and its Refresh while they show.
    QSize sizeHint() const override;

protected:
    QCoro::Task<std::optional<QList<std::optional<AssetTypeGroup>>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<std::optional<AssetTypeGroup>>> local) override;
    QCoro::Task<std::optional<QList<std::optional<AssetTypeGroup>>>> loadFromAPI() override;
    void onGetData(std::optional<QList<std::optional<AssetTypeGroup>>> list) override;
    QWidget *buildTitle(const QString &title, std::optional<QString> subTitle) override;

    int itemHeight(int index, int width) const override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;
    void onItemTapped(int index) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void openInstallment();
    void showError(bool shown);
    void retry();
    void rebuildGroups();
    void placeColumn();

    OnSelect _onSelect;
    bool _withInstallment;
    QScrollArea *_area = nullptr;
    QWidget *_column = nullptr;
    QVBoxLayout *_columnLayout = nullptr;
    QWidget *_installment = nullptr;
    QWidget *_error = nullptr;
    // Set once the list exists: events reach the filter while it is built.
    QWidget *_content = nullptr;
    AssetTypeListLoader *_loader = new AssetTypeListLoader(this);
};
