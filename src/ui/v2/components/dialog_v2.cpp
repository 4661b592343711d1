#include "ui/v2/components/dialog_v2.h"

#include "generated/l10n/s/common.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "utils/grapheme_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

DialogV2Style dialogV2Style()
{
    const AppTheme &theme = currentTheme();
    DialogV2Style s;
    s.card = theme.color(ColorRole::RaisedCardV2);
    s.hairline = theme.color(ColorRole::StrongDividerV2);
    return s;
}

void paintDialogV2ButtonBar(QPainter &p, const QRectF &bar, bool split, const QColor &hairline)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Hairlines of 0.5 thickness, centred in a box of 1 (across) and 1.5
    // (between the halves).
    QColor c = hairline;
    p.fillRect(QRectF(bar.left(), bar.top() + 0.25, bar.width(), 0.5), c);
    if (split) {
        const double x = bar.left() + (bar.width() - 1.5) / 2 + 0.5;
        p.fillRect(QRectF(x, bar.top() + 1, 0.5, bar.height() - 1), c);
    }
    p.restore();
}

DialogV2TextButton::DialogV2TextButton(
    QString text, TextStyle style, std::function<void()> onTap, QWidget *parent, ThemeColor color)
    : DVTappable(parent)
    , _text(std::move(text))
    , _style(std::move(style))
    , _color(std::move(color))
{
    setAccessibleName(_text);
    setMinimumHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEnabled(static_cast<bool>(onTap));
    setOnTap(std::move(onTap));
}

TextStyle DialogV2TextButton::style() const
{
    TextStyle s = _style;
    if (_color)
        s.color = _color(currentTheme());
    return s;
}

void DialogV2TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const TextStyle s = style();
    p.setFont(s.font());
    p.setPen(s.color);
    p.drawText(rect(), Qt::AlignCenter, _text);
}

namespace {
class DialogV2ButtonBar : public QWidget {
public:
    explicit DialogV2ButtonBar(bool split)
        : _split(split)
    {
        setObjectName(QStringLiteral("dialog_v2_button_bar"));
        auto *row = new QHBoxLayout(this);
        // 1 for the hairline across, 1.5 between the halves.
        row->setContentsMargins(0, 1, 0, 0);
        row->setSpacing(0);
        setFixedHeight(53);
    }
    void addButton(QWidget *button, bool withDivider)
    {
        auto *row = static_cast<QHBoxLayout *>(layout());
        if (withDivider)
            row->addSpacing(2);
        row->addWidget(button, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintDialogV2ButtonBar(p, QRectF(rect()), _split, dialogV2Style().hairline);
    }

private:
    bool _split;
};
// Esc that nothing inside took is the cancel button of a dialog that has one.
class EscapeCancels : public QObject {
public:
    EscapeCancels(QWidget *dialog, std::function<bool()> hasCancel, std::function<void()> cancel)
        : QObject(dialog)
        , _hasCancel(std::move(hasCancel))
        , _cancel(std::move(cancel))
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && watched == parent()) {
            auto *key = static_cast<QKeyEvent *>(e);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && _hasCancel()) {
                _cancel();
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<bool()> _hasCancel;
    std::function<void()> _cancel;
};
} // namespace

DVDialogV2::DVDialogV2(DVDialogV2Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("dv_dialog_v2"));
    _card = this;
    new EscapeCancels(
        this, [this] { return showsCancel(); }, [this] { cancel(); });
    const AppTheme &theme = currentTheme();
    const TextStyle body = theme.text(TextRole::BodyMedium);
    setFont(body.font());
    bindThemePalette(this,
        { { QPalette::WindowText, textRoleColor(TextRole::BodyMedium) },
            { QPalette::Text, textRoleColor(TextRole::BodyMedium) } });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *block = new QVBoxLayout();
    block->setContentsMargins(26, 0, 26, 0);
    block->setSpacing(0);
    if (!_o.hideTitle)
        block->addSpacing(22);
    if (!_o.hideTitle && !_o.title.isEmpty()) {
        auto *title = new QLabel(_o.title, this);
        title->setObjectName(QStringLiteral("dialog_v2_title"));
        const TextStyle ts = theme.text(TextRole::TitleLarge);
        title->setFont(ts.font());
        bindThemePalette(title, { { QPalette::WindowText, textRoleColor(TextRole::TitleLarge) } });
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        block->addWidget(title);
    }
    block->addSpacing(20);
    if (_o.content) {
        _o.content->setParent(this);
        block->addWidget(_o.content, 1);
    }
    block->addSpacing(22);
    column->addLayout(block, 1);

