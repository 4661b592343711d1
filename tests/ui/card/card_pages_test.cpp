#include "common/records/bill.h"
#include "core/card/card_manage_presenter_impl.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/eventbus/event_bus.h"
#include "core/functions.h"
#include "core/image/network_image_cache.h"
#include "core/routes/route_names.h"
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

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QListView>

namespace {

// Holds the helpers that open the pages and act on them. English texts are loaded for each test,
// because labels such as "All(3)" and the copied text are compared word for word.
class CardPagesTest : public UiHost<PresenterFixture> {
protected:
    void SetUp() override
    {
        UiHost<PresenterFixture>::SetUp();
        S::load(AppLocale::of("en", QStringLiteral("US")));
    }
    TextStateGuard texts;

    // Builds a card in the JSON form the server keeps. Type 0 is a debit card, 1 a credit card and
    // 4 "Others". The creation time grows with the id, so no two cards share one.
    Json card(qint64 id, int type, const char *no = "6222021234567890", const char *bank = "CMB") const
    {
        return Json { { "id", id }, { "userid", toStd(uid) }, { "type", type }, { "cardno", no },
            { "bank", bank }, { "owner", "Amy" }, { "remark", nullptr }, { "createtime", 1700000000 + id },
            { "sort", 0 }, { "images", nullptr } };
    }
    // Waits until at least one card has arrived, so a test has to put a card on the server first
    // or this times out. The result may be null after a failure, and callers check it.
    CardManage *openList()
    {
        NamedRoutes::push(Routes::kCardManage, {}, home);
        CardManage *page = nullptr;
        EXPECT_TRUE(waitFor([&] {
            page = find<CardManage>(QStringLiteral("card_manage_page"));
            return page && page->loaded() && !page->presenter()->allCards().empty();
        }));
        return page;
    }
    // The list of one card, then its add button: the editor of a new card.
    CardSubmitPage *openNewCardEditor()
    {
        // openList() waits for a card, so one must exist before the editor can be reached. It also
        // counts later: saving a new card makes two.
        peer->putItem(uid, "cards", card(1, 0));
        if (!openList())
            return nullptr;
        tap(QStringLiteral("card_add_button"));
        CardSubmitPage *editor = nullptr;
        EXPECT_TRUE(waitFor(
            [&] { return (editor = find<CardSubmitPage>(QStringLiteral("card_submit_page"))) != nullptr; }));
        return editor;
    }
    // Clicks near the top left corner, which keeps clear of the gap that the item's rectangle
    // includes below the card.
    void clickRow(QListView *list, int row)
    {
        QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.top() + 20));
    }
    // Looks the widget up again on each poll, so it may appear or be replaced while waiting. A
    // failed ASSERT here leaves only this helper, and the calling test runs on to its next check.
    void tap(const QString &name)
    {
        QWidget *w = nullptr;
        ASSERT_TRUE(waitFor([&] { return (w = find(name)) != nullptr && w->isVisible(); }))
            << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    }
};

TEST_F(CardPagesTest, TabsFilterAndOptionsCopyAndDelete)
{
    // Types 0, 2 and 0: the tabs need more than one type to show, and type 2 has a single card, so
    // deleting that card empties its tab.
    for (const Json &c : { card(1, 0), card(2, 2, "998877", "Post"), card(3, 0, "1111") })
        peer->putItem(uid, "cards", c);
    CardManage *page = openList();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->typeTabs()->isVisibleTo(page));
    auto *all = find<DVTappable>(QStringLiteral("card_type_tab_-1"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->text(), QStringLiteral("All(3)"));

    tap(QStringLiteral("card_type_tab_2"));
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 1; })) << page->model()->rowCount();
    EXPECT_EQ(page->model()->cardAt(0).cardno, QStringLiteral("998877"));

    // The row's options: "Copy All".
    clickRow(page->listView(), 0);
    tap(QStringLiteral("card_copy_full"));
    // Lines are joined with "\r\n", and the null remark adds no line.
    const QString copied = QStringLiteral("Card Number: 998877\r\nBank: Post\r\nHolder: Amy");
    EXPECT_TRUE(waitFor([&] { return QApplication::clipboard()->text() == copied; }))
        << QApplication::clipboard()->text().toStdString();

    // Delete after confirming: the last card of the type, so "All" again.
    clickRow(page->listView(), 0);
    tap(QStringLiteral("card_delete"));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("card_delete_dialog")) != nullptr; }));
    tap(QStringLiteral("confirm_delete_button"));
    ASSERT_TRUE(waitFor([&] { return page->presenter()->allCards().size() == 2; }));
    // -1 is the "All" tab. The page has to switch to it by itself, since the tab it was on has no
    // cards left.
    EXPECT_EQ(page->presenter()->currentType(), -1);
    EXPECT_EQ(page->model()->rowCount(), 2);
    EXPECT_FALSE(page->typeTabs()->isVisibleTo(page)); // one type left
}

