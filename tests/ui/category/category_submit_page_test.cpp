#include "core/category/category_icon_presenter.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/routes/route_names.h"
#include "generated/l10n/s/category.h"
#include "generated/l10n/s_base.h"
#include "ui/budget/budget_ui_fixture.h"
#include "ui/category/submit/category_submit_page.h"

#include <QLineEdit>
#include <QListView>

namespace {

// An icon with a group name is the heading of a group; one without belongs to the heading before
// it. The icon's address is derived from the name, so "Tea" has "ic_Tea".
CategoryIcon icon(const char *name, const char *group = nullptr)
{
    CategoryIcon i;
    i.name = QString::fromUtf8(name);
    i.icon = QStringLiteral("ic_") + QString::fromUtf8(name);
    if (group)
        i.groupName = QString::fromUtf8(group);
    return i;
}

TEST(CategoryIconGroups, GroupsFollowTheirHeadingsAndSearchSkipsThem)
{
    const QList<CategoryIcon> list { icon("stray"), icon("Daily", "Daily"), icon("Coffee"), icon("Tea"),
        icon("Travel", "Travel"), icon("Taxi"), icon("coffee beans") };
    // "stray" comes before the first heading and so lands in no group. "Coffee" and "Tea" go under
    // "Daily", "Taxi" and "coffee beans" under "Travel".
    const QList<CategoryIconGroup> groups = groupCategoryIcons(list);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].header.groupName, QStringLiteral("Daily"));
    EXPECT_EQ(groups[0].icons.size(), 2);
    EXPECT_EQ(groups[1].icons.size(), 2);
    struct Case {
        const char *key;
        QStringList names;
    };
    // The key is trimmed and compared without regard to case, across groups. "travel" matches only
    // a heading and finds nothing, "t" does not bring back the ungrouped "stray", and a blank key
    // gives no results instead of all of them.
    for (const Case &c : QList<Case> { { "  COFF ", { "Coffee", "coffee beans" } }, { "travel", {} },
             { "t", { "Tea", "Taxi" } }, { "   ", {} } }) {
        SCOPED_TRACE(c.key);
        QStringList names;
        for (const CategoryIcon &i : searchCategoryIcons(groups, QString::fromUtf8(c.key)))
            names << *i.name;
        EXPECT_EQ(names, c.names);
    }
}

class CategorySubmitPageTest : public UiHost<PresenterFixture> {
protected:
    void SetUp() override
    {
        UiHost<PresenterFixture>::SetUp();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        // Toasts are caught as text instead of shown. The sink captures this fixture, so
        // TearDown() clears it before anything else.
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
    }
    void TearDown() override
    {
        setToastSink(nullptr);
        UiHost<PresenterFixture>::TearDown();
    }
    TextStateGuard texts;

    // Book 9 is used by no other helper or call here, so a 9 in a request can only come from the
    // category passed in.
    Category category(qint64 id, int type, qint64 parent = -1) const
    {
        Category c(type);
        c.id = id;
        c.name = QStringLiteral("c%1").arg(id);
        c.icon = QStringLiteral("old");
        c.bookId = 9;
        c.parentId = parent;
        c.level = parent > 0 ? 2 : 1;
        c.editable = 1;
        return c;
    }
    CategorySubmitPage *open(
        std::optional<qint64> book, int type, std::optional<Category> edit, std::optional<Category> parent)
    {
        auto *page = new CategorySubmitPage(book, type, edit, parent);
        nav->pushPage(page, Routes::kCategorySubmit);
        return page;
    }
    // Stores the icons without a refresh stamp: unless the test calls recordExpire() as well,
    // opening the page starts a download.
    void putIcons(const QList<CategoryIcon> &icons)
    {
        for (const CategoryIcon &i : icons)
            putRow(QStringLiteral("category_icon"), i.toJson());
    }
    QStringList toasts;
};

TEST_F(CategorySubmitPageTest, ASaveSendsTheTypeOfWhatIsEditedOrOfTheParent)
{
    struct Case {
        const char *what;
        std::optional<Category> edit;
        std::optional<Category> parent;
        // The form fields expected in the request; an empty string stands for a field without a
        // value.
        QString t, did, parentid, bookid;
    };
    const QList<Case> cases {
        { "edit an income category", category(41, 1), std::nullopt, "1", "41", QString(), "9" },
        { "a subcategory of an income root", std::nullopt, category(42, 1), "1", QString(), "42", QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The page is opened with type 0 and no book, so the "1" expected for `t` must come from
        // the edited category or the parent, and the book from the edited category.
        CategorySubmitPage *page = open(std::nullopt, 0, c.edit, c.parent);
        page->nameField()->setText(QStringLiteral("  Salary  "));
        awaitTask(page->_onSubmit());
        const PeerRequest sent = last("category/submitv2");
        EXPECT_EQ(sent.formField(QStringLiteral("t")), c.t);
        // The blanks around the typed name are gone in what is sent.
        EXPECT_EQ(sent.formField(QStringLiteral("v")), QStringLiteral("Salary"));
        EXPECT_EQ(sent.formField(QStringLiteral("did")), c.did);
        EXPECT_EQ(sent.formField(QStringLiteral("parentid")), c.parentid);
        EXPECT_EQ(sent.formField(QStringLiteral("bookid")), c.bookid);
        // The page closes after the save; waiting for the first route keeps the next case from
        // opening over a page still on its way out.
        ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("/"); }));
    }
}

