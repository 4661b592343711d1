/*
 * Fills its whole area with one desktop home page, using a column layout without margins around
 * it.
 */
#include "ui/home/main_right_side.h"

#include "ui/home/pc/home_page_for_pc.h"

#include <QVBoxLayout>

MainRightSide::MainRightSide(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("main_right_side"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _content = new HomePageForPC(this);
    column->addWidget(_content);
}
