#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class Navigator;

// Sizes of the lock screen and its keypads.
struct LocalAuthStyle {
    int keySize = 68;
    double keyOutline = 1.5;
    double digitSize = 24;
    int digitWeight = 500;
    double titleSize = 14;
    double setTitleSize = 15;
    double setDigitSize = 18;
    int markSize = 20;
    int setMarkSize = 16;
    int markSpacing = 8;
    int iconSize = 24;
    int lockPictureHeight = 56;
    int warningPictureHeight = 120;
    // Between keys: desktop, tablet, otherwise (and on short windows).
    int keyGapDesktop = 32;
    int keyGapTablet = 24;
    int keyGapSmall = 16;
};
const LocalAuthStyle &localAuthStyle();

// The digits 1 to 9 in three rows and 0 under them; each press hands the
// digit on as a one-character text.
class PinCodePanel : public QWidget {
    Q_OBJECT
public:
    explicit PinCodePanel(std::function<void(QString)> onDigit, QWidget *parent = nullptr);
    // A phone keypad's width however wide the window is.
    static constexpr int kMaxWidth = 360;

private:
    std::function<void(QString)> _onDigit;
};

// A new 4-digit code, typed twice on a PinCodePanel. A second entry that
// differs is cleared with a warning and typed again; `onCodeSet` runs once,
// when it matches the first.
class LocalAuthCodeSetWidget : public QWidget {
    Q_OBJECT
public:
    explicit LocalAuthCodeSetWidget(std::function<void(QString)> onCodeSet, QWidget *parent = nullptr);

    int step() const { return _step; }
    bool mismatch() const { return _mismatch; }
    void onDigit(const QString &digit);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    // Takes the keyboard when it appears: typed digits count at once.
    void showEvent(QShowEvent *e) override;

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

// The code panel of the lock screen: the typed places, a round keypad and
// the hardware keys. A full entry is checked against the stored digest; a
// wrong one clears the entry, and after too many the panel waits before it
// takes digits again (LockAttempts).
class AuthPanelCode : public QWidget {
    Q_OBJECT
public:
    AuthPanelCode(bool bioEnabled, std::function<void(bool)> onAuthResult, QWidget *parent = nullptr);

    QString entry() const { return _entry; }
    bool failed() const { return _failed; }
    bool bioEnabled() const { return _bioEnabled; }
    // The wait before the next code is taken, in whole seconds (0: none).
    int waitSeconds() const;
    QString titleText() const;
    void onTapNumber(const QString &digit);
    void onDelete();
    QCoro::Task<> checkBioAuth();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void refresh();
    void openHelp();

    bool _bioEnabled;
    std::function<void(bool)> _onAuthResult;
    QString _entry;
    bool _failed = false;
    bool _titleIsError = false;
    QLabel *_title = nullptr;
    QLabel *_link = nullptr;
    QWidget *_marks = nullptr;
    QTimer _waitTicker;
};

// Biometrics only: the hint, a retry and the way out.
class AuthPanelBio : public QWidget {
    Q_OBJECT
public:
    explicit AuthPanelBio(std::function<void(bool)> onAuthResult, QWidget *parent = nullptr);
    QCoro::Task<> checkBioAuth();

private:
    std::function<void(bool)> _onAuthResult;
};

// The help sheet of a user who cannot unlock: close it, or sign out (which
// also turns the lock off).
class LocalAuthErrorSheet : public QWidget {
    Q_OBJECT
public:
    explicit LocalAuthErrorSheet(QWidget *parent = nullptr);
    QCoro::Task<> clearAndLogOut();
    // Opens it over the lock screen that holds `from`.
    static void open(QWidget *from);
};

// The lock screen: an opaque surface with the panel of
// the current lock type. It has a navigator of its own, so its help sheet
// shows above it while the window's pages stay covered.
class LocalAuthPage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kRouteName = "LocalAuthPage";

    explicit LocalAuthPage(std::function<void(bool)> onAuthResult, QWidget *parent = nullptr);

    QWidget *panel() const { return _panel; }
    Navigator *navigator() const { return _navigator; }

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    class Body;
    std::function<void(bool)> _onAuthResult;
    Navigator *_navigator = nullptr;
    QPointer<QWidget> _panel;
};
