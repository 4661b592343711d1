/*
 * Opens links and builds the app's own. openGoto parses the text strictly and branches on the
 * scheme: web addresses go to the in-app page or the browser through GotoActions, the app's scheme
 * goes on to _goto, and the rest is refused with a toast. _goto matches the path against fixed
 * names, reads parameters through queryParameters and awaits the matching page. buildGoto works
 * the other way, writing parameters with the escaping that queryParameters undoes. Nothing is kept
 * between calls.
 */
#include "core/goto/goto_handler.h"
#include "core/settings/labs/appstore_helper.h"

#include "common/deploy/deploy_settings.h"
#include "generated/l10n/s/goto.h"
#include "generated/l10n/s/not.h"
#include "utils/logger/logger.h"

namespace {

// Missing, malformed and overflowing text all become 0, which open_stat reads as "not given". The
// whole text must be a decimal number: "2024" gives 2024, "2024a" gives 0.
qint64 wholeNumberOrZero(const QString &text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : 0;
}

// The years and months a link may name; anything else is no period of the
// calendar the statistics can show.
constexpr qint64 kFirstLinkYear = 1970;
constexpr qint64 kLastLinkYear = 9999;

// The plus signs must go before the percent decoding, or an escaped plus would turn into a blank
// too: "a+b%2Bc" becomes "a b+c".
QString percentDecode(QString text)
{
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// Works on the UTF-8 bytes, so that percentDecode gets the same text back: "é" is the bytes C3 A9
// and becomes "%C3%A9".
QString encodeQueryComponent(const QString &text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        // A plain char may be signed; a byte of 0x80 or more would then be negative and give a
        // wrong hex text.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.'
            || u == '_' || u == '~') {
            out.append(c);
        } else if (u == ' ') {
            out.append('+');
        } else {
            out.append('%');
            // The padding keeps two digits for small bytes: a line feed is "a" in hex and must be
            // written "%0A".
            out.append(QByteArray::number(u, 16).rightJustified(2, '0').toUpper());
        }
    }
    return QString::fromLatin1(out);
}

const std::pair<const char *, RouteName> plainPages[] = {
    { "open_budget", Routes::kBudgetManage },
    { "auto_record", Routes::kAutoRecordSettings },
};
const std::pair<const char *, RouteName> morePages[] = {
    { "open_import", Routes::kImport },
    { "open_export", Routes::kExport },
    { "open_lab", Routes::kLabs },
    { "open_clear", Routes::kClearBook },
    { "open_setting", Routes::kSettings },
    { "open_currency", Routes::kCurrencyManage },
    { "open_book", Routes::kBookList },
};

QString webSite()
{
    return DeploySettings::value(QStringLiteral("maker_web_site"));
}
} // namespace

// Splits while the query is still encoded, so an escaped "&" or "=" inside a value is not taken
// for a separator. The first of repeated keys wins, and a key without "=" is present with a null
// string: "a=1&a=2&b" gives a = "1" and an empty b.
QMap<QString, QString> GotoHandler::queryParameters(const QUrl &url)
{
    QMap<QString, QString> params;
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return params;
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Only the first "=" separates, so "k=x=1" keeps "x=1" as the value.
        const int eq = int(pair.indexOf(QLatin1Char('=')));
        const QString key = percentDecode(eq < 0 ? pair : pair.left(eq));
        const QString value = eq < 0 ? QString() : percentDecode(pair.mid(eq + 1));
        if (!params.contains(key))
            params.insert(key, value);
    }
    return params;
}

