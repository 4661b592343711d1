#pragma once

#include "core/chooser/choose_asset_list.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <QPointer>

#include <functional>

class AssetGridWidget;
class QScrollArea;
class QVBoxLayout;

struct ChooseAssetSheetOptions {
    // Single choice: the tapped account, or none for "No Account".
    std::function<void(const std::optional<Asset> &)> onSelect;
    std::optional<QString> title;
    bool canChooseNull = false;
    qint64 choosedAssetId = -1;
    int assetType = -1;
    int assetStatus = 0;
    QSet<qint64> excludeIds;
    std::optional<QString> emptyHint;
    std::optional<QList<ActionItem>> actions;
    // Given: multiple choice, told the live set after every tap.
    std::function<void(const QList<Asset> &)> onMultipleSelected;
    QList<Asset> multipleSelects;
    // Ready rows that are shown without loading (previews); callers leave it.
    std::optional<std::vector<Asset>> presetAssets;
    std::optional<int> presetShowMode;
};

// The account chooser: the local accounts at once, the server's when the list
// is short or stale, as a list or, through the kit's account grid, as tiles;
// the caller closes it.
class ChooseAssetSheetV2 : public AbsListSheetWidget<ChooseAssetItem> {
public:
    static QString modeKey() { return QStringLiteral("choose_asset_mode"); }
    static constexpr int kModeGrid = 1;
    static constexpr int kModeList = 2;

    explicit ChooseAssetSheetV2(ChooseAssetSheetOptions options, QWidget *parent = nullptr);

    bool supportGrid() const { return !_a.onMultipleSelected; }
    bool showChooseMode() const { return supportGrid() && !_showMode; }
    std::optional<int> showMode() const { return _showMode; }
    const QList<Asset> &selectedAssets() const { return _selected; }
    // The entries the grid is given in grid mode.
    const QList<ChooseAssetItem> &gridItems() const { return _grid; }
    // The grid shown in grid mode; none in list mode.
    AssetGridWidget *gridWidget() const;
    QWidget *modePrompt() const { return _prompt; }

    void setShowMode(int mode);
    void switchShowMode();
    QList<ActionItem> effectiveActions() const;

protected:
    EventMap initEventBus() override;
    QCoro::Task<std::optional<QList<ChooseAssetItem>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<ChooseAssetItem>> local) override;
    QCoro::Task<std::optional<QList<ChooseAssetItem>>> loadFromAPI() override;
    void onGetData(std::optional<QList<ChooseAssetItem>> list) override;
    QWidget *buildTitle(const QString &title, std::optional<QString> subTitle) override;
    int replacedContentHeight(int width) const override;

    int itemHeight(int index, int width) const override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;
    void onItemTapped(int index) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    bool gridMode() const { return supportGrid() && _showMode == kModeGrid; }
    QCoro::Task<std::vector<AssetGroup>> groups();
    std::optional<QList<ChooseAssetItem>> filterList(const std::vector<Asset> &assets) const;
    void selectAsset(const Asset &asset);
    void chooseAddType();
    void rebuildTitle();
    void refreshMode();
    // The list or grid just chosen on the prompt takes the keys, on the
    // chosen account or the first; the ring shows when the keys chose.
    void focusChoices(bool byKeys);
    void paintAssetRow(QPainter &p, const QRect &rect, const ChooseAssetItem &item, int index) const;
    void rebuildGrid();
    void placeOverlays();

    ChooseAssetSheetOptions _a;
    QList<Asset> _selected;
    std::optional<int> _showMode;
    std::optional<std::vector<AssetGroup>> _groups;
    ChooseAssetLoader *_loader = new ChooseAssetLoader(this);
    QList<ChooseAssetItem> _grid;
    QWidget *_titleBox = nullptr;
    QVBoxLayout *_titleLayout = nullptr;
    QWidget *_prompt = nullptr;
    QScrollArea *_gridArea = nullptr;
    QPointer<AssetGridWidget> _gridWidget;
    // Set once the list exists: events reach the filter while it is built.
    QWidget *_viewport = nullptr;
};
