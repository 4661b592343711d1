#pragma once

#include "core/goto/goto_actions.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class Navigator;

// The link opener's context in the running app: pages go on the main
// window's navigator, addresses to the system browser through openUrl,
// messages to the app's toast.
class AppGotoActions : public GotoActions {
public:
    // The main window's navigator unless another is given.
    explicit AppGotoActions(Navigator *navigator = nullptr);

    QCoro::Task<> openPage(GotoTarget target) override;
    QCoro::Task<bool> openUrl(QString url, bool beautyUrl) override;
    void toast(QString text) override;

    // Opens a link the way every part of the app does; errors are logged.
    static QCoro::Task<bool> open(QString link, std::optional<QString> title = std::nullopt);

private:
    QPointer<Navigator> _navigator;
};

// The route of a page this build does not have yet: it names the page as
// its route and says it is not available, with a close button.
class PageNotAvailable : public QWidget {
public:
    explicit PageNotAvailable(const QString &page, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};
