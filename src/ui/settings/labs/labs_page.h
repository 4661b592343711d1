#pragma once

#include "ui/base/base_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// The network and diagnostic tools: server location, network route, HTTP
// proxy, frame-rate overlay, sync reset and the entries to the unsynced
// bills, the logs and the image-upload log.
class LabsPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    static constexpr const char *kRouteName = "LabsPage";

    explicit LabsPage(QWidget *parent = nullptr);

    bool fpsFlag() const { return _fps; }
    // Builds the column again after the current event.
    void rebuild();
    void rebuildNow();
    QWidget *column() const { return _column; }

    QCoro::Task<> _showNetworkHost();
    void _toggleFPS();
    QCoro::Task<> _showResetSyncDialog();
    QCoro::Task<> _showProxySettings();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void fill(QVBoxLayout *column);

    QScrollArea *_scroll = nullptr;
    QPointer<QWidget> _column;
    bool _fps = false;
    bool _pending = false;
};
