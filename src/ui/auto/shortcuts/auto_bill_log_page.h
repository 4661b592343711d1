#pragma once

#include "core/auto/ocr_auto_bill_log.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <vector>

class ActivityIndicator;
class AutoBillLogModel;
class AutoBillLogView;
class QStackedWidget;

// The signed-in user's newest recognition logs, one card each, with the
// way to the log's detail and to the bill that came of it.
class AutoBillLogPage : public QWidget {
    Q_OBJECT
public:
    explicit AutoBillLogPage(QWidget *parent = nullptr);

    bool isLoading() const { return _loading; }
    const std::vector<CombinedAutoBillLog> &entries() const { return _entries; }
    // The card's two buttons.
    void openDetail(int row);
    void showBill(int row);
    QCoro::Task<> load();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void refreshView();

    bool _loading = true;
    bool _started = false;
    std::vector<CombinedAutoBillLog> _entries;
    QStackedWidget *_stack = nullptr;
    AutoBillLogModel *_model = nullptr;
    AutoBillLogView *_list = nullptr;
};
