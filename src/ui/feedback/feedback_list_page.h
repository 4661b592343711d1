/*
 * Declares the page that shows one or both feedback lists. The paging state lives in
 * FeedbackLists, and the widgets here only mirror it; every slot number is 0 for the public list
 * or 1 for the user's own.
 */
#pragma once

#include "core/feedback/feedback_lists.h"
#include "core/feedback/feedback_mode.h"
#include "ui/base/base_state.h"

#include <QPointer>
#include <QWidget>

class ActivityIndicator;
class EmptyListHintWidget;
class ServerUnreachableNotice;
class FeedbackRowsView;
class QStackedWidget;
class SearchWidgetInList;
class SegmentPill;
class TextEditingController;

// The feedback forum: the public list with its search and the user's own
// feedback, each paged from the service; opens items and the submission.
class FeedbackListPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    FeedbackListPage(FeedbackMode mode, FeedbackTab tab, QWidget *parent = nullptr);
    ~FeedbackListPage() override;

    FeedbackLists *lists() const { return _lists; }
    // Null when the page was opened in user mode for the other list, so callers must check it.
    FeedbackRowsView *view(int slot) const { return slot == 0 ? _publicView : _ownView; }
    void selectTab(int tab);
    void openItem(const Feedback &f);
    void openSubmit();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void applyLayout();
    QWidget *buildSlot(int slot);
    void rebuild();
    void showTips();
    void loadMoreIfNeeded(int slot);

    FeedbackLists *_lists = nullptr;
    QStackedWidget *_stack = nullptr;
    FeedbackRowsView *_publicView = nullptr;
    FeedbackRowsView *_ownView = nullptr;
    // Indexed by slot. An entry stays null when that slot was not built, just like its view.
    ActivityIndicator *_spinner[2] = { nullptr, nullptr };
    EmptyListHintWidget *_empty[2] = { nullptr, nullptr };
    ServerUnreachableNotice *_failed[2] = { nullptr, nullptr };
    // Made with the public list, so it is null on a page that shows only the user's own.
    TextEditingController *_search = nullptr;
    QList<SegmentPill *> _segments;
    QWidget *_submitAction = nullptr;
    QWidget *_bottomBar = nullptr;
};
