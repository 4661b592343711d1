#pragma once

#include "core/kv/kv.h"
#include "support/session_reset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh settings store in a temporary file; the session user decides the
// per-user key prefix ("" while signed out).
class SettingsStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        KV::resetForTest(dir.filePath(QStringLiteral("settings.json")));
        KV::clearHooksForTest();
        KV::init();
    }
    void TearDown() override
    {
        KV::resetForTest();
        KV::clearHooksForTest();
    }

    QTemporaryDir dir;
};
