#include "ui/widget/tipssheet/simple_sheet_header_widget.h"

#include "ui/navigator/navigator.h"

#include <QPointer>

SimpleSheetHeaderWidget::SimpleSheetHeaderWidget(
    QString title, std::optional<QString> subTitle, QWidget *parent)
    : SheetTitleWidget(std::move(title), std::move(subTitle), { closeAction() }, parent)
{
    setObjectName(QStringLiteral("simple_sheet_header"));
}

ListSheetAction SimpleSheetHeaderWidget::closeAction()
{
    auto *button = new SheetCloseCircleButton({});
    QPointer<SheetCloseCircleButton> guard = button;
    button->setOnTap([guard] {
        if (!guard)
            return;
        if (Navigator *nav = Navigator::of(guard))
            nav->pop();
    });
    ListSheetAction a;
    a.widget = button;
    return a;
}
