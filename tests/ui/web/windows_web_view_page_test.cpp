// The QR page's redirect watch, with a local page that redirects.
#include "core/login/we_chat_auth_helper.h"
#include "support/await.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/web/web_routes.h"
#include "ui/web/web_view_page.h"
#include "ui/web/windows_web_view_page.h"

#include <QFontMetricsF>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Serves "/to?<query>": a redirect to the WeChat redirect page with that query;
// "/red": a page filled with one colour; "/": a plain page.
class RedirectServer : public QObject {
public:
    // The server runs on the test's own thread, so it answers only while the test pumps events; a
    // wait that blocks the thread would also stop the replies.
    RedirectServer()
    {
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the loop takes
            // them until nextPendingConnection() gives null.
            while (QTcpSocket *s = _server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    const QByteArray request = s->readAll();
                    // The path is the second word of the request line: "GET /to?code=C9 HTTP/1.1"
                    // gives "/to?code=C9". value(1) gives an empty array when there is no second
                    // word, and that falls through to the plain page.
                    const QByteArray path = request.split(' ').value(1);
                    QByteArray reply;
                    if (path.startsWith("/to?")) {
                        // mid(3) drops "/to" but keeps the question mark, so
                        // "/to?code=C9&state=S9" adds "?code=C9&state=S9" to the redirect page's
                        // address.
                        const QByteArray target = WeChatAuthHelper::redirectPage().toUtf8() + path.mid(3);
                        reply = "HTTP/1.1 302 Found\r\nLocation: " + target
                            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                    } else {
                        const QByteArray body = path.startsWith("/red")
                            ? QByteArray("<html><head><title>Red</title></head>"
                                         "<body style=\"margin:0;background:#ff0000\"></body></html>")
                            : QByteArray("<html><head><title>QR</title></head><body>scan</body></html>");
                        reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                    }
                    s->write(reply);
                    // disconnectFromHost() closes only after the written bytes have gone out, so
                    // the reply is not cut short. The disconnected signal then deletes the socket.
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free port, so runs side by side don't collide; url() reads
        // back the port that was given.
        _server.listen(QHostAddress::LocalHost, 0);
    }
    QString url(const QString &path) const
    {
        // The port is filled in before the path is added, so a percent sign in the path can't be
        // taken for a placeholder.
        return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()) + path;
    }

private:
    QTcpServer _server;
};

// Each test gets a shown host with a navigator whose first page is "/", so a page under test can
// close and leave something below it. The routes registered in SetUp are global and have to be
// reset in TearDown.
class WindowsWebViewPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(600, 700);
        // The host owns the navigator. The QPointer turns null when TearDown deletes the host, so
        // no stale pointer is left.
        nav = new Navigator(host.get());
        nav->setGeometry(host->rect());
        nav->pushPage(new QWidget(), "/");
        host->show();
        registerWebRoutes();
    }
    void TearDown() override
    {
        NamedRoutes::resetForTest();
        // The pages go while the server member still lives, and the short pump lets deferred
        // deletions run before the next test.
        host.reset();
        pumpEvents(20);
    }
    // Opens the page on `url` and gives what it closed with, or none when it
    // was still open after the wait.
    std::optional<QVariant> openAndWait(const QString &url, int ms)
    {
        const QVariantMap args { { QStringLiteral("url"), url },
            { QStringLiteral("title"), QStringLiteral("WeChat") }, { QStringLiteral("mode"), 2 } };
        Route *route = NamedRoutes::build(Routes::kWindowsWebView, args);
        std::optional<QVariant> result;
        // Connected before the push, so even a close during the push is caught. The route is also
        // the context object, which ends the connection with it.
        QObject::connect(route, &Route::closed, route, [&result](const QVariant &v) { result = v; });
        nav->push(route);
        // This returns as soon as the route closes; `ms` is only the upper limit. A timeout leaves
        // `result` empty, which callers read as "still open".
        pumpUntil([&] { return result.has_value(); }, ms);
        return result;
    }

    RedirectServer server;
    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
};

// The whole path is real: the engine loads the local address, follows the 302 to the redirect
// page, and the page closes its route with a list of code first, state second.
TEST_F(WindowsWebViewPageTest, TheRedirectWithCodeAndStateClosesThePageWithBoth)
{
    const std::optional<QVariant> r = openAndWait(server.url(QStringLiteral("/to?code=C9&state=S9")), 20000);
    ASSERT_TRUE(r) << "the page did not catch the redirect";
    EXPECT_EQ(r->toStringList(), (QStringList { "C9", "S9" }));
}

TEST_F(WindowsWebViewPageTest, ARedirectWithoutAStateLeavesThePageOpen)
{
    // Built directly and not by its route, because the test needs the page's own type to ask for
    // its availability and address and to call its check.
    auto *page = new WindowsWebViewPage(
        server.url(QStringLiteral("/to?code=C9&state=")), QStringLiteral("WeChat"), 2);
    nav->pushPage(page, Routes::kWindowsWebView);
    ASSERT_TRUE(
        pumpUntil([&] { return page->availability() == WindowsWebViewPage::Availability::Available; }));
    // The test must first see that the redirect arrived. Without this wait the page would count as
    // "still open" merely because nothing had loaded yet.
    ASSERT_TRUE(pumpUntil([&] { return page->currentUrl().contains(QStringLiteral("wechatauth")); }, 20000))
        << page->currentUrl().toStdString();
    // Gives a wrong close time to happen before the top route is checked.
    pumpEvents(100);
    EXPECT_EQ(nav->top()->name(), Routes::kWindowsWebView);
    // Asks the check directly with the address reached: a code with an empty state is not
    // accepted.
    EXPECT_FALSE(page->_checkWeChatAuth(page->currentUrl()));
}

