// no-unity
#include "ui/home/main_right_side.h"

#include "ui/goto/app_goto_actions.h"

#include <QVBoxLayout>

MainRightSide::MainRightSide(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("main_right_side"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _content = new PageNotAvailable(QStringLiteral("HomePageForPC"), this);
    if (auto *close = _content->findChild<QWidget *>(QStringLiteral("page_not_available_close")))
        close->hide();
    column->addWidget(_content);
}