TEST_F(CardPagesTest, RowThumbnailsShowTheCachedSmallImages)
{
    // Each picture is in the image cache already, so nothing is downloaded.
    const auto png = [](QColor colour) {
        // One flat colour, so the pixel sampled later is the same however the picture is scaled or
        // cropped. PNG is lossless, which allows an exact comparison.
        QImage img(96, 64, QImage::Format_RGB32);
        img.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        return bytes;
    };
    struct Shown {
        const char *key;
        QByteArray bytes;
        std::optional<QColor> colour; // none: the picture's place
    };
    const std::vector<Shown> shown = {
        { "card-red", png(Qt::red), QColor(Qt::red) },
        { "card-blue", png(Qt::blue), QColor(Qt::blue) },
        { "card-broken", QByteArray("not a picture"), std::nullopt },
    };
    NetworkImageCache &cache = NetworkImageCache::instance();
    Json c = card(1, 3, "88001234", "Broker");
    c["images"] = Json::array();
    for (const Shown &s : shown) {
        // The cache is keyed by the address derived from the image key, so the entry must be
        // stored under the very address the row will ask for, and before the page is opened.
        const QString url = *Bill::parseSmallImage(QString::fromLatin1(s.key));
        cache.store(url, s.bytes);
        c["images"].push_back(s.key);
    }
    peer->putItem(uid, "cards", c);
    CardManage *page = openList();
    ASSERT_TRUE(page);
    QListView *list = page->listView();
    ASSERT_EQ(list->model()->rowCount(), 1);
    const QImage drawn = list->viewport()->grab().toImage();
    QRectF row = list->visualRect(list->model()->index(0, 0));
    // The item's rectangle includes the gap below the card. It is cut off so that the thumbnail
    // positions are worked out from the card's own area.
    row.setBottom(row.bottom() - CardItemDelegate::kGap);
    const CardRowLook look = cardRowLook(page->model()->cardAt(0), false);
    ASSERT_EQ(look.thumbUrls.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(shown[size_t(i)].key);
        const QPoint centre = cardThumbRect(row, look, i).center().toPoint();
        const QColor got = drawn.pixelColor(centre);
        // A picture that can be decoded must show its exact colour. For the broken one it is
        // enough that neither neighbour's colour appears in its place.
        if (shown[size_t(i)].colour)
            EXPECT_EQ(got.rgb(), shown[size_t(i)].colour->rgb());
        else
            EXPECT_TRUE(got != QColor(Qt::red) && got != QColor(Qt::blue));
    }
    // The cache is shared by the whole process, so the entries are taken out of both the files and
    // the memory, and later tests do not find them.
    for (const Shown &s : shown) {
        const QString url = *Bill::parseSmallImage(QString::fromLatin1(s.key));
        cache.removeFile(url);
        cache.evict(url);
    }
}

TEST_F(CardPagesTest, EditorGroupsTheNumberAndSavesIt)
{
    CardSubmitPage *editor = openNewCardEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->type(), 0);
    EXPECT_TRUE(editor->imageRow()->isVisibleTo(editor));
    EXPECT_FALSE(editor->imagePanel()->isVisibleTo(editor));

    // Saving empty: the name and the number say why.
    editor->_onSave();
    EXPECT_TRUE(editor->errorOf(editor->nameField())->isVisibleTo(editor));
    EXPECT_EQ(editor->errorOf(editor->numberField())->text(), QStringLiteral("Card No. cannot be empty"));

    QTest::keyClicks(editor->nameField()->lineEdit(), QStringLiteral("ICBC"));
    QTest::keyClicks(editor->numberField()->lineEdit(), QStringLiteral("62a2202123"));
    // The letter is dropped and the nine digits left, 622202123, are split into groups of four:
    // 6222, 0212 and 3.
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
    // The editor closes itself after a successful save, so its pointer must not be used from here
    // on.
    ASSERT_TRUE(waitFor([&] { return find<CardSubmitPage>(QStringLiteral("card_submit_page")) == nullptr; }));
    EXPECT_EQ(server.requestsTo("/usercard/submit").size(), 1);
    const Json sent = parseJsonOrDiscarded(last("usercard/submit").formField(QStringLiteral("v")));
    // The spaces belong to the display only; the number is sent without them.
    EXPECT_EQ(sent["cardno"], "622202123");
    EXPECT_EQ(sent["bank"], "ICBC");
    EXPECT_TRUE(sent["images"].is_null());
    // The list reloads on "card.submit".
    auto *list = find<CardManage>(QStringLiteral("card_manage_page"));
    ASSERT_TRUE(list);
    // The card put there by openNewCardEditor() and the one just saved.
    ASSERT_TRUE(waitFor([&] { return list->presenter()->allCards().size() == 2; }));
}

