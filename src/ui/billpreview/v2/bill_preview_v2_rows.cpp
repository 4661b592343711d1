/*
 * Draws two rows of the detail card by hand: the amount block, with its label left and value
 * column right, and the remark, in a rounded box. Each widget computes its height from a given
 * width through the same helpers its paint code uses, so measured and painted text wrap alike. The
 * amount block leaves its column to bill_preview_value, and moneyLook() gives both calls the same
 * styles. Colours and fonts are fetched from the theme at each call and not stored.
 */
#include "ui/billpreview/v2/bill_preview_v2_rows.h"

#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/ui_base.h"
#include "ui/billpreview/bill_preview_value_column.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kPadH = 16;
constexpr int kPadV = 12;
constexpr int kGap = 20;
constexpr int kBoxPad = 8;

TextStyle labelStyle()
{
    return bill_preview_value::labelStyle();
}
TextStyle smallStyle()
{
    TextStyle s = currentTheme().text(TextRole::BodySmall);
    s.color = themeColor(ColorRole::Hint);
    return s;
}
// The total in the bill's colour, the small lines, the flag on the accent
// colour at 12 %.
BillPreviewValueLook moneyLook(int billType)
{
    BillPreviewValueLook look;
    look.value = currentTheme().text(TextRole::BodyMedium);
    look.value.size = 16;
    look.value.weight = 700;
    look.value.color = getBillColor(billType, isDarkTheme());
    look.line = smallStyle();
    look.flagText = themeColor(ColorRole::AccentV2);
    // Copied before the alpha is set, so only the fill becomes translucent and the text stays
    // opaque.
    look.flagFill = look.flagText;
    look.flagFill.setAlphaF(0.12);
    look.flagRadius = 4;
    return look;
}

// The value column of the block: right of the label and the gap.
int valueWidth(int width, const QString &label)
{
    const int labelWidth = QFontMetrics(labelStyle().font()).horizontalAdvance(label);
    // At width 320 with a 40 pixel label this gives 320 - 32 - 40 - 20 = 228. A very long label
    // would push the result towards zero or below, so it stops at 60.
    return std::max(60, width - 2 * kPadH - labelWidth - kGap);
}
} // namespace

BillPreviewV2MoneyBlock::BillPreviewV2MoneyBlock(
    BillPreviewContent::Row row, BillMoneyItems money, int billType, QWidget *parent)
    : QWidget(parent)
    , _row(std::move(row))
    , _money(std::move(money))
    , _billType(billType)
{
    // Set once: the row and amounts are fixed for the widget's lifetime.
    setAccessibleName(spokenLabel());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString BillPreviewV2MoneyBlock::spokenLabel() const
{
    // The converted line and the notes line are the block's first two lines.
    const QString converted = _money.currencyHint.value_or(QString());
    const QString notes = _money.extraTexts.join(QStringLiteral(", "));
    return A11ySemantics::billPreviewMoneyLabel(
        _money.totalMoney, converted, notes, _row.flagText.value_or(QString()), _row.label);
}

int BillPreviewV2MoneyBlock::heightForWidth(int width) const
{
    const int h = bill_preview_value::height(_row, valueWidth(width, _row.label), moneyLook(_billType));
    // Padding counts at top and bottom: a column 60 high asks for 84, and short ones are raised to
    // kMinHeight.
    return std::max(kMinHeight, h + 2 * kPadV);
}

QSize BillPreviewV2MoneyBlock::sizeHint() const
{
    return { 320, heightForWidth(width() > 0 ? width() : 320) };
}

void BillPreviewV2MoneyBlock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect inner = rect().adjusted(kPadH, kPadV, -kPadH, -kPadV);
    const TextStyle label = labelStyle();
    p.setFont(label.font());
    p.setPen(label.color);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, _row.label);

    const int w = valueWidth(width(), _row.label);
    // The column is centred on the block when it is shorter than it.
    const int contentHeight = heightForWidth(width()) - 2 * kPadV;
    // Never starts above the padding, even if the block is given less height than it asked for.
    const int top = inner.top() + std::max(0, (inner.height() - contentHeight) / 2);
    // inner.right() is the last pixel inside, hence the + 1: at width 320 it is 303, so a column
    // of 228 starts at 76 and ends exactly on 303.
    bill_preview_value::paint(p, _row, QRect(inner.right() - w + 1, top, w, 10000), moneyLook(_billType));
}

BillPreviewV2RemarkRow::BillPreviewV2RemarkRow(QString label, QString remark, QWidget *parent)
    : DVTappable(parent)
    , _label(std::move(label))
    , _remark(std::move(remark))
{
    setSemanticsLabel(S::a11y_bill_remark(_remark));
    setAccessibleDescription(S::a11y_double_tap_copy());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Places the box against the right padding. At width 320 with a 40 pixel label, a short remark has
// room from 76 to 304, which is 228, or 212 for text. Text 100 wide gives a box of 100 + 16 + 1 =
// 117 starting at 187. A long remark takes a gap of 40 instead and fills the whole room, 96 to
// 304.
QRect BillPreviewV2RemarkRow::remarkBoxFor(int width) const
{
    const int labelWidth = QFontMetrics(labelStyle().font()).horizontalAdvance(_label);
    const int right = width - kPadH;
    const int left = kPadH + labelWidth + (isLong() ? 40 : kGap);
    const int maxText = std::max(40, right - left - 2 * kBoxPad);
    const QFontMetrics fm(smallStyle().font());
    const QRect text = fm.boundingRect(QRect(0, 0, maxText, 10000), Qt::TextWordWrap, _remark);
    // The extra pixel leaves the painted text slightly more room than it measured, so its last
    // word does not wrap. The min keeps the box clear of the label.
    const int boxWidth = isLong() ? right - left : std::min(right - left, text.width() + 2 * kBoxPad + 1);
    return { right - boxWidth, kPadV, boxWidth, text.height() + 2 * kBoxPad };
}

QRect BillPreviewV2RemarkRow::remarkBox() const
{
    return remarkBoxFor(width());
}

int BillPreviewV2RemarkRow::heightForWidth(int width) const
{
    const int label = QFontMetrics(labelStyle().font()).height();
    // The taller of label and box decides, so an empty or one-line remark cannot squeeze the
    // label.
    return std::max(label, remarkBoxFor(width).height()) + 2 * kPadV;
}

QSize BillPreviewV2RemarkRow::sizeHint() const
{
    return { 320, heightForWidth(width() > 0 ? width() : 320) };
}

void BillPreviewV2RemarkRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const TextStyle label = labelStyle();
    p.setFont(label.font());
    p.setPen(label.color);
    p.drawText(QRect(kPadH, kPadV, width(), height()), Qt::AlignLeft | Qt::AlignTop, _label);
    // The same calculation heightForWidth() uses, so the box fits the height the row asked for.
    const QRect box = remarkBox();
    p.setPen(Qt::NoPen);
    p.setBrush(SheetV2Colors::sheetHeaderV2Bg(currentTheme()));
    p.drawRoundedRect(QRectF(box), 8, 8);
    const TextStyle small = smallStyle();
    p.setFont(small.font());
    p.setPen(themeColor(ColorRole::SubtitleText));
    // Takes off the padding that remarkBoxFor() added; the two must use the same kBoxPad or the
    // text wraps differently from how it was measured.
    p.drawText(box.adjusted(kBoxPad, kBoxPad, -kBoxPad, -kBoxPad),
        Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, _remark);
}
