#include "app/server.h"
#include "http/operation.h"
#include "modules/feedback_owner.h"
#include "modules/user_profile.h"

// What the app reads at start: its remote settings and, when signed in,
// the profile and settings kept for this user.
namespace {
Reply init(Call &c)
{
    Json data { { "configs", Json { { "version", 1 } } } };
    if (!c.userId.isEmpty()) {
        data["userinfo"] = userProfileJson(c, c.userId);
        data["userconfigs"] = userConfigsJson(c.db(), c.userId);
    }
    return ok(data);
}

void install(OperationTable &t)
{
    t.add(QStringLiteral("client/init"), Access::Public, Store::Kind::Read, init);
    // Which feedback pages the app shows: the owner's word in feedback.json.
    t.add(QStringLiteral("client/checkfeedback2"), Access::Public, Store::Kind::Read, [](Call &c) {
        return ok(Json { { "v", toStd(FeedbackOwner::settings(c.ctx.config).mode) } });
    });
}
} // namespace

static const ModuleInstaller installer("client", install);
