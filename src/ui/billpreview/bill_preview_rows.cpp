/*
 * Draws the rows, image strip and action chips of the bill preview with QPainter instead of child
 * widgets. A text row measures and paints its value through the same bill_preview_value helpers
 * and the same look, so its height follows what it draws. The image strip takes its geometry for
 * both painting and hit testing from thumbRects. Taps go through DVTappable, except that the image
 * strip handles mouse release itself to find which image was hit.
 */
#include "ui/billpreview/bill_preview_rows.h"

#include "responsive/responsive.h"
#include "ui/base/ui_base.h"
#include "ui/billpreview/bill_preview_value_column.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/network_image_wrapper.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kPadH = 16;
constexpr int kPadV = 14;
constexpr int kLabelWidth = 110;

// The money row stands out with a larger, bold font and a colour chosen from the bill type and the
// dark-mode state; other rows share one plain style.
TextStyle valueStyle(const BillPreviewContent::Row &row, int billType)
{
    TextStyle s = currentTheme().text(TextRole::BodyMedium);
    s.size = 14;
    s.color = themeColor(ColorRole::MainText);
    if (row.kind == BillPreviewContent::RowKind::Money) {
        s.size = 16;
        s.weight = 700;
        s.color = getBillColor(billType, isDarkTheme());
    }
    return s;
}
// The value column: the small label is hint text on the hint colour at 15 %.
BillPreviewValueLook valueLook(const BillPreviewContent::Row &row, int billType)
{
    BillPreviewValueLook look;
    look.value = valueStyle(row, billType);
    look.line = currentTheme().text(TextRole::BodySmall);
    look.line.color = themeColor(ColorRole::Hint);
    if (row.kind == BillPreviewContent::RowKind::Time)
        look.line.size = 10.5;
    look.flagText = themeColor(ColorRole::Hint);
    // The fill starts as a copy of the text colour, so lowering its alpha leaves the chip's text
    // at full strength.
    look.flagFill = look.flagText;
    look.flagFill.setAlphaF(0.15);
    look.flagRadius = 2;
    return look;
}
} // namespace

BillPreviewRow::BillPreviewRow(BillPreviewContent::Row row, int billType, QWidget *parent)
    : DVTappable(parent)
    , _row(std::move(row))
    , _billType(billType)
{
    setSemanticsLabel(_row.label + QStringLiteral(" ") + _row.value);
    // A row without a tap action stays out of the tab order and keeps the plain arrow cursor.
    setFocusPolicy(_row.tap == BillPreviewContent::Tap::None ? Qt::NoFocus : Qt::TabFocus);
    setCursor(_row.tap == BillPreviewContent::Tap::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The sheet's minimum height is taken at the rows' minimum width: without
    // one, values wrapped at a sliver's width made it scroll a sheet that fits.
    setMinimumWidth(2 * kPadH + kLabelWidth + 160);
}

// The value gets what remains after padding, label column and arrow: at width 320 with an arrow
// that is 320 - 32 - 110 - 16 = 162. It never drops below 40, so very narrow widths still give a
// usable measure. The taller of value and one label line, plus 28 of padding, is the row height.
int BillPreviewRow::heightForWidth(int width) const
{
    const int valueWidth = std::max(40, width - 2 * kPadH - kLabelWidth - (_row.arrow ? 16 : 0));
    const int h = bill_preview_value::height(_row, valueWidth, valueLook(_row, _billType));
    return std::max(h, QFontMetrics(bill_preview_value::labelStyle().font()).height()) + 2 * kPadV;
}

QSize BillPreviewRow::sizeHint() const
{
    return { 320, heightForWidth(width() > 0 ? width() : 320) };
}

void BillPreviewRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const TextStyle label = bill_preview_value::labelStyle();
    p.setFont(label.font());
    p.setPen(label.color);
    const QRect inner = rect().adjusted(kPadH, kPadV, -kPadH, -kPadV);
    p.drawText(QRect(inner.left(), inner.top(), kLabelWidth, inner.height()), Qt::AlignLeft | Qt::AlignTop,
        _row.label);

    // The arrow takes 16 pixels from the value's right side, the same amount heightForWidth
    // subtracts; change both together.
    int right = inner.right();
    if (_row.arrow) {
        const QColor c = themeColor(ColorRole::Hint);
        p.setPen(QPen(c, 1.5));
        const QPointF mid(right - 4, inner.top() + 9);
        p.drawLine(mid + QPointF(-4, -5), mid);
        p.drawLine(mid + QPointF(-4, 5), mid);
        right -= 16;
    }
    // The box is far taller than needed because heightForWidth has already reserved the room, so
    // its bottom edge does not limit the value.
    const QRect valueBox(inner.left() + kLabelWidth, inner.top(), right - inner.left() - kLabelWidth, 10000);
    bill_preview_value::paint(p, _row, valueBox, valueLook(_row, _billType));
}

BillPreviewImagesRow::BillPreviewImagesRow(
    QString label, QStringList urls, std::function<void(int)> onImage, QWidget *parent)
    : DVTappable(parent)
    , _label(std::move(label))
    , _urls(std::move(urls))
    , _onImage(std::move(onImage))
{
    setCursor(Qt::PointingHandCursor);
    // One button for screen readers: activating it opens the first image.
    setOnTap([this] {
        if (_onImage)
            _onImage(0);
    });
}

