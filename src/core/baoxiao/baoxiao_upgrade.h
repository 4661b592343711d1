#pragma once

#include <QCoro/QCoroTask>

// Converts the user's reimbursement data on the server to the record form.
class BaoxiaoUpgrade {
public:
    static constexpr const char *kUpgradedKey = "bx_upgrade_v5";

    static bool isUpgraded();
    // True once the server converted the data, the per-user flag is stored
    // and the synchronisation that brings the data here has ended.
    static QCoro::Task<bool> start();
};
