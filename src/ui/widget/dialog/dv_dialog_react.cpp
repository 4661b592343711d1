/*
 * Builds and sizes a confirm dialog: title, optional message and a row with cancel and action
 * buttons, or a bare frame around the caller's content. The constructor lays it all out once from
 * the options; sizeHint then fits that layout to the navigator's size with the help of the limit
 * and inset functions. A tap on a button closes the enclosing route and then runs the callback.
 * showDialogReact hands the dialog to the overlay and resumes when the overlay's task completes.
 */
#include "ui/widget/dialog/dv_dialog_react.h"

#include "generated/l10n/s/common.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/v2/styles/kit_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// A 1000 by 800 window gives 500 by 600. At 500 wide, half would be 250, so the floor of 300
// applies.
DialogReactLimits dialogReactLimits(QSizeF window)
{
    DialogReactLimits l;
    l.maxWidth = std::max(0.5 * window.width(), 300.0);
    const double h = 0.75 * window.height();
    // A zero or negative height leaves maxHeight empty, and sizeHint uses that to choose both its
    // width rule and its height cap.
    if (h > 0)
        l.maxHeight = h;
    return l;
}

QMargins dialogReactInsetPadding(QSizeF window)
{
    // Room kept free between dialog and window edge. sizeHint subtracts both sides: 80 of the
    // width normally, 48 on a small phone, and 48 of the height in both cases.
    return Responsive::isSmallPhone(window) ? QMargins(24, 24, 24, 24) : QMargins(40, 24, 40, 24);
}

QColor dialogReactBackground()
{
    return currentTheme().color(ColorRole::DialogFrameBg);
}

namespace {
// Keeps its colours as functions of the theme and evaluates them in paintEvent, so a repaint after
// a theme change picks up the new ones.
class ReactButton : public DVTappable {
public:
    ReactButton(QString text, ThemeColor bg, ThemeColor fg, std::function<void()> onTap)
        : _text(std::move(text))
        , _bg(std::move(bg))
        , _fg(std::move(fg))
    {
        setAccessibleName(_text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The callback is copied to the stack, so it stays callable even if closing the route
        // destroys this button and the lambda stored in it. For the same reason nothing here may
        // touch members after closeRouteOf.
        setOnTap([this, onTap = std::move(onTap)] {
            // Closed first, so a callback that opens a page opens it below.
            const auto cb = onTap;
            closeRouteOf(this);
            if (cb)
                cb();
        });
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // 32 and 12 are twice the 16 and 6 that paintEvent insets the text by; change them
        // together or the label gets clipped.
        return { fm.horizontalAdvance(_text) + 32, fm.height() + 12 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), KitStyles::kButtonRadius, KitStyles::kButtonRadius);
        p.fillPath(path, _bg(theme));
        p.setPen(_fg(theme));
        p.drawText(rect().adjusted(16, 6, -16, -6), Qt::AlignCenter, _text);
    }

private:
    QString _text;
    ThemeColor _bg, _fg;
};

ThemeColor hintAt(double opacity)
{
    return
        [opacity](const AppTheme &theme) { return colorWithOpacity(theme.color(ColorRole::Hint), opacity); };
}
} // namespace

QWidget *DVDialogReact::buildActionButton(
    const QString &text, QColor background, QColor textColor, std::function<void()> onTap)
{
    auto *b = new ReactButton(text, fixedColor(background), fixedColor(textColor), std::move(onTap));
    b->setObjectName(QStringLiteral("dv_dialog_action_button"));
    return b;
}

// value_or tests presence, not content: a cancelText that is set but empty is shown as it is.
QWidget *DVDialogReact::buildCancelButton(std::function<void()> onCancel, std::optional<QString> cancelText)
{
    auto *b = new ReactButton(cancelText.value_or(S::common_cancel()), hintAt(0.1),
        roleColor(ColorRole::Hint), std::move(onCancel));
    b->setObjectName(QStringLiteral("dv_dialog_cancel_button"));
    return b;
}

