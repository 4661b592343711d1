/*
 * Assembles a simple choice dialog: a bold title, the caller's option rows and a closing cancel
 * row, stacked without gaps in a rounded frame. Option rows hand their callback to the tap
 * handling, and the cancel row's callback pops the navigator. Rows resolve their text style both
 * when measured and when painted, so the two agree and follow the current theme.
 * showSimpleOptionDialog builds the frame and awaits its overlay.
 */
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"

#include "generated/l10n/s/common.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_state.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

DVSimpleDialogTitle::DVSimpleDialogTitle(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dv_simple_dialog_title"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(12, 12, 12, 12);
    auto *label = new QLabel(title, this);
    QFont f = font();
    f.setWeight(QFont::Bold);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    l->addWidget(label);
}

void DVSimpleDialogTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintDivider(p, QRectF(rect()), currentTheme(), true, 0.5);
}

DVSimpleDialogOption::DVSimpleDialogOption(const QString &text, std::function<void()> onPressed,
    bool withDivider, std::optional<TextStyle> textStyle, QWidget *parent)
    : DVTappable(parent)
    , _text(text)
    , _style(std::move(textStyle))
    , _withDivider(withDivider)
{
    setAccessibleName(text);
    setFocusPolicy(Qt::TabFocus);
    setOnTap(std::move(onPressed));
}

TextStyle DVSimpleDialogOption::textStyle() const
{
    const AppTheme &theme = currentTheme();
    // A colour set through setTextColor wins, then the caller's style keeps its own, and a row
    // with neither gets the secondary colour.
    TextStyle s = _style.value_or(theme.text(TextRole::BodyMedium));
    if (_color)
        s.color = _color(theme);
    else if (!_style)
        s.color = theme.color(ColorRole::Secondary);
    return s;
}

QSize DVSimpleDialogOption::sizeHint() const
{
    const QFontMetrics fm(textStyle().font());
    // Matches the insets of 4 and 12 on both sides in paintEvent; keep them in step.
    return { fm.horizontalAdvance(_text) + 8, fm.height() + 24 };
}

void DVSimpleDialogOption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (_withDivider)
        paintDivider(p, QRectF(rect()), currentTheme(), true, 0.5);
    const TextStyle s = textStyle();
    p.setFont(s.font());
    p.setPen(s.color);
    p.drawText(rect().adjusted(4, 12, -4, -12), Qt::AlignCenter, _text);
}

DVSimpleDialogOptionCancel::DVSimpleDialogOptionCancel(QWidget *parent)
    : DVSimpleDialogOption(
        S::common_cancel(),
        [this] {
            Navigator *nav = Navigator::of(this);
            if (nav && nav->canPop())
                nav->pop();
        },
        false, std::nullopt, parent)
{
    // No style was passed, so the font stays body medium and just the colour changes.
    setTextColor(textRoleColor(TextRole::BodySmall));
    setObjectName(QStringLiteral("dv_simple_dialog_cancel"));
}

namespace {
class SimpleDialogFrame : public QWidget {
public:
    SimpleDialogFrame() { setObjectName(QStringLiteral("dv_simple_dialog")); }
    // Sets a floor for the width alone: a hint of 200 becomes 280, one of 340 stays.
    QSize sizeHint() const override { return QWidget::sizeHint().expandedTo(QSize(280, 0)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, themeColor(ColorRole::DialogBackground));
    }
};
} // namespace

QWidget *buildSimpleOptionDialog(const QString &title, const QList<DVSimpleDialogOption *> &options)
{
    auto *frame = new SimpleDialogFrame();
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(new DVSimpleDialogTitle(title, frame));
    // The frame becomes the parent and deletes the rows with itself, so pointers must not be null
    // or reused for a second dialog. An empty list still gives title and cancel row.
    for (auto *o : options) {
        o->setParent(frame);
        l->addWidget(o);
    }
    l->addWidget(new DVSimpleDialogOptionCancel(frame));
    return frame;
}

QCoro::Task<> showSimpleOptionDialog(
    QWidget *context, const QString &title, QList<DVSimpleDialogOption *> options)
{
    OverlayOptions o;
    o.routeName = QStringLiteral("dv_simple_dialog");
    o.dismissible = true;
    o.contentPaintsPanel = true;
    co_await showOverlay(context, OverlayKind::Dialog, buildSimpleOptionDialog(title, options), o);
}
