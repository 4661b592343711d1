#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class DVInputV2;
class QLabel;
class TextEditingController;
class ActivityIndicator;

// The body of the proxy dialog: proxy on (HTTP) or off, host and port, a
// test and Save. Only Save changes the setting; the test runs on a client
// of its own.
class ProxySettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 340;

    explicit ProxySettingsPage(QWidget *parent = nullptr);

    bool _hasValue() const { return !_protocol.isEmpty(); }
    void _switchProtocol();
    // Validates, then stores and closes; false when a field refused.
    bool save();
    QCoro::Task<> _startTest();

    int testResult() const { return _testResult; }
    bool testing() const { return _testing; }
    DVInputV2 *hostField() const { return _host; }
    DVInputV2 *portField() const { return _port; }

private:
    void _save();
    std::optional<QString> validateHost();
    std::optional<QString> validatePort();
    void refresh();

    QString _origin;
    QString _protocol;
    TextEditingController *_hostText = nullptr;
    TextEditingController *_portText = nullptr;
    int _testResult = 0;
    bool _testing = false;

    QLabel *_protocolValue = nullptr;
    QWidget *_protocolRow = nullptr;
    QWidget *_hostBox = nullptr;
    QWidget *_portBox = nullptr;
    DVInputV2 *_host = nullptr;
    DVInputV2 *_port = nullptr;
    QLabel *_hostError = nullptr;
    QLabel *_portError = nullptr;
    QWidget *_testRow = nullptr;
    ActivityIndicator *_spinner = nullptr;
    QLabel *_testText = nullptr;
};
