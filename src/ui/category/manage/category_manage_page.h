/*
 * Splits category management between a page and its tabs. The page keeps the tabs in a list by
 * index and remembers which one is current, while each tab holds its own loaded categories,
 * expanded ids and presenter. A tab reports back to its creator through the callbacks handed to
 * its constructor. Work that may have to wait, such as loading, deleting or changing a level, is
 * declared as a coroutine; the option handlers and the openers of other pages are plain calls.
 */
#pragma once

#include "common/records/category.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class DVRefreshAppBarButton;
class DVRefreshIndicator;
class ManagePresenter;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QVBoxLayout;
class ScrollHideViewWrapper;
class SegmentedTitle;

// One tab of the category management page: the roots of one book and type,
// each opening onto its subcategories, with the option dialogs that lead to
// editing, ordering, deletion, level changes, moves and statistics.
class CateManageSinglePage : public QWidget, public BaseState {
    Q_OBJECT
public:
    CateManageSinglePage(int type, qint64 bookId, std::function<void(bool)> onRefreshState,
        std::function<void(bool)> onScrollVisible, QWidget *parent = nullptr);
    // Must be defined where ScrollHideViewWrapper is a complete type: the unique_ptr member
    // deletes one, and this header has just a forward declaration.
    ~CateManageSinglePage() override;

    QCoro::Task<> forceRefresh();
    QCoro::Task<> _loadData(bool first);
    QCoro::Task<> _onRefresh(bool forced);

    int type() const { return _type; }
    bool loaded() const { return _loaded; }
    const QList<Category> &cateList() const { return _cateList; }
    bool isExpanded(qint64 id) const { return _expanded.contains(id); }
    void toggleExpanded(qint64 id);

    void _onParentOption(const Category &root);
    void _onSubOption(const Category &root, const Category &sub);
    // The category comes by value because a coroutine copies such parameters into its frame. A
    // reference could dangle once the caller goes on after the first suspension.
    QCoro::Task<> _changeLevel(Category category);
    QCoro::Task<> _moveSubCategory(Category sub);
    QCoro::Task<> _beforeDeleteCheck(Category category);
    QCoro::Task<> _doDeleteCheck(Category category);
    QCoro::Task<> _doDelete(qint64 id, int type);

protected:
    EventMap initEventBus() override;

private:
    QCoro::Task<> _doChangeLevel(Category category, qint64 parentId, bool move);
    QCoro::Task<> _chooseRoot(Category category, QString title, QList<qint64> excluded, bool move);
    void openEditor(const Category &category);
    void openSort(std::optional<Category> parent);
    void openStat(const Category &category);
    void rebuild();

    int _type;
    qint64 _bookId;
    std::function<void(bool)> _onRefreshState;
    ManagePresenter *_presenter;
    QList<Category> _cateList;
    // Kept apart from the list, since an empty list alone cannot tell a book without categories
    // from one not yet loaded.
    bool _loaded = false;
    // Holds ids rather than row positions, so an entry still means the same category after the
    // order changes.
    QSet<qint64> _expanded;
    quint64 _loads = 0;
    QStackedLayout *_stack = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_rowsHost = nullptr;
    QVBoxLayout *_rows = nullptr;
    QWidget *_empty = nullptr;
    DVRefreshIndicator *_pull = nullptr;
    std::unique_ptr<ScrollHideViewWrapper> _scrollHide;
};

// A book's categories in two tabs, expense and income, with the refresh
// and help actions and the add bar that opens the create page.
class CategoryManagePage : public QWidget {
    Q_OBJECT
public:
    CategoryManagePage(qint64 bookId, int initialIndex, QWidget *parent = nullptr);

    int currentIndex() const { return _current; }
    // An index outside the list gives a null pointer, so callers have to check the result.
    CateManageSinglePage *tab(int index) const { return _tabs.value(index); }
    void _onPageChange(int index);
    void _showGuide();
    QWidget *addBar() const { return _addBar; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void placeAddBar();

    qint64 _bookId;
    int _current = 0;
    bool _addBarShown = true;
    QList<CateManageSinglePage *> _tabs;
    SegmentedTitle *_segments = nullptr;
    QStackedWidget *_pages = nullptr;
    DVRefreshAppBarButton *_refresh = nullptr;
    QWidget *_body = nullptr;
    QWidget *_addBar = nullptr;
};
