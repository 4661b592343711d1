#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
#include "ui/web/web_content_view.h"

// The page arguments shared by the in-app web pages.
struct BaseWebViewPage {
    QString baseUrl; // the maker's web site; not read by the frame
    std::optional<QString> title;
    QString url;
    bool inner = false;
};

// The title state a web page's content may set; the app bar shows it.
class WebTitleState : public QObject {
    Q_OBJECT
public:
    static WebTitleState &instance();
    std::optional<QString> value() const { return _value; }
    void set(std::optional<QString> value);

signals:
    void changed();

private:
    WebTitleState() = default;
    std::optional<QString> _value;
};

// A web address shown inside the application.
class WebViewPage : public QWidget {
    Q_OBJECT
public:
    explicit WebViewPage(BaseWebViewPage args, QWidget *parent = nullptr);

    bool _isEnabled() const;
    WebContentView *content() const { return _content; }
    QString shownTitle() const;
    void _onBack();

    // The font size that fits `text` into two lines of `width`: from the
    // start size down by 1 to no less than 12; none when nothing is fitted.
    static std::optional<double> fitTitleSize(const QString &text, double width, QFont font);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void initWebView();
    void refreshTitle();

    BaseWebViewPage _args;
    QPointer<WebContentView> _content;
    QLabel *_title = nullptr;
};
