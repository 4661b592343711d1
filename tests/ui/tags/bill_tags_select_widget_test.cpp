/*
 * Runs the tag selection sheet and the form row that opens it against tags stored in a test
 * database. The fixture stores one group and four tags, opens the sheet in a navigator, and
 * records each reported selection as a comma-joined list of ids. Clicks and typing go to the real
 * chips and fields, followed by event pumping wherever the widgets react with a delay. The
 * selection itself is also kept in a shared provider, which has to be reset before each test.
 */
#include "core/functions.h"
#include "core/routes/route_names.h"
#include "core/tags/tag_manage_presenter.h"
#include "core/tags/tag_providers.h"
#include "support/presenter_fixture.h"
#include "ui/navigator/navigator.h"
#include "ui/tags/select/bill_tags_select_widget.h"
#include "ui/tags/select/select_tags_list_tile.h"
#include "ui/tags/select/tag_filter_match_mode_widget.h"
#include "ui/tags/select/tag_group_for_select_widget.h"
#include "ui/tags/select/tag_search_widget.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_state.h"

#include <QLineEdit>
#include <QTest>

namespace {

QStringList ids(const QList<Tag> &tags)
{
    QStringList out;
    for (const Tag &t : tags)
        out << t.id;
    return out;
}

class BillTagsSelectTest : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        ThemeState::instance().setThemeId(kThemeIdLight);
        billTagsProvider().resetForTest();
        host = std::make_unique<QWidget>();
        host->resize(420, 700);
        nav = new Navigator(host.get());
        nav->setGeometry(host->rect());
        // The page under the sheet. It keeps the navigator from being empty, and the form row test
        // uses it as the parent of its tile.
        home = new QWidget();
        nav->pushPage(home, "/");
        host->show();
        // g1: coffee and tea (archived: old); ungrouped: taxi.
        putRow(QStringLiteral("bill_tag_groups"),
            Json { { "id", "g1" }, { "name", "Daily" }, { "userid", toStd(uid) }, { "sort", 0 },
                { "createtime", 1 } });
        putTag("coffee", "g1", 1);
        putTag("tea", "g1", 1);
        putTag("old", "g1", 2);
        putTag("taxi", nullptr, 1);
        // Recorded after the rows are stored, so the tag list counts as fresh and is served from
        // them.
        recordExpire(TagManagePresenterImpl::kRefreshKey);
    }
    void TearDown() override
    {
        // Deletes the navigator and any open sheet with it. The nav pointer is a QPointer and
        // turns null by itself.
        host.reset();
        pumpEvents(5);
        PresenterFixture::TearDown();
    }
    // The id is also the name, so searches by name and checks by id use the same words. A null
    // group is stored as JSON null, which makes the tag ungrouped. Status 1 is in use and 2 is
    // archived.
    void putTag(const char *id, const char *group, int status)
    {
        putRow(QStringLiteral("bill_tags8"),
            Json { { "id", id }, { "groupid", group ? Json(group) : Json(nullptr) }, { "name", id },
                { "sort", 0 }, { "userid", toStd(uid) }, { "status", status }, { "createtime", 1 } });
    }

    // Replaces any onChanged in the options with the recorder. The task is kept in opened because
    // it lasts as long as the sheet; a test can await it to learn that the sheet has closed. The
    // result is null if no sheet appeared.
    BillTagsSelectWidget *open(QList<Tag> initial, BillTagsSelectOptions o)
    {
        o.onChanged = [this](QList<Tag> tags) { reported << ids(tags).join(QLatin1Char(',')); };
        opened = showBillTagsSelectSheetV2(nav, std::move(initial), std::move(o));
        pumpEvents(300);
        return nav->findChild<BillTagsSelectWidget *>();
    }
    // Collects ids group by group in display order, so comparisons check the order as well as the
    // content.
    QStringList shownTags(BillTagsSelectWidget *body)
    {
        QStringList out;
        for (TagGroupForSelectWidget *g : body->groupViews())
            for (TagWidget *chip : g->chips())
                out << chip->tag().id;
        return out;
    }
    // Searches the whole navigator by object name and returns null when the tag is not listed.
    TagWidget *chip(const char *id) { return nav->findChild<TagWidget *>(QStringLiteral("tag_chip_") + id); }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    QWidget *home = nullptr;
    std::optional<QCoro::Task<>> opened;
    QStringList reported;
};

TEST_F(BillTagsSelectTest, TappingTagsTogglesThemAndReportsTheWholeSelection)
{
    Tag kept;
    kept.id = QStringLiteral("gone"); // chosen by the caller, no longer listed
    kept.name = QStringLiteral("gone");
    BillTagsSelectWidget *body = open({ kept }, {});
    ASSERT_NE(body, nullptr);
    // Plain use: tags in use only, the ungrouped ones last.
    EXPECT_EQ(shownTags(body), (QStringList { "coffee", "tea", "taxi" }));
    // The total counts the three listed tags; the chosen but unlisted one is not included.
    EXPECT_EQ(body->total(), 3);

    // Tea is added, taxi is added by keyboard, then tea is removed again. Each step reports the
    // full selection in the order of choosing, and the unlisted tag stays in front throughout.
    QTest::mouseClick(chip("tea"), Qt::LeftButton);
    chip("taxi")->setFocus();
    QTest::keyClick(chip("taxi"), Qt::Key_Space);
    QTest::mouseClick(chip("tea"), Qt::LeftButton);
    EXPECT_EQ(reported, (QStringList { "gone,tea", "gone,tea,taxi", "gone,taxi" }));
    EXPECT_EQ(ids(billTagsProvider().tags()), (QStringList { "gone", "taxi" }));
    // The chosen chip is drawn filled, the others outlined.
    EXPECT_TRUE(chip("taxi")->look().background.isValid());
    EXPECT_FALSE(chip("tea")->look().background.isValid());
}

