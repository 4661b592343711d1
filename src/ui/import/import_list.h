#pragma once

#include "bean/import_pack.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QStyledItemDelegate>
#include <QWidget>

class DVRefreshIndicator;
class EmptyListHintWidget;
class ImportPresenter;
class QListView;

// The kept imports as rows.
class ImportPackModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setPacks(QList<ImportPack> packs);
    void removePack(qint64 id);
    const QList<ImportPack> &packs() const { return _packs; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ImportPack> _packs;
};

// One pack row: a card with the pack's name, file and time with count, a
// delete button and a chevron.
class ImportPackItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where the delete button of a row in `rect` sits.
    static QRect deleteRect(const QRect &rect);
};

// The user's kept imports from the server; a pack can be opened to its bills
// or deleted with them.
class ImportList : public QWidget {
    Q_OBJECT
public:
    explicit ImportList(QWidget *parent = nullptr);
    ~ImportList() override;

    QListView *list() const { return _list; }
    ImportPackModel *model() const { return _model; }
    EmptyListHintWidget *emptyHint() const { return _empty; }
    bool refreshing() const { return _refreshing; }

    QCoro::Task<> onRefresh();
    // The row's two confirmations, then the deletion.
    void askDelete(const ImportPack &pack);
    QCoro::Task<> onDelete(ImportPack pack);

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void updateEmpty();
    void openPack(const QModelIndex &index);

    ImportPresenter *_presenter;
    ImportPackModel *_model;
    QListView *_list = nullptr;
    DVRefreshIndicator *_pull = nullptr;
    EmptyListHintWidget *_empty = nullptr;
    bool _refreshing = false;
    quint64 _request = 0;
};
