/*
 * Drives the tag management page through real mouse and key events in a hosted window, while a
 * fake server answers its requests. Stored tags and groups are put into the peer before open(),
 * and a refusal is armed with failNext() before the action that sends the request. Replies arrive
 * through the event loop, so results are awaited with waitFor() and then read back from the page's
 * two lists as one compact string. Where nothing is expected to change, the tests pump a fixed
 * number of event rounds before they look.
 */
#include "core/config/user_api_configs.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/functions.h"
#include "core/home_page/home_switch_providers.h"
#include "core/routes/route_names.h"
#include "core/tags/tag_providers.h"
#include "generated/l10n/s_base.h"
#include "ui/budget/budget_ui_fixture.h"
#include "ui/common/sort/rows_sort_page.h"
#include "ui/tags/manage/edit_tag_dialog.h"
#include "ui/tags/manage/tag_manage_page.h"
#include "ui/tags/tag_group_with_list_widget.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>

namespace {

// "g1(a,b) (c)": the groups a tag list shows, by name, with their tags.
QString shown(const QList<TagGroup> &groups)
{
    QStringList out;
    for (const TagGroup &g : groups) {
        QStringList tags;
        // A group whose tag list is absent prints like one with an empty list, as in "Home()".
        // value_or() returns a list by value, which the range-for keeps alive until the loop ends.
        for (const Tag &t : g.tags.value_or(QList<Tag>()))
            tags << t.name;
        // Tags without a group have no group name, so a lone ungrouped tag prints as "(Coffee)".
        out << g.name.value_or(QString()) + QLatin1Char('(') + tags.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return out.join(QLatin1Char(' '));
}

// Adds tag page helpers to the hosted window: each waits for its widget, acts on it and pumps a
// few rounds so that the page can react. An ASSERT in a void helper leaves only that helper, so
// the calling test runs on after a failed tap.
class TagManagePageTest : public UiHost<PresenterFixture> {
protected:
    void SetUp() override
    {
        UiHost<PresenterFixture>::SetUp();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        HomeSwitchProviders::resetForTest();
        UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
    }
    // As a member this is built before SetUp() loads the English texts and destroyed after
    // TearDown(), so its lifetime encloses that load.
    TextStateGuard texts;

    // A null group becomes a JSON null rather than an empty string, and the page then lists the
    // tag without a group name. The sort value sets the place within the group: Train with 0 comes
    // before Hotel with 1.
    Json tag(const char *id, const char *name, const char *group, int status = 1, int sort = 0) const
    {
        return Json { { "id", id }, { "groupid", group ? Json(group) : Json(nullptr) }, { "name", name },
            { "sort", sort }, { "userid", toStd(uid) }, { "color", "dc0083" }, { "status", status },
            { "createtime", 1 } };
    }
    TagManagePage *open()
    {
        NamedRoutes::push(Routes::kTagManage, {}, home);
        TagManagePage *page = nullptr;
        // This is an EXPECT because ASSERT macros cannot be used in a function that returns a
        // value. The result is still null if no page turned up in time, so callers check it before
        // use.
        EXPECT_TRUE(waitFor([&] { return (page = find<TagManagePage>()) && page->isVisible(); }));
        return page;
    }
    void tapNamed(const QString &name)
    {
        QWidget *w = nullptr;
        ASSERT_TRUE(waitFor([&] { return (w = find(name)) != nullptr && w->isVisible(); }))
            << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        pumpEvents(3);
    }
    void tapChip(const QString &name)
    {
        // Chips are looked up by their text, and hidden ones are skipped because a tag may also
        // have a chip on the tab that is not showing. If several visible chips share the text, the
        // last one found is clicked.
        TagWidget *chip = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (TagWidget *t : nav->findChildren<TagWidget *>())
                if (t->isVisible() && t->text() == name)
                    chip = t;
            return chip != nullptr;
        })) << name.toStdString();
        // Through the window, as a real click finds its widget.
        QTest::mouseClick(
            host->windowHandle(), Qt::LeftButton, {}, chip->mapTo(host.get(), chip->rect().center()));
        pumpEvents(3);
    }
    // A picture of the window when DOVANE_SHOT_DIR names a folder.
    void shot(const QString &name)
    {
        // An unset variable reads as empty, and then the helper touches neither the window nor the
        // theme.
        const QString dir = qEnvironmentVariable("DOVANE_SHOT_DIR");
        if (!dir.isEmpty()) {
            pumpEvents(20);
            host->grab().save(dir + QLatin1Char('/') + name);
            // The same in the dark theme, then back.
            ThemeState::instance().setThemeId(kThemeIdDark);
            pumpEvents(20);
            host->grab().save(dir + QStringLiteral("/dark_") + name);
            // The light theme is set whatever was active before, so the steps after a picture run
            // in light.
            ThemeState::instance().setThemeId(kThemeIdLight);
            pumpEvents(5);
        }
    }
    void confirmTopDialog()
    {
        // Dialogs that are still in the tree but hidden are passed over, and the last visible one
        // found is confirmed.
        DVDialogV2 *dialog = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (DVDialogV2 *d : nav->findChildren<DVDialogV2 *>())
                if (d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        }));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        pumpEvents(3);
    }
};

