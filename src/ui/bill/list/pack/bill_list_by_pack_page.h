#pragma once

#include "core/bill/import_pack_loader.h"
#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class BillListModel;
class BillListStatSummaryWidget;
class QLabel;
class QListView;

// The local bills of one import, grouped by day with the year, newest day
// first until the sort button flips it. Reloads on every bill edit or delete.
class BillListByImportPack : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit BillListByImportPack(qint64 packId, QWidget *parent = nullptr);
    ~BillListByImportPack() override;

    // The title for that many bills: the count only above 5.
    static QString titleFor(std::optional<int> count);

    QString title() const;
    bool newestFirst() const { return _loader.key().second; }
    bool loaded() const { return _loaded; }
    BillListModel *model() const { return _model; }
    QListView *list() const { return _list; }
    BillListStatSummaryWidget *summary() const { return _summary; }

    QCoro::Task<> refreshList();
    void flipSort();

protected:
    EventMap initEventBus() override;
    void paintEvent(QPaintEvent *) override;

private:
    void updateSummary();

    ImportPackLoader _loader;
    QLabel *_title = nullptr;
    QListView *_list = nullptr;
    BillListModel *_model = nullptr;
    BillListStatSummaryWidget *_summary = nullptr;
    quint64 _request = 0;
    bool _loaded = false;
};
