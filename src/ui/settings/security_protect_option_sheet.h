#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

// A new 4-digit code, typed twice (digits from the keyboard or the keypad);
// a second entry that differs starts again with a warning. `onCodeSet` runs
// once, when both entries match.
class NewLockCodeEntry : public QWidget {
    Q_OBJECT
public:
    explicit NewLockCodeEntry(std::function<void(QString)> onCodeSet, QWidget *parent = nullptr);

    int step() const { return _step; }
    bool mismatch() const { return _mismatch; }
    QString typed() const { return _step == 1 ? _first : _second; }
    void typeDigit(int digit);
    void removeDigit();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void refresh();

    std::function<void(QString)> _onCodeSet;
    int _step = 1;
    QString _first;
    QString _second;
    bool _mismatch = false;
    bool _done = false;
    QLabel *_title = nullptr;
    QLabel *_error = nullptr;
    QWidget *_marks = nullptr;
};

// The app-lock choice: biometrics (where the platform offers it), a 4-digit
// code, or none. The sheet stays open while switches change; "Not Set"
// closes it. `onChanged` runs after every change of the mode made here.
class SecurityProtectOptionSheet : public QWidget {
    Q_OBJECT
public:
    explicit SecurityProtectOptionSheet(std::function<void()> onChanged = {}, QWidget *parent = nullptr);

    static const QString kRouteName; // "SecurityProtectOptionSheet"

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
