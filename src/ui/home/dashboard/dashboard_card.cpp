/*
 * Paints the themed background behind a column that callers fill with widgets, and builds the bold
 * one-line titles that go with it. Both widgets read the theme while painting, so a theme change
 * needs no stored colours to be renewed, just the repaint that each one requests for itself.
 */
#include "ui/home/dashboard/dashboard_card.h"

#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"

#include <QPainter>
#include <QVBoxLayout>

DashboardCard::DashboardCard(QWidget *parent, double radius, bool roundTopOnly)
    : QWidget(parent)
    , _radius(radius)
    , _topOnly(roundTopOnly)
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(12, 12, 12, 12);
    _column->setSpacing(0);
    // qOverload<> picks the update() without arguments from QWidget's overloads, which a bare
    // member pointer would leave ambiguous.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void DashboardCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    CardBgOptions o;
    o.cornerSize = _radius;
    o.onlyTop = _topOnly;
    paintCardBg(p, QRectF(rect()), buildCardBg(currentTheme(), o));
}

namespace dashboard_card_detail {
class TitleText : public QWidget {
public:
    TitleText(const QString &text, QWidget *parent)
        : QWidget(parent)
        , _text(text)
    {
        setAccessibleName(text);
        // The height is set once from the title font's metrics with 2 pixels to spare; the width
        // is left to the layout.
        setFixedHeight(QFontMetrics(style().font()).height() + 2);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const TextStyle t = style();
        p.setFont(t.font());
        p.setPen(t.color);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, _text);
    }

private:
    static TextStyle style()
    {
        TextStyle t = currentTheme().text(TextRole::BodyLarge);
        // The weight is changed on a local copy, so the theme's own style keeps its value.
        t.weight = 700;
        return t;
    }
    QString _text;
};
} // namespace dashboard_card_detail

QWidget *buildDashboardTitle(const QString &text, QWidget *parent)
{
    return new dashboard_card_detail::TitleText(text, parent);
}
