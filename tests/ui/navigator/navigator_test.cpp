#include "core/l10n/language_provider.h"
#include "support/await.h"
#include "ui/base/animations.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {
QWidget *panel(const QString &name, QSize hint = QSize(300, 200))
{
    auto *w = new QWidget();
    w->setObjectName(name);
    w->setMinimumSize(hint);
    return w;
}

struct Recorder : NavigatorObserver {
    QStringList events;
    static QString n(Route *r) { return r ? r->name() : QStringLiteral("-"); }
    void didPush(Route *r, Route *p) override { events << "push " + n(r) + " over " + n(p); }
    void didPop(Route *r, Route *p) override { events << "pop " + n(r) + " to " + n(p); }
    void didRemove(Route *r, Route *p) override { events << "remove " + n(r) + " above " + n(p); }
};

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        nav = new Navigator(host.get());
        nav->setGeometry(0, 0, 800, 600);
        nav->addObserver(&rec);
        nav->pushPage(panel("home"), "/");
        host->show();
        rec.events.clear();
    }
    void TearDown() override
    {
        if (nav)
            nav->removeObserver(&rec);
        host.reset();
    }
    QStringList names() const
    {
        QStringList out;
        for (auto *r : nav->routes())
            out << r->name();
        return out;
    }
    Route *overlay(RouteKind kind, const QString &name)
    {
        return nav->push(new Route(kind, name, panel(name + "_panel")));
    }

    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    Recorder rec;
};
} // namespace

TEST_F(NavigatorTest, PushAndPopKeepOneStackAndNeverPopTheRoot)
{
    nav->pushPage(panel("a"), "a");
    overlay(RouteKind::Sheet, "sheet");
    EXPECT_EQ(names(), QStringList({ "/", "a", "sheet" }));
    EXPECT_EQ(nav->top()->name(), "sheet");
    EXPECT_TRUE(nav->pop());
    EXPECT_TRUE(nav->pop());
    EXPECT_FALSE(nav->pop());
    EXPECT_FALSE(nav->canPop());
    EXPECT_EQ(names(), QStringList({ "/" }));
    EXPECT_EQ(
        rec.events, QStringList({ "push a over /", "push sheet over a", "pop sheet to a", "pop a to /" }));
}

TEST_F(NavigatorTest, AwaitedResultIsTheValuePoppedWithOrNone)
{
    auto *route = new Route(RouteKind::Dialog, "ask", panel("ask_panel"));
    QTimer::singleShot(0, nav, [this] { nav->pop(QStringLiteral("yes")); });
    EXPECT_EQ(awaitTask(nav->pushForResult(route)).toString(), "yes");

    // Closed by the scrim: no value.
    auto *second = new Route(RouteKind::Dialog, "ask2", panel("ask2_panel"));
    QTimer::singleShot(0, nav, [this] { QTest::mouseClick(nav->top(), Qt::LeftButton, {}, QPoint(5, 5)); });
    EXPECT_FALSE(awaitTask(nav->pushForResult(second)).isValid());
    EXPECT_EQ(names(), QStringList({ "/" }));
}

TEST_F(NavigatorTest, ResultResumesAfterThePopReturnsNotInsideIt)
{
    bool resumed = false;
    auto waiter = [](Navigator *n, bool *flag) -> QCoro::Task<> {
        co_await n->pushForResult(new Route(RouteKind::Page, "p", panel("p")));
        *flag = true;
    };
    auto task = waiter(nav, &resumed);
    nav->pop(1);
    EXPECT_FALSE(resumed);
    pumpEvents(10);
    EXPECT_TRUE(resumed);
}

