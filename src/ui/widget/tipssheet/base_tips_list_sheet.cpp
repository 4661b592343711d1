/*
 * Lays out a tips sheet and paints the two kinds of rows it can show. A row type pairs height(),
 * which measures wrapped text for a width, with paint(), which draws into the rectangle it is
 * given; both depend on the same paddings and fonts and must be changed together. The sheet stacks
 * header, list, optional buttons and bottom inset in a column, and heightForWidth() adds up the
 * same parts. Rows arrive through setRows(), after construction.
 */
#include "ui/widget/tipssheet/base_tips_list_sheet.h"

#include "ui/theme/theme_state.h"
#include "ui/widget/compat/safe_area_empty.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/tipssheet/simple_sheet_confirm_button_widget.h"
#include "ui/widget/tipssheet/simple_sheet_header_widget.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int kTipPaddingH = 12;
constexpr int kTipPaddingV = 8;
constexpr int kTipGap = 16;
constexpr int kTipCircle = 24;
constexpr int kTileImage = 32;
constexpr int kTipMinHeight = 56;
constexpr int kTileMinHeight = 64;
constexpr int kTipsFallbackWidth = 360;

// Shared by measuring and painting; a different weight in one of them could wrap the title at
// other places.
TextStyle tileTitleStyle(const AppTheme &theme)
{
    TextStyle s = theme.text(TextRole::BodyLarge);
    s.weight = 500;
    return s;
}

// Height of the text when wrapped to the width. The very tall rectangle leaves the width as the
// only limit, and a width below 1 is raised to 1. An empty text takes no height at all.
int wrappedHeight(const QFont &font, const QString &text, int width)
{
    if (text.isEmpty())
        return 0;
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text)
        .height();
}
} // namespace

QRect ListItemWidget::circleRect(const QRect &rect)
{
    // QRect::center() rounds down for even heights, which the + 1 makes up for. In a row of 56 at
    // top 0 the centre is 27, so the circle starts at 27 - 12 + 1 = 16 and leaves 16 above and
    // below.
    return QRect(rect.left() + kTipPaddingH, rect.center().y() - kTipCircle / 2 + 1, kTipCircle, kTipCircle);
}

QRect ListItemWidget::viewRect(const QRect &rect)
{
    // The text starts at 12 + 24 + 16 = 52; a row of 360 leaves it 360 - 52 - 12 = 296.
    const int left = kTipPaddingH + kTipCircle + kTipGap;
    return QRect(rect.left() + left, rect.top() + kTipPaddingV,
        std::max(0, rect.width() - left - kTipPaddingH), std::max(0, rect.height() - 2 * kTipPaddingV));
}

int ListItemWidget::height(int width) const
{
    // Only the width of this rectangle is used, so its height may be 0. Going through viewRect()
    // makes the measured width equal to the painted one.
    const QRect text = viewRect(QRect(0, 0, width, 0));
    const int h = wrappedHeight(currentTheme().font(TextRole::BodyLarge), item, text.width());
    // A text 20 high needs 36 and is raised to 56; one 60 high gives 76.
    return std::max(kTipMinHeight, h + 2 * kTipPaddingV);
}

void ListItemWidget::paint(QPainter &p, const QRect &rect) const
{
    const AppTheme &theme = currentTheme();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect circle = circleRect(rect);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.text(TextRole::BodySmall).color);
    p.drawEllipse(circle);
    TextStyle number = theme.text(TextRole::BodySmall);
    p.setFont(number.font());
    p.setPen(theme.color(ColorRole::OnSecondary));
    // The index counts from 0, the shown number from 1.
    p.drawText(circle, Qt::AlignCenter, QString::number(index + 1));
    if (item.isEmpty())
        return;
    const TextStyle &body = theme.text(TextRole::BodyLarge);
    p.setFont(body.font());
    p.setPen(body.color);
    p.drawText(viewRect(rect), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, item);
}

int TileTipsItemWidget::height(int width) const
{
    const AppTheme &theme = currentTheme();
    // Of 360, the paddings, the picture and the gap take 24 + 32 + 16 and leave 288 for the texts.
    const int textW = width - 2 * kTipPaddingH - kTileImage - kTipGap;
    const int h = wrappedHeight(tileTitleStyle(theme).font(), item.title, textW)
        + wrappedHeight(theme.font(TextRole::BodySmall), item.text, textW);
    return std::max(kTileMinHeight, h + 2 * kTipPaddingV);
}

