/*
 * Shows the session's base currency in a tappable row, with a guide link below, and carries out a
 * change of it. A tap runs choose(), which waits for the currency sheet and passes the picked
 * symbol to switchTo(); that asks for confirmation, shows a loading dialog while the presenter
 * makes the change and hands the outcome to the unreachable notice. The row reads the currency
 * from SessionContext and repaints on its signal, so no copy here can go stale. The widget may be
 * deleted during a wait, so the coroutines hold a QPointer to it and check it before using
 * members.
 */
#include "ui/currency/base_currency_widget.h"

#include "core/async/fire_and_forget.h"
#include "core/session/session_context.h"
#include "currency/base_currency_presenter.h"
#include "generated/l10n/s.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/currency/choose_currency_list_sheet.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/dovane_dialog.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int kRowHeight = 64;
constexpr int kPaddingH = 16;

class BaseCurrencyRow : public DVTappable {
public:
    BaseCurrencyRow(bool bold, QWidget *parent)
        : DVTappable(parent)
        , _bold(bold)
    {
        setSemantics(QStringLiteral("base_currency_row"), S::currency_base());
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(kRowHeight);
        // The code is only painted, so the accessible description has to be updated along with the
        // repaint. With `this` as context the connection ends with the row.
        connect(&SessionContext::instance(), &SessionContext::baseCurrencyChanged, this, [this] {
            setAccessibleDescription(SessionContext::instance().baseCurrency());
            update();
        });
        // The signal reports later changes only, so the first value is set here.
        setAccessibleDescription(SessionContext::instance().baseCurrency());
    }
    QSize sizeHint() const override { return { 360, kRowHeight }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintBaseCurrencyRow(p, rect(),
            { S::currency_base(), S::currency_base_hint(), SessionContext::instance().baseCurrency(),
                _bold });
        if (hasFocus()) {
            p.setPen(QPen(themeColor(ColorRole::AccentV2), 1));
            // A one-pixel outline extends a pixel beyond the rectangle's width and height, so
            // without the adjustment its right and bottom edges would be clipped.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    bool _bold;
};

class GuideLink : public DVTappable {
public:
    explicit GuideLink(QWidget *parent)
        : DVTappable(parent)
    {
        setSemantics(QStringLiteral("base_currency_guide"), S::currency_base_guide());
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override
    {
        return { QFontMetrics(font()).horizontalAdvance(S::currency_base_guide()) + 2 * kPaddingH, 28 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const TextStyle style { 12, 400, themeColor(ColorRole::AccentV2) };
        p.setFont(style.font());
        p.setPen(style.color);
        p.drawText(
            rect().adjusted(kPaddingH, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, S::currency_base_guide());
    }
};
} // namespace

void paintBaseCurrencyRow(QPainter &p, const QRect &rect, const BaseCurrencyRowData &row)
{
    const AppTheme &t = currentTheme();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect, cardBgColorV2(t));
    const TextStyle title { 15, row.boldTitle ? 700 : 400, primaryTextColorV2(t) };
    const TextStyle subtitle { 12, 400, tertiaryTextColorV2(t) };
    const TextStyle code { 15, 700, primaryTextColorV2(t) };
    const int arrowW = 12;
    // The row is laid out from the right: arrow, then code, then whatever is left for the texts.
    // The code is therefore measured before anything is placed.
    const int codeW = QFontMetrics(code.font()).horizontalAdvance(row.code);
    const int right = rect.right() - kPaddingH;
    p.setFont(code.font());
    p.setPen(code.color);
    p.drawText(
        QRect(right - arrowW - 4 - codeW, rect.top(), codeW, rect.height()), Qt::AlignVCenter, row.code);
    // The arrow is 5 wide and 10 high, centred in its 12-pixel column.
    const QPointF c(right - arrowW / 2.0, rect.center().y() + 0.5);
    QPainterPath arrow;
    arrow.moveTo(c.x() - 2.5, c.y() - 5);
    arrow.lineTo(c.x() + 2.5, c.y());
    arrow.lineTo(c.x() - 2.5, c.y() + 5);
    p.setPen(QPen(tertiaryTextColorV2(t), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);

    // In a row 360 wide starting at 0, `right` is 343. A code 30 wide then starts at 297, the
    // texts end at 285, and the text box is 269 wide.
    const int textRight = right - arrowW - 4 - codeW - 12;
    const QRect textBox(
        rect.left() + kPaddingH, rect.top(), textRight - rect.left() - kPaddingH, rect.height());
    // The title sits at the bottom of the upper half and the subtitle at the top of the lower one,
    // so the pair stays centred. At height 64 the title box is 0 to 32 and the subtitle box starts
    // at 34.
    const int half = rect.height() / 2;
    p.setFont(title.font());
    p.setPen(title.color);
    p.drawText(
        QRect(textBox.left(), rect.top(), textBox.width(), half), Qt::AlignLeft | Qt::AlignBottom, row.title);
    p.setFont(subtitle.font());
    p.setPen(subtitle.color);
    p.drawText(QRect(textBox.left(), rect.top() + half + 2, textBox.width(), half - 2),
        Qt::AlignLeft | Qt::AlignTop,
        QFontMetrics(subtitle.font()).elidedText(row.subtitle, Qt::ElideRight, textBox.width()));
    p.restore();
}

BaseCurrencyWidget::BaseCurrencyWidget(bool onManagePage, QWidget *parent)
    : QWidget(parent)
    , _onManagePage(onManagePage)
    , _row(new BaseCurrencyRow(onManagePage, this))
    , _guide(new GuideLink(this))
    , _presenter(new BaseCurrencyPresenter(this))
{
    setObjectName(QStringLiteral("base_currency_widget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_row);
    column->addWidget(_guide, 0, Qt::AlignLeft);
    _unreachable = new ServerUnreachableNotice(this, ServerUnreachableNotice::Kind::Write);
    column->addWidget(_unreachable);
    // The tap callback cannot wait, so the coroutine is started detached, with a name to identify
    // it.
    _row->setOnTap([this] { fireAndForget(choose(), "BaseCurrencyWidget.choose"); });
    _guide->setOnTap([this] { showGuide(); });
}

void BaseCurrencyWidget::showGuide()
{
    const QString items = QStringLiteral("1. ") + S::currency_base_guide_message1() + QStringLiteral("\n2. ")
        + S::currency_base_guide_message2() + QStringLiteral("\n3. ") + S::currency_base_guide_message3();
    DVDialogV2::TextOptions o;
    o.confirmText = S::common_i_see();
    // The lambda captures nothing and takes its values as parameters on purpose. Captures live in
    // the lambda object, which is gone at the end of this statement, while parameters are kept in
    // the coroutine's frame until the dialog closes.
    fireAndForget(
        [](QWidget *context, DVDialogV2 *dialog) -> QCoro::Task<> {
            co_await DVDialogV2::show(context, dialog, QStringLiteral("base_currency_guide_dialog"));
        }(this, DVDialogV2::text(items, S::currency_base(), o)),
        "BaseCurrencyWidget.showGuide");
}

QCoro::Task<> BaseCurrencyWidget::choose()
{
    QPointer<BaseCurrencyWidget> self = this;
    const std::optional<Currency> picked
        = co_await ChooseCurrencyListSheet::pick(this, S::currency_base_choose());
    // No pick means the sheet was dismissed, and the currency stays as it is.
    if (!self || !picked)
        co_return;
    co_await switchTo(picked->symbol);
}

// The code is taken by value so that it survives the waits below.
QCoro::Task<> BaseCurrencyWidget::switchTo(QString code)
{
    if (BaseCurrencyPresenter::isCurrent(code))
        co_return;
    QPointer<BaseCurrencyWidget> self = this;
    // Shared between the dialog's callback and this coroutine, so neither depends on the other's
    // lifetime. It stays false when the dialog ends in any way other than confirming.
    auto confirmed = std::make_shared<bool>(false);
    DVDialogV2::TextOptions o;
    o.withCancel = true;
    o.confirmText = S::currency_base_change_confirm();
    o.onConfirm = [confirmed] { *confirmed = true; };
    auto *dialog = DVDialogV2::text(S::currency_base_change_tips(), S::common_tips(), o);
    dialog->setObjectName(QStringLiteral("base_currency_change_dialog"));
    co_await DVDialogV2::show(this, dialog, QStringLiteral("base_currency_change_dialog"));
    if (!self || !*confirmed)
        co_return;

    // Closing the loading dialog by hand is remembered, so the answer never
    // closes another route in its place.
    auto open = std::make_shared<bool>(true);
    // Looked up before the wait, because the widget may be gone afterwards and could no longer
    // lead to its navigator.
    QPointer<Navigator> nav = Navigator::of(this);
    QPointer<Route> loading = showLoadingDialog(this, [open] { *open = false; });
    auto change = ServerUnreachableNotice::post([&] { return _presenter->changeTo(code); });
    const Done done = co_await std::move(change);
    // Does not depend on `self`: the loading dialog has to go even if this widget was deleted
    // meanwhile. The route is removed only if it was not closed by hand and both it and the
    // navigator still exist.
    if (*open && loading && nav)
        nav->removeRoute(loading);
    // The notice is a child of this widget, so it can be used only while the widget lives.
    if (self)
        _unreachable->showAfter(done);
}
