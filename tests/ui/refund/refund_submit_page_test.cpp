/*
 * Runs the refund form as a page on the navigator, from opening to saving, against the fixture's
 * test server. The page is built from a source bill for a new refund, or from a refund for an
 * edit; an edit looks up its source and account by itself, so tests wait for the page's state
 * before they save. onSave() sends the form, and after a successful save the page is deleted,
 * which a QPointer shows. The results are read from the stored rows, the balances and the requests
 * the server received.
 */
#include "ui/refund/refund_submit_page.h"

#include "core/config/user_api_configs.h"
#include "core/startup/shipped_startup.h"
#include "ui/batch/batch_ui_fixture.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/tags/select/select_tags_list_tile.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/widget/image/image_panel_widget.h"
#include "utils/money/dv_money_formatter.h"

#include <QLabel>
#include <QLineEdit>

#include <set>

#include <gtest/gtest.h>

namespace {

using RefundSubmitPageTest = BatchUiFixture;

TEST_F(RefundSubmitPageTest, TheRouteRefusesWhatCannotBeRefundedAndOpensTheRest)
{
    const Bill income = stored(bill(1, Bill::Income, 10, 100));
    NamedRoutes::push(
        Routes::kRefundSubmit, { { QStringLiteral("newRefund"), QVariant::fromValue(income) } }, home);
    // A refusal gives nothing to wait for, so events are handled for a fixed spell before looking
    // for the page.
    pumpEvents(30);
    EXPECT_FALSE(find(QStringLiteral("refund_submit_page")));

    const Bill spend = stored(bill(2, Bill::Spend, 10, 100));
    NamedRoutes::push(
        Routes::kRefundSubmit, { { QStringLiteral("newRefund"), QVariant::fromValue(spend) } }, home);
    EXPECT_TRUE(waitFor([&] { return find(QStringLiteral("refund_submit_page")) != nullptr; }));
}

TEST_F(RefundSubmitPageTest, AnEditLoadsItsSourceAndAccountAndSavesTheNewAmount)
{
    addAccount(1, 100);
    const Bill source = stored(bill(10, Bill::Spend, 100, 1000));
    Bill refund = bill(11, Bill::Refund, 40, 2000, 1);
    BillExtra fx;
    // This id ties the refund to bill 10; the page has no other lead to its source.
    fx.refundsid = 10;
    refund.extra = fx;
    refund.remark = QStringLiteral("back");
    stored(refund);
    // The reply is the source first, then the refund with the amount just sent. The handler holds
    // refund and source by reference, so both must outlive the save.
    peer->addOperation("bill/refund2", [&](const PeerRequest &r, const QString &) {
        const Json v = parseJsonOrDiscarded(r.formField(QStringLiteral("v")));
        Json f = refund.toJson();
        f["money"] = v["money"];
        return apiOk(Json { { "list", Json::array({ source.toJson(), f }) } });
    });
    auto *page = new RefundSubmitPage(std::nullopt, refund);
    nav->pushPage(page, Routes::kRefundSubmit);
    // The refund's own texts are in the fields at once, while the source and the account arrive
    // later and are waited for.
    EXPECT_EQ(page->amountInput()->text(), QStringLiteral("40.00"));
    EXPECT_EQ(page->remarkInput()->text(), QStringLiteral("back"));
    ASSERT_TRUE(waitFor([&] { return page->state().sourceBill && page->state().account; }));
    page->amountInput()->setText(QStringLiteral("50"));
    QPointer<RefundSubmitPage> held = page;
    awaitTask(page->onSave());
    EXPECT_TRUE(waitFor([&] { return !held; }));
    // The old 40 is taken back and the new 50 added: 100 - 40 + 50 = 110.
    EXPECT_DOUBLE_EQ(balance(1), 110);
    EXPECT_DOUBLE_EQ(row(11)->money, 50);
}

TEST_F(RefundSubmitPageTest, AnAmountPastTheMoneyFieldMaximumIsNeitherTypedNorSent)
{
    addAccount(1, 100);
    const Bill source = stored(bill(10, Bill::Spend, 100, 1000, 1));
    auto *page = new RefundSubmitPage(source, std::nullopt);
    nav->pushPage(page, Routes::kRefundSubmit);
    ASSERT_TRUE(waitFor([&] { return page->state().account.has_value(); }));

    // Pasted into the field: the money rule refuses what is not an amount.
    page->amountInput()->setFocus();
    // insert() passes through the field's input check as typing does, whereas the setText() used
    // further down skips it.
    page->amountInput()->insert(QStringLiteral("1e99"));
    EXPECT_FALSE(page->amountInput()->text().contains(QLatin1Char('e')));
    page->amountInput()->clear();
    page->amountInput()->insert(QStringLiteral("123456789012"));
    // How many digits the field keeps is left open; what counts is that the value stays within the
    // maximum.
    EXPECT_LE(DVMoneyFormatter::string2Double(page->amountInput()->text()), DVMoneyFormatter::kMaxAmount);

    // Text that reached the field another way is refused by the save itself.
    for (const char *text : { "1e99", "10000000000" }) {
        SCOPED_TRACE(text);
        // One text is in exponent form and the other is plain digits, so the save has to judge the
        // value as well as the spelling.
        page->amountInput()->setText(QString::fromLatin1(text));
        awaitTask(page->onSave());
        EXPECT_TRUE(server.requestsTo("/bill/refund2").isEmpty());
        EXPECT_DOUBLE_EQ(balance(1), 100);
    }
}

TEST_F(RefundSubmitPageTest, WithoutItsSourceTheEditCannotBeSaved)
{
    Bill refund = bill(11, Bill::Refund, 40, 2000);
    BillExtra fx;
    // No bill 404 is stored, so the lookup of the source comes back with nothing.
    fx.refundsid = 404;
    refund.extra = fx;
    auto *page = new RefundSubmitPage(std::nullopt, refund);
    nav->pushPage(page, Routes::kRefundSubmit);
    // A lookup that fails changes nothing one could wait for, hence the fixed time.
    pumpEvents(400);
    EXPECT_FALSE(page->state().sourceBill);
    awaitTask(page->onSave());
    EXPECT_TRUE(server.requestsTo("/bill/refund2").isEmpty());
    // A refused save must also drop the busy flag, or the form would stay locked in its saving
    // state.
    EXPECT_FALSE(page->saving());
}

TEST_F(RefundSubmitPageTest, AnEditShowsItsSourceAsABillRowAndKeepsItsTagsAndImages)
{
    // Switched on before the page is built, because a tags row is expected on it below.
    UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
    addAccount(1, 100);
    const Bill source = stored(bill(10, Bill::Spend, 100, 1000));
    Bill refund = bill(11, Bill::Refund, 40, 2000, 1);
    BillExtra fx;
    fx.refundsid = 10;
    refund.extra = fx;
    refund.images = QStringList { QStringLiteral("k1"), QStringLiteral("k2") };
    Tag trip;
    trip.id = QStringLiteral("t1");
    trip.name = QStringLiteral("Trip");
    refund.tagList = QList<Tag> { trip };
    stored(refund);
    // The reply repeats the stored refund whatever was sent; this test looks at the request
    // instead.
    peer->addOperation("bill/refund2", [&](const PeerRequest &, const QString &) {
        return apiOk(Json { { "list", Json::array({ source.toJson(), refund.toJson() }) } });
    });
    auto *page = new RefundSubmitPage(std::nullopt, refund);
    nav->pushPage(page, Routes::kRefundSubmit);
    ASSERT_TRUE(waitFor([&] { return page->state().sourceBill && page->state().account; }));
    // The source bill is a bill row of its own, drawn closed.
    auto *row = qobject_cast<BillItemWidget *>(page->sourceRow());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->bill().id, 10);
    EXPECT_TRUE(row->bill().isLastInGroup);
    // The tags row and the open image panel start from the refund.
    ASSERT_NE(page->tagsRow(), nullptr);
    ASSERT_EQ(page->tagsRow()->tags().size(), 1);
    ASSERT_NE(page->imagesRow(), nullptr);
    // isVisibleTo() asks about the panel relative to the page, so the answer does not depend on
    // the window being on screen.
    EXPECT_TRUE(page->imagePanel()->isVisibleTo(page));
    EXPECT_EQ(page->imagePanel()->getImageKeys(), (QStringList { "k1", "k2" }));
    // The panel is closed before the save, so the request also shows that hidden images are still
    // sent.
    page->toggleImagePanel();
    EXPECT_FALSE(page->imagePanel()->isVisibleTo(page));
    QPointer<RefundSubmitPage> held = page;
    awaitTask(page->onSave());
    EXPECT_TRUE(waitFor([&] { return !held; }));
    const PeerRequest sent = server.requestsTo("/bill/refund2").back();
    const Json v = parseJsonOrDiscarded(sent.formField(QStringLiteral("v")));
    EXPECT_EQ(v["images"], Json::array({ "k1", "k2" }));
    // Tags travel as ids, not as names.
    EXPECT_EQ(v["tags"], Json::array({ "t1" }));
}

