#pragma once

#include "asset/credit/grace_period_list_state.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QListView;
class QLabel;
class DVSwitchV2;
class GracePeriodListModel;

// Every credit card with its current and longest grace period, and a
// settings mode in which cards are left out of the display or the feature is
// switched off. Shown in a sheet (a dialog in wide windows).
class GracePeriodListPage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kGuidePath = "/assets/credit/grace_period.html";

    // `autoLoad` false leaves the list to `setList` (tests).
    explicit GracePeriodListPage(bool autoLoad = true, QWidget *parent = nullptr);

    GracePeriodListState &state() { return _state; }
    void setList(std::vector<GracePeriodItem> list);
    QListView *listView() const { return _list; }
    // Tap on the row of entry position `row` (settings mode toggles it).
    void tapRow(int row);
    void enterSettings();
    // Saves the left-out cards, then leaves settings mode.
    QCoro::Task<> save();
    // The switch row turned off: asks, then switches the feature off.
    void onSwitchChanged(bool on);
    void switchFeatureOff();
    void showGuide();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> load();
    void refreshView();

    GracePeriodListState _state;
    GracePeriodListModel *_model;
    QListView *_list;
    QWidget *_switchRow;
    DVSwitchV2 *_switch;
    QWidget *_normalBar;
    QWidget *_settingsBar;
};

// The four items of the guide; the last opens the help page.
QWidget *buildGracePeriodGuideSheet();
