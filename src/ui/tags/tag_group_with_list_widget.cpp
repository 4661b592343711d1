/*
 * Builds a card from a fixed-height header and a container of chips in a flow layout, then paints
 * the background and the divider itself. The constructor creates all the children from the card's
 * own copy of the group, and the callbacks are handed that copy. The height depends on the width:
 * heightForWidth() adds the fixed parts to what the flow layout needs, so it has to match the
 * margins and spacing set in the constructor.
 */
#include "ui/tags/tag_group_with_list_widget.h"

#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/tags/flow_layout.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Used for the side and bottom margins and for the gap between header and chips, so
// heightForWidth() counts it twice in each direction.
constexpr int kCardPadding = 12;
constexpr int kHeaderHeight = 40;

} // namespace

TagGroupMoreButton::TagGroupMoreButton(bool showIcon, QWidget *parent)
    : DVTappable(parent)
    , _showIcon(showIcon)
{
}

void TagGroupMoreButton::paintEvent(QPaintEvent *)
{
    if (!_showIcon)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentTheme().color(ColorRole::Hint));
    const QPointF c = QRectF(rect()).center();
    // Dot centres lie at -5, 0 and +5 px from the middle, which makes the group 13.2 px wide with
    // the 1.6 px radii.
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(c.x() + i * 5, c.y()), 1.6, 1.6);
}

TagGroupWithListWidget::TagGroupWithListWidget(TagGroup group, std::function<void(const TagGroup &)> onAdd,
    std::function<void(const Tag &)> onTapTag, std::function<void(const TagGroup &)> onGroupOption,
    QWidget *parent)
    : QWidget(parent)
    , _group(std::move(group))
{
    setObjectName(QStringLiteral("tag_group_") + (_group.id.isEmpty() ? QStringLiteral("none") : _group.id));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPadding, 0, kCardPadding, kCardPadding);
    column->setSpacing(kCardPadding);

    _header = new QWidget(this);
    _header->setFixedHeight(kHeaderHeight);
    auto *row = new QHBoxLayout(_header);
    row->setContentsMargins(0, 0, 0, 0);
    // A missing name and an empty one both fall back to the localized text.
    auto *name
        = new QLabel((_group.name && !_group.name->isEmpty() ? *_group.name : S::tag_group_none()), _header);
    name->setObjectName(QStringLiteral("tag_group_name"));
    const TextStyle title = currentTheme().text(TextRole::TitleSmall);
    name->setFont(title.font());
    bindThemePalette(name, { { QPalette::WindowText, textRoleColor(TextRole::TitleSmall) } });
    row->addWidget(name, 1);
    if (onGroupOption) {
        auto *more = new TagGroupMoreButton(!_group.id.isEmpty(), _header);
        more->setSemantics(QStringLiteral("tag_group_more"), S::common_manage());
        // The button is a descendant of the card, so it does not outlive the `this` captured here.
        more->setOnTap([this, onGroupOption] { onGroupOption(_group); });
        row->addWidget(more);
    }
    column->addWidget(_header);

    auto *chips = new QWidget(this);
    _chips = new FlowLayout(chips, 8, 8);
    TagChipOptions chip;
    chip.size = 2;
    chip.style = 2;
    for (const Tag &t : _group.tags.value_or(QList<Tag>()))
        _chips->addWidget(new TagWidget(t, onTapTag, chip, chips));
    if (onAdd) {
        // Runs again for each theme it is asked about, so the chip keeps no colours of an old
        // theme. The default style sets no background; text, font size and border are then
        // replaced.
        auto look = [](const AppTheme &theme) {
            TagChipOptions plain;
            plain.size = 2;
            TagChipLook l = resolveTagChipLook(std::nullopt, plain, theme);
            l.text = theme.color(ColorRole::Hint);
            l.fontSize = theme.text(TextRole::BodySmall).size;
            QColor border = theme.color(ColorRole::Hint);
            border.setAlphaF(border.alphaF() * 0.2);
            l.border = border;
            return l;
        };
        _chips->addWidget(new TagWidget(
            QStringLiteral("+ ") + S::common_add(), QStringLiteral("tag_group_add"), look,
            [this, onAdd] { onAdd(_group); }, chips));
    }
    column->addWidget(chips);
}

int TagGroupWithListWidget::heightForWidth(int width) const
{
    const int inner = width - 2 * kCardPadding;
    // For a width of 360 the chips get 336; if they need 24 px there, the card is 40 + 12 + 24 +
    // 12 = 88 px high.
    return kHeaderHeight + kCardPadding + _chips->heightForWidth(inner) + kCardPadding;
}

QSize TagGroupWithListWidget::sizeHint() const
{
    const int width = 360;
    return { width, heightForWidth(width) };
}

void TagGroupWithListWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &theme = currentTheme();
    paintCardBg(p, QRectF(rect()), buildCardBg(theme));
    // Extending the header's rectangle by 6 px puts its bottom edge halfway into the 12 px gap
    // above the chips.
    paintDivider(p, QRectF(_header->geometry()).adjusted(0, 0, 0, kCardPadding / 2.0), theme);
}
