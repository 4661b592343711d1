#pragma once

#include "core/asset/asset_group_presenter.h"

#include <QWidget>

class QVBoxLayout;
class QListView;
class QStandardItemModel;
class EmptyListHintWidget;

// The user's account groups, each a card with its accounts as tiles and a
// "+" tile that opens the account sheet; groups are made, renamed, deleted
// and reordered here.
class AssetGroupPage : public QWidget {
    Q_OBJECT
public:
    explicit AssetGroupPage(bool autoLoad = true, QWidget *parent = nullptr);

    AssetGroupPresenter *presenter() const { return _presenter; }
    QCoro::Task<> _onRefresh();
    void rebuild();
    // The name rules' message for a typed name, or none when it may be sent.
    std::optional<QString> nameProblem(const QString &name, const QString &editingId) const;
    QCoro::Task<bool> _saveGroup(QString name, QString groupId);
    void _addAssetToGroup(const QString &groupId);
    void _showGroupOptions(const AssetGroup &group);
    void _showAssetOptions(const Asset &asset, const AssetGroup &group);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void editGroup(std::optional<AssetGroup> group);
    void confirmDelete(const AssetGroup &group);
    void confirmRemove(const Asset &asset);

    AssetGroupPresenter *_presenter;
    QWidget *_cards = nullptr;
    QVBoxLayout *_cardsLayout = nullptr;
    EmptyListHintWidget *_empty = nullptr;
};

// The ticks of one group's accounts: tab "Ungrouped" or "All".
class AssetSelectDialog : public QWidget {
    Q_OBJECT
public:
    AssetSelectDialog(std::vector<Asset> assets, QString groupId,
        std::function<void(QList<qint64> add, QList<qint64> remove)> onConfirm, QWidget *parent = nullptr);

    AssetSelectState &state() { return _state; }
    void setTab(int index);
    void toggle(qint64 id);
    void confirm();

private:
    void rebuild();
    AssetSelectState _state;
    std::function<void(QList<qint64>, QList<qint64>)> _onConfirm;
    QListView *_list = nullptr;
    QStandardItemModel *_model = nullptr;
};

// Reorders the groups; the result is true only after a saved order.
class AssetGroupSortPage : public QWidget {
    Q_OBJECT
public:
    explicit AssetGroupSortPage(std::vector<AssetGroup> groups, QWidget *parent = nullptr);

    const std::vector<AssetGroup> &groups() const { return _groups; }
    bool isChanged() const { return _isChanged; }
    void moveGroup(int index, int delta);
    QCoro::Task<> _saveOrder();

private:
    QWidget *buildBar();
    void rebuildModel();
    void updateAction();
    std::vector<AssetGroup> _groups;
    bool _isChanged = false;
    bool _isSaving = false;
    AssetGroupPresenter *_presenter;
    QListView *_list = nullptr;
    QStandardItemModel *_model = nullptr;
    QWidget *_bar = nullptr;
    QWidget *_save = nullptr;
};