// Judged by the window's size, not the row's own width, so the thumbnail size does not depend on
// how wide the sheet is.
int BillPreviewImagesRow::side() const
{
    const QWidget *w = window();
    return Responsive::isMobile(QSizeF(w ? w->size() : size())) ? 48 : 64;
}

// Places squares from the right edge leftwards and prepends each, so the last one placed becomes
// index 0. With width 400, side 48 and three images, the left edges are computed as 336, 284 and
// 232 and returned as 232, 284, 336. The result lines up index for index with _urls.
QList<QRectF> BillPreviewImagesRow::thumbRects() const
{
    const bool mobile = side() == 48;
    const int margin = mobile ? 4 : 6;
    QList<QRectF> out;
    double x = width() - kPadH - side();
    for (int i = 0; i < _urls.size(); ++i) {
        out.prepend(QRectF(x, kPadV, side(), side()));
        x -= side() + margin;
    }
    // Index 0 is the leftmost image.
    return out;
}

QSize BillPreviewImagesRow::sizeHint() const
{
    return { 320, side() + 2 * kPadV };
}

void BillPreviewImagesRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TextStyle label = bill_preview_value::labelStyle();
    p.setFont(label.font());
    p.setPen(label.color);
    p.drawText(rect().adjusted(kPadH, kPadV, 0, 0), Qt::AlignLeft | Qt::AlignTop, _label);
    const double radius = side() == 48 ? 4 : 8;
    const QList<QRectF> rects = thumbRects();
    const double leftLimit = kPadH + kLabelWidth;
    p.save();
    // Keeps a long strip from being drawn over the label column.
    p.setClipRect(QRectF(leftLimit, 0, width() - leftLimit, height()));
    for (int i = 0; i < rects.size(); ++i) {
        QPainterPath clip;
        clip.addRoundedRect(rects[i], radius, radius);
        p.save();
        // IntersectClip adds the rounded corners to the strip's clip; replacing the clip would let
        // thumbnails run over the label.
        p.setClipPath(clip, Qt::IntersectClip);
        // The tile colour goes down first as a ground for the picture.
        p.fillRect(rects[i], themeColor(ColorRole::SubtleBgV2));
        NetworkImageWrapper::paintCached(p, rects[i], _urls[i]);
        p.restore();
    }
    p.restore();
    if (_urls.size() > 5) {
        // Fade the strip's right edge into the card.
        const QRectF fade(width() - kPadH - 12, kPadV, 12, side());
        QLinearGradient g(fade.topLeft(), fade.topRight());
        QColor card = themeColor(ColorRole::Card);
        QColor clear = card;
        // Only alpha differs between the two stops, so the fade blends into the card without a
        // shift in hue. It is drawn only from six images up.
        clear.setAlpha(0);
        g.setColorAt(0, clear);
        g.setColorAt(1, card);
        p.fillRect(fade, g);
    }
}

// Does not pass the event to the base class, so a mouse tap opens the image under it instead of
// the first image set through setOnTap. A release between thumbnails, or on one that starts left
// of the value column, opens nothing. The pressed state is cleared in both cases, and before the
// callback runs.
void BillPreviewImagesRow::mouseReleaseEvent(QMouseEvent *e)
{
    const QList<QRectF> rects = thumbRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(e->position()) && rects[i].left() >= kPadH + kLabelWidth) {
            setDown(false);
            if (_onImage)
                _onImage(i);
            return;
        }
    }
    setDown(false);
}

BillPreviewActionChip::BillPreviewActionChip(
    QString text, bool danger, std::function<void()> onTap, QWidget *parent)
    : DVTappable(parent)
    , _text(std::move(text))
    , _danger(danger)
{
    setOnTap(std::move(onTap));
    setSemanticsLabel(_text);
    setCursor(Qt::PointingHandCursor);
}

// Leaves 12 pixels on each side of the centred text. The font size must match the one in
// paintEvent, or the text no longer fits its chip.
QSize BillPreviewActionChip::sizeHint() const
{
    TextStyle s = currentTheme().text(TextRole::BodyMedium);
    s.size = 15;
    return { QFontMetrics(s.font()).horizontalAdvance(_text) + 24, 32 };
}

void BillPreviewActionChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fg = _danger ? themeColor(ColorRole::Error) : themeColor(ColorRole::MainText);
    // The background is the text colour at low alpha: 0.15 for a danger chip and 0.06 otherwise,
    // raised while pressed to 0.23 and 0.14.
    QColor bg = fg;
    bg.setAlphaF(_danger ? 0.15 : 0.06);
    if (isDown())
        bg.setAlphaF(bg.alphaF() + 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    // The half-pixel inset keeps the antialiased edge inside the widget. At the hinted height of
    // 32 the rectangle is 31 high, so the radius is 15.5 and the ends are fully round.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(32.0, r.height() / 2);
    p.drawRoundedRect(r, radius, radius);
    TextStyle s = currentTheme().text(TextRole::BodyMedium);
    s.size = 15;
    p.setFont(s.font());
    p.setPen(fg);
    p.drawText(rect(), Qt::AlignCenter, _text);
}
