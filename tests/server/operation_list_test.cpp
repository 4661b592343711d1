// Every operation the app can send is one the server answers, and the rule
// book lists each of them, once, as done.
#include "http/operation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// "module/action" of every request the client's API groups build: the two
// literals a request is made with (`CommonRequest r(QStringLiteral("book"),
// QStringLiteral("list"))`, `userRequest("asset", "list", uid)`).
std::set<QString> clientOperations()
{
    static const QRegularExpression made(QStringLiteral(
        R"re((?:Request\s+\w+|Request|userRequest)\s*\(\s*(?:QStringLiteral\(\s*)?"([a-z0-9_]+)"\s*\)?\s*,\s*(?:QStringLiteral\(\s*)?"([A-Za-z0-9_]+)")re"));
    std::set<QString> out;
    QDirIterator files(QStringLiteral(DOVANE_REPO_DIR "/src/core/network/api"),
        { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString text = readText(files.next());
        for (auto m = made.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch one = m.next();
            out.insert(one.captured(1) + u'/' + one.captured(2));
        }
    }
    return out;
}

// The rows of the rule book's table of operations: operation -> status.
std::multimap<QString, QString> documentedOperations()
{
    static const QRegularExpression row(
        QStringLiteral(R"(^\| `([^`]+)` \| (.+) \|\s*$)"), QRegularExpression::MultilineOption);
    std::multimap<QString, QString> out;
    const QString text = readText(QStringLiteral(DOVANE_REPO_DIR "/docs/server.md"));
    for (auto m = row.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch one = m.next();
        out.emplace(one.captured(1), one.captured(2));
    }
    return out;
}

TEST(OperationListTest, EveryClientOperationIsRoutedAndDocumentedAsDone)
{
    const std::set<QString> client = clientOperations();
    // The reading above finds the requests at all: every group sends several.
    ASSERT_GT(client.size(), 100u);
    ASSERT_TRUE(client.count(QStringLiteral("syncv2/pull")));
    ASSERT_TRUE(client.count(QStringLiteral("asset/list")));

    const QStringList routed = OperationTable::build().paths();
    for (const QString &op : client)
        EXPECT_TRUE(routed.contains(op)) << op.toStdString() << " is sent by the app but has no route";

    const std::multimap<QString, QString> documented = documentedOperations();
    for (const QString &op : client) {
        const auto n = documented.count(op);
        EXPECT_EQ(n, 1u) << op.toStdString() << " is listed " << n << " times in docs/server.md";
    }
    for (const auto &[op, status] : documented) {
        EXPECT_TRUE(client.count(op)) << op.toStdString() << " is listed but the app never sends it";
        EXPECT_TRUE(status.startsWith(QStringLiteral("done")))
            << op.toStdString() << ": " << status.toStdString();
    }
}

} // namespace
