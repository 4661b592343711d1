/*
 * Lays out a settings row and paints its background. The constructor does nearly all the work: it
 * fixes the vertical padding from the trailing view and subtitle, then places the leading view,
 * title block and trailing view in one horizontal layout. Painting draws the decoration first and,
 * while the row is pressed, a translucent ink over it with the same corner shape.
 */
#include "ui/widget/listtile/dv_listtile.h"

#include "ui/theme/theme_state.h"
#include "ui/widget/dv_switch_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using OptionRowStyles::kListTileGap;
using OptionRowStyles::kListTilePaddingPlain;
using OptionRowStyles::kListTilePaddingSubtitle;
using OptionRowStyles::kListTilePaddingSwitch;
using OptionRowStyles::kSidePadding;

int DVListTile::verticalPaddingFor(const QWidget *trailing, bool hasSubTitle)
{
    // The switch is tested first, so it wins over a subtitle. The cast gives null for a null
    // trailing, which then falls through.
    if (qobject_cast<const DVSwitchWidget *>(trailing))
        return kListTilePaddingSwitch;
    return hasSubTitle ? kListTilePaddingSubtitle : kListTilePaddingPlain;
}

DVListTile::DVListTile(const QString &title, QWidget *trailing, DVListTileOptions o, QWidget *parent)
    : DVTappable(parent)
    , _o(std::move(o))
{
    setSemantics(_o.semanticsIdentifier, title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    if (_o.onTap) {
        setOnTap(_o.onTap);
    } else {
        // Without onTap the row is no button: it takes no focus and shows the plain arrow.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }
    _vertical = verticalPaddingFor(trailing, !_o.subTitle.isEmpty());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kSidePadding, _vertical, kSidePadding, _vertical);
    row->setSpacing(0);
    if (_o.leading) {
        row->addWidget(_o.leading);
        row->addSpacing(kListTileGap);
    }
    // Long titles and subtitles wrap in a narrow pane rather than widen the
    // row past it (which pushed the trailing switch out of sight).
    const auto wrapping = [](QLabel *label) {
        label->setWordWrap(true);
        // Ignored lets the layout size the label whatever its hint says; the stretch of 1 then
        // hands it the spare width.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return label;
    };
    // A given titleWidget keeps its own size policy and wrapping, and title then serves for the
    // semantics only.
    QWidget *titleView = _o.titleWidget ? _o.titleWidget
                                        : wrapping(themedLabel(title, textStyleOf(TextRole::BodyMedium),
                                            textRoleColor(TextRole::BodyMedium), this));
    if (_o.subTitle.isEmpty()) {
        row->addWidget(titleView, 1);
    } else {
        auto *column = new QVBoxLayout();
        column->setSpacing(0);
        column->addWidget(titleView);
        column->addWidget(wrapping(themedLabel(
            _o.subTitle, textStyleOf(TextRole::BodySmall), textRoleColor(TextRole::BodySmall), this)));
        row->addLayout(column, 1);
    }
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    // paintEvent looks its colours up each time, so a repaint is enough to bring the background to
    // the new theme.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void DVListTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    RowDecoration d;
    d.color = _o.color.value_or(ColorRole::Card);
    d.radii = _o.shape;
    paintRowDecoration(p, rect(), d, currentTheme());
    if (isDown()) {
        p.setRenderHint(QPainter::Antialiasing);
        QColor ink = currentTheme().color(ColorRole::Hint);
        ink.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(roundedPath(rect(), _o.shape));
    }
}
