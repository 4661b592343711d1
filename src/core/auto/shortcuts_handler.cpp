/*
 * Turns a JSON payload from the phone automation into a saved bill. receiveDovaneAutoShortcuts
 * lets one payload at a time through the gate into handle, which checks user, amount, book,
 * accounts or category, tags and image before it saves bill and balance changes in one call.
 * Events, sync push, notification and log link follow the save. A refusal returns an AutoResult
 * with a message, while a payload of the wrong shape throws AutoPayloadError. saveAutoBillLog ties
 * the bill to its recognition log and, in "xcallback" mode, reports the final values through
 * updateFinalSnapshot.
 */
#include "core/auto/shortcuts_handler.h"

#include "book/book_manager.h"
#include "common/money/decimal.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/auto/auto_inbox.h"
#include "core/auto/serial_gate.h"
#include "core/auto/upload_wait.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "core/methodchannel/native_method_channel.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/upload/file_upload_processor.h"
#include "currency/currency_helper.h"
#include "database/asset_dao.h"
#include "database/bill_entry_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "database/ios_auto_bill_save_log_dao.h"
#include "database/tag_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger/logger.h"
#include "utils/money/dv_money_formatter.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <memory>

namespace {

// The same stored setting as CustomConfig::kNotifyKey, also with 1 as its default; a change to
// either belongs in both places.
const QString kNotifyKey = QStringLiteral("auto_shortcut_enable_notification");

// One gate for the whole process, created on first use. isBusy and the receiving method have to
// share it for the ordering to hold.
SerialGate &gate()
{
    static SerialGate g;
    return g;
}

// Empty until setImageUploaderForTest fills it; while it is empty, handle sends images through the
// upload queue.
ShortcutsHandler::ImageUploader &uploaderSlot()
{
    static ShortcutsHandler::ImageUploader uploader;
    return uploader;
}

[[noreturn]] void wrongType(const char *key)
{
    throw AutoPayloadError(std::string("payload key \"") + key + "\" has the wrong type");
}

// Treats null like a missing key, so the defaults of the readers below cover both. The payload
// must already be known to be an object.
bool absent(const Json &p, const char *key)
{
    return !p.contains(key) || p[key].is_null();
}

// Strict about type: a real such as 5.0 throws although it is a whole number, and so does the text
// "5".
qint64 payloadInt(const Json &p, const char *key, qint64 def)
{
    if (absent(p, key))
        return def;
    const Json &v = p[key];
    if (!v.is_number_integer())
        wrongType(key);
    return v.get<qint64>();
}

std::optional<QString> payloadText(const Json &p, const char *key)
{
    if (absent(p, key))
        return std::nullopt;
    const Json &v = p[key];
    if (!v.is_string())
        wrongType(key);
    return fromStd(v.get<std::string>());
}

// Integers unchanged, reals truncated, texts parsed; anything else -1.
qint64 lenientCategoryId(const Json &p)
{
    if (absent(p, "categroyId"))
        return -1;
    const Json &v = p["categroyId"];
    if (v.is_number_integer())
        return v.get<qint64>();
    // 12.9 becomes 12. A value that is not finite has no integer form and counts as no category.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? qint64(std::trunc(d)) : -1;
    }
    // The text must hold a whole number: " 12 " gives 12, but "12.9" does not parse and gives -1,
    // unlike the real 12.9 above.
    if (v.is_string()) {
        bool ok = false;
        const qint64 n = fromStd(v.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? n : -1;
    }
    return -1;
}

// Drops blank pieces but does not trim the others: "3, 4,," gives "3" and " 4". firstForeignTag
// trims its own copy before comparing.
QStringList payloadTags(const std::optional<QString> &text)
{
    QStringList out;
    if (!text || text->isEmpty())
        return out;
    for (const QString &piece : text->split(QLatin1Char(','))) {
        if (!piece.trimmed().isEmpty())
            out << piece;
    }
    return out;
}

} // namespace

// Gives the first tag id that is not among the user's own, or none when all are. Both parameters
// are taken by value, so the coroutine frame owns them across the wait.
QCoro::Task<std::optional<QString>> ShortcutsHandler::firstForeignTag(QStringList tags, QString userId)
{
    // Pieces are kept as they stand; the tag they name is the trimmed id.
    QStringList ids;
    for (const QString &piece : tags)
        ids << piece.trimmed();
    if (ids.isEmpty())
        co_return std::nullopt;
    TagDao findDao;
    // One query covers the whole list. The loop then follows the payload's order, so the id
    // reported is the first foreign one in it.
    auto find = findDao.idsOfUser(ids, userId);
    const QSet<QString> own = co_await std::move(find);
    for (const QString &id : ids) {
        if (!own.contains(id))
            co_return id;
    }
    co_return std::nullopt;
}

