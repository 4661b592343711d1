#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedLayout;
#include "ui/web/web_content_view.h"
class ActivityIndicator;

// Hosts the web engine for the WeChat QR sign-in: loads a URL and watches
// every navigation for the redirect that carries the code and the state;
// then it closes with [code, state]. Closed by the user it gives nothing.
class WindowsWebViewPage : public QWidget {
    Q_OBJECT
public:
    enum class Availability { Unknown, Available, NotAvailable };

    WindowsWebViewPage(QString url, QString title, int mode, QWidget *parent = nullptr);

    Availability availability() const { return _availability; }
    WebContentView *content() const { return _content; }
    QString currentUrl() const { return _url; }
    // True (and the page closing) when `url` is the redirect with both values.
    bool _checkWeChatAuth(const QString &url);

protected:
    void showEvent(QShowEvent *) override;

private:
    void checkAvailability();
    void initController();
    void showDownloadHint();

    QString _startUrl;
    QString _titleText;
    QString _url;
    QString _version;
    Availability _availability = Availability::Unknown;
    bool _closing = false;
    bool _started = false;
    QPointer<WebContentView> _content;
    QLabel *_title = nullptr;
    ActivityIndicator *_loading = nullptr;
    QWidget *_info = nullptr;
    QStackedLayout *_body = nullptr;
};
