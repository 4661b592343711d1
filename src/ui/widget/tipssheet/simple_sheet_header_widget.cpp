/*
 * Builds a sheet title row whose single action is a close button that pops the navigator found
 * from that button.
 */
#include "ui/widget/tipssheet/simple_sheet_header_widget.h"

#include "generated/l10n/s.h"
#include "ui/navigator/navigator.h"
#include "ui/widget/button/bottom_sheet_close_button.h"

#include <QPointer>

SimpleSheetHeaderWidget::SimpleSheetHeaderWidget(
    QString title, std::optional<QString> subTitle, QWidget *parent)
    : SheetTitleWidget(std::move(title), std::move(subTitle), { closeAction() }, parent)
{
    setObjectName(QStringLiteral("simple_sheet_header"));
}

ActionItem SimpleSheetHeaderWidget::closeAction()
{
    // Runs while the base class is being constructed, so it is static and the button has no parent
    // yet; the navigator is therefore looked up on tap.
    auto *button = new BottomSheetCloseButton({}, QStringLiteral("bottom_sheet_close_button"));
    button->setToolTip(S::common_close());
    QPointer<BottomSheetCloseButton> guard = button;
    button->setOnTap([guard] {
        if (!guard)
            return;
        if (Navigator *nav = Navigator::of(guard))
            nav->pop();
    });
    ActionItem a;
    a.widget = button;
    return a;
}
