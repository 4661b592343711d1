/*
 * Shows the chosen tags in a tappable form row and keeps them in step with the picker sheet. A tap
 * runs open, which passes the current tags to the sheet; each change there comes back through
 * setTags, which replaces the list, rebuilds the chips and the accessible name, and then notifies
 * the owner. The row's height follows from the wrapped chips.
 */
#include "ui/tags/select/select_tags_list_tile.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/tags/flow_layout.h"
#include "ui/tags/select/bill_tags_select_widget.h"
#include "ui/tags/tag_widget.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

constexpr int kMinRowHeight = 52;
constexpr int kRowPadding = 12;

} // namespace

SelectTagsListTile::SelectTagsListTile(QList<Tag> initialTags, Options options, QWidget *parent)
    : DVTappable(parent)
    , _tags(std::move(initialTags))
    , _o(std::move(options))
{
    setObjectName(QStringLiteral("select_tags_list_tile"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, kRowPadding, 16, kRowPadding);
    row->setSpacing(12);
    QWidget *title = _o.title;
    if (!title) {
        auto *label = new QLabel(S::tag(), this);
        label->setFont(currentTheme().text(TextRole::BodyLarge).font());
        bindThemePalette(label, { { QPalette::WindowText, roleColor(ColorRole::MainText) } });
        title = label;
    }
    // The tile takes over a title supplied by the caller. Like the chips and the arrow, it ignores
    // the mouse, so that a press anywhere on the row reaches the tile itself.
    title->setParent(this);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title, 0, Qt::AlignVCenter);
    _chipBox = new QWidget(this);
    _chipBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    _chips = new FlowLayout(_chipBox, 6, 6, true);
    row->addWidget(_chipBox, 1);
    if (_o.showArrow) {
        auto *arrow = new ArrowIndicatorRightWidget(std::nullopt, std::nullopt, true, this);
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(arrow, 0, Qt::AlignVCenter);
    }
    setOnTap([this] { open(); });
    rebuildChips();
}

void SelectTagsListTile::setTags(QList<Tag> tags)
{
    _tags = std::move(tags);
    rebuildChips();
    if (_o.onChanged)
        _o.onChanged(_tags);
}

// Old chips are cleared first, otherwise they would pile up with each change. updateGeometry is
// needed because another number of chips can wrap to another height, which the parent layout must
// ask for again.
void SelectTagsListTile::rebuildChips()
{
    _chips->clear();
    TagChipOptions chip;
    chip.size = 2;
    chip.style = 2;
    if (_o.fromFilter)
        chip.fontSize = 12;
    for (const Tag &t : std::as_const(_tags))
        _chips->addWidget(new TagWidget(t, nullptr, chip, _chipBox));
    updateLabel();
    updateGeometry();
}

// Names are trimmed and blank ones left out, so " Food " and "  " give just "Food".
void SelectTagsListTile::updateLabel()
{
    QStringList names;
    for (const Tag &t : std::as_const(_tags))
        if (!t.name.trimmed().isEmpty())
            names << t.name.trimmed();
    setAccessibleName(A11ySemantics::filterEntryLabel(S::tag(), names));
}

void SelectTagsListTile::open()
{
    BillTagsSelectOptions o;
    o.fromFilter = _o.fromFilter;
    o.initMatchMode = _o.initMatchMode;
    o.onMatchModeChanged = _o.onMatchModeChanged;
    // The sheet's callback can outlive this row, so it holds a guarded pointer and drops the
    // change once the row is gone.
    QPointer self = this;
    o.onChanged = [self](QList<Tag> tags) {
        if (self)
            self->setTags(std::move(tags));
    };
    fireAndForget(showBillTagsSelectSheetV2(this, _tags, std::move(o)), "SelectTagsListTile.open");
    if (_o.onTap)
        _o.onTap();
}

// Measures the chips at the chip box's current width, or at half the given width if that is zero.
// Chips 28 high give 28 + 24 = 52, the minimum; chips 60 high give 84.
int SelectTagsListTile::heightForWidth(int width) const
{
    const int chipsWidth = _chipBox->width() > 0 ? _chipBox->width() : width / 2;
    return std::max(kMinRowHeight, _chips->heightForWidth(chipsWidth) + 2 * kRowPadding);
}

QSize SelectTagsListTile::sizeHint() const
{
    return { 360, heightForWidth(360) };
}

void SelectTagsListTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(QRectF(rect()), _o.shape), currentTheme().color(ColorRole::Card));
    // The focus colour goes over the card in the same rounded shape, so it stays within the
    // corners.
    if (hasFocus()) {
        QColor focus = currentTheme().color(ColorRole::SelectedItemSoftBgV2);
        p.fillPath(roundedPath(QRectF(rect()), _o.shape), focus);
    }
}
