/*
 * Runs the conversion as a chain where a failed step ends it: a signed-in user, a successful
 * reply, a reply value of 1, the stored flag and then the sync.
 */
#include "core/baoxiao/baoxiao_upgrade.h"

#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/network/api/baoxiao_api.h"
#include "core/session/session_context.h"
#include "core/snyc/data_syncer_v2.h"
#include "generated/l10n/s.h"

bool BaoxiaoUpgrade::isUpgraded()
{
    return KV::getUserBool(QString::fromLatin1(kUpgradedKey), false);
}

QCoro::Task<bool> BaoxiaoUpgrade::start()
{
    const QString uid = SessionContext::instance().loginUserId();
    if (uid.isEmpty()) {
        toast(S::login_check_not());
        co_return false;
    }
    const auto reply = co_await BaoxiaoAPI().upgradeV2(uid);
    if (!reply.isSuccess())
        co_return false; // the request layer showed the server's message
    // A reply without data counts as 0 and leaves the flag unset.
    if (reply.data.value_or(0) != 1)
        co_return false;
    // Stored before the sync, so isUpgraded() already gives true while the sync runs.
    KV::saveUserBool(QString::fromLatin1(kUpgradedKey), true);
    co_await DataSyncerV2::instance().startSync();
    co_return true;
}