namespace {

QString amountText(double amount)
{
    return doubleToText(amount);
}

// The upload queue's road: one item, waited for until it ends either way.
QCoro::Task<std::optional<QString>> uploadThroughQueue(QString path)
{
    // Owned by this frame: it must outlive the await, and dies with the frame
    // whichever way the upload ends.
    const auto wait = std::make_unique<UploadWait>();
    // Turns null once the wait object is gone, so a late callback finds nothing to signal instead
    // of a dangling pointer.
    QPointer<UploadWait> guard = wait.get();
    auto &queue = FileUploadProcessor::instance();
    auto listener = std::make_shared<FileUploadProcessor::Listener>();
    // The lambda captures this pointer and so keeps its own listener alive. It must be cleared
    // after the wait, or the two would hold each other for good.
    FileUploadProcessor::ListenerPtr held = listener;
    *listener = [guard, path, held](const FileItemPtr &item) {
        // Items of other uploads are passed over; the path tells which one is ours.
        if (!item || item->originalPath.value_or(QString()) != path)
            return;
        // Other states leave the wait running. Only a finished or failed upload wakes the
        // coroutine.
        if (item->status == FileItem::STATUS_UPLOADED || item->status == FileItem::STATUS_FAILED) {
            if (guard)
                emit guard->ended(
                    item->fileKey.value_or(QString()), item->status == FileItem::STATUS_UPLOADED);
        }
    };
    queue.addCallback(held);
    queue.backgroundNextBatch = true;
    FileItem::Params params;
    params.path = path;
    params.uploadSource = QStringLiteral("auto_shortcut");
    auto signal = qCoro(wait.get(), &UploadWait::ended);
    queue.addUploadFiles({ makeFileItem(params) });
    const auto [key, uploaded] = co_await std::move(signal);
    queue.removeCallback(held);
    *listener = nullptr; // breaks the listener's hold on itself
    if (!uploaded)
        logw(QStringLiteral("auto shortcut image upload failed: ") + path);
    // The local image goes after a failed upload too, so nothing remains at this path for a second
    // try.
    if (QFile::exists(path))
        QFile::remove(path);
    // An upload reported as done but without a file key counts as no image.
    if (!uploaded || key.isEmpty())
        co_return std::nullopt;
    co_return key;
}

} // namespace

void ShortcutsHandler::setImageUploaderForTest(ImageUploader uploader)
{
    uploaderSlot() = std::move(uploader);
}

bool ShortcutsHandler::isBusy()
{
    return gate().busy();
}

// An unset value counts as on, and a stored value other than 1 as off.
bool ShortcutsHandler::notificationsEnabled()
{
    return KV::getUserInt(kNotifyKey, 1).value_or(1) == 1;
}

void ShortcutsHandler::sendSystemNotification(const QString &title, const QString &description)
{
    // The request is a by-value parameter so that it lives in the coroutine frame; the caller goes
    // on without waiting for the native reply.
    auto send = [](QVariantMap request) -> QCoro::Task<> {
        auto call = NativeMethodChannel::invokeMethod(QStringLiteral("sendSystemNotification"), request);
        co_await std::move(call);
    };
    fireAndForget(
        send(QVariantMap { { QStringLiteral("title"), title }, { QStringLiteral("description"), description },
            { QStringLiteral("withSound"), true }, { QStringLiteral("duration"), 3 } }),
        "sendSystemNotification");
}

void ShortcutsHandler::notifyError(const QString &text)
{
    if (notificationsEnabled())
        sendSystemNotification(S::doavne_auto_notification_error_title(), text);
}

// A missing or null amount is 0, but a number written as text throws. The sign and the range are
// left to handle.
double ShortcutsHandler::getAmount(const Json &payload)
{
    if (absent(payload, "amount"))
        return 0;
    const Json &v = payload["amount"];
    if (!v.is_number())
        wrongType("amount");
    return Decimal::forceDigital(v.get<double>());
}