TEST_F(BillTagsSelectTest, SearchingWaitsForTheTypingToStopAndOffersToAddANewName)
{
    BillTagsSelectWidget *body = open({}, {});
    ASSERT_NE(body->search(), nullptr);
    QLineEdit *field = body->search()->field();
    field->setFocus();
    // Of the three listed names only tea contains these letters. The count is still 3 right after
    // typing because the filter waits for a pause, which the pump below provides.
    QTest::keyClicks(field, "te");
    EXPECT_EQ(shownTags(body).size(), 3); // not yet
    pumpEvents(300);
    EXPECT_EQ(shownTags(body), QStringList { "tea" });
    EXPECT_FALSE(body->search()->addRow()->isVisible());

    // The field now holds texx, which matches no tag, so the list empties and the row for adding
    // that name appears.
    QTest::keyClicks(field, "xx");
    pumpEvents(300);
    EXPECT_TRUE(shownTags(body).isEmpty());
    ASSERT_TRUE(body->search()->addRow()->isVisible());
    EXPECT_TRUE(body->search()->addRow()->label().contains(QStringLiteral("\"texx\"")));
    QTest::mouseClick(body->search()->addRow(), Qt::LeftButton);
    // Adding finishes later, and the cleared field is the sign that it has. The further pump lets
    // the now empty search refresh the list, which goes from 3 tags to 4.
    pumpUntil([&] { return field->text().isEmpty(); }, 1000);
    pumpEvents(300);
    // The new tag is stored and listed, not chosen.
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(last("tag/submittag").formField(QStringLiteral("uid")), uid);
    EXPECT_EQ(shownTags(body).size(), 4);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(BillTagsSelectTest, FilterUseSwitchesStatusAndReportsTheMatchMode)
{
    std::optional<TagMatchMode> mode;
    BillTagsSelectOptions o;
    // In filter use the sheet has neither a search field nor a manage button, but it does have the
    // match mode choice.
    o.fromFilter = true;
    o.initMatchMode = TagMatchMode::any;
    o.onMatchModeChanged = [&](TagMatchMode m) { mode = m; };
    BillTagsSelectWidget *body = open({}, o);
    EXPECT_EQ(body->search(), nullptr);
    EXPECT_EQ(nav->findChild<QWidget *>(QStringLiteral("tag_select_manage")), nullptr);
    ASSERT_NE(body->matchMode(), nullptr);
    EXPECT_TRUE(body->matchMode()->option(TagMatchMode::any)->isChecked());
    QTest::mouseClick(body->matchMode()->option(TagMatchMode::all), Qt::LeftButton);
    EXPECT_EQ(mode, TagMatchMode::all);
    // Changing the match mode goes through its own callback and does not count as a change of the
    // selection.
    EXPECT_TRUE(reported.isEmpty());

    // Switching the status replaces the list: the archived tag is shown and the three in use are
    // not.
    QTest::mouseClick(nav->findChild<QWidget *>(QStringLiteral("tag_status_archive")), Qt::LeftButton);
    pumpEvents(200);
    EXPECT_EQ(shownTags(body), QStringList { "old" });
}

TEST_F(BillTagsSelectTest, SaveClosesAndManageOpensItsRoute)
{
    int saves = 0;
    BillTagsSelectOptions o;
    o.onSave = [&] { ++saves; };
    open({}, o);
    QTest::mouseClick(nav->findChild<QWidget *>(QStringLiteral("tag_select_manage")), Qt::LeftButton);
    pumpEvents(50);
    EXPECT_TRUE(nav->contains(Routes::kTagManage));
    // The manage page lies on top of the sheet, so popping it brings the sheet back with its save
    // button still usable.
    nav->pop();
    pumpEvents(50);
    QTest::mouseClick(nav->findChild<QWidget *>(QStringLiteral("tag_select_save")), Qt::LeftButton);
    // Waits until the sheet's task has ended. Checking before that could still find the sheet in
    // the navigator.
    awaitTask(std::move(*opened));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(nav->findChild<BillTagsSelectWidget *>(), nullptr);
}

TEST_F(BillTagsSelectTest, TheFormRowFollowsTheSheet)
{
    QStringList changes;
    SelectTagsListTile::Options o;
    o.onChanged = [&](QList<Tag> tags) { changes << ids(tags).join(QLatin1Char(',')); };
    // The tile starts without tags and therefore without chips. It sits inside a navigator page,
    // and the sheet it opens is found in that same navigator.
    auto *tile = new SelectTagsListTile({}, o, home);
    tile->setGeometry(0, 0, 400, 52);
    tile->show();
    EXPECT_TRUE(tile->findChildren<TagWidget *>().isEmpty());
    QTest::mouseClick(tile, Qt::LeftButton);
    pumpEvents(300);
    QTest::mouseClick(chip("coffee"), Qt::LeftButton);
    EXPECT_EQ(changes, QStringList { "coffee" });
    EXPECT_EQ(ids(tile->tags()), QStringList { "coffee" });
    // The search covers the tile's own children, so the chips in the open sheet are not counted.
    EXPECT_EQ(tile->findChildren<TagWidget *>().size(), 1);
}

} // namespace