// A text without a scheme, such as "page.html", has an empty one and is turned down.
bool GotoHandler::isWebUrl(const QString &text)
{
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool GotoHandler::_isDownloadFile(const QString &link)
{
    return link.endsWith(QLatin1String(".apk"));
}

void GotoHandler::_onGotoError(GotoActions &context, const QString &link)
{
    context.toast(S::not_support() + QStringLiteral(", goto=") + link);
}

// Arguments are taken by value because the coroutine outlives the call expression when it
// suspends. GotoParseError reaches the caller when the task is awaited.
QCoro::Task<bool> GotoHandler::openGoto(
    std::shared_ptr<GotoActions> context, std::optional<QString> link, std::optional<QString> title)
{
    if (!link) {
        _onGotoError(*context, QStringLiteral("null"));
        co_return false;
    }
    const QUrl url(*link, QUrl::StrictMode);
    if (!url.isValid())
        throw GotoParseError(url.errorString().toStdString());
    // Name and value are compared exactly: innerwebview=1 selects the in-app page, while
    // innerwebview=true goes to the browser.
    const bool innerWebView
        = queryParameters(url).value(QStringLiteral("innerwebview")) == QLatin1String("1");
    const QString scheme = url.scheme().toLower();

    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (innerWebView) {
            // Built before the co_await: GCC 12 mis-compiles braced lists inside one.
            GotoTarget target { Routes::kWebView, {} };
            target.params.insert(QStringLiteral("baseUrl"), webSite());
            // Without a title the key stays in the map with an invalid QVariant, which differs
            // from an empty title.
            target.params.insert(QStringLiteral("title"), title ? QVariant(*title) : QVariant());
            target.params.insert(QStringLiteral("url"), *link);
            target.params.insert(QStringLiteral("innerWebView"), true);
            co_await context->openPage(std::move(target));
            co_return true;
        }
        co_return co_await context->openUrl(*link, false);
    }
    if (scheme == QLatin1String(kScheme))
        co_return co_await _goto(context, url, *link);

    // Other schemes would start arbitrary handlers of the system.
    logw(QStringLiteral("GotoHandler: refused a link of scheme ") + scheme);
    _onGotoError(*context, *link);
    co_return false;
}

