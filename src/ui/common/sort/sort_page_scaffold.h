#pragma once

#include "core/async/fire_and_forget.h"
#include "ui/common/sort/sort_drag_list.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>

#include <functional>

class QVBoxLayout;

// What the ordering pages' frame needs to know: the bar's title, Save's
// identifier, and the busy mark shown in Save's place while a save runs.
struct SortPageScaffoldOptions {
    QString title;
    QString saveId;
    bool saveHighlight = true;
    bool withoutClose = false; // in a sheet or dialog: no close button
    QWidget *busy = nullptr; // none: a small spinner
    QString busyId;
    QWidget *tip = nullptr; // none: the "drag to sort" hint over the list
    std::function<void()> onSave;
};

// The frame of an ordering page: the app bar with Save and the busy mark,
// the drag tip, then `list` taking the rest.
class SortPageScaffold {
public:
    SortPageScaffold(QWidget *page, SortDragList *list, SortPageScaffoldOptions o);

    // Save is offered once the order changed and no save runs; the busy
    // mark stands while one does.
    void showState(bool changed, bool saving) const;
    QWidget *saveAction() const { return _save; }

    // Alt+Up/Down and drops both reach `page->moveRow(from, to)` while the
    // page lives.
    template<typename Page> static void routeMoves(SortDragList *list, Page *page)
    {
        QPointer<Page> self = page;
        list->onMove = [self](int row, int delta) {
            if (self)
                self->moveRow(row, row + delta);
        };
        list->onDrop = [self](int from, int to) {
            if (self)
                self->moveRow(from, to);
        };
    }

    // Runs `load` once the page's construction is over, so the page stands
    // (and can be shown) before the first read.
    template<typename Page> static void loadSoon(Page *page, QCoro::Task<> (Page::*load)(), const char *what)
    {
        QPointer<Page> self = page;
        QTimer::singleShot(0, page, [self, load, what] {
            if (self)
                fireAndForget((self.data()->*load)(), what);
        });
    }

    // A Save handler that starts `save` while the page lives.
    template<typename Page>
    static std::function<void()> saveWith(Page *page, QCoro::Task<> (Page::*save)(), const char *what)
    {
        QPointer<Page> self = page;
        return [self, save, what] {
            if (self)
                fireAndForget((self.data()->*save)(), what);
        };
    }

private:
    QWidget *_save = nullptr;
    QWidget *_busy = nullptr;
};
