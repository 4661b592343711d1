#pragma once

#include "common/records/repeat_task.h"
#include "ui/base/base_state.h"

#include <QWidget>

class BillListModel;
class QListView;
class QStackedLayout;
class CycleBillRecords;

// The bills the server has recorded for one repeat task (those carrying
// its pack id), newest first under one group row; follows bill changes.
class RepeatTaskDetailPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit RepeatTaskDetailPage(RepeatTask task, QWidget *parent = nullptr);
    ~RepeatTaskDetailPage() override;

    QCoro::Task<> _refreshData();
    BillListModel *model() const { return _model; }
    QListView *listView() const { return _list; }
    QWidget *emptyHint() const { return _empty; }
    bool loaded() const;
    // The group row's title for that many bills: "Bill Records(2 txns)".
    static QString recordsTitle(int count);

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;

private:
    qint64 _packId;
    CycleBillRecords *_records = nullptr; // owned by the model
    BillListModel *_model = nullptr;
    QListView *_list = nullptr;
    QWidget *_empty = nullptr;
    QStackedLayout *_stack = nullptr;
};