// The form looks like the app's other forms in either theme: every text in
// the theme's family at one of its sizes, and the fields drawn on their row's
// card, not as boxes of their own.
TEST_F(RefundSubmitPageTest, TheFormTakesTheKitsTypeAndColoursInBothThemes)
{
    addAccount(1, 100);
    const Bill source = stored(bill(10, Bill::Spend, 100, 1000, 1));
    for (const QString &themeId : { kThemeIdLight, kThemeIdDark }) {
        SCOPED_TRACE(themeId.toStdString());
        // Set before the page is built, so the page is made under the theme it is compared with.
        ThemeState::instance().setThemeId(themeId);
        auto *page = new RefundSubmitPage(source, std::nullopt);
        nav->pushPage(page, Routes::kRefundSubmit);
        ASSERT_TRUE(waitFor([&] { return page->state().account.has_value(); }));
        pumpEvents(5);
        const AppTheme &theme = currentTheme();
        // The permitted sizes are gathered from every text role, so a new role needs no change
        // here.
        std::set<int> sizes;
        for (int r = 0; r < int(TextRole::Count); ++r)
            sizes.insert(theme.font(TextRole(r)).pixelSize());
        QList<QWidget *> texts;
        for (QLabel *l : page->findChildren<QLabel *>())
            texts << l;
        for (QLineEdit *e : page->findChildren<QLineEdit *>())
            texts << e;
        for (QWidget *w : texts) {
            // The source row is a widget with a look of its own; only the form's visible texts are
            // measured.
            if (!w->isVisibleTo(page) || page->sourceRow()->isAncestorOf(w))
                continue;
            // QLabel and QLineEdit both have a text property, so one expression names either in a
            // failure.
            const QString name = w->objectName() + QLatin1Char(' ') + w->property("text").toString();
            EXPECT_EQ(w->font().families(), appFontFamilies()) << name.toStdString();
            EXPECT_TRUE(sizes.count(w->font().pixelSize()))
                << name.toStdString() << " " << w->font().pixelSize();
        }
        // Beside an empty field's hint the row's card shows through.
        const QImage shown = page->grab().toImage();
        for (QLineEdit *field : { page->amountInput(), page->remarkInput() }) {
            // The grabbed image is in device pixels: with a ratio of 2, the point 10,20 is read at
            // 20,40. Two pixels from the left edge keeps clear of the hint.
            const QPoint at = field->mapTo(page, QPoint(2, field->height() / 2)) * shown.devicePixelRatio();
            EXPECT_EQ(shown.pixelColor(at).rgb(), theme.color(ColorRole::Card).rgb())
                << field->objectName().toStdString();
        }
        // Pictures are written only when the variable names a folder, one per theme.
        if (const QByteArray dir = qgetenv("DOVANE_SHOT_DIR"); !dir.isEmpty())
            host->grab().save(QString::fromUtf8(dir) + QStringLiteral("/refund_form_%1.png").arg(themeId));
        QPointer<RefundSubmitPage> held = page;
        nav->pop();
        // The page must be gone before the next theme is set, or two forms would live side by
        // side.
        ASSERT_TRUE(waitFor([&] { return !held; }));
    }
    // The theme is shared by the whole process, so the light one is put back for the tests that
    // follow.
    ThemeState::instance().setThemeId(kThemeIdLight);
}

} // namespace
