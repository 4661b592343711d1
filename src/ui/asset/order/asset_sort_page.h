#pragma once

#include "core/asset/asset_sort_presenter.h"

#include <QWidget>

#include <memory>

class QListView;
class QStandardItemModel;
class QLabel;
class DVAppBarAction;
class SortPageScaffold;

// Puts the accounts of one list section into the user's own order, by
// dragging rows or with the move buttons; Save sends the order to the server
// and writes it locally once accepted.
class AssetSortPage : public QWidget {
    Q_OBJECT
public:
    AssetSortPage(AssetSortPresenter::Section section, QString name, bool isSheet = false,
        bool autoLoad = true, QWidget *parent = nullptr);
    ~AssetSortPage() override;

    static QString titleFor(const AssetSortPresenter::Section &section, const QString &name);

    QCoro::Task<> loadFromDB();
    const std::vector<Asset> &assets() const { return _assetList; }
    bool isChanged() const { return _isChanged; }
    bool isSaving() const { return _isSaving; }
    // Moves row `index` up (-1) or down (+1).
    void _moveItem(int index, int delta);
    // Puts row `from` at position `to` (a drop of the drag list).
    void moveRow(int from, int to);
    QCoro::Task<> _saveOrders();
    QListView *listView() const { return _list; }
    // The drag of the list: the row being dragged (-1 when none), where it
    // would land, and how high it is raised (0 to 8).
    int draggedRow() const;
    int dropTarget() const;
    double dragElevation() const;

private:
    void rebuildModel();
    void updateAction();

    AssetSortPresenter *_presenter;
    std::vector<Asset> _assetList;
    bool _isChanged = false;
    bool _isSaving = false;
    QListView *_list = nullptr;
    QStandardItemModel *_model = nullptr;
    std::unique_ptr<SortPageScaffold> _frame;
};