QCoro::Task<bool> GotoHandler::_goto(std::shared_ptr<GotoActions> context, QUrl link, QString text)
{
    QString path = link.path(QUrl::FullyDecoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    const QMap<QString, QString> q = queryParameters(link);
    // Capturing context by reference holds because both live in this coroutine's frame. Building
    // the target here also keeps the braced list out of the co_await expressions.
    auto open = [&context](RouteName page, QVariantMap params = {}) {
        return context->openPage({ page, std::move(params) });
    };

    if (path == QLatin1String("open_appstore")) {
        co_return co_await context->openUrl(DeploySettings::value(QStringLiteral("help_site_url"))
                + QStringLiteral("/change-log/change_log_pc.html"),
            false);
    }
    for (const auto &[key, page] : plainPages) {
        if (path == QLatin1String(key)) {
            co_await open(page);
            co_return true;
        }
    }
    if (path == QLatin1String("open_stat")) {
        const qint64 year = wholeNumberOrZero(q.value(QStringLiteral("year")));
        const qint64 month = wholeNumberOrZero(q.value(QStringLiteral("month")));
        // A year below 1 counts as not named, so only years from 1 up are held to the link range;
        // the month is checked even without a year. The bounds also let both values fit the int
        // casts below. year=1800 and month=13 are refused.
        if ((year >= 1 && (year < kFirstLinkYear || year > kLastLinkYear)) || month < 0 || month > 12) {
            logw(QStringLiteral("GotoHandler: open_stat refused a period out of range"));
            _onGotoError(*context, text);
            co_return false;
        }
        // year=2024&month=3 shows March 2024 and year=2024 the whole year; a month without a year
        // leaves the filter at "none".
        QVariantMap params { { QStringLiteral("filter"), QStringLiteral("none") } };
        if (year >= 1 && month < 1)
            params = { { QStringLiteral("filter"), QStringLiteral("year") },
                { QStringLiteral("year"), int(year) } };
        else if (year >= 1)
            params = { { QStringLiteral("filter"), QStringLiteral("month") },
                { QStringLiteral("year"), int(year) }, { QStringLiteral("month"), int(month) } };
        co_await open(Routes::kBillStat, params);
        co_return true;
    }
    for (const auto &[key, page] : morePages) {
        if (path == QLatin1String(key)) {
            co_await open(page);
            co_return true;
        }
    }
    if (path == QLatin1String("open_repeat")) {
        QVariantMap params;
        params.insert(QStringLiteral("tab"), 0);
        co_await open(Routes::kRepeatTaskTab, params);
        co_return true;
    }
    if (path == QLatin1String("open_calendar")) {
        co_await open(Routes::kCalendarHub);
        co_return true;
    }
    if (path == QLatin1String("webview")) {
        const QString url = q.value(QStringLiteral("url"));
        if (url.isEmpty())
            co_return true;
        // This address comes out of the link's query, so openGoto's scheme test has not covered it
        // yet.
        if (!isWebUrl(url)) {
            logw(QStringLiteral("GotoHandler: webview refused a non-web address"));
            co_return false;
        }
        QVariantMap params;
        params.insert(QStringLiteral("baseUrl"), webSite());
        params.insert(QStringLiteral("title"),
            q.contains(QStringLiteral("title")) ? QVariant(q.value(QStringLiteral("title"))) : QVariant());
        params.insert(QStringLiteral("url"), url);
        params.insert(QStringLiteral("innerWebView"), true);
        co_await open(Routes::kWebView, params);
        co_return true;
    }
    if (path == QLatin1String("syswebview")) {
        const QString url = q.value(QStringLiteral("url"));
        if (url.isEmpty())
            co_return true;
        if (!isWebUrl(url)) {
            logw(QStringLiteral("GotoHandler: syswebview refused a non-web address"));
            co_return false;
        }
        co_return co_await context->openUrl(url, false);
    }
    if (path == QLatin1String("appstore_score")) {
        // False where there is no store (this desktop).
        auto rating = AppStoreHelper::gotoAppStoreScore();
        co_return co_await std::move(rating);
    }
    if (path == QLatin1String("feedback/detail") || path == QLatin1String("feedback")) {
        const QString id = q.value(QStringLiteral("id"));
        // The detail page is only opened with an id; without one the caller gets false and no
        // toast is shown.
        if (id.isEmpty())
            co_return false;
        QVariantMap params;
        params.insert(QStringLiteral("id"), id);
        co_await open(Routes::kFeedbackDetail, params);
        co_return true;
    }
    if (path == QLatin1String("feedback/new")) {
        co_await open(Routes::kFeedbackSubmit);
        co_return true;
    }
    if (path == QLatin1String("feedback/home")) {
        // The entry page applies the server's mode before it shows the list.
        co_await open(Routes::kFeedbackEntry);
        co_return true;
    }
    context->toast(S::goto_not_supported() + QStringLiteral(":") + text);
    co_return false;
}

// QVariantMap iterates in key order, so parameters come out sorted: b without a value, a = [1, 2]
// and c = "x y" give "a=1&a=2&b&c=x+y". The path is inserted as it is, without escaping.
QString GotoHandler::buildGoto(const QString &path, const QVariantMap &params)
{
    const QString base = QStringLiteral("dvgoto://") + DeploySettings::value(QStringLiteral("goto_link_host"))
        + QLatin1Char('/') + path;
    if (params.isEmpty())
        return base;
    QStringList parts;
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QString key = encodeQueryComponent(it.key());
        const QVariant &v = it.value();
        if (!v.isValid() || v.isNull()) {
            parts << key;
        } else if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
            for (const QVariant &e : v.toList())
                parts << key + QLatin1Char('=') + encodeQueryComponent(e.toString());
        } else {
            parts << key + QLatin1Char('=') + encodeQueryComponent(v.toString());
        }
    }
    const QString link = base + QLatin1Char('?') + parts.join(QLatin1Char('&'));
    // When the full link fails the strict parse, the parameters are given up and the bare base is
    // returned.
    if (!QUrl(link, QUrl::StrictMode).isValid()) {
        loge(QStringLiteral("buildGoto failed for path ") + path);
        return base;
    }
    return link;
}
