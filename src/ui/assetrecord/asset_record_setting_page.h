#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;
class DVButtonV2;
class AssetRecordSetup;

// What the set-up does once it succeeded, given the navigator it ran in.
using AssetRecordDone = std::function<void(QWidget *nav)>;

// The three-page guide before the first use of asset records; "Get Started"
// hands over to the processing page with the same final action.
class AssetRecordSettingPage : public QWidget {
    Q_OBJECT
public:
    explicit AssetRecordSettingPage(std::function<void(QWidget *nav)> onDone, QWidget *parent = nullptr);

    int pageIndex() const;
    void goToPage(int index);
    void next();

private:
    void updateBar();
    std::function<void(QWidget *)> _onDone;
    QStackedWidget *_pages = nullptr;
    QList<DVButtonV2 *> _dots;
    DVButtonV2 *_next = nullptr;
    DVButtonV2 *_start = nullptr;
};

// Sets the records up on the server after its first frame. A failed request
// leaves the processing view with a message, a retry and a way back.
class AssetRecordInitPage : public QWidget {
    Q_OBJECT
public:
    explicit AssetRecordInitPage(
        std::function<void(QWidget *nav)> onDone, bool autoStart = true, QWidget *parent = nullptr);

    void startInit();
    bool failed() const { return _failed; }

private:
    void buildFailureButtons();
    std::function<void(QWidget *)> _onDone;
    AssetRecordSetup *_setup;
    QLabel *_text = nullptr;
    QWidget *_failure = nullptr;
    bool _failed = false;
    bool _running = false;
};
