// Every picture the sources name is compiled in: a page that names a missing
// one falls back to text or a letter. Full paths are found as literals in the
// sources; where a name is composed, its parts are read from the rule that
// composes it, and a new way of composing a name fails until it is listed here.
#include "core/home_page/home_mobile_rules.h"
#include "core/home_page/left_side_items.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct SourceFile {
    QString path; // below src/
    QString text; // without its line comments
};

QList<SourceFile> sources()
{
    QList<SourceFile> out;
    const QString root = QStringLiteral(DOVANE_SOURCE_DIR);
    QDirIterator it(
        root, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    static const QRegularExpression lineComment(QStringLiteral("(^|\\s)//[^\\n]*"));
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString text = QString::fromUtf8(f.readAll());
        text.replace(lineComment, QStringLiteral("\\1"));
        out << SourceFile { file.mid(root.size() + 1), text };
    }
    return out;
}

// "assets/a/b.svg" and ":/a/b.svg" both live at ":/a/b.svg".
QString resourceOf(QString named)
{
    if (named.startsWith(QLatin1String("assets/")))
        return QStringLiteral(":/") + named.mid(7);
    return named;
}

// A name put together from a prefix in `file` and the literals that `part`
// finds in the files below `folder`.
struct Composed {
    const char *file;
    const char *prefix;
    const char *folder;
    const char *part;
    const char *path; // %1 is the part
};

const Composed kComposed[] = {
    // Row icons go by bare name; the rows' own identifiers start with "settings_".
    { "ui/settings/settings_kit.cpp", "assets/settings/", "ui/settings/", R"re("(setting_[a-z_]+)")re",
        "settings/%1.svg" },
    { "ui/settings/settings_kit.cpp", "assets/settings/", "ui/settings/",
        R"re(SettingsItemIcon\(QStringLiteral\("([a-z_]+)"\))re", "settings/%1.svg" },
    { "ui/home/mobile/home_mine_sub_page_v2.cpp", "assets/nav/", "ui/home/mobile/home_mine_sub_page_v2.cpp",
        R"re(buildItem\(QStringLiteral\("([a-z_]+\.svg)"\))re", "nav/%1" },
    // The rows of the mine tab name their own icons; an unknown name would fall
    // back to the settings glyph unnoticed.
    { "ui/home/mobile/home_mine_sub_page_v2.cpp", "assets/mine/", "ui/home/mobile/home_mine_sub_page_v2.cpp",
        R"re((?:row|mineIcon)\(QStringLiteral\("([a-z_]+)"\))re", "mine/%1.svg" },
    { "core/share/year_card_config.cpp", "assets/share/", "core/share/year_card_config.cpp",
        R"re("(year_card_[a-z0-9_]+\.png)")re", "share/%1" },
    { "core/statistics/local_stat_helper.cpp", "assets/icons/", "core/statistics/local_stat_helper.cpp",
        R"re(QStringLiteral\("([a-z_]+\.svg)"\))re", "icons/%1" },
    { "ui/book/migrate/merge_book_flow_page.cpp", "assets/book_merge/",
        "ui/book/migrate/merge_book_flow_page.cpp", R"re("(ic_book_merge_[a-z_]+)")re", "book_merge/%1.svg" },
    { "ui/billpreview/bill_preview_actions.cpp", "assets/icons/", "ui/billpreview/bill_preview_actions.cpp",
        R"re(icon\(QStringLiteral\("([a-z_]+\.svg)"\)\))re", "icons/%1" },
};

// Names composed by a rule that a test can ask.
QStringList namesFromRules()
{
    QStringList out;
    for (const LeftSideItem &item :
        leftSideItems({ .showSearch = true, .signedIn = true, .baoxiaoOn = true }))
        out << item.icon << item.selectedIcon;
    for (const bool minimal : { false, true })
        for (const bool asset : { false, true })
            for (const HomeMobileRules::TabBarItem &tab : HomeMobileRules::tabBarItems(minimal, asset))
                if (!tab.isAdd)
                    out << tab.icon << tab.selectedIcon;
    return out;
}

const QRegularExpression kFullPath(
    QStringLiteral(R"re("((?:assets/|:/)[A-Za-z0-9_./%-]+\.(?:svg|png|jpg|jpeg|webp|gif))")re"));
const QRegularExpression kPrefix(QStringLiteral(R"re("(assets/[A-Za-z0-9_]+/)")re"));

} // namespace

TEST(NamedPictures, everyPathNamedInTheSourcesIsCompiledIn)
{
    const QList<SourceFile> files = sources();
    ASSERT_GT(files.size(), 100) << "the source tree was not found at " << DOVANE_SOURCE_DIR;
    QStringList missing;
    int named = 0;
    for (const SourceFile &f : files) {
        for (auto m = kFullPath.globalMatch(f.text); m.hasNext();) {
            const QString path = m.next().captured(1);
            if (path.contains(QLatin1String("%1")))
                continue; // composed by a rule, checked below
            ++named;
            if (!QFile::exists(resourceOf(path)))
                missing << f.path + QStringLiteral(": ") + path;
        }
    }
    EXPECT_GT(named, 50);
    for (const QString &path : namesFromRules())
        if (!QFile::exists(resourceOf(path)))
            missing << QStringLiteral("(rule) ") + path;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(NamedPictures, everyComposedNameIsCompiledIn)
{
    const QList<SourceFile> files = sources();
    QStringList missing;
    QStringList unlisted;
    for (const SourceFile &f : files) {
        for (auto m = kPrefix.globalMatch(f.text); m.hasNext();) {
            const QString prefix = m.next().captured(1);
            const bool listed
                = std::any_of(std::begin(kComposed), std::end(kComposed), [&](const Composed &c) {
                      return f.path == QLatin1String(c.file) && prefix == QLatin1String(c.prefix);
                  });
            if (!listed)
                unlisted << f.path + QStringLiteral(": ") + prefix;
        }
    }
    EXPECT_TRUE(unlisted.isEmpty()) << "picture names composed where this test does not look:\n"
                                    << unlisted.join(QLatin1Char('\n')).toStdString();

    for (const Composed &c : kComposed) {
        const QRegularExpression part(QString::fromLatin1(c.part));
        ASSERT_TRUE(part.isValid()) << c.part;
        int found = 0;
        for (const SourceFile &f : files) {
            if (!f.path.startsWith(QLatin1String(c.folder)))
                continue;
            for (auto m = part.globalMatch(f.text); m.hasNext();) {
                const QString path
                    = QStringLiteral(":/") + QString::fromLatin1(c.path).arg(m.next().captured(1));
                ++found;
                if (!QFile::exists(path))
                    missing << f.path + QStringLiteral(": ") + path;
            }
        }
        EXPECT_GT(found, 0) << "no name composed with " << c.prefix << " in " << c.folder;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}