// One tag goes through its whole round: its group is made, the tag is added, archived and
// restored. Each step starts from what the previous one left, so the steps cannot be reordered.
TEST_F(TagManagePageTest, AGroupAndATagAddedHereAreArchivedAndRestored)
{
    TagManagePage *page = open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("tag_list_empty")) != nullptr; }));

    tapNamed(QStringLiteral("tag_group_add_button"));
    answerDialog(QStringLiteral("Home"));
    ASSERT_TRUE(waitFor([&] { return shown(page->tagList()->groups()) == QStringLiteral("Home()"); }))
        << shown(page->tagList()->groups()).toStdString();
    // The same name again is refused before anything is sent.
    tapNamed(QStringLiteral("tag_group_add_button"));
    answerDialog(QStringLiteral("Home"));
    // A request that must not be sent gives nothing to wait for, so a stray one gets 20 rounds to
    // show up before the count is taken. The single request is the one that made the group.
    pumpEvents(20);
    EXPECT_EQ(server.requestsTo("/tag/submitgroup").size(), 1);

    tapNamed(QStringLiteral("tag_group_add"));
    QLineEdit *name = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (name = find<QLineEdit>(QStringLiteral("tag_name_input"))) != nullptr; }));
    auto *form = find<EditTagDialog>(QStringLiteral("edit_tag_dialog"));
    EXPECT_FALSE(form->saveButton()->isEnabled()) << "no name yet";
    EXPECT_EQ(form->selectedColor(), defaultTagColor());
    QTest::keyClicks(name, QStringLiteral("Rent of the flat"));
    // The limit counts spaces: "Rent of the " with its trailing space is exactly 12 characters, so
    // "flat" is dropped.
    EXPECT_EQ(name->text(), QStringLiteral("Rent of the ")) << "12 characters at most";
    tapNamed(QStringLiteral("tag_color_2"));
    QTest::keyClick(name, Qt::Key_Return);
    // The list shows the name without the trailing space that the field still held, so later steps
    // look for "Rent of the".
    ASSERT_TRUE(
        waitFor([&] { return shown(page->tagList()->groups()) == QStringLiteral("Home(Rent of the)"); }));
    // The form field "v" holds the tag as JSON, with the colour as bare hex digits and no leading
    // "#".
    EXPECT_EQ(parseJsonOrDiscarded(last("tag/submittag").formField(QStringLiteral("v")))["color"], "dc0083");
    shot(QStringLiteral("tag_page.png"));

    // Archive: the tag leaves the list for the archive tab.
    tapChip(QStringLiteral("Rent of the"));
    tapNamed(QStringLiteral("tag_option_archive"));
    confirmTopDialog();
    ASSERT_TRUE(waitFor([&] { return shown(page->tagList()->groups()) == QStringLiteral("Home()"); }));
    // An archived tag keeps its group: the archive shows "Home(Rent of the)" while the first list
    // keeps the now empty "Home()".
    tapNamed(QStringLiteral("tag_manage_segment_1"));
    ASSERT_TRUE(
        waitFor([&] { return shown(page->archive()->groups()) == QStringLiteral("Home(Rent of the)"); }));
    EXPECT_FALSE(page->archive()->empty());
    shot(QStringLiteral("tag_archive.png"));

    tapChip(QStringLiteral("Rent of the"));
    tapNamed(QStringLiteral("tag_option_restore"));
    // Restoring asks for no confirmation, unlike archiving. Once the archive is empty the tag list
    // is read without another wait, so both lists must have changed by then.
    ASSERT_TRUE(waitFor([&] { return page->archive()->empty(); }));
    EXPECT_EQ(shown(page->tagList()->groups()), QStringLiteral("Home(Rent of the)"));
}