// A helper that shows a dialog may wait on its route as well: the pusher and
// every other waiter get the value, none is left suspended.
TEST_F(NavigatorTest, EveryoneAwaitingARouteGetsItsResult)
{
    QStringList got;
    auto pusher = [](Navigator *n, Route *r, QStringList *out) -> QCoro::Task<> {
        const QVariant v = co_await n->pushForResult(r);
        *out << QStringLiteral("pusher ") + v.toString();
    };
    auto other = [](Route *r, QStringList *out) -> QCoro::Task<> {
        const QVariant v = co_await r->result();
        *out << QStringLiteral("other ") + v.toString();
    };
    auto *route = new Route(RouteKind::Dialog, "ask", panel("ask_panel"));
    auto first = pusher(nav, route, &got);
    auto second = other(route, &got);
    nav->pop(QStringLiteral("yes"));
    EXPECT_TRUE(pumpUntil([&] { return got.size() == 2; }, 2000));
    EXPECT_EQ(got, QStringList({ "pusher yes", "other yes" }));
}

TEST_F(NavigatorTest, PopUntilNamedPopsEverythingAboveAndTellsObserversInOrder)
{
    nav->pushPage(panel("a"), "a");
    nav->pushPage(panel("b"), "b");
    overlay(RouteKind::Sheet, "s");
    rec.events.clear();
    nav->popUntilNamed("a");
    EXPECT_EQ(names(), QStringList({ "/", "a" }));
    EXPECT_EQ(rec.events, QStringList({ "pop s to b", "pop b to a" }));
    // A name that is not on the stack stops at the root.
    nav->popUntilNamed("nowhere");
    EXPECT_EQ(names(), QStringList({ "/" }));
}

TEST_F(NavigatorTest, RemovingARouteBelowTheTopLeavesTheRestInPlace)
{
    Route *a = nav->pushPage(panel("a"), "a");
    nav->pushPage(panel("b"), "b");
    rec.events.clear();
    nav->removeRoute(a);
    EXPECT_EQ(names(), QStringList({ "/", "b" }));
    EXPECT_EQ(rec.events, QStringList({ "remove a above /" }));
    nav->removeRoute(nav->routes().first());
    EXPECT_EQ(names(), QStringList({ "/", "b" }));
}

TEST_F(NavigatorTest, OverlaysKeepThePageBelowVisibleWhilePagesCoverIt)
{
    Route *home = nav->routes().first();
    Route *sheet = overlay(RouteKind::Sheet, "s");
    EXPECT_TRUE(home->isVisible());
    nav->pop();
    Route *page = nav->pushPage(panel("a"), "a");
    EXPECT_FALSE(home->isVisible());
    EXPECT_TRUE(page->isVisible());
    nav->pop();
    EXPECT_TRUE(home->isVisible());
    (void)sheet;
}

// Sheets opened over sheets dim the page once: the corner away from every
// panel looks the same under one, two or three of them.
TEST_F(NavigatorTest, StackedOverlaysDimThePageOnce)
{
    const auto corner = [&] {
        QCoreApplication::processEvents();
        return host->grab().toImage().pixelColor(3, 3);
    };
    const QColor page = corner();
    std::vector<QColor> dimmed;
    for (const char *name : { "a", "b", "c" }) {
        overlay(name[0] == 'b' ? RouteKind::Dialog : RouteKind::Sheet, name)->setProgress(1);
        dimmed.push_back(corner());
    }
    EXPECT_NE(dimmed[0], page) << "one sheet dims the page";
    for (size_t i = 1; i < dimmed.size(); ++i)
        EXPECT_EQ(dimmed[i].name(), dimmed[0].name()) << i + 1 << " overlays";
    nav->pop();
    nav->pop();
    pumpUntil([&] { return nav->routes().size() <= 2; }, 5000);
    ASSERT_EQ(nav->routes().size(), 2);
    EXPECT_EQ(corner().name(), dimmed[0].name()) << "the one left dims again";
}

