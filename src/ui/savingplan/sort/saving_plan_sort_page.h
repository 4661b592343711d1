#pragma once

#include "bean/saving_plan.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class QPainter;
class QStandardItemModel;
class SavingHomePresenter;
class SortDragList;
class SortPageScaffold;

// One plan of the ordering list: icon, name over its date range, saved and
// total amounts over a thin bar, and the drag handle.
class SavingPlanSortWidget {
public:
    // "100.00/1,000.00" once something is saved, else the total alone.
    static QString amountText(const SavingPlan &plan);
    static void paint(QPainter &p, const QRectF &row, const SavingPlan &plan);
};

// Puts the saving plans in the order the plan list shows them, by dragging
// rows (or Alt+Up and Alt+Down). Save sends the order; once the server took
// it the local order follows and the page closes. A refused order keeps the
// page open with the user's order, to save again.
class SavingPlanSortPage : public QWidget {
    Q_OBJECT
public:
    explicit SavingPlanSortPage(bool inSheet, QWidget *parent = nullptr);
    ~SavingPlanSortPage() override;

    QCoro::Task<> loadList();
    QCoro::Task<> save();
    // A drop of row `from` at `to`.
    void moveRow(int from, int to);

    const QList<SavingPlan> &plans() const { return _plans; }
    bool hasLoaded() const { return _loaded; }
    bool isChanged() const { return _changed; }
    bool isSaving() const { return _saving; }
    SortDragList *list() const { return _list; }
    QWidget *saveAction() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuildModel();
    void updateAction();

    SavingHomePresenter *_presenter;
    QList<SavingPlan> _loadedPlans;
    QList<SavingPlan> _plans;
    bool _loaded = false;
    bool _changed = false;
    bool _saving = false;
    SortDragList *_list = nullptr;
    QStandardItemModel *_model = nullptr;
    std::unique_ptr<SortPageScaffold> _frame;
};
