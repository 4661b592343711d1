#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

// The app-lock choice: biometrics (where the platform offers it), a 4-digit
// code, or none. The sheet stays open while switches change; "Not Set"
// closes it. `onChanged` runs after every change of the mode made here.
class SecurityProtectOptionSheet : public QWidget {
    Q_OBJECT
public:
    explicit SecurityProtectOptionSheet(std::function<void()> onChanged = {}, QWidget *parent = nullptr);

    QCoro::Task<> toggleBio();
    QCoro::Task<> toggleCode();
    void clearAuth();

signals:
    void modeChanged();

private:
    void rebuild();
    void changed();
    void closeSheet();

    std::function<void()> _onChanged;
    QVBoxLayout *_rows = nullptr;
    QPointer<QWidget> _body;
};