TEST_F(CategorySubmitPageTest, ABlankNameIsRefusedAndAnIconTapNamesANewCategory)
{
    putIcons({ icon("Daily", "Daily"), icon("Coffee"), icon("Tea") });
    recordExpire(CategoryIconPresenter::kRefreshKey);
    CategorySubmitPage *page = open(5, 0, std::nullopt, std::nullopt);
    // Three icons are stored, but the heading does not count as one to pick, so the model has two
    // rows.
    ASSERT_TRUE(waitFor([&] { return page->iconModel()->rowCount() == 2; }));
    // U+00A0 is a no-break space; it counts as blank too, so the name is refused before any
    // request is made.
    page->nameField()->setText(QStringLiteral(" \u00a0 "));
    awaitTask(page->_onSubmit());
    EXPECT_EQ(toasts.last(), S::category_name_hint());
    EXPECT_TRUE(server.requestsTo("/category/submitv2").isEmpty());

    page->nameField()->setText(QStringLiteral("typed"));
    // The model leaves the heading out, so index 1 is "Tea". For a new category the tap replaces
    // even a name that was typed.
    page->_onClickItem(page->iconModel()->icons()[1]);
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Tea"));
    EXPECT_EQ(page->chosenIcon(), QStringLiteral("ic_Tea"));
    if (const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR"); !dir.isEmpty()) {
        pumpEvents(20);
        host->grab().save(dir + QStringLiteral("/category_create_with_icons.png"));
    }
    // 21 characters do not fit.
    page->nameField()->clear();
    page->nameField()->setFocus();
    QTest::keyClicks(page->nameField(), QStringLiteral("abcdefghijklmnopqrstu"));
    EXPECT_EQ(page->nameField()->text().size(), 20);
}

TEST_F(CategorySubmitPageTest, AFailedIconDownloadKeepsTheIconsShownAndIsTriedAgain)
{
    putIcons({ icon("Daily", "Daily"), icon("Coffee") });
    // The stored library is old: a download is due.
    peer->failNext("category/iconlist", ApiFault::EmptyMessage);
    CategorySubmitPage *page = open(5, 0, std::nullopt, std::nullopt);
    // The request arriving is not yet the end of the download, so events are pumped afterwards to
    // let the failed answer be handled.
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/category/iconlist").isEmpty(); }));
    pumpEvents(20);
    EXPECT_EQ(page->iconGroups().size(), 1);
    EXPECT_EQ(page->iconModel()->rowCount(), 1);
    // A failure leaves no stamp, so the library still counts as old and the next attempt downloads
    // again.
    EXPECT_FALSE(KV::getUserInt(CategoryIconPresenter::kRefreshKey).has_value());

    // The next download succeeds and is stamped.
    awaitTask(page->_refreshData());
    EXPECT_TRUE(KV::getUserInt(CategoryIconPresenter::kRefreshKey).has_value());
}

TEST_F(CategorySubmitPageTest, WithoutAnyIconTheLoadingEndsInAnEmptyLibrary)
{
    peer->failNext("category/iconlist", ApiFault::EmptyMessage);
    CategorySubmitPage *page = open(5, 0, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/category/iconlist").isEmpty(); }));
    // The empty view may not exist until the download has failed, so it is looked up at each try.
    ASSERT_TRUE(waitFor([&] {
        auto *none = page->findChild<QWidget *>(QStringLiteral("category_icons_empty"));
        return none && none->isVisible();
    }));
    // The loading view is expected to exist still and merely be hidden: the pointer is used
    // without a check.
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("category_icons_loading"))->isVisible());
}

TEST_F(CategorySubmitPageTest, SeveralAtOnceAskFromEightAndShowTheRepeats)
{
    // One heading and the icons n0 to n7, which makes eight that can be picked.
    QList<CategoryIcon> library { icon("Daily", "Daily") };
    for (int i = 0; i < 8; ++i)
        library << icon(QStringLiteral("n%1").arg(i).toUtf8().constData());
    putIcons(library);
    recordExpire(CategoryIconPresenter::kRefreshKey);
    KV::saveUserBool(QStringLiteral("category_multi_showv2"), true);
    // The server already has an "n0" in book 5, so one of the eight names sent below is a repeat.
    peer->putItem(uid, "categories",
        Json { { "id", 1 }, { "name", "n0" }, { "type", 0 }, { "bookid", 5 }, { "parentid", -1 },
            { "level", 1 } });
    CategorySubmitPage *page = open(5, 0, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return page->iconModel()->rowCount() == 8; }));
    page->setMultiple(true, true);
    // With nothing picked yet the submit ends in a toast that asks for a choice.
    awaitTask(page->_onSubmit());
    EXPECT_EQ(toasts.last(), S::category_please_select());
    for (const CategoryIcon &i : page->iconModel()->icons())
        page->_onClickItem(i);
    ASSERT_EQ(page->selection().size(), 8);
    // Not awaited here: the submit stops at its question and finishes only after the button has
    // been tapped, so the task is kept and awaited further down.
    auto submitting = page->_onSubmit();
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("confirm_delete_button")) != nullptr; }));
    // Checked while the question is still open, to show that nothing is sent before the answer.
    EXPECT_TRUE(server.requestsTo("/category/submitmultiple").isEmpty()) << "eight ask first";
    tap(find(QStringLiteral("confirm_delete_button")));
    awaitTask(std::move(submitting));
    // "n0" was there: the page stays, empty, with the repeats shown.
    ASSERT_TRUE(waitFor([&] { return topName() == QStringLiteral("category_repeat_sheet"); }));
    // The picks are cleared after the save, so submitting again would not send the same names
    // twice.
    EXPECT_TRUE(page->selection().isEmpty());
    // All eight go out in one request as a JSON array; "n0" is not left out beforehand.
    EXPECT_EQ(
        parseJsonOrDiscarded(last("category/submitmultiple").formField(QStringLiteral("v"))).size(), 8u);
}

} // namespace
