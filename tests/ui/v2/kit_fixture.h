#pragma once

#include "support/await.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// A window with a navigator and a home page to open sheets and dialogs from.
class KitFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeState::instance().setThemeId(kThemeIdLight);
        host = std::make_unique<QWidget>();
        host->resize(size);
        nav = new Navigator(host.get());
        nav->setGeometry(QRect(QPoint(0, 0), size));
        home = new QWidget();
        nav->pushPage(home, "/");
        host->show();
    }
    void TearDown() override
    {
        host.reset();
        pumpEvents(5);
    }
    void resizeWindow(QSize s)
    {
        size = s;
        host->resize(s);
        nav->setGeometry(QRect(QPoint(0, 0), s));
    }
    template<typename T = QWidget> T *find(const QString &name) const { return nav->findChild<T *>(name); }
    void tap(QWidget *w, QPoint at = {})
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }
    // A tap on the scrim, away from any panel.
    void tapScrim() { QTest::mouseClick(nav->top(), Qt::LeftButton, {}, QPoint(5, 5)); }

    QSize size { 800, 600 };
    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    QWidget *home = nullptr;
};