TEST_F(TagManagePageTest, TheSwitchOffShowsOnlyItsCardAndARefusedArchiveChangesNothing)
{
    peer->putItem(uid, "tags", tag("t1", "Coffee", nullptr));
    TagManagePage *page = open();
    ASSERT_TRUE(waitFor([&] { return shown(page->tagList()->groups()) == QStringLiteral("(Coffee)"); }));
    peer->failNext("tag/archivetag", ApiFault::EmptyMessage);
    tapChip(QStringLiteral("Coffee"));
    tapNamed(QStringLiteral("tag_option_archive"));
    confirmTopDialog();
    // The recorded request proves that the confirmation went out. The 20 rounds after it let the
    // refusal be handled, so an unchanged list means more than a reply still on its way.
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/tag/archivetag").isEmpty(); }));
    pumpEvents(20);
    EXPECT_EQ(shown(page->tagList()->groups()), QStringLiteral("(Coffee)"));

    tapNamed(QStringLiteral("tag_switch_card"));
    // With the switch off the group cards leave the widget tree, whereas the add button stays in
    // it and is only hidden.
    ASSERT_TRUE(waitFor([&] { return nav->findChildren<TagGroupWithListWidget *>().isEmpty(); }));
    EXPECT_FALSE(find(QStringLiteral("tag_add_button"))->isVisible());
    EXPECT_FALSE(UserApiConfigs::isTagEnabled());
}

TEST_F(TagManagePageTest, ARefusedOrderKeepsThePageAndTheStoredOrder)
{
    peer->putItem(uid, "tag_groups",
        Json { { "id", "g1" }, { "name", "Trips" }, { "userid", toStd(uid) }, { "sort", 0 },
            { "createtime", 1 } });
    peer->putItem(uid, "tags", tag("t1", "Train", "g1", 1, 0));
    peer->putItem(uid, "tags", tag("t2", "Hotel", "g1", 1, 1));
    TagManagePage *page = open();
    ASSERT_TRUE(
        waitFor([&] { return shown(page->tagList()->groups()) == QStringLiteral("Trips(Train,Hotel)"); }));
    tapChip(QStringLiteral("Train"));
    tapNamed(QStringLiteral("tag_option_sort"));
    RowsSortPage *sort = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sort = find<RowsSortPage>()) && sort->loaded(); }));
    EXPECT_FALSE(sort->saveAction()->isVisible());
    sort->listView()->setFocus();
    // Alt+Down moves the current row, so the list needs the focus and a current index first.
    // Moving row 0 down turns Train, Hotel into Hotel, Train.
    sort->listView()->setCurrentIndex(sort->model()->index(0, 0));
    QTest::keyClick(sort->listView(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(sort->changed());
    EXPECT_TRUE(sort->saveAction()->isVisible());

    peer->failNext("tag/reordertag", ApiFault::EmptyMessage);
    tapNamed(QStringLiteral("tag_sort_save"));
    // Both conditions are needed, since saving() can also be false before the request has started.
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/tag/reordertag").isEmpty() && !sort->saving(); }));
    EXPECT_EQ(topName(), Routes::kTagSort);
    EXPECT_TRUE(sort->saveAction()->isVisible());
    EXPECT_EQ(shown(page->tagList()->groups()), QStringLiteral("Trips(Train,Hotel)"));

    // The refusal was used up by the first save, so the same tap now goes through, closes the sort
    // page and changes the list below.
    tapNamed(QStringLiteral("tag_sort_save"));
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kTagManage; }));
    ASSERT_TRUE(
        waitFor([&] { return shown(page->tagList()->groups()) == QStringLiteral("Trips(Hotel,Train)"); }));
}

