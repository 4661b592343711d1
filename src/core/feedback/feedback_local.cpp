/*
 * Loads the data behind the help and feedback pages: questions, project configuration and local
 * log rows. The first two combine a local copy with a service fetch, and a failed fetch is logged
 * and answered from what is already held. The log rows come from the database alone. A failed
 * table read reaches the caller as a Failure, whereas the configuration load ends with a usable
 * value after a failed fetch.
 */
#include "core/feedback/feedback_local.h"

#include "core/kv/kv.h"
#include "core/session/session_context.h"
#include "database/faq_dao.h"
#include "database/user_log_dao.h"
#include "services/fabletrove/fabletrove_client.h"

#include <QDebug>

namespace FaqSource {

QCoro::Task<Result<std::vector<Faq>>> load()
{
    FaqDao dao;
    std::vector<Faq> list;
    try {
        list = co_await dao.listAll();
    } catch (const std::exception &e) {
        qWarning().noquote() << "常见问题读取失败:" << e.what();
        co_return Failure { Failure::Kind::Table, std::nullopt, QString::fromUtf8(e.what()) };
    }
    // With no version stored, "0" is sent.
    const QString version = KV::getSysString(QString::fromLatin1(kVersionKey)).value_or(QStringLiteral("0"));
    try {
        const FaqListResponse answer = co_await FableTroveClient::instance().getFaqList(version);
        // An empty answer leaves both the table's list and the stored version as they are.
        if (!answer.items.empty()) {
            std::vector<Faq> fresh;
            for (const FaqItem &item : answer.items) {
                Faq f;
                f.title = item.title;
                f.answer = item.answer;
                f.url = item.url;
                f.keywords = item.keywords;
                f.platforms = item.platforms;
                fresh.push_back(std::move(f));
            }
            // The order matters: if saving the rows throws, the version is not advanced and the
            // list read from the table is still returned, so the next load asks with the old
            // version again.
            co_await dao.saveAll(fresh, true);
            KV::saveSysString(QString::fromLatin1(kVersionKey), answer.version);
            list = std::move(fresh);
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "常见问题刷新失败:" << e.what();
    }
    // Filtering happens only on the way out, so the rows saved above keep the entries of other
    // platforms too.
    std::vector<Faq> out;
    for (Faq &f : list)
        if (f.matchesPlatform(currentPlatform()))
            out.push_back(std::move(f));
    co_return out;
}

std::vector<Faq> filter(const std::vector<Faq> &all, const QString &keyword)
{
    const QString k = keyword.trimmed();
    if (k.isEmpty())
        return all;
    std::vector<Faq> out;
    for (const Faq &f : all)
        if (f.matchesKeyword(k))
            out.push_back(f);
    return out;
}

} // namespace FaqSource

namespace ProjectConfigSource {

static ProjectConfig &held()
{
    static ProjectConfig c = ProjectConfig::defaults();
    return c;
}

// The reference is to the shared value that load() assigns, so a caller that keeps it sees the new
// configuration after a load.
const ProjectConfig &current()
{
    return held();
}

QCoro::Task<ProjectConfig> load()
{
    // Parsed before the fetch so that it is ready as the fallback in the last handler.
    std::optional<ProjectConfig> cached;
    if (const auto text = KV::getSysString(QString::fromLatin1(kCacheKey))) {
        const Json j = parseJsonOrDiscarded(*text);
        if (!j.is_object()) {
            // An unreadable cache ends the load before any fetch.
            held() = ProjectConfig::defaults();
            co_return held();
        }
        try {
            cached = ProjectConfig::fromJson(j);
        } catch (const std::exception &) {
            held() = ProjectConfig::defaults();
            co_return held();
        }
    }
    try {
        const ProjectConfig fetched = co_await FableTroveClient::instance().getProjectConfig();
        // Stored before it becomes current; a throw while serializing or saving also ends in the
        // handler below, which uses the older copy.
        KV::saveSysString(QString::fromLatin1(kCacheKey), dumpJsonText(fetched.toJson()));
        held() = fetched;
    } catch (const std::exception &e) {
        qWarning().noquote() << "反馈配置获取失败:" << e.what();
        held() = cached.value_or(ProjectConfig::defaults());
    }
    co_return held();
}

} // namespace ProjectConfigSource

namespace UserLogSource {

QCoro::Task<Result<Rows>> load(std::optional<QString> tag)
{
    const QString uid = SessionContext::instance().loginUserId();
    // Lines written while signed out carry no user.
    QStringList where { QStringLiteral("IFNULL(userid,'')=?") };
    // Arguments bind to the question marks by position, so each condition and its value must be
    // added together and in the same order.
    QVariantList args { uid };
    if (tag && !tag->isEmpty()) {
        where << QStringLiteral("tag=?");
        args << *tag;
    }
    UserLogDao dao;
    BaseDao<UserLog>::ListOptions options;
    options.orderCols = std::vector<OrderByCol> { { QStringLiteral("time"), false } };
    options.limit = kLimit;
    options.whereEquals = false;
    Rows rows;
    try {
        rows.logs = co_await dao.listAll(where, args, options);
    } catch (const std::exception &e) {
        qWarning().noquote() << "日志读取失败:" << e.what();
        co_return Failure { Failure::Kind::Table, std::nullopt, QString::fromUtf8(e.what()) };
    }
    // Tags are collected from the loaded rows only, so one that occurs just beyond the limit is
    // not offered. Rows tagged b, a, b give the list b, a.
    for (const UserLog &l : rows.logs)
        if (l.tag && !l.tag->isEmpty() && !rows.tags.contains(*l.tag))
            rows.tags << *l.tag;
    co_return rows;
}

} // namespace UserLogSource
