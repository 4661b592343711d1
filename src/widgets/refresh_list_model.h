#pragma once

#include <QAbstractListModel>

#include <functional>

// The rows of a refreshing list: header rows, then the items (or the empty
// state when there are none), then one last row that is the spinner while
// loading, nothing while more may come, or the end-of-list line.
class RefreshListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class RowKind { Header, Item, Empty, Loading, Spacer, NoMore };
    enum Roles { KindRole = Qt::UserRole + 1, IndexRole };

    using QAbstractListModel::QAbstractListModel;

    void setCounts(int headerCount, int itemCount, bool hasMore);
    void setLoading(bool loading);
    // Spoken label of an item row.
    void setItemLabel(std::function<QString(int)> label) { _itemLabel = std::move(label); }

    int headerCount() const { return _headerCount; }
    int itemCount() const { return _itemCount; }
    bool hasMore() const { return _hasMore; }
    bool isLoading() const { return _loading; }

    RowKind kindAt(int row) const;
    // The header or item index a row stands for; -1 for the other rows.
    int indexAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void lastRowChanged();

    int _headerCount = 0;
    int _itemCount = 0;
    bool _hasMore = false;
    bool _loading = false;
    std::function<QString(int)> _itemLabel;
};
