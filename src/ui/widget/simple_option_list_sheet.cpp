/*
 * Presents a fixed list of strings through the loading hooks of the list sheet. loadFromDB() hands
 * over the options as given, and the other two hooks report that there is nothing to refresh or
 * fetch. Row height, painting and labels all go through subTitleAt(), which keeps them agreed on
 * which rows have a second line. A tap ends in the caller's onSelected.
 */
#include "ui/widget/simple_option_list_sheet.h"

#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/network_image_wrapper.h"

#include <QPainter>

namespace {
constexpr int kOptionPaddingH = 12;
constexpr int kOptionGap = 16;
constexpr int kOptionTwoLineHeight = 64;
constexpr double kCheckSize = 24;

// A free function, since the base class needs its options before the members of the sheet exist.
AbsListSheetOptions baseOptions(const SimpleOptionListSheetOptions &s)
{
    AbsListSheetOptions o;
    o.title = s.title;
    o.shrinkWrap = true;
    o.draggable = false;
    o.isV2 = false;
    o.roundTop = true;
    o.semanticsIdentifier = s.semanticsIdentifier;
    return o;
}
} // namespace

// The order matters: the base is initialised first and reads options while it is still whole, and
// only then does _s take it over by move.
SimpleOptionListSheet::SimpleOptionListSheet(SimpleOptionListSheetOptions options, QWidget *parent)
    : AbsListSheetWidget<QString>(baseOptions(options), options.options, parent)
    , _s(std::move(options))
{
}

QCoro::Task<std::optional<QList<QString>>> SimpleOptionListSheet::loadFromDB()
{
    co_return _s.options;
}

QCoro::Task<bool> SimpleOptionListSheet::needRefresh(std::optional<QList<QString>>)
{
    // The list in memory is already complete, so no refresh is requested.
    co_return false;
}

QCoro::Task<std::optional<QList<QString>>> SimpleOptionListSheet::loadFromAPI()
{
    co_return std::nullopt;
}

std::optional<QString> SimpleOptionListSheet::subTitleAt(int index) const
{
    // Rows past the end of a shorter list get no second line. An empty string inside the list
    // still counts as one here and makes the row 64 high.
    if (!_s.subTitles || index < 0 || index >= _s.subTitles->size())
        return std::nullopt;
    return _s.subTitles->at(index);
}

int SimpleOptionListSheet::itemHeight(int index, int width) const
{
    // A builder without a height function falls back to the standard heights.
    if (_s.itemBuilder && _s.itemBuilder->height)
        return _s.itemBuilder->height(index, width);
    return subTitleAt(index) ? kOptionTwoLineHeight : kRowHeight;
}

void SimpleOptionListSheet::paintItem(QPainter &p, const QRect &rect, int index) const
{
    // The builder replaces the whole row, divider and check mark included. If it has no paint
    // function, the row stays blank.
    if (_s.itemBuilder) {
        if (_s.itemBuilder->paint)
            _s.itemBuilder->paint(p, rect, index);
        return;
    }
    const AppTheme &theme = currentTheme();
    p.setRenderHint(QPainter::Antialiasing);
    paintDivider(p, rect, theme, false);
    int left = rect.left() + kOptionPaddingH;
    int right = rect.right() - kOptionPaddingH;
    // The index is checked because the picture list may be shorter than the options; such rows
    // start their text at the padding.
    if (_s.icons && !_s.icons->isEmpty() && index < _s.icons->size()) {
        const QRectF box(left, rect.center().y() - _s.iconSize / 2, _s.iconSize, _s.iconSize);
        NetworkImageWrapper::paintCached(p, box, _s.icons->at(index));
        // With the default size of 32 the text begins at 12 + 32 + 16 = 60 from the row's left
        // edge.
        left += qRound(_s.iconSize) + kOptionGap;
    }
    if (index == _s.selectedIndex) {
        const QRectF box(right - kCheckSize, rect.center().y() - kCheckSize / 2, kCheckSize, kCheckSize);
        paintCheckCircle(p, box, theme.color(ColorRole::Secondary));
        // The text gives up 24 + 16 = 40 on the checked row only, so the same option may be elided
        // earlier there.
        right -= qRound(kCheckSize) + kOptionGap;
    }
    // The clamp avoids a negative width when picture and check mark use up a narrow row.
    const QRect text(left, rect.top(), std::max(0, right - left), rect.height());
    const TextStyle &title = theme.text(TextRole::BodyMedium);
    const QFontMetrics tm(title.font());
    const QString option = items().value(index);
    p.setFont(title.font());
    p.setPen(title.color);
    if (const auto sub = subTitleAt(index)) {
        const TextStyle &small = theme.text(TextRole::BodySmall);
        const QFontMetrics sm(small.font());
        // The two lines are centred as one block, whatever the row height is.
        const int top = text.center().y() - (tm.height() + sm.height()) / 2;
        p.drawText(QRect(text.left(), top, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            tm.elidedText(option, Qt::ElideRight, text.width()));
        p.setFont(small.font());
        p.setPen(small.color);
        p.drawText(QRect(text.left(), top + tm.height(), text.width(), sm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, sm.elidedText(*sub, Qt::ElideRight, text.width()));
    } else {
        p.drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter, tm.elidedText(option, Qt::ElideRight, text.width()));
    }
}

QString SimpleOptionListSheet::itemLabel(int index) const
{
    QString label = items().value(index);
    // Unlike the row height, the label skips an empty second line, so it does not end in a bare
    // comma.
    if (const auto sub = subTitleAt(index); sub && !sub->isEmpty())
        label += QStringLiteral("，") + *sub;
    return label;
}

void SimpleOptionListSheet::onItemTapped(int index)
{
    // at() requires a valid index, so one outside the list is dropped before the callback.
    if (_s.onSelected && index >= 0 && index < items().size())
        _s.onSelected(index, items().at(index));
}
