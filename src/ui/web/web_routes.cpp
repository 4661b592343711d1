/*
 * Defines the two web routes, whose factories turn an argument map into a page, and gives the
 * WeChat sign-in a coroutine that opens the first route and waits for its result.
 */
#include "ui/web/web_routes.h"

#include "core/login/we_chat_auth_helper.h"
#include "ui/navigator/named_routes.h"
#include "ui/web/web_view_page.h"
#include "ui/web/windows_web_view_page.h"

namespace web_routes_detail {
QCoro::Task<std::optional<QStringList>> runQrPage(QString url, QString title)
{
    QVariantMap args { { QStringLiteral("url"), url }, { QStringLiteral("title"), title },
        { QStringLiteral("mode"), 2 } };
    const QVariant result = co_await NamedRoutes::pushForResult(Routes::kWindowsWebView, args);
    // A page closed without a string list, for example with an invalid variant, yields nullopt; an
    // empty list still counts as a result.
    if (result.typeId() != QMetaType::QStringList)
        co_return std::nullopt;
    co_return result.toStringList();
}
} // namespace web_routes_detail

void registerWebRoutes()
{
    NamedRoutes::define(Routes::kWindowsWebView, [](const QVariantMap &args) {
        return pageRoute(Routes::kWindowsWebView,
            new WindowsWebViewPage(args.value(QStringLiteral("url")).toString(),
                args.value(QStringLiteral("title")).toString(), args.value(QStringLiteral("mode")).toInt()));
    });
    NamedRoutes::define(Routes::kWebView, [](const QVariantMap &args) {
        BaseWebViewPage page;
        page.baseUrl = args.value(QStringLiteral("baseUrl")).toString();
        // A missing or null title stays unset, whereas an empty string is stored as a title.
        if (args.value(QStringLiteral("title")).isValid() && !args.value(QStringLiteral("title")).isNull())
            page.title = args.value(QStringLiteral("title")).toString();
        page.url = args.value(QStringLiteral("url")).toString();
        page.inner = args.value(QStringLiteral("innerWebView")).toBool();
        return pageRoute(Routes::kWebView, new WebViewPage(page));
    });
    // The runner pushes kWindowsWebView, which is defined above.
    WeChatAuthHelper::setDefaultQrPageRunner(web_routes_detail::runQrPage);
}
