#pragma once

#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class BillListModel;
class DVRefreshAppBarButton;
class EmptyListHintWidget;
class QLabel;
class QListView;

// The bills whose changes are still to be pushed, by day; a tap opens a
// bill. Every successful synchronisation reads them again, so the list
// empties itself as the pushes go through.
class UnSyncBillListPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit UnSyncBillListPage(QWidget *parent = nullptr);

    QCoro::Task<> reload();
    // Runs a sync now, which pushes the listed changes.
    QCoro::Task<> pushNow();
    QString title() const;
    BillListModel *model() const { return _model; }
    QListView *list() const { return _list; }
    bool loaded() const { return _loaded; }

protected:
    EventMap initEventBus() override;

private:
    QLabel *_title = nullptr;
    QListView *_list = nullptr;
    BillListModel *_model = nullptr;
    EmptyListHintWidget *_empty = nullptr;
    DVRefreshAppBarButton *_push = nullptr;
    quint64 _request = 0;
    bool _loaded = false;
};
