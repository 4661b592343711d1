#include "core/card/card_manage_presenter_impl.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "generated/l10n/s_base.h"
#include "ui/base/dv_tappable.h"
#include "ui/budget/budget_ui_fixture.h"
#include "ui/card/card_item_delegate.h"
#include "ui/card/card_manage_page.h"
#include "ui/card/card_sort_page.h"
#include "ui/card/card_submit_page.h"
#include "ui/navigator/route.h"
#include "ui/v2/components/input_v2.h"
#include "ui/widget/image/image_panel_widget.h"

#include <QClipboard>
#include <QListView>

namespace {

class CardPagesTest : public UiHost<PresenterFixture> {
protected:
    void SetUp() override
    {
        UiHost<PresenterFixture>::SetUp();
        S::load(AppLocale::of("en", QStringLiteral("US")));
    }
    TextStateGuard texts;

    Json card(qint64 id, int type, const char *no = "6222021234567890", const char *bank = "CMB") const
    {
        return Json { { "id", id }, { "userid", toStd(uid) }, { "type", type }, { "cardno", no },
            { "bank", bank }, { "owner", "Amy" }, { "remark", nullptr }, { "createtime", 1700000000 + id },
            { "sort", 0 }, { "images", nullptr } };
    }
    CardManage *openList()
    {
        NamedRoutes::push(QStringLiteral("CardManage"), {}, home);
        CardManage *page = nullptr;
        EXPECT_TRUE(waitFor([&] {
            page = find<CardManage>(QStringLiteral("card_manage_page"));
            return page && page->loaded() && !page->presenter()->allCards().empty();
        }));
        return page;
    }
    void clickRow(QListView *list, int row)
    {
        QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.top() + 20));
    }
    void tap(const QString &name)
    {
        QWidget *w = nullptr;
        ASSERT_TRUE(waitFor([&] { return (w = find(name)) != nullptr && w->isVisible(); }))
            << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
        QTest::qWait(20);
    }
};

TEST_F(CardPagesTest, TabsFilterAndOptionsCopyAndDelete)
{
    for (const Json &c : { card(1, 0), card(2, 2, "998877", "Post"), card(3, 0, "1111") })
        peer->putItem(uid, "cards", c);
    CardManage *page = openList();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->typeTabs()->isVisibleTo(page));
    auto *all = find<DVTappable>(QStringLiteral("card_type_tab_-1"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->text(), QStringLiteral("All(3)"));

    tap(QStringLiteral("card_type_tab_2"));
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(page->model()->cardAt(0).cardno, QStringLiteral("998877"));

    // The row's options: "Copy All".
    clickRow(page->listView(), 0);
    tap(QStringLiteral("card_copy_full"));
    EXPECT_EQ(QApplication::clipboard()->text(),
        QStringLiteral("Card Number: 998877\r\nBank: Post\r\nHolder: Amy"));

    // Delete after confirming: the last card of the type, so "All" again.
    clickRow(page->listView(), 0);
    tap(QStringLiteral("card_delete"));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("card_delete_dialog")) != nullptr; }));
    tap(QStringLiteral("confirm_delete_button"));
    ASSERT_TRUE(waitFor([&] { return page->presenter()->allCards().size() == 2; }));
    EXPECT_EQ(page->presenter()->currentType(), -1);
    EXPECT_EQ(page->model()->rowCount(), 2);
    EXPECT_FALSE(page->typeTabs()->isVisibleTo(page)); // one type left
}

