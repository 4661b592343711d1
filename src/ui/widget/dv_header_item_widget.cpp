/*
 * Lays out a header cell once in its constructor: a centred title row, with a painted information
 * mark when tips has a value, above a centred value label. The labels get their colours as theme
 * functions, while the mark looks its colour up at each paint.
 */
#include "ui/widget/dv_header_item_widget.h"

#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The outlined information icon, in the body-small colour.
class InfoIcon : public QWidget {
public:
    explicit InfoIcon(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor c = currentTheme().text(TextRole::BodySmall).color;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c, 1.4));
        // The ring ends at 14.5, and half of the 1.4 pen takes it to 15.2, inside the fixed 16.
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        // The round cap turns the single point below into a dot.
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 7.2), QPointF(8, 11.5));
        p.drawPoint(QPointF(8, 4.8));
    }
};
} // namespace

HeaderItemWidget::HeaderItemWidget(const QString &title, const QVariant &value,
    std::optional<TextStyle> valueStyle, std::optional<QString> tips, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout();
    row->setSpacing(2);
    row->addStretch(1);
    row->addWidget(
        themedLabel(title, textStyleOf(TextRole::BodySmall), textRoleColor(TextRole::BodySmall), this));
    if (tips) {
        _info = new InfoIcon(this);
        row->addWidget(_info);
    }
    row->addStretch(1);
    column->addLayout(row);
    // A caller's style sets the font, but its colour counts only when valid; otherwise the value
    // takes the body medium colour.
    const TextStyle style = valueStyle.value_or(buildMoneyBoldText());
    _value = themedLabel(value.toString(), style,
        valueStyle && valueStyle->color.isValid() ? fixedColor(valueStyle->color)
                                                  : textRoleColor(TextRole::BodyMedium),
        this);
    _value->setAlignment(Qt::AlignCenter);
    column->addWidget(_value);
}