// Three stacked sheets: only the top one's backdrop draws a dim, also while
// it slides away after its pop, and the one below takes the dimming back.
TEST_F(NavigatorTest, OnlyTheTopOverlayDimsWhileOthersOpenAndClose)
{
    const auto dimmers = [&] {
        QStringList out;
        for (auto *r : nav->findChildren<Route *>(Qt::FindDirectChildrenOnly)) {
            if (!r->isOverlay() || !r->isVisible())
                continue;
            QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            // The corner is far from every panel: only a scrim paints there.
            r->render(&p, QPoint(), QRegion(0, 0, 1, 1), QWidget::RenderFlags());
            p.end();
            if (qAlpha(img.pixel(0, 0)) > 0)
                out << r->name();
        }
        return out;
    };
    const auto corner = [&] { return host->grab().toImage().pixelColor(3, 3); };
    for (const char *name : { "a", "b", "c" }) {
        overlay(RouteKind::Sheet, name)->setProgress(1);
        EXPECT_EQ(dimmers(), QStringList({ name }));
    }
    const QColor once = corner();

    Animations::setInstant(false);
    QPointer<Route> c = nav->top();
    nav->pop();
    for (double p : { 1.0, 0.5, 0.1 }) {
        SCOPED_TRACE(p);
        ASSERT_TRUE(c);
        c->setProgress(p);
        // Never darker than one dim, as the sliding sheet hands it back.
        EXPECT_GE(corner().lightness(), once.lightness() - 2);
    }
    Animations::setInstant(true);
    pumpUntil([&] { return !c; }, 5000);
    EXPECT_FALSE(c);
    EXPECT_EQ(dimmers(), QStringList({ "b" }));
    EXPECT_EQ(corner().name(), once.name()) << "the one below dims as before";
}

TEST_F(NavigatorTest, SheetSitsAtTheBottomAndDialogInTheMiddle)
{
    Route *sheet = overlay(RouteKind::Sheet, "s");
    const QRect s = sheet->panelRect();
    EXPECT_EQ(s.bottom(), 599);
    EXPECT_EQ(s.width(), 800);
    EXPECT_EQ(s.height(), 200);
    nav->pop();
    Route *dialog = overlay(RouteKind::Dialog, "d");
    EXPECT_EQ(dialog->panelRect().center(), QRect(0, 0, 800, 600).center());
    // Resizing the window keeps the overlay laid out.
    host->resize(500, 700);
    nav->setGeometry(0, 0, 500, 700);
    EXPECT_EQ(dialog->geometry(), QRect(0, 0, 500, 700));
    EXPECT_EQ(dialog->panelRect().center(), QRect(0, 0, 500, 700).center());
}

TEST_F(NavigatorTest, FullHeightSheetStaysWithinItsFractions)
{
    auto *tall = panel("tall", QSize(300, 2000));
    auto *route = new Route(RouteKind::Sheet, "tall", tall);
    route->setSheetHeightRange(0.4, 0.9);
    nav->push(route);
    EXPECT_EQ(route->panelRect().height(), 540);
    nav->pop();
    auto *small = new Route(RouteKind::Sheet, "small", panel("small", QSize(300, 50)));
    small->setSheetHeightRange(0.4, 0.9);
    nav->push(small);
    EXPECT_EQ(small->panelRect().height(), 240);
}

