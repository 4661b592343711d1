#include "core/routes/route_names.h"
#include "test_paths.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

// The compiler checks that every name the app opens is a constant of the route
// list; this checks the other way round: every constant has a page, and every
// page is opened by something in the app, or is listed here as reached only by
// an app link.

namespace {

// The routes only an app link ("dvgoto://…") opens, and why nothing in the app
// does. A route that something in the app opens now must leave this list.
const QHash<QString, QString> kReachedOnlyByLink {
    { QStringLiteral("WebViewPage"),
        QStringLiteral("in-app web pages open from links the server hands out (banners, notices, help)") },
};

// The text of a source with comments and the insides of string and character
// literals blanked, so a comment quoting a constant opens nothing and a
// parenthesis in a text does not end a call.
QString codeOnly(const QString &text)
{
    QString out = text;
    enum { Code, Line, Block, Str, Chr } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == u'/' && next == u'/')
                state = Line;
            else if (c == u'/' && next == u'*')
                state = Block;
            else if (c == u'"')
                state = Str;
            else if (c == u'\'')
                state = Chr;
            if (state == Line || state == Block)
                out[i] = u' ';
            break;
        case Line:
            if (c == u'\n')
                state = Code;
            else
                out[i] = u' ';
            break;
        case Block:
            if (c == u'*' && next == u'/') {
                out[i] = out[i + 1] = u' ';
                ++i;
                state = Code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        case Str:
        case Chr:
            if (c == u'\\') {
                out[i] = u' ';
                if (i + 1 < out.size())
                    out[++i] = u' ';
            } else if (c == (state == Str ? u'"' : u'\'')) {
                state = Code;
            } else {
                out[i] = u' ';
            }
            break;
        }
    }
    return out;
}

// Takes out of each definition call the constant it defines: a route's own
// definition, where its builder names the route again, does not open it; a
// builder that opens another route does open that one.
QString withoutDefinitions(QString code)
{
    static const QRegularExpression call(QStringLiteral("NamedRoutes::define\\(\\s*(Routes::k\\w+)"));
    qsizetype from = 0;
    for (QRegularExpressionMatch m = call.match(code); m.hasMatch(); m = call.match(code, from)) {
        const QString own = m.captured(1);
        qsizetype i = m.capturedStart();
        while (i < code.size() && code[i] != u'(')
            ++i;
        qsizetype end = i + 1;
        for (int depth = 1; end < code.size() && depth > 0; ++end) {
            if (code[end] == u'(')
                ++depth;
            else if (code[end] == u')')
                --depth;
        }
        const QString span = code.mid(m.capturedStart(), end - m.capturedStart());
        QString blanked = span;
        for (qsizetype at = blanked.indexOf(own); at >= 0; at = blanked.indexOf(own, at + own.size())) {
            const bool whole = at + own.size() >= blanked.size()
                || !(blanked[at + own.size()].isLetterOrNumber() || blanked[at + own.size()] == u'_');
            if (whole)
                blanked.replace(at, own.size(), QString(own.size(), u' '));
        }
        code.replace(m.capturedStart(), span.size(), blanked);
        from = end;
    }
    return code;
}

// Whether the constant at [from, to) of `code` is one side of == or !=: a
// test of which route something is opens nothing.
bool compared(const QString &code, qsizetype from, qsizetype to)
{
    qsizetype before = from - 1;
    while (before >= 0 && code[before].isSpace())
        --before;
    qsizetype after = to;
    while (after < code.size() && code[after].isSpace())
        ++after;
    const auto isTest = [&](qsizetype at) {
        return at >= 0 && at + 1 < code.size() && code[at + 1] == u'='
            && (code[at] == u'=' || code[at] == u'!');
    };
    return isTest(before - 1) || isTest(after);
}

// The route constants a source names outside definitions and comparisons.
QSet<QString> constantsOpened(const QString &source)
{
    static const QRegularExpression use(QStringLiteral("\\bRoutes::(k\\w+)"));
    const QString code = withoutDefinitions(codeOnly(source));
    QSet<QString> found;
    for (const auto &m : use.globalMatch(code))
        if (!compared(code, m.capturedStart(), m.capturedEnd()))
            found.insert(m.captured(1));
    return found;
}

struct Sources {
    QSet<QString> inApp; // constants named anywhere but the app-link table
    QSet<QString> byLink; // constants the app-link table names
    QStringList madeFromText;
};

