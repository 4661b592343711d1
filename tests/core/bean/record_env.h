/*
 * Base fixture for record tests, which replaces the global services, session values and clock with
 * fixed ones so that results do not depend on the machine. SetUp installs the hooks and TearDown
 * takes them out again. The hooks read the fixture's fields when they are called, so a test can
 * change region, deviceId or userInts at any point in its body.
 */
#pragma once

#include "common/records/record_services.h"
#include "common/time/clock.h"
#include "core/session/session_context.h"
#include "support/session_reset.h"

#include <QHash>
#include <gtest/gtest.h>

// Wires the record hooks with the English texts, a base currency and a
// signed-in user; each test may change any of them.
class RecordEnv : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears hooks left by earlier code first, so the ones not set below do not carry over.
        RecordServices::reset();
        auto &s = RecordServices::instance();
        s.text = [](const QString &key) {
            static const QHash<QString, QString> en = {
                { "spend", "Expense" },
                { "income", "Income" },
                { "transfer", "Transfer" },
                { "tranfser_credit_simple", "Repayment" },
                { "zhaiwu_shoukuan", "Debt - Receive Payment" },
                { "baoxiao", "Reimb." },
                { "zhaiwu_debt", "Debt - Borrow" },
                { "zhaiwu_loan", "Debt - Lend" },
                { "zhaiwu_huankuan", "Debt - Repayment" },
                { "zhaiwu_lixi_outcome", "Debt - Interest Expense" },
                { "zhaiwu_lixi_income", "Debt - Interest Income" },
                { "refund", "Refund" },
                { "ed_baoxiao", "Reimb. record" },
                { "all", "All" },
                { "bill_type_other", "Other" },
                { "platform_weibo", "Weibo" },
                { "platform_wechat", "WeChat" },
                { "platform_huawei", "HuaWei" },
                { "share_card_title_year", "Annual Report" },
                { "common_see_more", "See more" },
                { "harmony_anti_peep_title", "Anti-peep" },
                { "harmony_anti_peep_hint", "Hide your bills" },
                { "appstore_score_title", "Rate us" },
                { "appstore_score_hint", "Tell us" },
                { "appstore_score_action", "Rate" },
            };
            // An unknown key comes back in angle brackets, so a text missing from the table shows
            // up in the failing comparison.
            return en.value(key, "<" + key + ">");
        };
        // The same id comes back on each call, so a test that needs distinct ids must replace this
        // hook.
        s.generateId = [] { return 1734567890123123456LL; };
        // These hooks capture the fixture, so they must not outlive it; the reset in TearDown
        // takes care of that.
        s.regionMark = [this] { return region; };
        s.deviceId = [this] { return deviceId; };
        s.userInt = [this](const QString &key) -> std::optional<qint64> {
            if (userInts.contains(key))
                return userInts.value(key);
            return std::nullopt;
        };
        setBase(QStringLiteral("CNY"));
        setLoginUser(QStringLiteral("u1"));
        // Time stands still until a test advances it through this pointer, which it shares with
        // the global clock.
        clock = std::make_shared<ManualClock>(1734567890123LL);
        Clock::setInstance(clock);
    }
    void TearDown() override
    {
        Clock::setInstance(nullptr);
        RecordServices::reset();
    }

    // The session's base currency and signed-in user ("" signs out).
    static void setBase(const QString &code) { SessionContext::instance().setBaseCurrency(code); }
    static void setLoginUser(const QString &id) { useSessionUser(id); }
    QString region = "cn";
    // Has no value until a test sets one, which stands for an unknown device.
    std::optional<QString> deviceId;
    QHash<QString, qint64> userInts;
    std::shared_ptr<ManualClock> clock;
};