std::optional<QString> ShortcutsHandler::getRemark(const Json &payload)
{
    const auto remark = payloadText(payload, "remark");
    if (!remark)
        return std::nullopt;
    const QString trimmed = remark->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// -1 stands for a bill without a book and passes without a lookup. For another id the caller must
// already have searched, because an empty row means refusal.
std::optional<QString> ShortcutsHandler::validateBookForAutoBill(
    qint64 bookId, const std::optional<Book> &book)
{
    if (bookId != -1 && !book)
        return QStringLiteral("账本不存在或已被移除，请重新打开 App 选择账本");
    return std::nullopt;
}

QCoro::Task<AutoResult> ShortcutsHandler::receiveDovaneAutoShortcuts(QVariant argument)
{
    // Refused before the gate, so a wrong argument neither waits in line nor holds others up.
    if (argument.typeId() != QMetaType::QString)
        co_return AutoResult { false, QStringLiteral("参数错误") };
    // One at a time, in arrival order: a payload reads its accounts only
    // after the one before it has written.
    co_await gate().enter();
    // Created right after entering, so that each entry is matched by one leave. It lives until
    // handle has ended and passes the gate on even when handle throws; without that, later
    // payloads would wait forever.
    SerialGateHold hold(gate());
    auto run = handle(argument.toString());
    co_return co_await std::move(run);
}

QCoro::Task<AutoResult> ShortcutsHandler::handle(QString text)
{
    // The message goes back to the caller, while the second text is shown to the user if
    // notifications are on. Refusals that pass none for it stay silent on the device.
    auto fail = [](QString message, std::optional<QString> notification) {
        if (notification)
            notifyError(*notification);
        return AutoResult { false, std::move(message) };
    };
    if (text.isEmpty())
        co_return fail(QStringLiteral("Empty data"), QStringLiteral("Empty data"));
    // Empty text gets an ordinary refusal above, but text that is not a JSON object throws, and
    // the caller has to turn that into a reply.
    const Json payload = parseJsonOrDiscarded(text);
    if (!payload.is_object())
        throw AutoPayloadError("the payload is not a JSON object");
    const qint64 type = payloadInt(payload, "billType", 0);

    // A payload names the user it was set up for; one without, or for
    // anyone but the signed-in user, is refused.
    const QString loginId = SessionContext::instance().loginUserId();
    const auto userId = payloadText(payload, "userId");
    if (!userId || userId->isEmpty() || loginId.isEmpty() || *userId != loginId) {
        const QString m = QStringLiteral("Wrong userId：请重新配置一次快捷指令");
        co_return fail(m, m);
    }

    const double amount = getAmount(payload);
    // The entry page's own limit: nothing it could not have stored.
    if (amount < 0 || !DVMoneyFormatter::isAmountInRange(amount))
        co_return fail(QStringLiteral("Wrong bill amount:") + amountText(amount),
            QStringLiteral("账单金额错误:") + amountText(amount));

    qint64 time = payloadInt(payload, "time", -1);
    // Covers a missing time, which arrives as -1, as well as numbers too small to be accepted. The
    // replacement is in seconds, so the payload's time has to be in seconds too.
    if (time < 10086)
        time = nowMs() / 1000;
    const std::optional<QString> remark = getRemark(payload);

    const qint64 bookId = payloadInt(payload, "bookId", -1);
    std::optional<Book> book;
    if (bookId != -1) {
        BookDao findDao;
        // The search includes the signed-in user, so a book of someone else is not found and the
        // payload is refused.
        auto find = findDao.findByUserAndId(bookId, loginId);
        book = co_await std::move(find);
    }
    if (const auto error = validateBookForAutoBill(bookId, book))
        co_return fail(*error, *error);

    const qint64 categoryId = lenientCategoryId(payload);
    const qint64 flagCount = payloadInt(payload, "billFlagCount", 0);
    const qint64 flagBudget = payloadInt(payload, "billFlagBudget", 0);
    const QStringList tags = payloadTags(payloadText(payload, "tagIds"));

    Bill bill = Bill::newInstance(loginId, int(type), remark, time, amount);
    bill.bookId = bookId;
    bill.status = Bill::StatusChanged;
    if (bookId != -1) {
        const Book &current = BookManager::instance().currentBook();
        // The open book supplies the name when the ids agree. Otherwise the row found above does,
        // and the open book's name fills in only if that row has none.
        if (current.bookId == bookId)
            bill.bookName = current.name;
        else
            bill.bookName = book && book->name ? book->name : current.name;
    }
    bill.platform = Bill::PlatformAuto;
    // Two independent bits: the first flag adds 1, the second adds 2, and both together give 3.
    // Payload values other than 1 count as not set.
    bill.setFlag((flagCount == 1 ? 1 : 0) + (flagBudget == 1 ? 2 : 0));
    if (!tags.isEmpty()) {
        // Starts from an extra the bill may already have, so that setting the tags does not wipe
        // its other fields.
        BillExtra extra = bill.extra ? *bill.extra : BillExtra();
        extra.tagIDs = tags;
        bill.extra = std::move(extra);
    }

    // Signed balance changes, only collected here and applied together with the bill in the save.
    // A transfer of 50 gives -50 for the source and +50 for the target.
    std::vector<AccountAmount> changes;
    if (type == Bill::Transfer || type == Bill::CreditRepay) {
        const qint64 from = payloadInt(payload, "fromAssetId", -1);
        const qint64 to = payloadInt(payload, "toAssetId", -1);
        // A missing id arrives as -1 and is refused here. Equal ids are refused as well, since the
        // two changes would cancel out on one account.
        if (from <= 0 || to <= 0 || from == to) {
            const QString m = QStringLiteral("Wrong asset, fromId=") + QString::number(from)
                + QStringLiteral(", toId=") + QString::number(to);
            co_return fail(m, m);
        }
        AssetDao findFromDao;
        auto findFrom = findFromDao.findByIdOfUser(from, loginId);
        const std::optional<Asset> fromAsset = co_await std::move(findFrom);
        if (!fromAsset) {
            const QString m = QStringLiteral("Wrong from asset:") + QString::number(from);
            co_return fail(m, m);
        }
        AssetDao findToDao;
        auto findTo = findToDao.findByIdOfUser(to, loginId);
        const std::optional<Asset> toAsset = co_await std::move(findTo);
        if (!toAsset) {
            const QString m = QStringLiteral("Wrong to asset:") + QString::number(to);
            co_return fail(m, m);
        }
        bill.setTransfer(AccountRef::of(*fromAsset), AccountRef::of(*toAsset));
        changes.push_back({ from, -amount });
        changes.push_back({ to, amount });
    } else if (type == Bill::Spend || type == Bill::Income || type == Bill::Baoxiao) {
        // Negative stands for a missing or unreadable id. 0 still goes to the lookup, which
        // decides whether the user has such a category.
        if (categoryId < 0)
            co_return fail(QStringLiteral("Wrong category Id."), std::nullopt);
        CategoryDao findCategoryDao;
        auto findCategory = findCategoryDao.findByIdOfUser(categoryId, loginId);
        if (!co_await std::move(findCategory))
            co_return fail(QStringLiteral("Wrong category Id."), std::nullopt);
        bill.cateid = categoryId;
        const qint64 assetId = payloadInt(payload, "assetId", -1);
        // An id of 0 or less means a bill without an account: no reference is set and no balance
        // moves.
        if (assetId > 0) {
            AssetDao findDao;
            auto find = findDao.findByIdOfUser(assetId, loginId);
            const std::optional<Asset> asset = co_await std::move(find);
            if (!asset)
                co_return fail(QStringLiteral("Wrong asset:") + QString::number(assetId), std::nullopt);
            bill.setAsset(AccountRef::of(*asset));
            // Income raises the balance; the other two types lower it. A zero amount keeps the
            // account on the bill but adds no change.
            const double change = type == Bill::Income ? amount : -amount;
            if (change != 0)
                changes.push_back({ assetId, change });
        }
    } else {
        co_return fail(QStringLiteral("Wrong bill type:") + QString::number(type),
            QStringLiteral("账单类型错误:") + QString::number(type));
    }

    // Checked before the image is sent, because the queue's uploader deletes the local file
    // afterwards; a payload refused here still has its image.
    auto checkTags = firstForeignTag(tags, loginId);
    if (const std::optional<QString> foreign = co_await std::move(checkTags))
        co_return fail(QStringLiteral("Wrong tag Id:") + *foreign, std::nullopt);

    // The screenshot: only an image file inside the app's inbox folder.
    const std::optional<QString> imagePath = payloadText(payload, "imagePath");
    if (imagePath && !imagePath->isEmpty()) {
        const std::optional<QString> accepted = AutoInbox::acceptedImage(*imagePath);
        if (!accepted) {
            const QString m = QStringLiteral("Wrong image path");
            co_return fail(m, m);
        }
        ImageUploader upload = uploaderSlot() ? uploaderSlot() : ImageUploader(uploadThroughQueue);
        auto sent = upload(*accepted);
        // The gate stays taken during the upload, so later payloads wait for it. A failed upload
        // does not stop the bill, which is then saved without an image.
        const std::optional<QString> key = co_await std::move(sent);
        if (key)
            bill.images = QStringList { *key };
    }

    BillSaveRequest request;
    // A copy, because the request is moved into the save while the bill is still needed for the
    // events and the follow-up.
    request.bill = bill;
    request.changes = changes;
    request.baseCurrency = SessionContext::instance().baseCurrency();
    std::vector<Asset> written;
    // A database error becomes an ordinary refusal and its details go only to the log. Nothing
    // after this block runs, so no event announces a bill that was not saved.
    try {
        BillEntryDao saveDao;
        auto save = saveDao.saveWithBalances(std::move(request));
        written = co_await std::move(save);
    } catch (const std::exception &e) {
        loge(QStringLiteral("auto shortcut: bill not saved"), QString::fromUtf8(e.what()));
        co_return AutoResult { false, QStringLiteral("Save bill failed.") };
    }
    bill.clearCategoryIfNotNeeded();

    eventBus().sendEvent(QStringLiteral("bill.add"), QVariant::fromValue(bill));
    // Each account the save returned is announced on its own, then one refresh follows. With no
    // account returned, only the bill event goes out.
    if (!written.empty()) {
        for (const Asset &a : written)
            eventBus().sendEvent(QStringLiteral("asset.detail_change_single"), QVariant::fromValue(a));
        eventBus().sendEvent(QStringLiteral("asset.refresh_local"));
    }
    // The syncer is a parameter and not a capture: a coroutine lambda keeps captures in the
    // closure object, which is gone after this statement, while parameters are stored in the frame
    // and survive the wait.
    fireAndForget(
        [](DataSyncerV2 *syncer) -> QCoro::Task<> {
            auto push = syncer->startPush();
            co_await std::move(push);
        }(&dataSyncerV2()),
        "auto shortcut push");

    // The notification and the link row follow without holding the reply.
    std::optional<QString> logId;
    // The bill is already saved here, so a log id of the wrong type must not turn the reply into
    // an error. It counts as no log id.
    try {
        logId = payloadText(payload, "logId");
    } catch (const AutoPayloadError &) {
        logId.reset();
    }
    fireAndForget(
        [](Bill saved, qint64 categoryId, std::optional<QString> logId) -> QCoro::Task<> {
            std::optional<Category> category;
            if (categoryId >= 0) {
                // The category is read only for its name in the notification. If that fails, the
                // name stays empty and both the notification and the log link still go ahead.
                try {
                    CategoryDao findDao;
                    auto find = findDao.findById(categoryId);
                    category = co_await std::move(find);
                } catch (const std::exception &e) {
                    logw(QStringLiteral("auto shortcut: category not read: ") + QString::fromUtf8(e.what()));
                }
            }
            const QString name = category && category->name ? *category->name : QString();
            const QString description = name + QLatin1Char(' ') + CurrencyHelper::getBillCurrencySign(saved)
                + DVMoneyFormatter::format(saved.money, false, true);
            if (ShortcutsHandler::notificationsEnabled())
                ShortcutsHandler::sendSystemNotification(
                    S::doavne_auto_notification_success_title(), description);
            auto link = ShortcutsHandler::saveAutoBillLog(logId, saved, QStringLiteral("shortcut"));
            co_await std::move(link);
        }(bill, categoryId, logId),
        "auto shortcut follow-up");
    co_return AutoResult { true, std::nullopt };
}

// Does nothing without a log id. The bill exists by now, so a failure is logged and not passed on
// to the caller.
QCoro::Task<> ShortcutsHandler::saveAutoBillLog(std::optional<QString> logId, Bill bill, QString mode)
{
    if (!logId || logId->isEmpty())
        co_return;
    try {
        const IosAutoBillSaveLog row
            = IosAutoBillSaveLog::create(mode, bill.id, bill.bookId, *logId, bill.userid);
        IosAutoBillSaveLogDao writeDao;
        // The link row comes first. If writing it throws, the snapshot for the native side below
        // is skipped too.
        auto write = writeDao.insertOrUpdate(row.toJson());
        co_await std::move(write);
        // handle passes "shortcut", so its bills get only the link row and no snapshot.
        if (mode == QLatin1String("xcallback")) {
            std::optional<QString> name;
            if (bill.cateid) {
                CategoryDao findDao;
                auto find = findDao.findById(*bill.cateid);
                const std::optional<Category> category = co_await std::move(find);
                if (category && category->name)
                    name = category->name;
            }
            // The stored category's name is preferred, and the bill's own text is the fallback.
            // After trimming, a blank name becomes none and reaches the native side as an empty
            // value.
            if (!name)
                name = bill.catename;
            if (name) {
                name = name->trimmed();
                if (name->isEmpty())
                    name.reset();
            }
            auto update = VeskAutoBillLogChannel::updateFinalSnapshot(name, *logId, bill.money);
            if (!co_await std::move(update))
                loge(QStringLiteral("saveAutoBillLog: 最终账单快照回写失败: logId=") + *logId);
        }
    } catch (const std::exception &e) {
        loge(QStringLiteral("saveAutoBillLog: 保存日志引用失败: ") + QString::fromUtf8(e.what()));
    }
}

// Repeats the call until the native side answers with a boolean true. Another answer leads to a
// wait and a new try, but an exception ends it at once with false.
QCoro::Task<bool> VeskAutoBillLogChannel::updateFinalSnapshot(
    std::optional<QString> finalCategoryName, QString logId, double finalAmount)
{
    // The waits between tries, so four attempts wait 560 ms at most. The last index used is
    // kAttempts - 2; raising kAttempts above 4 needs more entries here.
    static constexpr int kWaitsMs[] = { 80, 160, 320 };
    const QVariantMap args {
        { QStringLiteral("logId"), logId }, { QStringLiteral("finalAmount"), finalAmount },
        { QStringLiteral("finalCategoryName"), finalCategoryName ? QVariant(*finalCategoryName) : QVariant() }
    };
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QVariant reply;
        try {
            auto call = NativeMethodChannel::invokeMethod(
                QStringLiteral("updateVeskAutoBillLogFinalSnapshot"), args);
            reply = co_await std::move(call);
        } catch (const std::exception &e) {
            loge(QStringLiteral("updateFinalSnapshot failed"), QString::fromUtf8(e.what()));
            co_return false;
        }
        if (reply.typeId() == QMetaType::Bool && reply.toBool())
            co_return true;
        // No wait after the last try, since nothing would follow it.
        if (attempt < kAttempts - 1) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(kWaitsMs[attempt]);
            co_await timer;
        }
    }
    co_return false;
}