TEST_F(NavigatorTest, EscapeClosesPagesAndDismissibleOverlays)
{
    struct Case {
        RouteKind kind;
        bool dismissible;
        bool closes;
    };
    const Case cases[] = {
        { RouteKind::Sheet, true, true },
        { RouteKind::Dialog, true, true },
        { RouteKind::Dialog, false, false },
        { RouteKind::Loading, false, false },
        { RouteKind::Page, true, true },
        { RouteKind::Page, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        auto *route = new Route(c.kind, "r", panel("r_panel"));
        route->setBarrierDismissible(c.dismissible);
        nav->push(route);
        QTest::keyClick(route, Qt::Key_Escape);
        EXPECT_EQ(nav->depth(), c.closes ? 1 : 2);
        nav->popUntilNamed("/");
    }
    // The root page stays.
    QTest::keyClick(nav->top(), Qt::Key_Escape);
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(NavigatorTest, ScrimTapClosesButATapOnThePanelDoesNot)
{
    Route *dialog = overlay(RouteKind::Dialog, "d");
    QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->panelRect().center());
    EXPECT_EQ(nav->depth(), 2);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(NavigatorTest, WillPopCanRefuseAUserPopButNotAnExplicitOne)
{
    Route *d = overlay(RouteKind::Dialog, "d");
    d->setWillPop([] { return false; });
    EXPECT_TRUE(nav->maybePop());
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_TRUE(nav->pop());
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_FALSE(nav->maybePop());
}

TEST_F(NavigatorTest, FocusCannotStayBelowTheTopRoute)
{
    auto *page = new QWidget();
    auto *edit = new QLineEdit(page);
    edit->setObjectName("below_edit");
    nav->pushPage(page, "form");
    host->activateWindow();
    edit->setFocus();
    pumpEvents(5);
    auto *sheetContent = new QWidget();
    auto *button = new QPushButton("ok", sheetContent);
    sheetContent->setMinimumSize(200, 100);
    Route *sheet = nav->push(new Route(RouteKind::Sheet, "s", sheetContent));
    pumpEvents(5);
    edit->setFocus();
    pumpEvents(5);
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused == sheet || sheet->isAncestorOf(focused));
    (void)button;
}

TEST_F(NavigatorTest, AwaitersResumeWithNoneWhenTheNavigatorGoesAway)
{
    QVariant result = QStringLiteral("unset");
    bool done = false;
    auto waiter = [](Navigator *n, QVariant *out, bool *flag) -> QCoro::Task<> {
        *out = co_await n->pushForResult(new Route(RouteKind::Dialog, "d", panel("d")));
        *flag = true;
    };
    auto task = waiter(nav, &result, &done);
    nav->removeObserver(&rec);
    host.reset();
    pumpEvents(10);
    EXPECT_TRUE(done);
    EXPECT_FALSE(result.isValid());
}

TEST_F(NavigatorTest, WidgetsFindTheirNavigator)
{
    auto *page = panel("deep");
    auto *child = new QWidget(page);
    nav->pushPage(page, "deep");
    EXPECT_EQ(Navigator::of(child), nav.data());
    Route *r = gotoPageWithRouteName(child, panel("next"), "next");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(nav->top()->name(), "next");
}

TEST_F(NavigatorTest, ANewLanguageBuildsTheTablesOpenRoutesAgainInPlace)
{
    // Named once: clang 14 crashes generating code for a consteval-built
    // name passed straight into a call here.
    static constexpr RouteName kPage { "test_language_page" };
    static constexpr RouteName kForm { "test_language_form" };
    static constexpr RouteName kSheet { "test_language_sheet" };
    static constexpr RouteName kSelf { "test_language_self" };
    // Each build of a route counts, so a rebuilt page is told from the old one.
    int builds = 0;
    NamedRoutes::define(kPage, [&builds](const QVariantMap &args) {
        auto *page = panel(QStringLiteral("language_page_%1").arg(++builds));
        page->setProperty("arg", args.value(QStringLiteral("arg")));
        return pageRoute(QStringLiteral("test_language_page"), page);
    });
    NamedRoutes::define(kForm, [](const QVariantMap &) {
        auto *form = panel(QStringLiteral("language_form"));
        (new QVBoxLayout(form))->addWidget(new QLineEdit(form));
        return pageRoute(QStringLiteral("test_language_form"), form);
    });
    static int sheetBuilds = 0;
    sheetBuilds = 0;
    NamedRoutes::define(kSheet, [](const QVariantMap &) {
        auto *route = new Route(RouteKind::Sheet, QStringLiteral("test_language_sheet"), panel("sheet"));
        route->setWillPop([] { return false; });
        route->setScrimLabel(QStringLiteral("label %1").arg(++sheetBuilds));
        return route;
    });
    NamedRoutes::define(kSelf, [](const QVariantMap &) {
        auto *page = panel(QStringLiteral("language_self"));
        setFollowsLanguageItself(page);
        return pageRoute(QStringLiteral("test_language_self"), page);
    });

    QPointer<Route> page = NamedRoutes::push(kPage, { { "arg", 7 } }, nav);
    QPointer<Route> typed = NamedRoutes::push(kForm, {}, nav);
    QPointer<Route> untyped = NamedRoutes::push(kForm, {}, nav);
    // Text a formatter put back (no longer "modified") still counts as typed.
    QPointer<Route> rewritten = NamedRoutes::push(kForm, {}, nav);
    rewritten->content()->findChild<QLineEdit *>()->setText(QStringLiteral("7"));
    QPointer<Route> self = NamedRoutes::push(kSelf, {}, nav);
    Route *plain = nav->pushPage(panel("plain"), "plain");
    QPointer<Route> sheet = NamedRoutes::build(kSheet);
    QVariant sheetResult = QStringLiteral("unset");
    auto waiter
        = [](Navigator *n, Route *r, QVariant *out) -> QCoro::Task<> { *out = co_await n->pushForResult(r); };
    auto task = waiter(nav, sheet, &sheetResult);
    pumpEvents(5);
    QLineEdit *field = typed->content()->findChild<QLineEdit *>();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("12.5"));
    const QList<QPointer<QWidget>> before { page->content(), typed->content(), untyped->content(),
        self->content(), plain->content(), sheet->content(), rewritten->content() };
    const QStringList stack = names();

    emit LanguageProvider::instance().changed();
    pumpEvents(5);

    EXPECT_EQ(names(), stack) << "the same routes in the same places";
    EXPECT_EQ(builds, 2);
    ASSERT_TRUE(page->content());
    EXPECT_EQ(page->content()->objectName(), QStringLiteral("language_page_2"));
    EXPECT_EQ(page->content()->property("arg").toInt(), 7) << "built with the arguments it was opened with";
    EXPECT_EQ(page->content()->geometry(), page->rect());
    EXPECT_EQ(typed->content(), before[1]) << "the user's typing stays";
    EXPECT_EQ(field->text(), QStringLiteral("12.5"));
    EXPECT_NE(untyped->content(), before[2].data());
    EXPECT_EQ(rewritten->content(), before[6]);
    EXPECT_EQ(self->content(), before[3]);
    EXPECT_EQ(plain->content(), before[4]) << "a page the table did not build stays";
    EXPECT_NE(sheet->content(), before[5].data());
    pumpEvents(5);
    EXPECT_FALSE(before[0]) << "the old page is gone";

    // The sheet keeps its route: the fresh build's willPop and the awaited result.
    EXPECT_TRUE(sheet->isAncestorOf(sheet->content()));
    EXPECT_FALSE(sheet->willPop());
    EXPECT_EQ(sheet->scrimLabel(), QStringLiteral("label 2"));
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(nav->top(), sheet.data());
    nav->pop(QStringLiteral("picked"));
    pumpEvents(10);
    EXPECT_EQ(sheetResult.toString(), QStringLiteral("picked"));
}
namespace {

// A page sliding away after its pop lets a click through to the page below.
TEST_F(NavigatorTest, AClosingPageLetsClicksThroughWhileItSlidesAway)
{
    struct RealAnimations {
        RealAnimations() { Animations::setInstant(false); }
        ~RealAnimations() { Animations::setInstant(true); }
    } real;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    auto *below = new QPushButton(QStringLiteral("below"));
    below->setObjectName(QStringLiteral("below_button"));
    int clicks = 0;
    QObject::connect(below, &QPushButton::clicked, [&] { ++clicks; });
    auto *page = new QWidget();
    auto *column = new QVBoxLayout(page);
    column->addWidget(below);
    nav->pushPage(page, QStringLiteral("page"));
    QPointer<Route> top
        = nav->pushPage(panel(QStringLiteral("over"), QSize(800, 600)), QStringLiteral("over"));
    ASSERT_TRUE(pumpUntil([&] { return top->progress() >= 1.0; }, 3000));
    nav->pop();
    ASSERT_TRUE(top) << "still sliding";
    const QPoint at = below->mapTo(host.get(), below->rect().center());
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 1);
}

} // namespace
