#pragma once

#include "core/routes/route_names.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

// A page an app link opens: the page's class name and what it is opened
// with. The UI layer turns it into the real page.
//   "BillStatPage"      {"filter": "none" | "year" | "month", "year", "month"}
//   "WebViewPage"       {"baseUrl", "title", "url", "innerWebView"}
//   "FeedbackDetailPage" {"id"}, "FeedbackListPage" {"tab": "all"},
//   "RepeatTaskTabPage" {"tab": 0}; the others carry no parameters.
struct GotoTarget {
    RouteName page;
    QVariantMap params;
    bool operator==(const GotoTarget &) const = default;
};

// What the link opener needs of the screen it runs from (its context).
class GotoActions {
public:
    virtual ~GotoActions() = default;
    // Pushes or shows the page; awaited (the automatic-bookkeeping settings
    // are reached through a flow that completes later).
    virtual QCoro::Task<> openPage(GotoTarget target) = 0;
    // The system-browser opener of the app (beautyUrl adds the client's
    // query parameters).
    virtual QCoro::Task<bool> openUrl(QString url, bool beautyUrl) = 0;
    virtual void toast(QString text) = 0;
};
