#include "../home_book_fixture.h"
#include "common/time/local_date.h"
#include "core/home_page/home_time_provider.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "support/presenter_fixture.h"
#include "support/scoped_time_zone.h"
#include "ui/base/dv_tappable.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/home/list/main_bill_list_top_header_mobile.h"
#include "ui/theme/theme_state.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

class MainHeaderWidgetTest : public HomeBookFixture {
protected:
    static std::shared_ptr<const HomePageDataList> march()
    {
        return std::make_shared<const HomePageDataList>(DateFilter::create(2024, 3));
    }
    static void send(QWidget *w, QEvent::Type type, double x)
    {
        const QPointF at(x, 20);
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Press at `from`, move by `dx` in two steps, release.
    static void drag(QWidget *w, double from, double dx)
    {
        send(w, QEvent::MouseButtonPress, from);
        send(w, QEvent::MouseMove, from + dx / 2);
        send(w, QEvent::MouseMove, from + dx);
        send(w, QEvent::MouseButtonRelease, from + dx);
    }
};

TEST_F(MainHeaderWidgetTest, BookEntryOnlyWhileSignedInAndNotCoverOnly)
{
    MainHeaderWidget signedIn(march());
    ASSERT_NE(signedIn.bookEntry(), nullptr);
    EXPECT_EQ(signedIn.bookEntry()->objectName(), QStringLiteral("home_book_entry_button"));
    MainHeaderWidget coverOnly(march(), std::nullopt, true);
    EXPECT_EQ(coverOnly.bookEntry(), nullptr);
    EXPECT_TRUE(coverOnly.accessibleName().isEmpty());

    SessionContext::instance().setAccount(QString(), std::nullopt);
    MainHeaderWidget signedOut(march());
    EXPECT_EQ(signedOut.bookEntry(), nullptr);
    EXPECT_EQ(signedOut.shownCover(), Book::DEFAULT_COVER());
}

TEST_F(MainHeaderWidgetTest, PreviewModeSwitchesAreKeptForTheNextHeader)
{
    MainHeaderWidget header(march());
    EXPECT_EQ(header.previewMode(), 2);
    header.switchPreviewMode();
    EXPECT_EQ(header.previewMode(), 0);
    EXPECT_EQ(header.preview().top.label, S::month_spend());
    MainHeaderWidget next(march());
    EXPECT_EQ(next.previewMode(), 0);
    header.switchPreviewMode();
    header.switchPreviewMode();
    EXPECT_EQ(header.previewMode(), 2);
}

TEST_F(MainHeaderWidgetTest, CardHeightFollowsItsProportions)
{
    MainHeaderWidget header(march());
    header.show();
    header.resize(694, 10);
    EXPECT_EQ(header.height(), 280);
}

TEST_F(MainHeaderWidgetTest, PeriodHeaderDragMovesThePeriodAndATapRunsTheAction)
{
    int taps = 0;
    MainBillListTopHeaderMobile top(march(), [&] { ++taps; });
    top.resize(400, 160);
    top.show();
    QWidget *card = top.header();
    const DateFilter before = homeTimeProvider().value();

    drag(card, 10, 59); // short of the threshold
    EXPECT_TRUE(homeTimeProvider().value() == before);
    drag(card, 10, 60);
    EXPECT_EQ(homeTimeProvider().value().month, 2);
    drag(card, 390, -80); // from the right: the month after the header's
    EXPECT_EQ(homeTimeProvider().value().month, 4);
    EXPECT_EQ(taps, 0);

    send(card, QEvent::MouseButtonPress, 200);
    send(card, QEvent::MouseButtonRelease, 200);
    EXPECT_EQ(taps, 1);

    // All time: no drag starts.
    top.setList(std::make_shared<const HomePageDataList>(DateFilter()));
    homeTimeProvider().set(DateFilter());
    drag(card, 10, 100);
    EXPECT_TRUE(homeTimeProvider().value().isAll());
}

} // namespace