// The engine's pages are drawn into the page (its GL context is made only
// when the first one opens, not at start-up).
TEST_F(WindowsWebViewPageTest, AWebPageOpenedByItsRouteShowsTheContent)
{
    const QVariantMap args { { QStringLiteral("url"), server.url(QStringLiteral("/red")) },
        { QStringLiteral("title"), QStringLiteral("Help") }, { QStringLiteral("innerWebView"), true } };
    nav->push(NamedRoutes::build(Routes::kWebView, args));
    // Guarded, since the page could be deleted while events are pumped; `mostlyRed` tests it on
    // every call.
    QPointer<WebViewPage> page = qobject_cast<WebViewPage *>(nav->top()->content());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->content());
    const auto mostlyRed = [&] {
        // The title "Red" comes from the served page, so a blank or error page can't pass, and no
        // picture is taken before loading ends.
        if (!page || page->content()->isLoading() || page->content()->title() != QStringLiteral("Red"))
            return false;
        // Every tenth pixel in both directions is enough and keeps each poll cheap.
        const QImage shot = page->content()->grab().toImage();
        int red = 0, all = 0;
        for (int y = 0; y < shot.height(); y += 10) {
            for (int x = 0; x < shot.width(); x += 10) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
                ++all;
            }
        }
        // More than nine tenths must be red, in whole numbers: of 100 samples 90 fail (900 > 900
        // is false) and 91 pass. The slack leaves room for small parts drawn in another colour.
        return all > 0 && red * 10 > all * 9;
    };
    EXPECT_TRUE(pumpUntil(mostlyRed, 20000)) << "the page's colour never showed";
}

TEST(WebViewPageTest, OnlyTheInnerFlagEnablesTheWebContent)
{
    BaseWebViewPage off;
    off.url = QStringLiteral("about:blank");
    WebViewPage disabled(off);
    EXPECT_FALSE(disabled._isEnabled());
    EXPECT_EQ(disabled.content(), nullptr);
    EXPECT_NE(disabled.findChild<QWidget *>(QStringLiteral("web_view_not_supported")), nullptr);
    // A copy of `off`, so only the inner flag and the title differ between the two pages.
    BaseWebViewPage on = off;
    on.inner = true;
    on.title = QStringLiteral("Help");
    WebViewPage enabled(on);
    EXPECT_TRUE(enabled._isEnabled());
    EXPECT_NE(enabled.content(), nullptr);
    EXPECT_EQ(enabled.shownTitle(), QStringLiteral("Help"));
    // A title set in the shared WebTitleState wins over the one from the options. Being shared, it
    // is cleared again at the end, or it would show in pages of later tests.
    WebTitleState::instance().set(QStringLiteral("From the page"));
    EXPECT_EQ(enabled.shownTitle(), QStringLiteral("From the page"));
    WebTitleState::instance().set(std::nullopt);
}

// The font's own size, 16, is the upper bound and 12 the lower. An empty title, a zero width and
// an infinite width have no answer and give nullopt, not a number.
TEST(WebViewPageTest, ALongTitleShrinksToTwelveAndNoFurther)
{
    QFont font;
    font.setPixelSize(16);
    EXPECT_EQ(WebViewPage::fitTitleSize(QStringLiteral("Short"), 300, font), 16.0);
    EXPECT_EQ(WebViewPage::fitTitleSize(QString(), 300, font), std::nullopt);
    EXPECT_EQ(WebViewPage::fitTitleSize(QStringLiteral("Short"), 0, font), std::nullopt);
    EXPECT_EQ(
        WebViewPage::fitTitleSize(QStringLiteral("Short"), std::numeric_limits<double>::infinity(), font),
        std::nullopt);
    const QString longTitle = QString(60, QLatin1Char('W'));
    const std::optional<double> size = WebViewPage::fitTitleSize(longTitle, 300, font);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, 12.0) << "too long at every size: it stops at 12";
    // About 2.3 lines at 16: it fits in two at a size between.
    const int perLine = int(300 / QFontMetricsF(font).horizontalAdvance(QLatin1Char('W')));
    // The length is taken from the measured letter, so the test holds for different fonts. If a W
    // is 15 wide, 20 fit on a line and the title has 46: three lines at 16. At 13 a W is about
    // 12.2 wide, 24 fit, and two lines hold 48.
    const std::optional<double> middle
        = WebViewPage::fitTitleSize(QString(int(perLine * 2.3), QLatin1Char('W')), 300, font);
    ASSERT_TRUE(middle);
    EXPECT_LT(*middle, 16.0);
    EXPECT_GT(*middle, 12.0);
}

} // namespace
