#pragma once

#include "core/kv/kv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh settings store in a temporary file; `userId` decides the
// per-user key prefix ("" while signed out).
class SettingsStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        KV::clearHooksForTest();
        KV::setUserIdProvider([this] { return userId; });
        KV::init();
    }
    void TearDown() override
    {
        KV::resetForTest();
        KV::clearHooksForTest();
    }

    QTemporaryDir dir;
    QString userId;
};
