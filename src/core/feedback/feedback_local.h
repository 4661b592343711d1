#pragma once

#include "bean/faq.h"
#include "bean/user_log.h"
#include "core/presenter/result.h"
#include "services/fabletrove/fabletrove_models.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <optional>
#include <vector>

// The help centre's list: the cached questions, refreshed from the service by
// version. A failed refresh keeps the cache; only a failed table read fails.
namespace FaqSource {
constexpr const char *kVersionKey = "fabletrove_faq_version";
// The platform entries are matched against.
inline QString currentPlatform()
{
    return QStringLiteral("windows");
}
QCoro::Task<Result<std::vector<Faq>>> load();
std::vector<Faq> filter(const std::vector<Faq> &all, const QString &keyword);
} // namespace FaqSource

// The service's project configuration: fetched, else the last one fetched,
// else the built-in one.
namespace ProjectConfigSource {
constexpr const char *kCacheKey = "fabletrove_project_config";
QCoro::Task<ProjectConfig> load();
// The value the pages use while none is loaded.
const ProjectConfig &current();
} // namespace ProjectConfigSource

// The local log viewer's rows: the signed-in user's newest 400, optionally of
// one tag, and the tags among them in order of first appearance.
namespace UserLogSource {
constexpr int kLimit = 400;
struct Rows {
    std::vector<UserLog> logs;
    QStringList tags;
};
QCoro::Task<Result<Rows>> load(std::optional<QString> tag);
} // namespace UserLogSource
