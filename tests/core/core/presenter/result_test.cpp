/*
 * Checks how a finished server call and a table task are turned into a Result, which holds either
 * a value or a Failure with kind, code and message. resultOf is given complete APIResult objects,
 * so its cases need no waiting. tableResult wraps a coroutine that awaitTask runs to its end, and
 * an error thrown inside has to come out as a Table failure, not as an exception.
 */
#include "core/presenter/presenter.h"

#include "core/database/database.h"
#include "support/await.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PresenterResult, ServerOutcomesBecomeValuesOrFailures)
{
    using K = Failure::Kind;
    struct Case {
        const char *what;
        APIResult<QString> call;
        bool ok;
        // For the successful cases kind, code and message are fillers: the loop moves on before it
        // reads them.
        K kind;
        int code;
        const char *message;
    };
    APIResult<QString> cancelled = APIResult<QString>::cancelledCall();
    const Case cases[] = {
        { "success", APIResult<QString>(QStringLiteral("v"), 200, QStringLiteral("saved")), true, K::Table,
            200, "" },
        { "success without data", APIResult<QString>(std::nullopt, 200), true, K::Table, 200, "" },
        { "server code", APIResult<QString>(std::nullopt, 500, QStringLiteral("boom")), false, K::Server, 500,
            "boom" },
        { "inner code envelope", APIResult<QString>(std::nullopt, 8888, QStringLiteral("{}")), false,
            K::Server, 8888, "{}" },
        { "no usable reply", APIResult<QString>::localFailure(), false, K::Network, -1, "" },
        { "owner gone", cancelled, false, K::Cancelled, -1, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Result<QString> r = resultOf(c.call);
        ASSERT_EQ(r.ok(), c.ok);
        if (c.ok) {
            // A success without data still gives a value, a default QString, so the expectation
            // falls back to the same.
            EXPECT_EQ(r.value(), c.call.data.value_or(QString()));
            continue;
        }
        EXPECT_EQ(r.failure().kind, c.kind);
        EXPECT_EQ(r.failure().code, c.code);
        EXPECT_EQ(r.failure().message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.cancelled(), c.kind == K::Cancelled);
    }
}

QCoro::Task<int> failingRead()
{
    throw DbError(QStringLiteral("no such table: nowhere"), QStringLiteral("SELECT * FROM nowhere"), 1,
        DbError::Kind::MissingTable);
    // Never reached, but co_return is what makes this function a coroutine. Without it the throw
    // would happen at the call itself, before tableResult has a task to guard.
    co_return 0;
}

QCoro::Task<int> goodRead()
{
    co_return 7;
}

QCoro::Task<> goodWrite()
{
    co_return;
}

TEST(PresenterResult, TableErrorsComeBackAsValues)
{
    const Result<int> good = awaitTask(tableResult(goodRead()));
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 7);
    EXPECT_TRUE(awaitTask(tableResult(goodWrite())).ok());

    // Starts as a success, so the check for a failure below also proves that the assignment took
    // place.
    Result<int> failed(0);
    EXPECT_NO_THROW(failed = awaitTask(tableResult(failingRead())));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure().kind, Failure::Kind::Table);
    EXPECT_TRUE(failed.failure().message.contains(QStringLiteral("nowhere")));
}

TEST(PresenterResult, AStoppedDatabaseGivesATableFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto provider = DBProvider::createForFile(dir.filePath(QStringLiteral("stopped.db")));
    provider->stop();
    // Had this body run, the result would be ok and hold 1.
    std::function<int(SqlConnection &)> body = [](SqlConnection &) { return 1; };
    const Result<int> r = awaitTask(tableResult(provider->run<int>(std::move(body))), 5000);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure().kind, Failure::Kind::Table);
}

} // namespace