DVDialogReact::DVDialogReact(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("dv_dialog_react"));
    const AppTheme &theme = currentTheme();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(_o.padding);
    outer->setSpacing(0);
    // Content wins over the other parts: this branch returns before title, message and buttons are
    // built, so their options and callbacks go unused.
    if (_o.content) {
        _o.content->setParent(this);
        outer->addWidget(_o.content);
        return;
    }
    QWidget *title = _o.titleWidget;
    if (!title) {
        auto *label = new QLabel(_o.title.value_or(S::common_tips()), this);
        label->setObjectName(QStringLiteral("dv_dialog_title"));
        QFont f = theme.font(TextRole::BodyLarge);
        f.setWeight(QFont::Bold);
        label->setFont(f);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // The gap below the title belongs to this label, because the outer spacing is 0. A
        // caller's titleWidget has to bring its own.
        label->setContentsMargins(0, 0, 0, 12);
        title = label;
    }
    title->setParent(this);
    outer->addWidget(title);
    QWidget *message = _o.messageWidget;
    // Unlike the title, the message has no fallback text: without widget and string the row is
    // left out.
    if (!message && _o.message) {
        auto *label = new QLabel(*_o.message, this);
        label->setObjectName(QStringLiteral("dv_dialog_message"));
        label->setWordWrap(true);
        // Shows characters such as < literally; the default format would let Qt read some messages
        // as rich text.
        label->setTextFormat(Qt::PlainText);
        message = label;
    }
    if (message) {
        message->setParent(this);
        outer->addWidget(message);
    }
    if (_o.withAction || _o.withCancel)
        outer->addSpacing(24);
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    // Both buttons have stretch 1, so they share what the gap leaves: a row of 300 gives (300 -
    // 12) / 2 = 144 each. A single button fills the row.
    if (_o.withCancel)
        row->addWidget(buildCancelButton(_o.onCancel, _o.cancelText), 1);
    if (_o.withCancel && _o.withAction)
        row->addSpacing(12);
    if (_o.withAction) {
        auto *action = new ReactButton(_o.actionText.value_or(S::common_confirm()),
            _o.actionColor ? fixedColor(*_o.actionColor) : roleColor(ColorRole::Secondary),
            roleColor(ColorRole::OnAccentV2), _o.onAction);
        action->setObjectName(QStringLiteral("dv_dialog_action_button"));
        row->addWidget(action, 1);
    }
    outer->addLayout(row);
}

QSizeF DVDialogReact::windowSize() const
{
    // Until the dialog sits inside a navigator the fallback of 800 by 600 applies, so a size hint
    // asked for earlier can differ from a later one.
    if (Navigator *nav = Navigator::of(this); nav && nav->isAncestorOf(this))
        return QSizeF(nav->size());
    return QSizeF(800, 600);
}

QSize DVDialogReact::sizeHint() const
{
    const QSizeF window = windowSize();
    const DialogReactLimits lim = dialogReactLimits(window);
    const QMargins inset = _o.insetPadding.value_or(dialogReactInsetPadding(window));
    const QMargins pad = _o.padding;
    // The layout's hint includes the padding, so it comes off before the cap and goes back on
    // after. With padding 24 on both sides, a hint of 700 in a 1000 by 800 window is a body of
    // 652, capped to 500, then 548 in all, under the 920 the insets allow.
    double bodyW = layout()->sizeHint().width() - pad.left() - pad.right();
    bodyW = lim.maxHeight ? std::min(bodyW, lim.maxWidth) : lim.maxWidth;
    double w = bodyW + pad.left() + pad.right();
    w = std::min(w, window.width() - inset.left() - inset.right());
    // Wrapped labels grow taller as they get narrower, so the width must be final before the
    // height is asked for.
    double h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(int(w))
                                             : layout()->sizeHint().height();
    if (lim.maxHeight)
        h = std::min(h, *lim.maxHeight + pad.top() + pad.bottom());
    h = std::min(h, window.height() - inset.top() - inset.bottom());
    // In a tiny window the insets can exceed the space: height 0 less 48 is -48, which is raised
    // to 0 here.
    return { int(std::floor(std::max(0.0, w))), int(std::floor(std::max(0.0, h))) };
}

void DVDialogReact::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), KitStyles::kDialogRadius, KitStyles::kDialogRadius);
    p.fillPath(path, dialogReactBackground());
}

QCoro::Task<> showDialogReact(
    QWidget *context, DVDialogReact *dialog, bool barrierDismissible, QString routeName)
{
    OverlayOptions o;
    o.routeName = routeName;
    o.dismissible = barrierDismissible;
    o.contentPaintsPanel = true;
    co_await showOverlay(context, OverlayKind::Dialog, dialog, o);
}
