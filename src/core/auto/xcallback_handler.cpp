/*
 * Filters an incoming link by scheme and host, then acts on its path. process() is the entry: it
 * turns the query into a map once and the helpers read from that map. A bill link first passes
 * refusedReference(), which awaits the ownership lookups, and then _gotoAddPage(), which checks
 * the remaining values without suspending and opens the page. _gotoAddPage() does not look up
 * accounts, categories or tags itself, so that order must stay. The outcome of a bill link is kept
 * in one process-wide slot that lastAddBillResult() reads.
 */
#include "core/auto/xcallback_handler.h"

#include "book/book_manager.h"
#include "common/deploy/deploy_settings.h"
#include "common/money/decimal.h"
#include "common/records/bill_extra.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/auto/auto_inbox.h"
#include "core/auto/shortcuts_handler.h"
#include "core/eventbus/event_bus.h"
#include "core/goto/goto_handler.h"
#include "core/session/session_context.h"
#include "database/asset_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "utils/logger/logger.h"
#include "utils/money/dv_money_formatter.h"

#include <QUrlQuery>

#include <cmath>
#include <limits>

namespace {

// Empty until the first bill link has an outcome; process() writes it and each later outcome
// replaces the one before.
std::optional<AutoResult> &lastResult()
{
    static std::optional<AutoResult> r;
    return r;
}

// When a key is repeated the first value wins: "amount=5&amount=9" gives 5. Ownership check and
// page therefore see the same value.
QMap<QString, QString> queryOf(const QUrl &url)
{
    QMap<QString, QString> out;
    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!out.contains(key))
            out.insert(key, value);
    }
    return out;
}

// A missing key gives `def`; a present one is handed to parseAsInt as a JSON string, with `def` as
// its fallback.
qint64 linkInt(const QMap<QString, QString> &q, const QString &key, qint64 def)
{
    if (!q.contains(key))
        return def;
    return BillExtra::parseAsInt(Json(toStd(q.value(key))), def);
}

// Blank pieces are dropped, so "3,,7" gives the two tags 3 and 7; a missing or empty "tagIds"
// gives an empty list.
QStringList linkTags(const QMap<QString, QString> &q)
{
    QStringList out;
    const QString text = q.value(QStringLiteral("tagIds"));
    if (text.isEmpty())
        return out;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        if (!piece.trimmed().isEmpty())
            out << piece;
    }
    return out;
}

// The message for the first account, category or tag the link names that
// `userId` may not use; none when there is none.
QCoro::Task<std::optional<QString>> refusedReference(QMap<QString, QString> query, QString userId)
{
    for (const QString &key :
        { QStringLiteral("assetId"), QStringLiteral("fromAssetId"), QStringLiteral("toAssetId") }) {
        // Zero and negative ids count as "no account" and are not looked up.
        const qint64 id = linkInt(query, key, -1);
        if (id <= 0)
            continue;
        AssetDao findDao;
        auto find = findDao.findByIdOfUser(id, userId);
        if (!co_await std::move(find))
            co_return QStringLiteral("Wrong asset:") + QString::number(id);
    }
    const qint64 type = linkInt(query, QStringLiteral("type"), 0);
    const qint64 categoryId = linkInt(query, QStringLiteral("categoryId"), -1);
    // The category is checked only for the types where _gotoAddPage() copies it into the bill.
    // Here only -1 means "none"; an id of 0 is still looked up.
    if (categoryId != -1 && (type == Bill::Spend || type == Bill::Income || type == Bill::Baoxiao)) {
        CategoryDao findDao;
        auto find = findDao.findByIdOfUser(categoryId, userId);
        if (!co_await std::move(find))
            co_return QStringLiteral("Wrong category Id.");
    }
    auto tags = ShortcutsHandler::firstForeignTag(linkTags(query), userId);
    if (const std::optional<QString> foreign = co_await std::move(tags))
        co_return QStringLiteral("Wrong tag Id:") + *foreign;
    co_return std::nullopt;
}

// The paths process() handles itself. A new branch there needs its path here too, otherwise an
// own-scheme link with that path goes to openGoto() and never reaches the branch.
const QStringList kLinkPaths { QStringLiteral("/wechat-auth"), QStringLiteral("/auto/addbill"),
    QStringLiteral("/appstore/iae") };

} // namespace

// Entries are trimmed and lower-cased to match the lower-cased host in process(). An empty setting
// gives an empty list, and then no web link is accepted.
QStringList XCallbackHandler::hosts()
{
    QStringList out;
    for (const QString &h : DeploySettings::value(QStringLiteral("app_link_hosts")).split(QLatin1Char(',')))
        if (!h.trimmed().isEmpty())
            out << h.trimmed().toLower();
    return out;
}

