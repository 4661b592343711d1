#pragma once

#include "common/records/category.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>

#include <functional>
#include <optional>

// The category chosen on the entry page, one per book and category type.
// The save reads it from here, never from the grid.
class ChooseCategoryNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False for none or for the category already chosen under its key.
    bool select(const std::optional<Category> &category);
    std::optional<Category> get(qint64 bookId, int type) const;
    // The chosen category's record changed (a reload): the choice stays.
    void update(const Category &category);
    // The choice under that key is gone (its category was deleted).
    void drop(qint64 bookId, int type);

signals:
    // The choice under that key changed (a category, or none after drop).
    void changed(qint64 bookId, int type);

private:
    QHash<QPair<qint64, int>, Category> _chosen;
};

class SubmitBillPresenter;
// Keeps the presenter's chosen categories equal to the notifier's (the save reads the presenter).
void bindChooseCategory(ChooseCategoryNotifier *notifier, SubmitBillPresenter *presenter);

// The root whose panel of sub-categories is open, with its grid place.
struct CategoryOpenNode {
    Category category;
    int row = 0;
    int position = 0;
};

// The grid's logic without widgets: the roots, which one is open, which
// cell shows the choice, and what taps, loads and refreshes do to the
// choice. Loading itself is the page's; this state only applies results.
class ChooseCategoryState {
public:
    using OnSelect = std::function<void(const std::optional<Category> &)>;

    ChooseCategoryState(
        int cateType, qint64 initCategoryId, ChooseCategoryNotifier *notifier, OnSelect onSelect);

    int cateType() const { return _type; }
    qint64 bookId() const { return _bookId; }
    void setExpandSubList(bool on) { _expand = on; }

    // A book switch: the open panel closes; the page then loads anew.
    void setBookId(qint64 bookId);

    // The first load of a book from the local table: the initial choice.
    void applyInitialLoad(QList<Category> roots);
    // The server's list. A choice the user made since the load is kept (on
    // its new record); a chosen category the list no longer has is dropped.
    // Without a user choice the initial choice is made again.
    void applyServerRefresh(QList<Category> roots);
    // A reload after a change elsewhere in the app (events): the open panel
    // follows its root's new record; a deleted choice is dropped.
    void applyLocalReload(QList<Category> roots);

    // Taps (and Enter) on a root cell or a sub-category cell.
    void clickRoot(const Category &root, int row, int position);
    void clickSub(const Category &child);

    const std::optional<QList<Category>> &roots() const { return _roots; }
    const std::optional<CategoryOpenNode> &openNode() const { return _open; }
    // The open root's children (empty when closed or childless).
    QList<Category> openChildren() const;
    std::optional<Category> chosen() const;
    bool userChose() const { return _userChose; }

    // The root cell that shows the choice, -1 for none; `shownSub` gets the
    // chosen child when the cell shows it.
    int chosenRootIndex(std::optional<Category> *shownSub = nullptr) const;

    static int columnsForWidth(double layoutWidth);
    static double itemRatio(double layoutWidth, double layoutHeight, bool tinySquare, bool smallPhone,
        bool broad, bool landscape);
    static double categoryPickerIconSize(int columns, bool tinySquare, double rowWidth, double ratio);

private:
    void setSelectedCategory(const QList<Category> &roots);
    void expandFirstSubListDefault(const std::optional<Category> &category);
    void dropIfGone(const QList<Category> &roots);
    void followOpenNode(const QList<Category> &roots);

    int _type;
    qint64 _initId;
    qint64 _bookId = -1;
    ChooseCategoryNotifier *_notifier;
    OnSelect _onSelect;
    bool _expand = true;
    bool _userChose = false;
    bool _openEverSet = false;
    std::optional<QList<Category>> _roots;
    std::optional<CategoryOpenNode> _open;
};
