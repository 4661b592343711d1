#pragma once

#include "common/records/category.h"
#include "core/bill/choose_category_state.h"
#include "core/eventbus/event_bus.h"

#include <QCoro/QCoroTask>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ChooseCategoryGridModel;
class QTimer;
class ActivityIndicator;

// Paints one cell of the category grid (root, sub-category on the panel, or blank panel).
class ChooseCategoryGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The grid view: arrow keys move the current cell, Enter or a click picks it.
class ChooseCategoryGridView : public QListView {
    Q_OBJECT
public:
    explicit ChooseCategoryGridView(QWidget *parent = nullptr);
signals:
    void picked(const QModelIndex &index);
    // A press held on a cell, a right click or the context-menu key.
    void longPressed(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QTimer *_hold;
    QPersistentModelIndex _held;
    bool _holdFired = false;
};

// The category grid of the bill entry page: the roots of one category type
// in the page's book, a root's children in a panel under its row. The
// choice goes into the notifier (chooseCategoryProvider), which the page's
// save reads; `onSelect` is told of every choice made or confirmed.
class ChooseCategoryPage : public QWidget {
    Q_OBJECT
public:
    using OnSelect = std::function<void(const std::optional<Category> &)>;

    ChooseCategoryPage(int cateType, qint64 initCategoryId, OnSelect onSelect,
        ChooseCategoryNotifier *notifier, qint64 bookId, QWidget *parent = nullptr);
    ~ChooseCategoryPage() override;

    // The page switched book: the panel closes and the book loads.
    void setBookId(qint64 bookId);
    // Loads a list for the state without the database or the server (tests, previews).
    void setLoaderForTest(std::function<QCoro::Task<QList<Category>>(qint64 bookId, int type)> local,
        std::function<QCoro::Task<std::optional<QList<Category>>>(qint64 bookId, int type)> server);
    QCoro::Task<> reload();
    // Shows these roots as the first load without reading them (previews).
    void setRoots(QList<Category> roots);

    ChooseCategoryState &state() { return _state; }
    ChooseCategoryGridView *gridView() const { return _view; }
    ChooseCategoryGridModel *gridModel() const { return _model; }
    bool loading() const { return !_state.roots().has_value(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> initCategoryList();
    QCoro::Task<> updateCategoryList();
    QCoro::Task<> loadListFromDB(int type);
    void rebuild();
    void relayout();
    void pick(const QModelIndex &index);
    void showOptions(const QModelIndex &index);

    ChooseCategoryState _state;
    QPointer<ChooseCategoryNotifier> _notifier;
    ChooseCategoryGridView *_view;
    ChooseCategoryGridModel *_model;
    ActivityIndicator *_spinner;
    std::function<QCoro::Task<QList<Category>>(qint64, int)> _local;
    std::function<QCoro::Task<std::optional<QList<Category>>>(qint64, int)> _server;
    std::vector<std::pair<QString, EventListener>> _events;
    bool _started = false;
};
