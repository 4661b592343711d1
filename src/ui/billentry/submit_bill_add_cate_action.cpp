#include "ui/billentry/submit_bill_add_cate_action.h"

#include "common/records/bill.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"

#include <QPainter>

SubmitBillAddCateAction::SubmitBillAddCateAction(QWidget *parent)
    : DVTappable(parent)
{
    setSemantics(QStringLiteral("category_manage_button"), S::category_manage());
    setToolTip(S::category_manage());
    setFocusPolicy(Qt::StrongFocus);
    setOnTap([this] { open(); });
}

void SubmitBillAddCateAction::setState(int billType, qint64 bookId)
{
    _billType = billType;
    _bookId = bookId;
    setVisible(billType != Bill::Transfer && billType != Bill::CreditRepay);
}

int SubmitBillAddCateAction::tabOf(int billType)
{
    return billType == Bill::Income ? 1 : 0;
}

void SubmitBillAddCateAction::open()
{
    if (!SessionContext::instance().signedIn()) {
        toast(S::manage_category_hint_for_not_login());
        return;
    }
    const QVariantMap args { { QStringLiteral("bookId"), _bookId },
        { QStringLiteral("tab"), tabOf(_billType) } };
    NamedRoutes::push(Routes::kCategoryManage, args, this);
}

void SubmitBillAddCateAction::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const QRectF box = QRectF(0, 0, 26, 26).translated(rect().center() - QPointF(13, 13));
    p.setPen(QPen(theme.color(ColorRole::MainText), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 5, 5);
    const QPointF c = box.center();
    p.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
    p.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
}