Sources scanSources()
{
    Sources s;
    const QString root = QStringLiteral(DOVANE_SOURCE_DIR);
    static const QRegularExpression fromText(QStringLiteral("\\bRouteName\\s*[({]\\s*\""));
    QDirIterator it(
        root, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(root.size() + 1);
        if (rel.startsWith(QLatin1String("core/routes/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (fromText.match(text).hasMatch())
            s.madeFromText << rel;
        const QSet<QString> used = constantsOpened(text);
        (rel == QLatin1String("core/goto/goto_handler.cpp") ? s.byLink : s.inApp).unite(used);
    }
    return s;
}

TEST(AppRoutesScan, CountsEveryWayOfNamingARouteButItsDefinition)
{
    struct Case {
        const char *what;
        const char *source;
        QSet<QString> opened;
    };
    const Case cases[] = {
        { "a push", "NamedRoutes::push(Routes::kBookList, {}, this);", { "kBookList" } },
        { "a ternary", "push(ok ? Routes::kDeleteAccountByPwd\n : Routes::kDeleteAccountByAuth);",
            { "kDeleteAccountByPwd", "kDeleteAccountByAuth" } },
        { "through an object", "self->openPage(Routes::kAssetGroup);", { "kAssetGroup" } },
        { "returned", "RouteName editor() { return Routes::kSubmitSavingPlanCustom; }",
            { "kSubmitSavingPlanCustom" } },
        { "a hash table", "static const QHash<QString, RouteName> t { { \"lab\", Routes::kLabs } };",
            { "kLabs" } },
        { "a definition and its builder",
            "NamedRoutes::define(Routes::kTagSort, [](const QVariantMap &a) {\n"
            "    return pageRoute(Routes::kTagSort, new Page(a.value(\"(\").toInt()));\n"
            "});\nNamedRoutes::push(Routes::kTagManage);",
            { "kTagManage" } },
        { "a builder that opens another route",
            "NamedRoutes::define(Routes::kAssetTrend, [](const QVariantMap &) {\n"
            "    return ready() ? pageRoute(Routes::kAssetTrend, page()) : "
            "NamedRoutes::build(Routes::kAssetRecordSetting);\n"
            "});",
            { "kAssetRecordSetting" } },
        { "comments", "// Routes::kLabs\n/* Routes::kSearch */ x = 1;", {} },
        { "comparisons", "if (t.page == Routes::kWebView || Routes::kLabs != name)", {} },
        { "a comparison beside an opening", "if (p == Routes::kWebView) push(Routes::kWebView);",
            { "kWebView" } },
        { "a text", "log(\"Routes::kLabs\");", {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(constantsOpened(QString::fromLatin1(c.source)), c.opened) << c.what;
}

TEST(AppRoutes, EveryConstantHasAPageAndEveryPageIsOpened)
{
    NamedRoutes::resetForTest();
    registerAppRoutes();
    const QStringList definedList = NamedRoutes::definedNames();
    const QSet<QString> defined(definedList.begin(), definedList.end());

    QHash<QString, QString> nameOf; // constant to route name
    QSet<QString> names;
    for (const Routes::Entry &e : Routes::all()) {
        nameOf.insert(QString::fromLatin1(e.constant), e.name.toString());
        EXPECT_FALSE(names.contains(e.name.toString())) << "two constants name " << e.name.text();
        names.insert(e.name.toString());
        EXPECT_TRUE(defined.contains(e.name.toString()))
            << e.constant << " (" << e.name.text() << ") has no page";
    }
    for (const QString &name : defined)
        EXPECT_TRUE(names.contains(name)) << name.toStdString() << " is defined without a constant";

    const Sources sources = scanSources();
    EXPECT_TRUE(sources.madeFromText.isEmpty())
        << "route names made from a text: " << sources.madeFromText.join(u' ').toStdString();
    for (auto it = nameOf.cbegin(); it != nameOf.cend(); ++it) {
        const QString &constant = it.key();
        if (sources.inApp.contains(constant)) {
            EXPECT_FALSE(kReachedOnlyByLink.contains(it.value()))
                << it.value().toStdString() << " is opened in the app now: take it off the link-only list";
            continue;
        }
        if (!kReachedOnlyByLink.contains(it.value())) {
            ADD_FAILURE() << "nothing opens " << constant.toStdString() << " (" << it.value().toStdString()
                          << ")";
            continue;
        }
        EXPECT_TRUE(sources.byLink.contains(constant))
            << it.value().toStdString() << " is listed as reached by an app link, and no link opens it";
    }
    for (auto it = kReachedOnlyByLink.cbegin(); it != kReachedOnlyByLink.cend(); ++it) {
        EXPECT_TRUE(names.contains(it.key())) << it.key().toStdString() << " is no route";
        EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString() << " gives no reason";
    }
}

} // namespace