std::optional<AutoResult> XCallbackHandler::lastAddBillResult()
{
    return lastResult();
}

std::optional<QString> XCallbackHandler::_decodeTextFromUrlParameter(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QByteArray raw = text->toUtf8();
    const QByteArray decoded = QByteArray::fromPercentEncoding(raw);
    // A broken escape or bytes that are not UTF-8 leave the text as it came.
    const QString out = QString::fromUtf8(decoded);
    // fromUtf8() puts a replacement character where bytes are invalid, so a new one in the output
    // means the decoding failed: "%FF" comes back as "%FF". Text that already held that character
    // is not judged this way.
    if (out.contains(QChar::ReplacementCharacter) && !text->contains(QChar::ReplacementCharacter)) {
        qCDebug(lcDovane).noquote() << QStringLiteral("解码失败: invalid UTF-8, encodedText=") + *text;
        return text;
    }
    return out;
}

// A remark of only spaces counts as missing; others come back trimmed.
std::optional<QString> XCallbackHandler::getRemark(const QMap<QString, QString> &query)
{
    if (!query.contains(QStringLiteral("remark")))
        return std::nullopt;
    const QString trimmed = query.value(QStringLiteral("remark")).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool XCallbackHandler::_processIAE(XCallbackContext &context, const QMap<QString, QString> &query)
{
    const QString id = query.value(QStringLiteral("id"));
    if (id == QLatin1String("auto_record")) {
        context.openAutoRecordSettings();
        return true;
    }
    logw(QStringLiteral("不支持的 In-App-Event,id=") + id);
    return false;
}

// Each check returns its message before openAddBill() is reached, so a refused link opens no page.
// `book` must be the row found for the same book id that the query resolves to here.
AutoResult XCallbackHandler::_gotoAddPage(XCallbackContext &context, const QUrl &url, const QString &userId,
    const std::optional<Book> &book, const QMap<QString, QString> &queryIn)
{
    Q_UNUSED(url);
    QMap<QString, QString> query = queryIn;
    const std::optional<QString> remark = _decodeTextFromUrlParameter(getRemark(query));
    if (remark)
        query.insert(QStringLiteral("remark"), *remark);

    // An amount is required and must read as one.
    const QString amountText = query.value(QStringLiteral("amount")).trimmed();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN serves as the fallback, so missing and unreadable amounts both fail the isfinite() test
    // below instead of passing as zero.
    const double parsed = amountText.isEmpty() ? nan : DVMoneyFormatter::string2Double(amountText, nan, -1);
    if (!std::isfinite(parsed) || !DVMoneyFormatter::isAmountInRange(parsed))
        return { false, QStringLiteral("Wrong bill amount:") + query.value(QStringLiteral("amount")) };
    const double amount = Decimal::forceDigital(parsed);

    // Seconds, not milliseconds. A missing or too small value becomes the current time: "time=0"
    // gives now, while "time=1700000000" is kept.
    qint64 time = linkInt(query, QStringLiteral("time"), 0);
    if (time < 10086)
        time = nowMs() / 1000;
    const qint64 categoryId = linkInt(query, QStringLiteral("categoryId"), -1);
    const qint64 type = linkInt(query, QStringLiteral("type"), 0);
    const Book &current = BookManager::instance().currentBook();
    const qint64 bookId = linkInt(query, QStringLiteral("bookId"), current.bookId);
    if (const auto error = ShortcutsHandler::validateBookForAutoBill(bookId, book)) {
        logw(*error);
        return { false, *error };
    }
    const QStringList tags = linkTags(query);
    std::optional<QStringList> images;
    // An empty path is the same as none, but a path the inbox does not accept refuses the whole
    // link.
    if (query.contains(QStringLiteral("imagePath")) && !query.value(QStringLiteral("imagePath")).isEmpty()) {
        const auto accepted = AutoInbox::acceptedImage(query.value(QStringLiteral("imagePath")));
        if (!accepted)
            return { false, QStringLiteral("Wrong image path") };
        images = QStringList { *accepted };
    }

    // The type is narrowed to int before it is checked. The branches below compare the full 64-bit
    // value, and an unknown type returns there, which discards this bill.
    Bill bill = Bill::newInstance(userId, int(type), remark, time, amount);
    bill.bookId = bookId;
    bill.status = Bill::StatusChanged;
    if (bookId != -1)
        bill.bookName = book && book->name ? book->name : current.name;
    bill.platform = Bill::PlatformAuto;
    if (!tags.isEmpty()) {
        BillExtra extra = bill.extra ? *bill.extra : BillExtra();
        extra.tagIDs = tags;
        bill.extra = std::move(extra);
    }

    if (type == Bill::Spend || type == Bill::Income || type == Bill::Baoxiao) {
        const qint64 assetId = linkInt(query, QStringLiteral("assetId"), -1);
        if (assetId > 0)
            bill.assetid = assetId;
        bill.cateid = categoryId;
    } else if (type == Bill::Transfer || type == Bill::CreditRepay) {
        const qint64 from = linkInt(query, QStringLiteral("fromAssetId"), -1);
        const qint64 to = linkInt(query, QStringLiteral("toAssetId"), -1);
        // Two missing accounts are both -1 and pass, because only a real id can clash: 5 and 5 is
        // refused, -1 and -1 is not.
        if (from > 0 && from == to)
            return { false,
                QStringLiteral("Transfer asset can not be same, fromId=") + QString::number(from)
                    + QStringLiteral(", toId=") + QString::number(to) };
        bill.fromid = from;
        bill.targetid = to;
    } else {
        return { false, QStringLiteral("Wrong bill type:") + QString::number(type) };
    }

    const std::optional<QString> logId = query.contains(QStringLiteral("logId"))
        ? std::optional(query.value(QStringLiteral("logId")))
        : std::nullopt;
    // The callback runs after this function has returned, so it holds its own copy of logId. The
    // log row is written only once the page reports a saved bill.
    context.openAddBill(bill, images, [logId](const Bill &saved) {
        fireAndForget(
            ShortcutsHandler::saveAutoBillLog(logId, saved, QStringLiteral("xcallback")), "saveAutoBillLog");
    });
    // Success means the page was opened, not that a bill was saved.
    return { true, QStringLiteral("Success") };
}

// Both parameters are taken by value: the coroutine suspends during the lookups, and its copy of
// the shared pointer keeps the context alive until the page is opened.
QCoro::Task<bool> XCallbackHandler::process(std::shared_ptr<XCallbackContext> context, QVariant argument)
{
    try {
        const QVariantMap map = argument.toMap();
        const QVariant urlValue = map.value(QStringLiteral("url"));
        if (!context || urlValue.typeId() != QMetaType::QString)
            co_return false;
        const QString text = urlValue.toString();
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            co_return false;
        const QString scheme = url.scheme().toLower();
        // Without the query: it may carry amounts and remarks.
        logd(QStringLiteral("app link: ") + url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
        // The host check below applies to web links only.
        const bool own = scheme == QLatin1String(GotoHandler::kScheme);
        if (!own) {
            if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
                co_return false;
            if (!hosts().contains(url.host().toLower()))
                co_return false;
        }
        const QString path = url.path();
        // Any other own-scheme path is passed on with the link text as received. A web link with
        // an unknown path falls through to the last return and gives false.
        if (own && !kLinkPaths.contains(path)) {
            auto open = context->openGoto(text);
            co_return co_await std::move(open);
        }
        const QMap<QString, QString> query = queryOf(url);
        if (path == QLatin1String("/wechat-auth")) {
            // Receivers get exactly two entries, code first and then state; one missing from the
            // link arrives as an empty string.
            eventBus().sendEvent(QStringLiteral("wechat.auth.callback"),
                QStringList { query.value(QStringLiteral("code")), query.value(QStringLiteral("state")) });
            co_return true;
        }
        if (path == QLatin1String("/auto/addbill")) {
            const QString userId = SessionContext::instance().loginUserId();
            const qint64 bookId
                = linkInt(query, QStringLiteral("bookId"), BookManager::instance().getCurrentBookId());
            std::optional<Book> book;
            // With -1 no book is looked up, and `book` stays empty for _gotoAddPage().
            if (bookId != -1) {
                BookDao findDao;
                auto find = findDao.findByUserAndId(bookId, userId);
                book = co_await std::move(find);
            }
            // Only what is the signed-in user's reaches the page: their
            // accounts, categories and tags, never another local user's.
            auto refusal = refusedReference(query, userId);
            if (const std::optional<QString> refused = co_await std::move(refusal)) {
                lastResult() = AutoResult { false, *refused };
                logw(QStringLiteral("auto bill link refused: ") + *refused);
                co_return false;
            }
            const AutoResult r = _gotoAddPage(*context, url, userId, book, query);
            lastResult() = r;
            if (!r.result)
                logw(QStringLiteral("auto bill link refused: ") + r.message.value_or(QString()));
            co_return r.result;
        }
        if (path == QLatin1String("/appstore/iae")) {
            // The result is dropped on purpose of the return contract: true is kept for a sign-in
            // event or an opened add-bill page.
            _processIAE(*context, query);
            co_return false;
        }
        co_return false;
    } catch (const std::exception &e) {
        // Exceptions from the awaited lookups end here too. One thrown before an outcome is stored
        // leaves lastResult() holding that of an earlier link.
        loge(QStringLiteral("XCallbackHandler.process failed"), QString::fromUtf8(e.what()));
        co_return false;
    }
}
