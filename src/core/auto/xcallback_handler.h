#pragma once

#include "common/records/bill.h"
#include "core/auto/auto_result.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// What a link may do in the app: the root of the app implements it.
class XCallbackContext {
public:
    virtual ~XCallbackContext() = default;
    // The add-bill page pre-filled with `bill`; `onSaved` runs once the user
    // saved it there.
    virtual void openAddBill(
        Bill bill, std::optional<QStringList> images, std::function<void(const Bill &)> onSaved)
        = 0;
    virtual void openAutoRecordSettings() = 0;
    // A "dvgoto" link of any other path goes to the app's link opener.
    virtual QCoro::Task<bool> openGoto(QString link) = 0;
};

// Links handed over by the system: the return leg of the WeChat sign-in, a
// bill to record through the add-bill page, and the in-app event of the
// automation settings. The app's web links count only on its own hosts;
// "dvgoto" links are the app's own whatever their host.
class XCallbackHandler {
public:
    // `argument`: {"url": text, "fromApp": text}. True when a sign-in event
    // was sent or the add-bill page opened. Never throws.
    static QCoro::Task<bool> process(std::shared_ptr<XCallbackContext> context, QVariant argument);

    static AutoResult _gotoAddPage(XCallbackContext &context, const QUrl &url, const QString &userId,
        const std::optional<class Book> &book, const QMap<QString, QString> &query);
    static bool _processIAE(XCallbackContext &context, const QMap<QString, QString> &query);
    static std::optional<QString> getRemark(const QMap<QString, QString> &query);
    static std::optional<QString> _decodeTextFromUrlParameter(const std::optional<QString> &text);

    // The app's own web hosts (a setting).
    static QStringList hosts();
    // The last bill link's outcome (tests and diagnostics).
    static std::optional<AutoResult> lastAddBillResult();
};
