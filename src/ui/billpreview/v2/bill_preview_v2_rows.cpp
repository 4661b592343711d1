#include "ui/billpreview/v2/bill_preview_v2_rows.h"

#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kPadH = 16;
constexpr int kPadV = 12;
constexpr int kGap = 20;
constexpr int kLineGap = 4;
constexpr int kBoxPad = 8;

TextStyle labelStyle()
{
    TextStyle s = currentTheme().text(TextRole::BodyMedium);
    s.size = 14;
    s.color = themeColor(ColorRole::SubtitleText);
    return s;
}
TextStyle totalStyle(int billType)
{
    TextStyle s = currentTheme().text(TextRole::BodyMedium);
    s.size = 16;
    s.weight = 700;
    s.color = getBillColor(billType, isDarkTheme());
    return s;
}
TextStyle smallStyle()
{
    TextStyle s = currentTheme().text(TextRole::BodySmall);
    s.color = themeColor(ColorRole::Hint);
    return s;
}
QFont flagFont()
{
    TextStyle s = currentTheme().text(TextRole::BodySmall);
    s.size = 11;
    return s.font();
}

// The value column of the block: right of the label and the gap.
int valueWidth(int width, const QString &label)
{
    const int labelWidth = QFontMetrics(labelStyle().font()).horizontalAdvance(label);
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
    const int w = valueWidth(width, _row.label);
    int h = QFontMetrics(totalStyle(_billType).font())
                .boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, _row.value)
                .height();
    const QFontMetrics small(smallStyle().font());
    for (const QString &l : _row.lines)
        h += kLineGap + small.boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, l).height();
    if (_row.flagText)
        h += kLineGap + QFontMetrics(flagFont()).height() + 4;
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
    const QRect column(inner.right() - w + 1, inner.top(), w, 10000);
    const TextStyle total = totalStyle(_billType);
    // The column is centred on the block when it is shorter than it.
    const int contentHeight = heightForWidth(width()) - 2 * kPadV;
    int y = inner.top() + std::max(0, (inner.height() - contentHeight) / 2);
    p.setFont(total.font());
    p.setPen(total.color);
    QRect box(column.left(), y, column.width(), 10000);
    QRect used = p.fontMetrics().boundingRect(box, Qt::AlignRight | Qt::TextWordWrap, _row.value);
    p.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, _row.value);
    y = used.bottom() + 1;
    const TextStyle small = smallStyle();
    p.setFont(small.font());
    p.setPen(small.color);
    for (const QString &l : _row.lines) {
        y += kLineGap;
        box = QRect(column.left(), y, column.width(), 10000);
        used = p.fontMetrics().boundingRect(box, Qt::AlignRight | Qt::TextWordWrap, l);
        p.drawText(box, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, l);
        y = used.bottom() + 1;
    }
    if (_row.flagText) {
        y += kLineGap;
        p.setFont(flagFont());
        const QFontMetrics fm(p.font());
        const int chipWidth = fm.horizontalAdvance(*_row.flagText) + 12;
        const QRectF chip(column.right() - chipWidth + 1, y, chipWidth, fm.height() + 4);
        QColor tint = themeColor(ColorRole::AccentV2);
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(chip, 4, 4);
        p.setPen(themeColor(ColorRole::AccentV2));
        p.drawText(chip, Qt::AlignCenter, *_row.flagText);
    }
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

QRect BillPreviewV2RemarkRow::remarkBoxFor(int width) const
{
    const int labelWidth = QFontMetrics(labelStyle().font()).horizontalAdvance(_label);
    const int right = width - kPadH;
    const int left = kPadH + labelWidth + (isLong() ? 40 : kGap);
    const int maxText = std::max(40, right - left - 2 * kBoxPad);
    const QFontMetrics fm(smallStyle().font());
    const QRect text = fm.boundingRect(QRect(0, 0, maxText, 10000), Qt::TextWordWrap, _remark);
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
    const QRect box = remarkBox();
    p.setPen(Qt::NoPen);
    p.setBrush(SheetV2Colors::sheetHeaderV2Bg(currentTheme()));
    p.drawRoundedRect(QRectF(box), 8, 8);
    const TextStyle small = smallStyle();
    p.setFont(small.font());
    p.setPen(themeColor(ColorRole::SubtitleText));
    p.drawText(box.adjusted(kBoxPad, kBoxPad, -kBoxPad, -kBoxPad),
        Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, _remark);
}
