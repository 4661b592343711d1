#pragma once

#include "core/iconlist/icon_list_loader.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QListView>
#include <QWidget>

#include <functional>
#include <optional>

class DVRefreshIndicator;

// The icons of the grid, or the group names of the side list.
class IconLibraryModel : public QAbstractListModel {
public:
    enum class Kind { groups, icons };
    IconLibraryModel(IconListLoader *loader, Kind kind, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    void reload();
    CategoryIcon iconAt(int row) const { return _icons.value(row); }

private:
    IconListLoader *_loader;
    Kind _kind;
    QList<CategoryIcon> _icons;
};

// Grid settings by window class.
struct IconGridSettings {
    int columns = 4;
    double aspect = 1.2; // width over height of a cell
    double iconSize = 32;
    static IconGridSettings forWindow(QSizeF window);
};

// The icon library: group names beside the grid of the chosen group's
// icons, or one grid of search results. Pull the grid down to ask the server.
class IconListPage : public QWidget {
public:
    using OnSelect = std::function<void(const QString &icon)>;
    IconListPage(std::optional<QString> icon, OnSelect onSelect, QWidget *parent = nullptr);

    QCoro::Task<> search(QString keyword);
    IconListLoader *loader() const { return _loader; }
    QListView *groupList() const { return _groupList; }
    QListView *grid() const { return _grid; }
    IconLibraryModel *gridModel() const { return _gridModel; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void rebuild();
    void applyGridSettings();
    void _onClickItem(int row);

    OnSelect _onSelect;
    IconListLoader *_loader;
    IconLibraryModel *_groupModel;
    IconLibraryModel *_gridModel;
    QListView *_groupList;
    QWidget *_line;
    QListView *_grid;
    DVRefreshIndicator *_refresh;
    bool _started = false;
};