void TileTipsItemWidget::paint(QPainter &p, const QRect &rect) const
{
    const AppTheme &theme = currentTheme();
    p.setRenderHint(QPainter::Antialiasing);
    NetworkImageWrapper::paintCached(p,
        QRectF(rect.left() + kTipPaddingH, rect.center().y() - kTileImage / 2.0, kTileImage, kTileImage),
        item.image);
    const int left = rect.left() + kTipPaddingH + kTileImage + kTipGap;
    const int w = std::max(1, rect.right() - kTipPaddingH - left);
    const TextStyle title = tileTitleStyle(theme);
    const TextStyle &small = theme.text(TextRole::BodySmall);
    // Both heights are measured again here, since the second text starts where the wrapped title
    // ends. An empty text measures 0, which centres the other one alone.
    const int th = wrappedHeight(title.font(), item.title, w);
    const int sh = wrappedHeight(small.font(), item.text, w);
    const int top = rect.center().y() - (th + sh) / 2;
    p.setFont(title.font());
    p.setPen(title.color);
    p.drawText(QRect(left, top, w, th), Qt::AlignLeft | Qt::TextWordWrap, item.title);
    p.setFont(small.font());
    p.setPen(small.color);
    p.drawText(QRect(left, top + th, w, sh), Qt::AlignLeft | Qt::TextWordWrap, item.text);
}

BaseTipsListSheet::BaseTipsListSheet(BaseTipsListSheetOptions options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    setObjectName(_o.semanticsIdentifier);
    setAccessibleName(_o.title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = new SimpleSheetHeaderWidget(_o.title, std::nullopt, this);
    column->addWidget(_header);
    column->addSpacing(kGap);
    _list = new ListSheetView(this);
    _list->setObjectName(QStringLiteral("tips_list"));
    _list->setShrinkWrap(true);
    // The list is the only part with a stretch, so spare height goes to it and the buttons stay at
    // the bottom.
    column->addWidget(_list, 1);
    column->addSpacing(kGap);
    // The cancel button stands above the confirm button.
    if (_o.cancelText && !_o.cancelText->isEmpty()) {
        // Copied so that the handler holds its own callback and needs nothing from the sheet.
        auto onCancel = _o.onCancel;
        _cancel = new SimpleSheetConfirmButtonWidget(
            *_o.cancelText,
            [onCancel] {
                if (onCancel)
                    onCancel();
            },
            ColorRole::Hint, this);
        _cancel->setObjectName(QStringLiteral("tips_sheet_cancel_button"));
        column->addWidget(_cancel);
    }
    if (_o.confirmText) {
        // The callback receives the sheet itself, so the handler tracks it by a guarded pointer
        // and does nothing once it is gone.
        QPointer<BaseTipsListSheet> self = this;
        auto onConfirm = _o.onConfirm;
        _confirm = new SimpleSheetConfirmButtonWidget(
            *_o.confirmText,
            [self, onConfirm] {
                if (self && onConfirm)
                    onConfirm(self);
            },
            std::nullopt, this);
        _confirm->setObjectName(QStringLiteral("tips_sheet_confirm_button"));
        column->addWidget(_confirm);
    }
    _bottom = new SafeAreaEmpty(0, this);
    _bottom->setObjectName(QStringLiteral("tips_sheet_safe_area"));
    column->addWidget(_bottom);
}

void BaseTipsListSheet::setRows(int count, ListSheetRowPainter painter, std::function<QString(int)> label)
{
    // Painter and label are in place before the row count changes, so rows that appear with the
    // new count already have both. The delegate and the model take them over by move.
    _list->listDelegate()->row = std::move(painter);
    _list->listModel()->setLabel(std::move(label));
    _list->setRowCount(count);
    // The sheet's height follows from its rows, so the parent layout must ask for the hint again.
    updateGeometry();
}

int BaseTipsListSheet::heightForWidth(int width) const
{
    // Mirrors the column built in the constructor, with 2 * kGap for the spacing above and below
    // the list. A part added there has to be added here too, or the height comes out short.
    int h = _header->sizeHint().height() + 2 * kGap + _list->heightForWidth(width) + _bottom->height();
    if (_cancel)
        h += _cancel->sizeHint().height();
    if (_confirm)
        h += _confirm->sizeHint().height();
    return h;
}

QSize BaseTipsListSheet::sizeHint() const
{
    // Wrapped rows have no height without a width, so a sheet of width 0 is measured at 360.
    const int w = width() > 0 ? width() : kTipsFallbackWidth;
    return { w, heightForWidth(w) };
}

QSize BaseTipsListSheet::minimumSizeHint() const
{
    // Lets the host make the sheet smaller than its full content.
    return { 0, 0 };
}
