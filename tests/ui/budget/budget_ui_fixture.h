#pragma once

#include "core/budget/budget_db_fixture.h"
#include "ui/base/animations.h"
#include "ui/navigator/nav_host.h"
#include "utils/money/dv_money_formatter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

// A window with a navigator over a scratch database, the budget stand-in
// and the app's routes, for driving pages with real input events.
template<typename Base> class UiHost : public NavHost<Base> {
protected:
    void SetUp() override
    {
        NavHost<Base>::SetUp();
        // Money fields read the platform's separators, as the app's start-up sets them.
        DVMoneyFormatter::initFromNative();
    }
    void TearDown() override
    {
        DVMoneyFormatter::resetForTest();
        NavHost<Base>::TearDown();
    }

    // Types into the text field of the dialog on top and confirms with Enter.
    void answerDialog(const QString &text)
    {
        QLineEdit *edit = nullptr;
        ASSERT_TRUE(this->waitFor([&] {
            const auto edits = this->nav->template findChildren<QLineEdit *>();
            for (QLineEdit *e : edits)
                if (e->isVisible() && e->window() == this->host.get())
                    edit = e;
            return edit != nullptr;
        }));
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QPointer<QLineEdit> held = edit;
        QTest::keyClick(edit, Qt::Key_Return);
        // Enter answers and closes the dialog.
        ASSERT_TRUE(this->waitFor([&] { return !held || !held->isVisible(); }));
    }
};
