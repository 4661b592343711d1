/*
 * Lets the user choose between matching any and matching all of the filter's tags, with two joined
 * radio-style options beside a painted title. A tap on either option goes through choose, which
 * stores the mode, updates both checked states and calls the callback. The options draw themselves
 * from their own mode and checked state.
 */
#include "ui/tags/select/tag_filter_match_mode_widget.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kRadius = 8;
constexpr double kRadio = 14;
constexpr int kOptionHeight = 32;

QString labelOf(TagMatchMode mode)
{
    return mode == TagMatchMode::any ? S::tag_match_mode_any() : S::tag_match_mode_all();
}

// Shared by sizeHint and paintEvent, so the measured width belongs to the font that is drawn.
TextStyle optionText(const AppTheme &theme)
{
    return { theme.text(TextRole::BodySmall).size, 400, {} };
}

} // namespace

TagMatchModeOption::TagMatchModeOption(TagMatchMode mode, QWidget *parent)
    : DVTappable(parent)
    , _mode(mode)
{
    setCheckable(true);
    setSemantics(mode == TagMatchMode::any ? QStringLiteral("tag_match_mode_any")
                                           : QStringLiteral("tag_match_mode_all"),
        labelOf(mode));
}

// Adds up the layout used in paintEvent: 10 before the ring, 14 for the ring, 6 of gap, the text,
// 12 after it. A label 40 wide gives 82 by 32.
QSize TagMatchModeOption::sizeHint() const
{
    const QFontMetricsF fm(optionText(currentTheme()).font());
    return QSizeF(10 + kRadio + 6 + fm.horizontalAdvance(labelOf(_mode)) + 12, kOptionHeight).toSize();
}

void TagMatchModeOption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const bool on = isChecked();
    const QColor accent = theme.color(ColorRole::Secondary);
    QColor ground = on ? accent : theme.color(ColorRole::Canvas);
    if (on)
        ground.setAlphaF(0.15);
    const QColor fg = on ? accent : theme.color(ColorRole::Hint);
    // Rounded on the outer side only: the two options read as one control.
    const QRectF r(rect());
    QPainterPath shape;
    const bool left = _mode == TagMatchMode::any;
    shape.addRoundedRect(r, kRadius, kRadius);
    QPainterPath square;
    // Covers the inner half to square off its corners. At a width of 82 the left option fills x 41
    // to 82 and the right one 0 to 41.
    square.addRect(left ? r.adjusted(r.width() / 2, 0, 0, 0) : r.adjusted(0, 0, -r.width() / 2, 0));
    // The shapes are united before filling because the checked ground is translucent; two separate
    // fills would show a darker overlap.
    p.fillPath(shape.united(square), ground);
    const QRectF radio(10, (height() - kRadio) / 2.0, kRadio, kRadio);
    p.setPen(QPen(fg, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(radio);
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(fg);
        // The dot's radius is 14 * 0.25 = 3.5, half that of the ring.
        p.drawEllipse(radio.center(), kRadio * 0.25, kRadio * 0.25);
    }
    p.setFont(optionText(theme).font());
    p.setPen(fg);
    p.drawText(QRectF(radio.right() + 6, 0, width() - radio.right() - 6, height()),
        Qt::AlignLeft | Qt::AlignVCenter, labelOf(_mode));
}

TagFilterMatchModeWidget::TagFilterMatchModeWidget(
    TagMatchMode mode, std::function<void(TagMatchMode)> onChanged, QWidget *parent)
    : QWidget(parent)
    , _mode(mode)
    , _onChanged(std::move(onChanged))
    , _any(new TagMatchModeOption(TagMatchMode::any, this))
    , _all(new TagMatchModeOption(TagMatchMode::all, this))
{
    setObjectName(QStringLiteral("tag_filter_match_mode"));
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    // The stretch pushes the options to the right and leaves the left side free for the title
    // drawn in paintEvent.
    row->addStretch(1);
    row->addWidget(_any);
    row->addWidget(_all);
    _any->setOnTap([this] { choose(TagMatchMode::any); });
    _all->setOnTap([this] { choose(TagMatchMode::all); });
    // The first state is set directly rather than through choose, so that construction does not
    // call the callback.
    _any->setChecked(_mode == TagMatchMode::any);
    _all->setChecked(_mode == TagMatchMode::all);
}

// Both options are set on each call, which keeps exactly one checked. Choosing the current mode
// again still reports it.
void TagFilterMatchModeWidget::choose(TagMatchMode mode)
{
    _mode = mode;
    _any->setChecked(mode == TagMatchMode::any);
    _all->setChecked(mode == TagMatchMode::all);
    if (_onChanged)
        _onChanged(mode);
}

void TagFilterMatchModeWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &theme = currentTheme();
    TextStyle title = theme.text(TextRole::TitleMedium);
    title.weight = 700;
    p.setFont(title.font());
    p.setPen(title.color);
    p.drawText(QRectF(16, 0, width() / 2.0, height()), Qt::AlignLeft | Qt::AlignVCenter,
        S::tag_filter_combine_label());
}
