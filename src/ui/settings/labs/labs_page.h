#pragma once

#include "ui/settings/settings_kit.h"

#include <QCoro/QCoroTask>

// The network and diagnostic tools: server location, network route, HTTP
// proxy, frame-rate overlay, sync reset and the entries to the unsynced
// bills, the logs and the image-upload log.
class LabsPage : public SettingsListPage {
    Q_OBJECT
public:
    explicit LabsPage(QWidget *parent = nullptr);

    bool fpsFlag() const { return _fps; }

    QCoro::Task<> _showNetworkHost();
    void _toggleFPS();
    QCoro::Task<> _showResetSyncDialog();
    QCoro::Task<> _showProxySettings();

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;

private:
    bool _fps = false;
};