// A new random id is made on each call, so two records for the same log differ in id. saveTime is
// in milliseconds, unlike the bill's own time, which handle fills in seconds.
IosAutoBillSaveLog IosAutoBillSaveLog::create(
    const QString &mode, qint64 billId, qint64 bookId, const QString &logId, const QString &userId)
{
    IosAutoBillSaveLog r;
    r.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    r.logId = logId;
    r.billId = billId;
    r.userId = userId;
    r.bookId = bookId;
    r.saveTime = nowMs();
    r.autoMode = mode;
    return r;
}

// An unset log id or mode is written as null, so the row has the same keys each time.
Json IosAutoBillSaveLog::toJson() const
{
    return Json { { "id", toStd(id) }, { "logId", logId ? Json(toStd(*logId)) : Json() },
        { "billId", billId }, { "userId", toStd(userId) }, { "bookId", bookId }, { "saveTime", saveTime },
        { "autoMode", autoMode ? Json(toStd(*autoMode)) : Json() } };
}

QString IosAutoBillSaveLog::toString() const
{
    // All values go into one arg call, which fills the places in a single pass; a "%2" inside an
    // id is therefore not taken for a place.
    return QStringLiteral(
        "IosAutoBillSaveLog{id: %1, logId: %2, billId: %3, userId: %4, bookId: %5, saveTime: %6, "
        "autoMode: %7}")
        .arg(id, logId.value_or(QStringLiteral("null")), QString::number(billId), userId,
            QString::number(bookId), QString::number(saveTime), autoMode.value_or(QStringLiteral("null")));
}