TEST_F(CardPagesTest, EditorGroupsTheNumberAndSavesIt)
{
    peer->putItem(uid, "cards", card(1, 0));
    CardManage *list = openList();
    ASSERT_TRUE(list);
    tap(QStringLiteral("card_add_button"));
    CardSubmitPage *editor = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (editor = find<CardSubmitPage>(QStringLiteral("card_submit_page"))) != nullptr; }));
    EXPECT_EQ(editor->type(), 0);
    EXPECT_TRUE(editor->imageRow()->isVisibleTo(editor));
    EXPECT_FALSE(editor->imagePanel()->isVisibleTo(editor));

    // Saving empty: the name and the number say why.
    editor->_onSave();
    EXPECT_TRUE(editor->errorOf(editor->nameField())->isVisibleTo(editor));
    EXPECT_EQ(editor->errorOf(editor->numberField())->text(), QStringLiteral("Card No. cannot be empty"));

    QTest::keyClicks(editor->nameField()->lineEdit(), QStringLiteral("ICBC"));
    QTest::keyClicks(editor->numberField()->lineEdit(), QStringLiteral("62a2202123"));
    EXPECT_EQ(editor->numberField()->lineEdit()->text(), QStringLiteral("6222 0212 3"));
    // "Others" keeps the text as typed; back to a debit card regroups it.
    editor->setType(4);
    EXPECT_EQ(editor->numberField()->lineEdit()->text(), QStringLiteral("622202123"));
    editor->setType(1);
    EXPECT_FALSE(editor->imageRow()->isVisibleTo(editor));
    EXPECT_TRUE(editor->warning()->isVisibleTo(editor));
    EXPECT_FALSE(editor->buildCard()->images); // no photos leave with a credit card
    editor->setType(0);
    EXPECT_EQ(editor->numberField()->lineEdit()->text(), QStringLiteral("6222 0212 3"));

    QTest::mouseClick(find(QStringLiteral("card_save_button")), Qt::LeftButton);
    editor->_onSave(); // a second tap while saving sends nothing more
    ASSERT_TRUE(waitFor([&] { return find<CardSubmitPage>(QStringLiteral("card_submit_page")) == nullptr; }));
    EXPECT_EQ(server.requestsTo("/usercard/submit").size(), 1);
    const Json sent = parseJsonOrDiscarded(last("usercard/submit").formField(QStringLiteral("v")));
    EXPECT_EQ(sent["cardno"], "622202123");
    EXPECT_EQ(sent["bank"], "ICBC");
    EXPECT_TRUE(sent["images"].is_null());
    // The list reloads on "card.submit".
    ASSERT_TRUE(waitFor([&] { return list->presenter()->allCards().size() == 2; }));
}

TEST_F(CardPagesTest, SortByHandleAndAFailedSaveRestoresTheOrder)
{
    for (qint64 id : { 1, 2, 3 }) {
        Json row = card(id, 0);
        row["sort"] = int(id - 1);
        putRow(QStringLiteral("user_card"), row);
    }
    auto *page = new CardSortPage(false);
    nav->pushPage(page, CardSortPage::kRouteName);
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 3; }));
    EXPECT_FALSE(page->saveAction()->isVisibleTo(page));

    // Drag the third card by its handle to the top.
    QListView *list = page->listView();
    QRect third = list->visualRect(list->model()->index(2, 0));
    third.setBottom(third.bottom() - CardItemDelegate::kGap);
    const QPoint handle = cardHandleRect(third).center().toPoint();
    const QPoint top = list->visualRect(list->model()->index(0, 0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, handle);
    QTest::mouseMove(list->viewport(), top);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, top);
    ASSERT_EQ(page->model()->cardAt(0).id, 3);
    ASSERT_TRUE(page->saveAction()->isVisibleTo(page));

    peer->failNext("/usercard/reorder", ApiFault::EmptyMessage);
    QTest::mouseClick(page->saveAction(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page->saving() && !page->changed(); }));
    EXPECT_EQ(page->model()->cardAt(0).id, 1); // the stored order again
    EXPECT_TRUE(toasts.size() > 0);

    page->moveCard(2, 0);
    QTest::mouseClick(page->saveAction(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return find<CardSortPage>(QStringLiteral("card_sort_page")) == nullptr; }));
    EXPECT_EQ(last("usercard/reorder").formField(QStringLiteral("v")), QStringLiteral("[3,1,2]"));
    const auto rows = rowsOf(QStringLiteral("user_card"), QStringLiteral("id = ?"), { 3 });
    EXPECT_EQ(rows.front()["sort"], 0);
}

} // namespace
