#include "ui/widget/label/chip_labels.h"

#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/option_row_styles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

QSize chipSize(const ChipLook &look, const QString &text)
{
    const QFontMetricsF fm(look.font);
    return { int(std::ceil(fm.horizontalAdvance(text))) + look.padding.left() + look.padding.right(),
        int(std::ceil(fm.height())) + look.padding.top() + look.padding.bottom() };
}

void paintChip(QPainter &p, const QRectF &rect, const ChipLook &look, const QString &text)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(look.fill);
    const double r = std::min(look.radius, rect.height() / 2);
    p.drawRoundedRect(rect, r, r);
    p.setFont(look.font);
    p.setPen(look.text);
    const QRectF inner = rect.marginsRemoved(QMarginsF(look.padding));
    const QString shown
        = look.elide ? QFontMetricsF(look.font).elidedText(text, Qt::ElideRight, inner.width()) : text;
    p.drawText(inner, Qt::AlignCenter, shown);
    p.restore();
}

ChipLabel::ChipLabel(QString text, QMargins margin, QWidget *parent)
    : QWidget(parent)
    , _text(std::move(text))
    , _margin(margin)
{
    setAccessibleName(_text);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QSize ChipLabel::sizeHint() const
{
    return chipSize(look(currentTheme()), _text).grownBy(_margin);
}

QSize ChipLabel::minimumSizeHint() const
{
    const ChipLook l = look(currentTheme());
    if (!l.elide)
        return sizeHint();
    return chipSize(l, QString()).grownBy(_margin);
}

void ChipLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintChip(p, QRectF(rect().marginsRemoved(_margin)), look(currentTheme()), _text);
}

DVLabelWidget::DVLabelWidget(const QString &text, double marginRight, bool normalSize, QWidget *parent)
    : ChipLabel(text, QMargins(0, 0, int(marginRight), 0), parent)
    , _normalSize(normalSize)
{
}

ChipLook DVLabelWidget::look(const AppTheme &theme) const
{
    const QColor hint = theme.color(ColorRole::Hint);
    TextStyle s = theme.text(TextRole::BodyMedium);
    if (!_normalSize)
        s.size = 10;
    s.weight = 400;
    return { colorWithOpacity(hint, OptionRowStyles::kTintOpacity), hint, 2, QMargins(2, 1, 2, 1), s.font(),
        true };
}

ColoredLabel::ColoredLabel(
    const QString &text, ThemeColor color, QMargins margin, TextStyle style, QWidget *parent)
    : ChipLabel(text, margin, parent)
    , _color(std::move(color))
    , _style(style)
{
}

ChipLook ColoredLabel::look(const AppTheme &theme) const
{
    const QColor text = _style.color.isValid() ? _style.color : theme.text(TextRole::BodyMedium).color;
    const CornerRadii corner = buildRoundCorner(false, false, 2);
    return { _color(theme), text, corner.topLeft, QMargins(3, 1, 3, 1), _style.font(), false };
}

StatusBadgeWidget::StatusBadgeWidget(const QString &text, ThemeColor color, QWidget *parent)
    : ChipLabel(QStringLiteral(" %1 ").arg(text), QMargins(), parent)
    , _color(std::move(color))
{
}

ChipLook StatusBadgeWidget::look(const AppTheme &theme) const
{
    return { _color(theme), theme.color(ColorRole::OnAccentV2), 24, QMargins(8, 4, 8, 4),
        TextStyle { 12, 400, {} }.font(), false };
}
