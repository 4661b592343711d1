#include "core/auto/auto_record_service.h"

#include "common/deploy/deploy_settings.h"
#include "core/auto/shortcuts_config.h"
#include "core/functions.h"
#include "core/methodchannel/native_method_channel.h"
#include "core/methodchannel/native_runner.h"
#include "core/network/api/auto_record_api.h"
#include "core/network/request_origin.h"
#include "core/session/session_context.h"
#include "database/asset_ai_config_dao.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/ocr_auto_bill_log_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger/logger.h"

#include <algorithm>

namespace {
qint64 counterOf(const Json &map, const char *key)
{
    if (!map.contains(key) || map[key].is_null())
        return 0;
    if (!map[key].is_number_integer())
        throw std::runtime_error(std::string("usage counter ") + key + " is not an integer");
    return map[key].get<qint64>();
}
} // namespace

VeskUsageInfo VeskUsageInfo::fromJson(const Json &map)
{
    if (!map.is_object())
        throw std::runtime_error("usage is not an object");
    VeskUsageInfo u;
    u.monthlyLimit = counterOf(map, "monthlyLimit");
    u.usedMonth = counterOf(map, "usedMonth");
    u.remainingMonthly = counterOf(map, "remainingMonthly");
    if (map.contains("monthResetTime") && !map["monthResetTime"].is_null()
        && !map["monthResetTime"].is_string())
        throw std::runtime_error("monthResetTime is not a text");
    counterOf(map, "minuteLimit");
    return u;
}

QVariantMap VeskUsageInfo::toVariant() const
{
    return { { QStringLiteral("monthlyLimit"), monthlyLimit }, { QStringLiteral("usedMonth"), usedMonth },
        { QStringLiteral("remainingMonthly"), remainingMonthly } };
}

std::optional<VeskUsageInfo> VeskUsageInfo::fromVariant(const QVariant &v)
{
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap m = v.toMap();
    VeskUsageInfo u;
    u.monthlyLimit = m.value(QStringLiteral("monthlyLimit")).toLongLong();
    u.usedMonth = m.value(QStringLiteral("usedMonth")).toLongLong();
    u.remainingMonthly = m.value(QStringLiteral("remainingMonthly")).toLongLong();
    return u;
}

double VeskUsageInfo::fraction() const
{
    if (monthlyLimit <= 0)
        return 0;
    return std::clamp(double(usedMonth) / double(monthlyLimit), 0.0, 1.0);
}

QCoro::Task<std::vector<CombinedAutoBillLog>> AutoRecordService::loadLogs()
{
    const QString userId = SessionContext::instance().loginUserId();
    std::vector<Json> rows;
    try {
        OcrAutoBillLogDao readDao;
        auto read = readDao.findSavedLogs(userId);
        rows = co_await std::move(read);
    } catch (const std::exception &e) {
        logw(QStringLiteral("AutoBillLogPage(OCR): 获取完整日志失败: ") + QString::fromUtf8(e.what()));
        co_return {};
    }
    co_return OcrAutoBillLogReader::combine(rows);
}

