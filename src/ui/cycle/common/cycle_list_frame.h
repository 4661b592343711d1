#pragma once

#include "core/presenter/result.h"
#include "ui/widget/scroll/scroll_hide_view_wrapper.h"

#include <QCoro/QCoroTask>
#include <QListView>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class DVRefreshIndicator;
class QAbstractItemDelegate;
class QAbstractItemModel;
class QKeyEvent;
class QStackedLayout;
class ServerUnreachableNotice;

// A card list of the cycle tabs: a tap on a card calls `onRow` with whether
// it hit the card's second target; Enter and Space call it for the current
// row. Tips rows take no taps.
class CycleCardListView : public QListView {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool(int row)> isTips;
        // The card within a row's rect.
        std::function<QRect(const QRect &row)> cardRect;
        // Whether `pos` hits the second target of the card at `row`.
        std::function<bool(int row, const QRect &card, const QPoint &pos)> secondAt;
        // Whether a key press on the current row means the second target.
        std::function<bool(const QKeyEvent *e)> secondKey;
    };

    CycleCardListView(Hooks hooks, QWidget *parent);
    std::function<void(int row, bool second)> onRow;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Hooks _hooks;
};

// What the cycle list tabs share: a spinner until the first list arrives,
// then the card list with its pull to refresh, and a floating bar to sort
// (past 3 rows) and add that slides away while the user scrolls down. The
// tab loads when it first becomes active; the first load nobody asked for
// stays quiet offline.
class CycleListFrame : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString listName; // the list's objectName
        QString accessibleName;
        QString sortId;
        QString addId;
        QString barName;
        std::function<QCoro::Task<>(bool byUser)> load;
        // Why the last server load failed, if it did: said in the page.
        std::function<std::optional<Failure>()> loadFailure;
        std::function<int()> rowCount;
        std::function<void()> onSort;
        std::function<void()> onAdd;
        // String literals naming the background tasks in logs.
        const char *loadWhat = "";
        const char *refreshWhat = "";
        const char *sortWhat = "";
    };

    // `page` lays out the stack; `list` gets the model and delegate.
    CycleListFrame(QWidget *page, QListView *list, QAbstractItemModel *model, QAbstractItemDelegate *delegate,
        bool active, Options options);
    ~CycleListFrame() override;

    // After construction of the page: loads on the next turn if active.
    void loadSoon();
    void loadIfActive();
    // The pull's refresh: from the server once a list was shown.
    QCoro::Task<> pullRefresh();
    // The host's refresh button: from the server.
    void startRefresh();
    void setActive(bool active);
    // A delivered list: shows it and the bar that fits it.
    void shown();
    // After a change to the local table: an active tab runs `reread`, then
    // loads; another loads again, from the server, when it is next opened.
    void localChanged(std::function<QCoro::Task<>()> reread, const char *what);
    void placeBar();

    bool active() const { return _active; }
    bool loadStarted() const { return _loadStarted; }
    bool loaded() const { return _loaded; }
    QListView *list() const { return _list; }
    QWidget *bar() const { return _bar; }
    QWidget *sortItem() const { return _sortItem; }
    ServerUnreachableNotice *loadNotice() const { return _notice; }

private:
    QCoro::Task<> runLoad(bool byUser);
    void placeNotice();
    void rebuildBar();
    void setBarVisible(bool visible);

    QWidget *_page;
    QListView *_list;
    Options _options;
    bool _active;
    bool _loadStarted = false;
    bool _loaded = false;
    bool _barVisible = true;
    double _barShift = 0; // 0 shown, 1 slid out
    QStackedLayout *_stack = nullptr;
    DVRefreshIndicator *_pull = nullptr;
    QWidget *_bar = nullptr;
    QWidget *_sortItem = nullptr;
    ServerUnreachableNotice *_notice = nullptr;
    ScrollHideViewWrapper _scrollHide;
};

// A cycle list tab: the accessors its host and tests use, read from its frame.
class CycleTab {
public:
    bool active() const { return _frame->active(); }
    bool loadStarted() const { return _frame->loadStarted(); }
    bool loaded() const { return _frame->loaded(); }
    QListView *listView() const { return _frame->list(); }
    QWidget *bar() const { return _frame->bar(); }
    // Present while the list holds more than 3 rows.
    QWidget *sortItem() const { return _frame->sortItem(); }
    ServerUnreachableNotice *loadNotice() const { return _frame->loadNotice(); }

protected:
    ~CycleTab() = default;
    CycleListFrame *_frame = nullptr;
};
