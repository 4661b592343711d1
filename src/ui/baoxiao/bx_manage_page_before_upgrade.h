#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class DVButtonV2;

// What the reimbursement page shows until the user's data was upgraded to
// the record form: the explanation and the button that asks the server.
class BxManagePageBeforeUpgrade : public QWidget {
    Q_OBJECT
public:
    explicit BxManagePageBeforeUpgrade(std::function<void(bool)> onSuccess, QWidget *parent = nullptr);

    bool upgrading() const { return _upgrading; }
    DVButtonV2 *button() const { return _button; }
    QCoro::Task<> startUpgrade();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<void(bool)> _onSuccess;
    bool _upgrading = false;
    DVButtonV2 *_button = nullptr;
};
