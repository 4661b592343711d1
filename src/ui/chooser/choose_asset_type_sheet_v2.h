#pragma once

#include "bean/bank.h"
#include "core/chooser/asset_type_list_loader.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <functional>

// The first step of creating an account: the server's account types under
// their titles. A type that carries a bank asks for it through the bank
// chooser first.
class ChooseAssetTypeSheetV2 : public AbsListSheetWidget<std::optional<AssetTypeGroup>> {
public:
    using OnSelect = std::function<void(const AssetType &, const std::optional<Bank> &)>;

    // `preset`: ready rows shown without loading (previews); callers leave it.
    ChooseAssetTypeSheetV2(OnSelect onSelect, bool withInstallment,
        std::optional<AssetTypeSheetItems> preset = std::nullopt, QWidget *parent = nullptr);

    QString titleText() const;
    // Where type `t` of row `index` is drawn, for taps.
    QRect typeRect(int index, int t, int width) const;
    // Taps a type: asks for its bank first when its subtype carries one.
    void chooseType(const AssetType &type);
    // Subtypes that carry a bank, and the bank type each asks for.
    static std::optional<QString> bankTypeFor(std::optional<int> stype);

    // Opens the chooser; a pick closes it and then reaches `onSelect`.
    static void show(QWidget *context, OnSelect onSelect, bool withInstallment = false);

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

private:
    int columns(int width) const;

    OnSelect _onSelect;
    bool _withInstallment;
    QPoint _lastPress;
    // Set once the list exists: events reach the filter while it is built.
    QWidget *_viewport = nullptr;
};
