#pragma once

#include <QPointer>
#include <QWidget>

class DVRefreshAppBarButton;
class InstallmentListPage;
class QStackedWidget;
class RepeatTaskListPage;
class SegmentPill;

// The one page of both scheduled-bill lists: the instalment list (tab 0)
// and the repeat task list (tab 1), switched by a segmented title, with a
// refresh button for the shown list and the guide of the shown feature.
class RepeatTaskTabPage : public QWidget {
    Q_OBJECT
public:
    explicit RepeatTaskTabPage(int initialTab = 0, QWidget *parent = nullptr);

    int currentTab() const { return _current; }
    void _setCurrentPage(int tab);
    void refreshCurrent();
    void openGuide();

    RepeatTaskListPage *repeatList() const { return _repeatList; }
    InstallmentListPage *installmentList() const { return _installmentList; }
    DVRefreshAppBarButton *refreshButton() const { return _refresh; }

private:
    void updateSegments();
    void stopRefresh();

    int _current;
    QStackedWidget *_pages = nullptr;
    InstallmentListPage *_installmentList = nullptr;
    RepeatTaskListPage *_repeatList = nullptr;
    DVRefreshAppBarButton *_refresh = nullptr;
    QList<SegmentPill *> _segments;
};
