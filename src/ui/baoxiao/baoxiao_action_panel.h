#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class SelectBillNotifier;
class BoxiaoFinishSheet;
class DVTappable;

// The reimbursement page's bottom panel: the inline finish form while no
// selected bill is reimbursed, else the rows to reimburse again or cancel.
class BaoxiaoActionPanel : public QWidget {
    Q_OBJECT
public:
    using Cancel = std::function<QCoro::Task<bool>()>;

    explicit BaoxiaoActionPanel(Cancel onCancel, QWidget *parent = nullptr);

    // Picks the form from the selection.
    void rebuild();
    BoxiaoFinishSheet *finishForm() const { return _finish; }
    DVTappable *againRow() const { return _again; }
    DVTappable *cancelRow() const { return _cancel; }
    QSize sizeHint() const override;

    QCoro::Task<> onNext();
    QCoro::Task<> onUnDo();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Cancel _onCancel;
    std::shared_ptr<SelectBillNotifier> _selection;
    bool _sheetOpen = false;
    bool _undoing = false; // the undo dialog or its cancellation is running
    int _form = -1; // 0 finish, 1 rows
    BoxiaoFinishSheet *_finish = nullptr;
    QWidget *_rows = nullptr;
    DVTappable *_again = nullptr;
    DVTappable *_cancel = nullptr;
};