// The tag page by keys alone: Tab reaches a chip, Enter opens its options
// and Esc closes them, PageDown scrolls the list, Esc closes the page.
TEST_F(TagManagePageTest, TheTagPageWorksByKeys)
{
    // Eight groups of four tags make 32 chips, enough for the list to overflow its area. PageDown
    // could not move it otherwise, which the scroll bar check below guards.
    for (int g = 0; g < 8; ++g) {
        const std::string group = "g" + std::to_string(g);
        peer->putItem(uid, "tag_groups",
            Json { { "id", group }, { "name", "Group " + std::to_string(g) }, { "userid", toStd(uid) },
                { "sort", g }, { "createtime", 1 } });
        for (int t = 0; t < 4; ++t) {
            const std::string id = group + "t" + std::to_string(t);
            peer->putItem(uid, "tags", tag(id.c_str(), id.c_str(), group.c_str(), 1, t));
        }
    }
    TagManagePage *page = open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->tagList()->groups().size() == 8; }));
    auto *area = find<QAbstractScrollArea>(QStringLiteral("tag_list"));
    ASSERT_TRUE(area);
    ASSERT_TRUE(waitFor([&] { return area->verticalScrollBar()->maximum() > 0; }));
    // Qt reports a focus widget only while one of the application's windows is active, so the key
    // presses depend on this.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    auto press = [&](Qt::Key k) {
        // The target is looked up for each press because the press before may have moved the
        // focus. With no focus the key goes to the top page.
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : nav->top(), k);
        pumpEvents(3);
    };

    TagWidget *chip = nullptr;
    // Other controls may take the focus ahead of the first chip, so up to 12 Tabs are tried and
    // the loop stops at the first chip reached.
    for (int i = 0; i < 12 && !chip; ++i) {
        press(Qt::Key_Tab);
        chip = qobject_cast<TagWidget *>(QApplication::focusWidget());
    }
    ASSERT_TRUE(chip) << "focus: "
                      << (QApplication::focusWidget()
                                 ? QApplication::focusWidget()->objectName().toStdString()
                                 : std::string("none"));
    // This holds the name of the top page, not a number, and the options count as open once
    // another name is on top.
    const QString depthBefore = topName();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor(
        [&] { return find(QStringLiteral("tag_option_archive")) != nullptr && topName() != depthBefore; }));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return topName() == Routes::kTagManage; })) << topName().toStdString();

    const int before = area->verticalScrollBar()->value();
    press(Qt::Key_PageDown);
    EXPECT_GT(area->verticalScrollBar()->value(), before);
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return nav->depth() == 1; })) << topName().toStdString();
}

TEST_F(TagManagePageTest, TheTagFormTakesTheKeysAndARefusedSaveKeepsWhatWasTyped)
{
    TagManagePage *page = open();
    ASSERT_TRUE(page);
    peer->failNext("tag/submittag", ApiFault::EmptyMessage);
    tapNamed(QStringLiteral("tag_add_button"));
    // The form goes away after a successful save, and a QPointer turns null when its widget is
    // deleted instead of dangling.
    QPointer<QLineEdit> name;
    ASSERT_TRUE(
        waitFor([&] { return (name = find<QLineEdit>(QStringLiteral("tag_name_input"))) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == name; }))
        << "the name takes the keys; focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
        << " active " << host->isActiveWindow();
    // The keys go to whatever has the focus, without a click on the field, so the form must have
    // focused the name itself.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Taxi"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/tag/submittag").isEmpty(); }));
    QPointer<EditTagDialog> form = find<EditTagDialog>(QStringLiteral("edit_tag_dialog"));
    ASSERT_TRUE(waitFor([&] { return form && !form->saving(); }));
    EXPECT_TRUE(form->isVisible()) << "a refused save keeps the form";
    EXPECT_EQ(name->text(), QStringLiteral("Taxi"));
    EXPECT_TRUE(form->saveButton()->isEnabled());

    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return shown(page->tagList()->groups()).contains(QStringLiteral("Taxi")); }))
        << shown(page->tagList()->groups()).toStdString();
    // The form may be deleted or merely hidden once it closes, and either counts.
    EXPECT_TRUE(waitFor([&] { return !form || !form->isVisible(); })) << "a stored tag closes the form";
    EXPECT_EQ(server.requestsTo("/tag/submittag").size(), 2);
}

} // namespace
