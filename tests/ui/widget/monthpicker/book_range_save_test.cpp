#include "common/time/local_date.h"
#include "core/functions.h"
#include "database/book_dao.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"
#include "ui/navigator/nav_host.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/monthpicker/choose_month_sheet.h"
#include "ui/widget/monthpicker/dv_y_month_year_picker_v2.h"
#include "ui/widget/monthpicker/month_picker_range_layout.h"
#include "ui/widget/monthpicker/picker_row.h"

#include <QTest>

namespace {

// The pickers in a window over the API stand-in, for a signed-in user whose
// current book is book 7: what a confirmed range does to the book, its row
// and the server.
class BookRangeSaveTest : public NavHost<PresenterFixture> {
protected:
    BookRangeSaveTest()
    {
        hostSize = QSize(800, 600);
        appRoutes = false;
    }
    void SetUp() override
    {
        NavHost<PresenterFixture>::SetUp();
        clock->clock->setMs(localSeconds(2026, 3, 14, 12) * 1000);
        setToastSink([this](const ToastRequest &r) { shown << r.text; });
        // A string in refuse turns every save into a 500 error carrying that text, and saved stays
        // untouched. Otherwise the form field v is parsed as JSON and kept for the test to
        // compare.
        peer->addOperation("book/config", [this](const PeerRequest &r, const QString &) {
            if (refuse.get().is_string())
                return apiError(500, QString::fromStdString(refuse.get().get<std::string>()));
            saved.set(Json::parse(r.formField(QStringLiteral("v")).toStdString()));
            return apiOk();
        });
    }
    void TearDown() override
    {
        // The sink captures this, so it is removed before the fixture is torn down.
        setToastSink(nullptr);
        NavHost<PresenterFixture>::TearDown();
    }

    // With nullopt the book has no config at all, which differs from a config that holds a range.
    // The row is written before the switch, so database and current book start out equal.
    void holdBook(std::optional<QString> range)
    {
        Book book(7, uid);
        if (range)
            book.config = BookConfig(range);
        awaitTask(BookDao().update(book));
        ASSERT_TRUE(bookManager().switchBook(book, false));
    }
    // A book without config and a config without range both read as nullopt here.
    std::optional<QString> heldRange() const
    {
        const auto &c = bookManager().currentBook().config;
        return c ? c->range : std::nullopt;
    }
    // Until the background save has come to `done` (or five seconds are up).
    void waitUntil(const std::function<bool()> &done)
    {
        // The result is dropped, so a timeout shows up only in the expectations that follow the
        // call.
        pumpUntil([&] { return done(); }, 5000);
        pumpEvents(20);
    }
    void tapNamed(const QString &name)
    {
        auto *w = nav->top()->findChild<QWidget *>(name);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        pumpEvents(5);
    }

    // Built with the test object, before SetUp runs, so the local noon set there is already
    // computed in this zone.
    ScopedTimeZone zone { kBerlinTz };
    QStringList shown;
    QStringList picked;
    PeerReply saved;
    PeerReply refuse;
};

TEST_F(BookRangeSaveTest, ARangeChosenInTheMonthDialogReachesTheBookWithTheNextPeriod)
{
    holdBook(std::nullopt);
    showMonthPicker(
        home, DateFilter::create(2025, 3), [this](const DateFilter &f) { picked << QString::number(f.year); },
        true);
    pumpEvents(5);
    tapNamed("range_mode_row"); // Monthly -> Annual
    EXPECT_EQ(server.requestsTo("/book/config").size(), 0)
        << "nothing is stored before a period is confirmed";
    tapNamed("year_item_2019");
    // The picker closes without waiting for the server, so the test waits for the stored config
    // itself.
    waitUntil([this] { return saved.get().contains("range"); });
    EXPECT_EQ(picked, QStringList { "2019" });
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(heldRange(), QString("y"));
    EXPECT_EQ(saved.get(), (Json { { "range", "y" } }));
    EXPECT_EQ(last("book/config").formField(QStringLiteral("uid")), uid);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(BookRangeSaveTest, AFailedSaveFromTheSheetPutsTheRangeBackAndSaysSo)
{
    holdBook(QStringLiteral("y"));
    refuse.set("服务器繁忙");
    auto task = showYMonthYearPickerV2(home, DateFilter::newYearFilter(2026),
        [this](const DateFilter &f) { picked << (f.isAll() ? "all" : "other"); });
    pumpEvents(5);
    tapNamed("mode_tile_all");
    tapNamed("all_confirm_button");
    // The toast tells that the refusal was handled. After it the range must be back to "y" in two
    // places, the held book and the row read afresh from the database.
    waitUntil([this] { return !shown.filter("put back").isEmpty(); });
    EXPECT_EQ(picked, QStringList { "all" });
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(heldRange(), QString("y"));
    const auto row = awaitTask(BookDao().findByUserAndId(qint64(7), uid));
    ASSERT_TRUE(row && row->config);
    EXPECT_EQ(row->config->range, QString("y"));
    EXPECT_TRUE(shown.contains("The display mode could not be saved and was put back"))
        << shown.join("|").toStdString();
}

TEST_F(BookRangeSaveTest, SwitchingBackToTheBooksModeStoresNothing)
{
    holdBook(std::nullopt);
    auto task = showYMonthYearPickerV2(
        home, DateFilter::create(2026, 3), [this](const DateFilter &) { picked << "x"; });
    pumpEvents(5);
    // Going to the year mode and back ends on the mode the book already has, so confirming April
    // leaves nothing to save.
    tapNamed("mode_tile_year");
    tapNamed("mode_tile_month");
    tapNamed("month_button_4");
    // A stray save would need time to reach the server, so events run for a while before the
    // requests are counted.
    pumpEvents(100);
    EXPECT_EQ(picked.size(), 1);
    EXPECT_EQ(server.requestsTo("/book/config").size(), 0);
    EXPECT_EQ(heldRange(), std::nullopt);
}

} // namespace
