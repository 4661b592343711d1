#pragma once

#include "bean/saving_plan.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

class DVRefreshAppBarButton;
class QLabel;
class SavingHomePresenter;
class ServerUnreachableNotice;

// The user's plans as rows of one role, `PlanRole`.
class SavingPlanListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int PlanRole = Qt::UserRole + 1;
    using QAbstractListModel::QAbstractListModel;

    void setPlans(QList<SavingPlan> plans);
    const QList<SavingPlan> &plans() const { return _plans; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<SavingPlan> _plans;
};

// Paints a plan's card into its cell: icon, name, mode, progress, amounts.
class SavingPlanCardDelegate : public QStyledItemDelegate {
public:
    static constexpr int kGap = 10;
    SavingPlanCardDelegate(QObject *parent, bool v2)
        : QStyledItemDelegate(parent)
        , _v2(v2)
    {
    }
    // In a grid of cards the period line takes one line.
    void setInGrid(bool inGrid) { _inGrid = inGrid; }
    int cardHeight(const SavingPlan &plan, int width) const;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool _v2;
    bool _inGrid = false;
};

// The list of the signed-in user's saving plans: the local copy at once,
// the server's when the local list is empty or an hour old; a plan opens its
// detail page, "+" starts a new plan of one of seven kinds.
class SavingPlanHomePage : public QWidget {
    Q_OBJECT
public:
    explicit SavingPlanHomePage(bool useV2Style, QWidget *parent = nullptr);

    SavingPlanListModel *model() const { return _model; }
    QListView *list() const { return _list; }
    bool hasLoaded() const { return _hasLoaded; }
    bool isRefreshing() const { return _refreshing; }
    DVRefreshAppBarButton *refreshButton() const { return _refresh; }
    QLabel *emptyHint() const { return _empty; }
    ServerUnreachableNotice *loadNotice() const { return _failed; }
    int columns() const { return _columns; }

    QCoro::Task<> autoLoad();
    QCoro::Task<> onRefresh();
    void startAddPlan();
    void openSortPage();
    void openPlan(const SavingPlan &plan);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QCoro::Task<> loadFromApi();
    void onGetData(QList<SavingPlan> plans, bool final);
    void layoutColumns();

    bool _useV2;
    bool _hasLoaded = false;
    bool _refreshing = false;
    bool _started = false;
    int _columns = 1;
    int _serial = 0;
    SavingHomePresenter *_presenter;
    SavingPlanListModel *_model;
    SavingPlanCardDelegate *_delegate = nullptr;
    QListView *_list = nullptr;
    QLabel *_empty = nullptr;
    DVRefreshAppBarButton *_refresh = nullptr;
    ServerUnreachableNotice *_failed = nullptr;
};