// By keys alone: Tab goes from field to field and what is typed lands in
// the field that shows the ring, never in the row around it.
TEST_F(CardPagesTest, EditorFieldsAreFilledByTabAndTyping)
{
    CardSubmitPage *editor = openNewCardEditor();
    ASSERT_TRUE(editor);
    // Qt reports a focus widget only for the active window, so without this the lookups below
    // could return null.
    QApplication::setActiveWindow(editor->window());
    editor->nameField()->lineEdit()->setFocus(Qt::TabFocusReason);
    // The keys go to whatever holds the focus and not to a named field, so a wrong Tab stop shows
    // up as text in the wrong place.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ICBC"));
    for (const char *next : { "6222", "Amy" }) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Stops at once if Tab landed on something other than a text field, such as the row around
        // it.
        ASSERT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            << "Tab stopped on a " << QApplication::focusWidget()->metaObject()->className();
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(next));
    }
    EXPECT_EQ(editor->nameField()->lineEdit()->text(), QStringLiteral("ICBC"));
    EXPECT_EQ(editor->numberField()->lineEdit()->text(), QStringLiteral("6222"));
    EXPECT_EQ(editor->holderField()->lineEdit()->text(), QStringLiteral("Amy"));
}

TEST_F(CardPagesTest, SortByHandleAndAFailedSaveRestoresTheOrder)
{
    for (qint64 id : { 1, 2, 3 }) {
        Json row = card(id, 0);
        // The cards with ids 1, 2 and 3 get sort values 0, 1 and 2, so the page starts in the
        // order 1, 2, 3.
        row["sort"] = int(id - 1);
        putRow(QStringLiteral("user_card"), row);
    }
    auto *page = new CardSortPage(false);
    nav->pushPage(page, Routes::kCardSort);
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 3; }));
    EXPECT_FALSE(page->saveAction()->isVisibleTo(page));

    // Drag the third card by its handle to the top.
    QListView *list = page->listView();
    QRect third = list->visualRect(list->model()->index(2, 0));
    third.setBottom(third.bottom() - CardItemDelegate::kGap);
    // The drag has to start on the handle, whose place is worked out from the card without the gap
    // below it.
    const QPoint handle = cardHandleRect(third).center().toPoint();
    const QPoint top = list->visualRect(list->model()->index(0, 0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, handle);
    QTest::mouseMove(list->viewport(), top);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, top);
    ASSERT_EQ(page->model()->cardAt(0).id, 3);
    ASSERT_TRUE(page->saveAction()->isVisibleTo(page));

    // Only the next reorder request fails, so the second save further down goes through.
    peer->failNext("/usercard/reorder", ApiFault::EmptyMessage);
    QTest::mouseClick(page->saveAction(), Qt::LeftButton);
    // The changed flag clears because the stored order is put back, not because the save worked.
    // Waiting for it as well keeps the test from looking before the save has begun.
    ASSERT_TRUE(waitFor([&] { return !page->saving() && !page->changed(); }));
    EXPECT_EQ(page->model()->cardAt(0).id, 1); // the stored order again
    EXPECT_TRUE(toasts.size() > 0);

    // Moves index 2, the card with id 3, to index 0. The order becomes 3, 1, 2, which is the list
    // of ids sent.
    page->moveCard(2, 0);
    QTest::mouseClick(page->saveAction(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return find<CardSortPage>(QStringLiteral("card_sort_page")) == nullptr; }));
    EXPECT_EQ(last("usercard/reorder").formField(QStringLiteral("v")), QStringLiteral("[3,1,2]"));
    const auto rows = rowsOf(QStringLiteral("user_card"), QStringLiteral("id = ?"), { 3 });
    // The new order reaches the local table too: the card with id 3 had sort value 2 and now has
    // 0.
    EXPECT_EQ(rows.front()["sort"], 0);
}

} // namespace

// However many photos a card has, its thumbnails wrap into lines that all lie
// inside the card's own row, at every width.
TEST(CardRowThumbnails, EveryLineOfThumbnailsFitsInsideItsRow)
{
    for (const bool handle : { false, true }) {
        for (const double width : { 360.0, 420.0, 800.0 }) {
            for (const int photos : { 0, 1, 7, 12, 30 }) {
                CardRowLook look;
                look.bank = QStringLiteral("Bank");
                look.info = QStringLiteral("Savings");
                look.number = QStringLiteral("6222 0000");
                // Only the number of photos is set and the list of addresses stays empty, so the
                // height and the positions must follow from the count alone.
                look.imageCount = photos;
                look.withHandle = handle;
                // The row starts at 100 and not at 0, so a position worked out without the row's
                // own top would fall outside it.
                const QRectF row(0, 100, width, cardRowHeight(look, width));
                double lastBottom = 0;
                for (int i = 0; i < photos; ++i) {
                    const QRectF thumb = cardThumbRect(row, look, i);
                    EXPECT_TRUE(row.contains(thumb)) << width << " " << photos << " " << i << " " << handle;
                    lastBottom = std::max(lastBottom, thumb.bottom());
                }
                if (photos > 0) {
                    // Stricter than the check above: QRectF::contains() accepts a shared edge,
                    // while here some space must remain below the last line.
                    EXPECT_LT(lastBottom, row.bottom()) << width << " " << photos;
                    // Compares with the same row without photos, so a row that has any must be
                    // taller and not just squeeze them in.
                    EXPECT_GT(cardRowHeight(look, width),
                        cardRowHeight(
                            CardRowLook { look.bank, look.info, look.number, 0, {}, handle }, width));
                }
            }
        }
    }
}
