/*
 * Gives date and time picker tests a real window: SetUp() builds it, hold() places the picker,
 * shows the window and activates it, and TearDown() destroys it. Keys belong after hold(), since
 * the window has no focus before that.
 */
#pragma once

#include "support/await.h"
#include "ui/theme/theme_state.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

// An active window holding one picker, so keyboard focus behaves as on a
// desktop.
class PickerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeState::instance().setThemeId(kThemeIdLight);
        window = std::make_unique<QWidget>();
        window->resize(420, 520);
        layout = new QVBoxLayout(window.get());
    }
    void TearDown() override
    {
        // Deletes the window with the pickers still parented to it, then lets pending events run.
        window.reset();
        pumpEvents(5);
    }
    template<typename T> T *hold(T *picker)
    {
        layout->addWidget(picker);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        pumpEvents(5);
        return picker;
    }
    void keys(QWidget *to, std::initializer_list<Qt::Key> list)
    {
        for (Qt::Key k : list)
            QTest::keyClick(to, k);
    }

    static QWidget *findChildOrFail(QWidget *in, const char *name)
    {
        auto *w = in->findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        // A missing child fails the test but yields the parent, so callers never use null.
        return w ? w : in;
    }

    std::unique_ptr<QWidget> window;
    QVBoxLayout *layout = nullptr;
};