QCoro::Task<std::optional<Bill>> AutoRecordService::findBill(qint64 billId)
{
    if (billId < 1)
        co_return std::nullopt;
    try {
        BillDao readDao;
        auto read = readDao.findById(billId, true, true);
        co_return co_await std::move(read);
    } catch (const std::exception &e) {
        logw(QStringLiteral("auto bill log: bill not read: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<VeskUsageInfo>> AutoRecordService::loadUsage()
{
    // Asked when the card appears, not by the user: silent when offline.
    const QString uid = SessionContext::instance().loginUserId();
    auto call = BackgroundRequests::run([uid] { return AutoRecordAPI().getStatus(uid); });
    const APIResult<Json> r = co_await std::move(call);
    if (!r.isSuccess() || !r.data)
        co_return std::nullopt;
    try {
        co_return VeskUsageInfo::fromJson(*r.data);
    } catch (const std::exception &e) {
        logw(QStringLiteral("auto record status unreadable: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<AutoRecordService::AiAccounts>> AutoRecordService::loadAiAccounts()
{
    const QString userId = SessionContext::instance().loginUserId();
    try {
        AssetDao listDao;
        auto list = listDao.listAllAssets(userId, 0);
        AiAccounts out;
        for (Asset &a : co_await std::move(list)) {
            if (a.type != Asset::typeDebtLoan)
                out.accounts.push_back(std::move(a));
        }
        QList<qint64> ids;
        for (const Asset &a : out.accounts)
            ids << a.assetId;
        AssetAiConfigDao configsDao;
        auto configs = configsDao.getBatchConfigs(userId, ids);
        out.configs = co_await std::move(configs);
        co_return out;
    } catch (const std::exception &e) {
        logw(QStringLiteral("加载资产列表失败: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<bool> AutoRecordService::saveAiConfig(AssetAiConfig config)
{
    try {
        AssetAiConfigDao writeDao;
        auto write = writeDao.saveConfig(config);
        co_await std::move(write);
        co_return true;
    } catch (const std::exception &e) {
        logw(QStringLiteral("保存资产 AI 配置失败: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<AutoRecordService::ShortcutsUrl> AutoRecordService::getShortcutsUrl()
{
    ShortcutsUrl out;
    try {
        auto call = AutoRecordAPI().getShortcutsUrlV2(SessionContext::instance().loginUserId());
        const APIResult<QString> r = co_await std::move(call);
        if (r.ec == 200) {
            out.url = r.data;
        } else if (r.ec == 8888 && r.em) {
            const Json m = parseJsonOrDiscarded(*r.em);
            if (m.is_object() && m.contains("msg") && m["msg"].is_string())
                out.error = fromStd(m["msg"].get<std::string>());
        }
    } catch (const std::exception &e) {
        logw(QStringLiteral("添加失败：_getShortcutsUrl error:") + QString::fromUtf8(e.what()));
    }
    co_return out;
}

QCoro::Task<std::optional<QString>> AutoRecordService::installShortcut(QString url)
{
    QVariant reply;
    try {
        auto call = NativeRunner::instance().invokeMethod(QStringLiteral("addDovaneAutoToShortcuts"), url);
        reply = co_await std::move(call);
    } catch (const PlatformException &e) {
        logw(QStringLiteral("addDovaneAutoToShortcuts failed: ") + e.message);
        co_return e.message;
    } catch (const std::exception &e) {
        // A platform without the installation: the person reads why in
        // words, never the channel's own message.
        logw(QStringLiteral("addDovaneAutoToShortcuts failed: ") + QString::fromUtf8(e.what()));
        co_return S::dovane_auto_how_add_unavailable();
    }
    if (!reply.isValid() || reply.isNull())
        co_return std::nullopt;
    const QString text = reply.toString();
    co_return text.isEmpty() ? QStringLiteral("addDovaneAutoToShortcuts: unexpected answer") : text;
}

QCoro::Task<std::optional<qint64>> AutoRecordService::requestNotificationPermission()
{
    try {
        auto call = NativeMethodChannel::invokeMethod(QStringLiteral("requestNotificationAuthorization"));
        const QVariant reply = co_await std::move(call);
        const int type = reply.typeId();
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
            || type == QMetaType::ULongLong)
            co_return reply.toLongLong();
    } catch (const std::exception &e) {
        logw(QStringLiteral("requestNotificationAuthorization failed: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<> AutoRecordService::pushConfig()
{
    // Read at the moment of the push, so a change made elsewhere since the
    // page opened (the AI switch) goes along.
    const ShortcutsAutoConfigs configs = ShortcutsAutoConfigs::init(ShortcutsConfig::loadCustomConfigs());
    auto assemble = configs.assembleConfigs();
    const Json map = co_await std::move(assemble);
    try {
        auto call
            = NativeMethodChannel::invokeMethod(QStringLiteral("updateShortcutData"), dumpJsonText(map));
        co_await std::move(call);
    } catch (const std::exception &e) {
        logw(QStringLiteral("updateShortcutData failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> AutoRecordService::playVideo(bool actionButton)
{
    const QString path = actionButton ? QStringLiteral("app/shortcuts_action_buttonv5.mp4")
                                      : QStringLiteral("app/shortcuts_double_tapv5.mp4");
    QString host = DeploySettings::value(QStringLiteral("res_host"));
    if (!host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    try {
        auto call = NativeMethodChannel::invokeMethod(
            QStringLiteral("playVideo"), QVariantMap { { QStringLiteral("url"), host + path } });
        co_await std::move(call);
    } catch (const std::exception &e) {
        logw(QStringLiteral("playVideo failed: ") + QString::fromUtf8(e.what()));
    }
}

void AutoRecordService::showDebugError(const QString &text)
{
    const QString uid = SessionContext::instance().loginUserId();
    const QStringList developers
        = DeploySettings::value(QStringLiteral("developer_user_ids")).split(QLatin1Char(','));
    if (!uid.isEmpty() && developers.contains(uid))
        toast(text);
}
