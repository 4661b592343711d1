/*
 * Lays out one tag group as a title above wrapping chips. Taps go straight to the callback given
 * at construction; the owner then answers with setSelection, which restyles the chips from the new
 * list, so no selection is stored here.
 */
#include "ui/tags/select/tag_group_for_select_widget.h"

#include "generated/l10n/s.h"
#include "ui/tags/flow_layout.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kPadding = 16;
constexpr int kTitleHeight = 36;

// The one place that maps chosen or not to a look, used both for new chips and for later updates.
TagChipOptions chipFor(bool selected)
{
    TagChipOptions o;
    o.size = 2;
    o.fontSize = 13;
    o.style = selected ? 3 : 4;
    o.outlineOpacity = 0.3;
    return o;
}

} // namespace

TagGroupForSelectWidget::TagGroupForSelectWidget(
    TagGroup group, std::function<void(const Tag &)> onTap, const QList<Tag> &selection, QWidget *parent)
    : QWidget(parent)
    , _group(std::move(group))
{
    // A group with an empty id is named tag_select_group_none; an id of 7 gives
    // tag_select_group_7.
    setObjectName(
        QStringLiteral("tag_select_group_") + (_group.id.isEmpty() ? QStringLiteral("none") : _group.id));
    const QList<Tag> tags = _group.tags.value_or(QList<Tag>());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, 0, kPadding, 8);
    column->setSpacing(0);
    auto *title
        = new QLabel((_group.name && !_group.name->isEmpty() ? *_group.name : S::tag_group_none()), this);
    title->setFixedHeight(kTitleHeight);
    title->setFont(currentTheme().text(TextRole::BodySmall).font());
    bindThemePalette(title, { { QPalette::WindowText, roleColor(ColorRole::Hint) } });
    _title = title;
    column->addWidget(title);
    auto *box = new QWidget(this);
    _flow = new FlowLayout(box, 8, 8);
    for (const Tag &t : tags) {
        auto *chip = new TagWidget(t, onTap, chipFor(selection.contains(t)), box);
        _flow->addWidget(chip);
        _chips << chip;
    }
    column->addWidget(box);
    // Hiding the widget explicitly makes the parent layout skip it, title and margins included.
    if (tags.isEmpty())
        hide();
}

void TagGroupForSelectWidget::setSelection(const QList<Tag> &selection)
{
    for (TagWidget *chip : std::as_const(_chips))
        chip->setChipOptions(chipFor(selection.contains(chip->tag())));
}

// The chips get the width without the side paddings. At 360 they wrap within 328; if that takes
// 68, the result is 36 + 68 + 8 = 112.
int TagGroupForSelectWidget::heightForWidth(int width) const
{
    if (!_flow)
        return kTitleHeight;
    return kTitleHeight + _flow->heightForWidth(width - 2 * kPadding) + 8;
}

QSize TagGroupForSelectWidget::sizeHint() const
{
    return { 360, heightForWidth(360) };
}
