/*
 * Gives statistics widget tests a complete small app around them: stored books and members, a
 * current book, registered routes, a host window with a navigator, and a fixed clock. SetUp builds
 * these in order of dependence, and TearDown takes them down before the base fixture goes. Tests
 * then put a widget on screen with showPage, drive it with tap and move time with setNowMs.
 */
#pragma once

#include "book/book_manager.h"
#include "common/time/local_date.h"
#include "core/book/book_list_presenter.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "core/statistics/stat_filter_providers.h"
#include "generated/l10n/s_base.h"
#include "support/presenter_fixture.h"
#include "ui/base/animations.h"
#include "ui/main/app_routes.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_state.h"

#include <QTest>

#include <memory>

// Statistics controls in a window with a navigator, English texts, a
// signed-in user with two stored books, and the statistics providers held.
class StatUiFixture : public PresenterFixture {
protected:
    void SetUp() override
    {
        PresenterFixture::SetUp();
        texts = std::make_unique<TextStateGuard>();
        S::load(AppLocale::of("en", QStringLiteral("US")));
        ThemeState::instance().setThemeId(kThemeIdLight);
        SessionContext::instance().setAccount(
            uid, SessionContext::instance().token(), Json { { "id", uid.toStdString() }, { "name", "Amy" } });
        // The member count is a plain column and is not derived from the member rows. Book 1 says
        // 2 and gets matching rows for Amy and Bob below; book 2 says 1 and gets none.
        putBook(1, "Home", 2);
        putBook(2, "Trip", 1);
        putRow(QStringLiteral("book_member"), BookMember(1, QStringLiteral("Amy"), uid).toJson());
        putRow(QStringLiteral("book_member"),
            BookMember(1, QStringLiteral("Bob"), QStringLiteral("u-bob")).toJson());
        recordExpire(BookListPresenterImpl::refreshKey(BookVisibility::kVisible));
        recordExpire(BookListPresenterImpl::refreshKey(BookVisibility::kHidden));
        // Reads the stored row back, so putBook for book 1 must have run before this. An empty
        // result would make the [0] invalid.
        BookManager::instance().switchBook(
            Book::fromJson(rowsOf(QStringLiteral("user_book2"), QStringLiteral("bookid=1"))[0]).value(),
            false);
        NamedRoutes::resetForTest();
        registerAppRoutes();
        host = std::make_unique<QWidget>();
        host->resize(480, 900);
        nav = new Navigator(host.get());
        nav->setGeometry(host->rect());
        host->show();
        lease = std::make_unique<StatFilterProviders::Lease>();
        // localSeconds gives seconds and the clock wants milliseconds, hence the factor 1000. This
        // comes after the lease because setNowMs also writes the statistics date filter.
        setNowMs(localSeconds(2026, 3, 14, 12) * 1000);
    }

    // Moves the clock; the book list stays fresh and the statistics start
    // from the month of the new present.
    void setNowMs(qint64 ms)
    {
        // The old clock must be gone before the new one is built. Plain assignment would construct
        // the new one first and destroy the old one afterwards, with both alive in between.
        clock.reset();
        clock = std::make_unique<ScopedManualClock>(ms);
        recordExpire(BookListPresenterImpl::refreshKey(BookVisibility::kVisible));
        recordExpire(BookListPresenterImpl::refreshKey(BookVisibility::kHidden));
        statFilters().setDateFilter(DateFilter::newMonthFilter());
    }
    void TearDown() override
    {
        lease.reset();
        // The navigator is a child of host and is deleted with it, pages included. The event pump
        // that follows lets pending deletions run while the routes and texts still exist.
        host.reset();
        pumpEvents(5);
        NamedRoutes::resetForTest();
        texts.reset();
        PresenterFixture::TearDown();
    }

    void putBook(qint64 id, const char *name, int members)
    {
        putRow(QStringLiteral("user_book2"),
            Json { { "bookid", id }, { "userid", uid.toStdString() }, { "name", name }, { "visible", 1 },
                { "membercount", members }, { "config", "null" } });
    }

    // Shows `page` as the navigator's first page.
    template<typename W> W *showPage(W *page)
    {
        nav->pushPage(page, QStringLiteral("/"));
        nav->show();
        pumpEvents(20);
        return page;
    }

    // Searches below host unless another widget is given, and returns null when nothing matches.
    template<typename W = QWidget> W *find(const QString &name, QWidget *in = nullptr) const
    {
        return (in ? in : host.get())->findChild<W *>(name);
    }

    // A failed assertion here leaves only this helper, not the calling test, which goes on with
    // its next line.
    static void tap(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        pumpEvents(5);
    }

    std::unique_ptr<TextStateGuard> texts;
    std::unique_ptr<QWidget> host;
    Navigator *nav = nullptr;
    std::unique_ptr<StatFilterProviders::Lease> lease;
};
