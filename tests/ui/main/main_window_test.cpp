#include "ui/main/main_window.h"

#include <gtest/gtest.h>

TEST(MainWindow, OpensTitledWithTheAppNameAndKeepsItsMinimumSize)
{
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Dovane");
    EXPECT_EQ(window.minimumSize(), QSize(400, 500));
    EXPECT_NE(window.findChild<QWidget *>("home_root"), nullptr);
}
