/*
 * Switches the bottom panel between the inline form, the two rows, and nothing while the
 * full-height sheet is up. rebuild() derives that state from the shared selection and the sheet
 * flag; the class does not connect to the selection, so a change there shows only after rebuild()
 * is called. Both coroutines can outlive the panel, so they test a QPointer after each wait before
 * touching a member.
 */
#include "ui/baoxiao/baoxiao_action_panel.h"

#include "core/async/fire_and_forget.h"
#include "core/baoxiao/select_bill_notifier.h"
#include "generated/l10n/s.h"
#include "ui/baoxiao/boxiao_finish_sheet.h"
#include "ui/base/dv_tappable.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "utils/money/dv_money_formatter.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace baoxiao_panel {
// The title label is named from the id: "baoxiao_cancel" gives "baoxiao_cancel_title", the name
// rebuild() looks up when only the sum changes.
DVTappable *optionRow(const char *id, const QString &title, const QString &hint, QWidget *parent)
{
    auto *row = new DVTappable(parent);
    row->setSemantics(QString::fromLatin1(id), title);
    row->setMinimumHeight(60);
    auto *v = new QVBoxLayout(row);
    v->setContentsMargins(16, 8, 16, 8);
    v->setSpacing(2);
    auto *t = new QLabel(title, row);
    t->setObjectName(QString::fromLatin1(id) + QStringLiteral("_title"));
    QFont f = currentTheme().font(TextRole::TitleSmall);
    f.setBold(true);
    t->setFont(f);
    auto *h = new QLabel(hint, row);
    h->setFont(currentTheme().font(TextRole::BodySmall));
    v->addWidget(t);
    v->addWidget(h);
    return row;
}
} // namespace baoxiao_panel

BaoxiaoActionPanel::BaoxiaoActionPanel(Cancel onCancel, QWidget *parent)
    : QWidget(parent)
    , _onCancel(std::move(onCancel))
    , _selection(baoxiaoSelectProvider())
{
    setObjectName(QStringLiteral("baoxiao_action_panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuild();
}

void BaoxiaoActionPanel::rebuild()
{
    // An open sheet outranks the selection: form 2 matches neither branch below and leaves the
    // panel empty, even if the selection is cleared meanwhile.
    const int form = _sheetOpen ? 2 : _selection->anyReimbursed() ? 1 : 0;
    // With the form unchanged the widgets stay, so an inline form keeps its input and just the
    // cancel row's sum is rewritten. _form starts at -1, which makes the first call build.
    if (form == _form) {
        if (_cancel)
            _cancel->findChild<QLabel *>(QStringLiteral("baoxiao_cancel_title"))
                ->setText(S::baoxiao_cancel() + QStringLiteral("(")
                    + DVMoneyFormatter::format(_selection->totalEDMoney(), false, false)
                    + QStringLiteral(")"));
        return;
    }
    _form = form;
    // The inline form's input is lost when the panel switches forms.
    delete _finish;
    _finish = nullptr;
    delete _rows;
    _rows = nullptr;
    // Both rows are children of _rows and were deleted with it.
    _again = _cancel = nullptr;
    if (form == 0) {
        _finish = new BoxiaoFinishSheet(false, this);
        layout()->addWidget(_finish);
    } else if (form == 1) {
        _rows = new QWidget(this);
        auto *v = new QVBoxLayout(_rows);
        v->setContentsMargins(0, 0, 0, 12);
        v->setSpacing(0);
        _again
            = baoxiao_panel::optionRow("baoxiao_again", S::baoxiao_again(), S::baoxiao_again_hint(), _rows);
        _again->setOnTap([this] { fireAndForget(onNext(), "BaoxiaoActionPanel.onNext"); });
        _cancel = baoxiao_panel::optionRow("baoxiao_cancel",
            S::baoxiao_cancel() + QStringLiteral("(")
                + DVMoneyFormatter::format(_selection->totalEDMoney(), false, false) + QStringLiteral(")"),
            S::baoxiao_cancel_hint(), _rows);
        _cancel->setOnTap([this] { fireAndForget(onUnDo(), "BaoxiaoActionPanel.onUnDo"); });
        v->addWidget(_again);
        v->addWidget(_cancel);
        layout()->addWidget(_rows);
    }
    updateGeometry();
}

QSize BaoxiaoActionPanel::sizeHint() const
{
    if (_finish)
        return { 360, _finish->sizeHint().height() };
    if (_rows)
        return { 360, _rows->sizeHint().height() };
    return { 360, 0 };
}

QCoro::Task<> BaoxiaoActionPanel::onNext()
{
    QPointer<BaoxiaoActionPanel> self = this;
    // Set before rebuild() so the rows give way to the sheet, and cleared once it closes so the
    // selection decides again.
    _sheetOpen = true;
    rebuild();
    auto *sheet = new BoxiaoFinishSheet(true);
    OverlayOptions o;
    o.routeName = QStringLiteral("baoxiao_finish_sheet");
    o.sheetHeightRange = std::make_pair(0.9, 0.9);
    co_await showOverlay(this, OverlayKind::Sheet, sheet, o);
    if (!self)
        co_return;
    _sheetOpen = false;
    rebuild();
}

QCoro::Task<> BaoxiaoActionPanel::onUnDo()
{
    // One undo at a time: a second tap while the dialog or the cancellation
    // runs would confirm the same cancellation again.
    if (_undoing)
        co_return;
    _undoing = true;
    QPointer<BaoxiaoActionPanel> self = this;
    auto confirmed = std::make_shared<bool>(false);
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.isDanger = true;
    o.onConfirm = [confirmed] { *confirmed = true; };
    co_await DVDialogV2::show(this, DVDialogV2::text(S::baoxiao_undo_confirm_msg(), S::common_cancel(), o),
        QStringLiteral("baoxiao_undo_dialog"));
    if (!self)
        co_return;
    if (*confirmed && _onCancel) {
        // The callable is copied because a coroutine lambda keeps its captures in the callable
        // itself, and _onCancel would be destroyed with the panel during the wait.
        Cancel cancel = _onCancel;
        co_await cancel();
        if (!self)
            co_return;
    }
    _undoing = false;
}

void BaoxiaoActionPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::CardBgV2));
    // A 0.5 wide pen centred on y 0.25 covers 0 to 0.5, so the divider lies wholly inside the top
    // edge.
    p.setPen(QPen(themeColor(ColorRole::DividerV2), 0.5));
    p.drawLine(QPointF(0, 0.25), QPointF(width(), 0.25));
}
