#pragma once

#include "ui/navigator/nav_host.h"

#include <QTest>
#include <gtest/gtest.h>

// A window with a navigator and a home page to open sheets and dialogs from.
class KitFixture : public NavHost<::testing::Test> {
protected:
    KitFixture()
    {
        hostSize = QSize(800, 600);
        appRoutes = false;
    }
    void resizeWindow(QSize s)
    {
        hostSize = s;
        host->resize(s);
        nav->setGeometry(QRect(QPoint(0, 0), s));
    }
    void tap(QWidget *w, QPoint at = {})
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }
    // A tap on the scrim, away from any panel.
    void tapScrim() { QTest::mouseClick(nav->top(), Qt::LeftButton, {}, QPoint(5, 5)); }
};
