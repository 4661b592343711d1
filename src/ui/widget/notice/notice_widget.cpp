/*
 * Draws a notice card in layers: the card paints its own gradient and border, a child badge paints
 * the icon, and labels in a layout hold the text. When a tap handler is given, a further child
 * lies over everything and tints the card while pressed. That child is outside the layout, so the
 * resize handler must keep it as large as the card. Painted colours come from noticeTone and are
 * looked up again at each paint, while the label fonts are set once in the constructor.
 */
#include "ui/widget/notice/notice_widget.h"

#include "ui/theme/theme_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

NoticeTone noticeTone(NoticeType type, bool dark)
{
    switch (type) {
    case NoticeType::info:
        return dark ? NoticeTone { QColor(0xFF1F78CC), QColor(0xFF16212E) }
                    : NoticeTone { QColor(0xFF2E98FF), QColor(0xFFF0F9FF) };
    case NoticeType::success:
        return dark ? NoticeTone { QColor(0xFF1A8256), QColor(0xFF13241D) }
                    : NoticeTone { QColor(0xFF25B87A), QColor(0xFFF0FDF7) };
    case NoticeType::warning:
        return dark ? NoticeTone { QColor(0xFF99393D), QColor(0xFF281819) }
                    : NoticeTone { QColor(0xFFEB595E), QColor(0xFFFFF5F3) };
    }
    // Reached only for a value outside the enumerators; both colours are then invalid QColors.
    return {};
}

// Expects a box of at least 20 by 20, because the icon has a fixed size and is only centred. In a
// 32-point box at the origin the icon spans 6 to 26 and its centre is 16. The painter's state is
// saved and restored, so callers keep their pen and brush.
void paintNoticeBadge(QPainter &p, const QRectF &box, NoticeType type, bool dark)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(dark ? QColor(0xFF222222) : QColor(0, 0, 0, int(255 * 0.04)), 0.8));
    p.setBrush(dark ? QColor(0xFF202020) : QColor(Qt::white));
    // The inset is half of the 0.8 pen, which keeps the whole stroke inside the box instead of cut
    // off at the widget's edge.
    p.drawEllipse(box.adjusted(0.4, 0.4, -0.4, -0.4));
    // The 20-point icon in the accent colour.
    const QColor accent = noticeTone(type, dark).accent;
    const QRectF icon(box.center() - QPointF(10, 10), QSizeF(20, 20));
    const QPointF c = icon.center();
    p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (type == NoticeType::warning) {
        QPainterPath tri;
        // In the 32-point box the tip is at (16, 8) and the base runs from 7.5 to 24.5 at y 23.5.
        tri.moveTo(c.x(), icon.top() + 2);
        tri.lineTo(icon.right() - 1.5, icon.bottom() - 2.5);
        tri.lineTo(icon.left() + 1.5, icon.bottom() - 2.5);
        tri.closeSubpath();
        p.drawPath(tri);
        p.drawLine(QPointF(c.x(), c.y() - 2.5), QPointF(c.x(), c.y() + 2));
        // A point drawn with a 2-wide round-capped pen comes out as a round dot, the lower part of
        // the exclamation mark.
        p.drawPoint(QPointF(c.x(), c.y() + 5));
    } else {
        p.drawEllipse(icon.adjusted(2, 2, -2, -2));
        // Info puts the dot above the stem, the reverse of the warning mark; success is what
        // remains and gets the tick.
        if (type == NoticeType::info) {
            p.drawLine(QPointF(c.x(), c.y() - 0.5), QPointF(c.x(), c.y() + 4));
            p.drawPoint(QPointF(c.x(), c.y() - 4));
        } else {
            QPainterPath tick;
            tick.moveTo(c + QPointF(-3.5, 0));
            tick.lineTo(c + QPointF(-1, 2.8));
            tick.lineTo(c + QPointF(3.8, -2.5));
            p.drawPath(tick);
        }
    }
    p.restore();
}

namespace {

// The press surface over the card: the accent at 8 % while pressed.
class NoticeTapSurface : public DVTappable {
public:
    NoticeTapSurface(NoticeType type, QWidget *parent)
        : DVTappable(parent)
        , _type(type)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Nothing is painted at rest, so the card below shows through unchanged.
        if (!isDown())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = noticeTone(_type, currentTheme().isDark()).accent;
        c.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    NoticeType _type;
};

class NoticeBadge : public QWidget {
public:
    NoticeBadge(NoticeType type)
        : _type(type)
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintNoticeBadge(p, QRectF(rect()), _type, currentTheme().isDark());
    }

private:
    NoticeType _type;
};

} // namespace

NoticeWidget::NoticeWidget(Options o, QWidget *parent)
    : QWidget(parent)
    , _type(o.type)
{
    setObjectName(QStringLiteral("notice_widget"));
    const AppTheme &theme = currentTheme();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new NoticeBadge(o.type), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout();
    column->setSpacing(0);
    auto *title = new QLabel(o.title);
    title->setObjectName(QStringLiteral("notice_title"));
    TextStyle titleStyle = theme.text(TextRole::BodyMedium);
    titleStyle.weight = 700;
    title->setFont(titleStyle.font());
    title->setWordWrap(true);
    column->addWidget(title);
    // Adding the widget to the layout gives it this card as parent, so the card then owns it.
    if (o.richText)
        column->addWidget(o.richText);
    // A missing and an empty description are treated alike: no label, no 2-pixel gap, and
    // descLabel() stays null.
    if (!o.desc.value_or(QString()).isEmpty()) {
        column->addSpacing(2);
        _desc = new QLabel(*o.desc);
        _desc->setObjectName(QStringLiteral("notice_desc"));
        _desc->setFont(theme.text(TextRole::BodySmall).font());
        _desc->setWordWrap(true);
        column->addWidget(_desc);
    }
    // The stretch hands the column all the width the badge leaves, which the wrapping labels need.
    row->addLayout(column, 1);
    if (o.onTap) {
        _tap = new NoticeTapSurface(o.type, this);
        _tap->setSemantics(QStringLiteral("notice_widget_tap"), o.title);
        _tap->setOnTap(std::move(o.onTap));
        // Must stay above the badge and labels, so a press anywhere on the card reaches it.
        _tap->raise();
    }
}

void NoticeWidget::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (_tap)
        _tap->setGeometry(rect());
}

void NoticeWidget::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = currentTheme();
    const bool dark = theme.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4);
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, noticeTone(_type, dark).tint);
    // The tint has faded out before the middle: on a light card 400 wide, the plain card colour
    // starts at about 184.
    g.setColorAt(dark ? 0.48 : 0.46, theme.color(ColorRole::Card));
    g.setColorAt(1, theme.color(ColorRole::Card));
    p.setPen(QPen(dark ? QColor(0xFF222222) : QColor(0, 0, 0, int(255 * 0.06)), 0.8));
    p.setBrush(g);
    p.drawRoundedRect(r, 16, 16);
}
