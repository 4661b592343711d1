#pragma once

#include "book/book_manager.h"
#include "common/time/local_date.h"
#include "core/functions.h"
#include "support/scoped_clock.h"
#include "support/scoped_time_zone.h"
#include "support/session_reset.h"
#include "ui/base/dv_tappable.h"
#include "ui/v2/kit_fixture.h"

#include <QLocale>
#include <QTest>

#include <memory>

// The period pickers in a window, in Berlin time on 14 March 2026, with
// English texts and toasts recorded.
class PeriodPickerFixture : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        clock = std::make_unique<ScopedManualClock>(localSeconds(2026, 3, 14, 12) * 1000);
        setToastSink([this](const ToastRequest &r) { toasts << r.text; });
    }
    void TearDown() override
    {
        setToastSink(nullptr);
        clock.reset();
        BookManager::resetForTest();
        QLocale::setDefault(savedLocale);
        KitFixture::TearDown();
    }

    // Lays `w` out on the home page at that width and shows it.
    template<typename W> W *place(W *w, int width = 400)
    {
        w->setParent(home);
        w->setGeometry(0, 0, width, std::max(w->sizeHint().height(), w->minimumHeight()));
        w->show();
        pumpEvents(1);
        return w;
    }

    // The current book with that range (none: no configuration), held for a
    // signed-in user.
    void holdBook(std::optional<QString> range, const QString &user = QStringLiteral("u-1"))
    {
        useSessionUser(user);
        Book book(7, user);
        if (range)
            book.config = BookConfig(range);
        ASSERT_TRUE(bookManager().switchBook(book, false));
    }

    void press(QWidget *focus, Qt::Key key)
    {
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
        pumpEvents(1);
    }
    QWidget *focused() const { return QApplication::focusWidget(); }

    ScopedTimeZone zone { kBerlinTz };
    std::unique_ptr<ScopedManualClock> clock;
    QStringList toasts;
    QLocale savedLocale;
};

inline QString periodText(const DateFilter &f)
{
    if (f.isAll())
        return QStringLiteral("all");
    if (f.start && f.end)
        return f.start->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("~")
            + f.end->toString(QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral("%1/%2").arg(f.year).arg(f.month);
}