    const bool split = showsCancel();
    auto *bar = new DialogV2ButtonBar(split);
    const TextStyle large = theme.text(TextRole::BodyLarge);
    if (split) {
        _cancel = new DialogV2TextButton(
            _o.cancelText.value_or(S::common_cancel()), large, [this] { cancel(); }, bar,
            textRoleColor(TextRole::BodyLarge));
        _cancel->setObjectName(QStringLiteral("dialog_v2_cancel_button"));
        bar->addButton(_cancel, false);
    }
    TextStyle confirmStyle = large;
    ThemeColor confirmColor = _o.isDanger ? roleColor(ColorRole::Error) : textRoleColor(TextRole::BodyLarge);
    if (!_o.isDanger && split)
        confirmStyle.weight = 700;
    const QString confirmLabel
        = _o.confirmText.value_or(_o.withCancel ? S::common_confirm() : S::common_close());
    _confirm = new DialogV2TextButton(
        confirmLabel, confirmStyle, [this] { confirm(); }, bar, confirmColor);
    _confirm->setObjectName(QStringLiteral("confirm_delete_button"));
    bar->addButton(_confirm, split);
    column->addWidget(bar);
    // Focus given to a dialog without fields of its own lands on its confirm
    // button, so Enter confirms and Tab reaches cancel; a question whose
    // confirm destroys something starts on cancel, so Enter keeps it.
    const auto fields = _o.content ? _o.content->findChildren<QWidget *>() : QList<QWidget *>();
    const bool hasField = std::any_of(fields.begin(), fields.end(), [](const QWidget *w) {
        return w->focusPolicy() & Qt::TabFocus;
    }) || (_o.content && (_o.content->focusPolicy() & Qt::TabFocus));
    if (!hasField)
        setFocusProxy(
            (_o.focusCancel || _o.isDanger) && _cancel ? static_cast<QWidget *>(_cancel) : _confirm);
    // Enter answers the focused button: it is marked however the dialog opened.
    _confirm->setRingWhenFocused(true);
    if (_cancel)
        _cancel->setRingWhenFocused(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

bool DVDialogV2::showsCancel() const
{
    return _o.withCancel || (_o.cancelText && !_o.cancelText->isEmpty());
}

void DVDialogV2::close(const QVariant &result)
{
    closeRouteOf(this, result);
}

void DVDialogV2::confirm()
{
    QPointer<DVDialogV2> self = this;
    // Copied first: closing may delete the dialog before the callback runs.
    const auto onConfirm = _o.onConfirm;
    if (!_o.keepDialogIfConfirm)
        close();
    if (onConfirm)
        onConfirm();
}

void DVDialogV2::cancel()
{
    if (_o.onCancel) {
        _o.onCancel();
        return;
    }
    close();
}

double DVDialogV2::cardWidth(double available) const
{
    return std::max(0.0, std::min(420.0, available - 2 * 42.0));
}

QSize DVDialogV2::sizeHint() const
{
    double available = 800;
    if (Navigator *nav = Navigator::of(this); nav && nav->isAncestorOf(this))
        available = nav->width();
    const int w = int(std::floor(cardWidth(available)));
    return { w, heightForWidth(w) };
}

int DVDialogV2::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void DVDialogV2::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
}

void DVDialogV2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DialogV2Style style = dialogV2Style();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), style.radius, style.radius);
    p.fillPath(path, style.card);
}

void DVDialogV2::mousePressEvent(QMouseEvent *e)
{
    // Taps on non-interactive parts of the card count as taps on the page.
    _pressOutside = e->button() == Qt::LeftButton;
    e->accept();
}

void DVDialogV2::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const bool tap = _pressOutside && rect().contains(e->position().toPoint());
    _pressOutside = false;
    if (tap && _o.dismissible)
        close();
}

Qt::Alignment DVDialogV2::textAlignFor(const QString &message)
{
    return graphemeLength(message) > 15 ? Qt::AlignLeft : Qt::AlignHCenter;
}

DVDialogV2 *DVDialogV2::text(const QString &message, const QString &title, TextOptions o)
{
    auto *label = new QLabel(message);
    label->setObjectName(QStringLiteral("dialog_v2_message"));
    label->setWordWrap(true);
    label->setAlignment(o.textAlign.value_or(textAlignFor(message)) | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    DVDialogV2Options d;
    d.title = title;
    d.content = label;
    d.cancelText = o.cancelText;
    d.confirmText = o.confirmText;
    d.dismissible = o.dismissible;
    d.isDanger = o.isDanger;
    d.onCancel = o.onCancel;
    d.onConfirm = o.onConfirm;
    d.withCancel = o.withCancel;
    d.focusCancel = o.focusCancel;
    return new DVDialogV2(std::move(d));
}

DVDialogV2 *DVDialogV2::input(InputOptions o)
{
    DVInputV2Options in;
    in.controller = o.controller;
    in.placeholder = o.placeholder;
    in.maxLength = o.maxLength;
    in.showCounter = false;
    in.autofocus = true;
    in.keyboardType = o.keyboardType.value_or(KeyboardType::text);
    in.inputFormatters = o.inputFormatters;
    in.textAlign = Qt::AlignHCenter;
    // Enter is the confirm button: it applies and closes, unless the dialog
    // is one that stays on confirm.
    auto held = std::make_shared<QPointer<DVDialogV2>>();
    in.onSubmitted = [held](const QString &) {
        if (*held)
            (*held)->confirm();
    };
    auto *field = new DVInputV2(std::move(in));
    DVDialogV2Options d;
    d.title = o.title;
    d.content = field;
    d.cancelText = o.cancelText;
    d.confirmText = o.confirmText;
    d.onCancel = o.onCancel;
    d.onConfirm = o.onConfirm;
    d.keepDialogIfConfirm = o.keepDialogIfConfirm;
    d.dismissible = false;
    auto *dialog = new DVDialogV2(std::move(d));
    *held = dialog;
    return dialog;
}

QCoro::Task<QVariant> DVDialogV2::show(QWidget *context, DVDialogV2 *dialog, QString routeName)
{
    OverlayOptions o;
    o.routeName = routeName.isEmpty() ? QStringLiteral("dialog_v2") : routeName;
    o.dismissible = dialog->options().dismissible;
    o.contentPaintsPanel = true; // the card paints itself
    co_return co_await showOverlay(context, OverlayKind::Dialog, dialog, o);
}
