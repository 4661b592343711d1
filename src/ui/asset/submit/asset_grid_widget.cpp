/*
 * Draws accounts as tiles in sections and turns clicks and keys into the onChooseAsset or
 * onAddAsset callback. The flat item list is grouped into sections when the widget is built, and
 * painting, hit testing and keyboard moves all take their geometry from those through sectionTop,
 * tileSize and shownColumns, so they stay in step when a measure changes. A Cell names one
 * selectable place by section and tile. Mouse and keyboard share _cursor as the marked cell, and
 * _keyboard decides whether it is outlined.
 */
#include "ui/asset/submit/asset_grid_widget.h"

#include "core/asset/asset_icons.h"

#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <cmath>
#include <utility>

namespace {
constexpr int kGridPad = 12;
constexpr int kGridIcon = 28;
constexpr int kGridEmpty = 150;
constexpr int kGridError = 40;
// No tile grows wider than a phone's: a wide window shows more columns.
constexpr double kMaxTileWidth = 140;
const QString kAddAccountText = QStringLiteral("+ 添加新账户");

void gridIcon(QPainter &p, const QRectF &box, const QString &path, const QString &name)
{
    // The image is requested in device pixels and drawn into the logical box, so a 28 pixel icon
    // at a ratio of 2 is fetched at 56 and stays sharp.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage img = IconPixmapCache::instance().icon(path, (box.size() * dpr).toSize());
    if (!img.isNull()) {
        p.drawImage(box, img);
        return;
    }
    // No picture: the name's first letter on a disc, as the chooser's rows.
    const AppTheme &theme = currentTheme();
    IconPixmapCache::Badge b;
    b.letter = name.left(1);
    b.size = int(box.width());
    b.background = theme.color(ColorRole::Canvas);
    b.foreground = theme.color(ColorRole::Secondary);
    b.dpr = dpr;
    p.drawImage(box, IconPixmapCache::instance().badge(b));
}
} // namespace

// The sections are built from _o because options has been moved from by then. This relies on _o
// being declared before _sections in the class.
AssetGridWidget::AssetGridWidget(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
    , _sections(sections(_o.chooserItems))
{
    setObjectName(QStringLiteral("asset_grid"));
    setAccessibleName(QStringLiteral("asset_grid"));
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth(), since the number of rows, and so the height, depends on
    // the width.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// Neighbouring plain accounts of the same type are collected in one open section, which is closed
// when the type changes or another kind of item comes, so the input order is kept. Types 1, 1, 2
// give sections of two and one accounts; types 1, 2, 1 give three sections, since only neighbours
// are joined. An item that matches no branch is skipped.
QList<AssetGridSection> AssetGridWidget::sections(const QList<ChooseAssetItem> &items)
{
    QList<AssetGridSection> out;
    std::optional<AssetGridSection> open;
    const auto close = [&] {
        if (open)
            out << *open;
        open.reset();
    };
    for (const ChooseAssetItem &item : items) {
        if (item.grid) {
            close();
            AssetGridSection s;
            s.assets = item.grid->assets.value_or(QList<Asset>());
            // The order of the tests matters: a grid item without accounts is an error only if it
            // is neither a placeholder nor the none choice.
            s.kind = item.grid->isPlaceholder ? AssetGridSection::Kind::empty
                : item.grid->isNone           ? AssetGridSection::Kind::none
                : s.assets.isEmpty()          ? AssetGridSection::Kind::error
                                              : AssetGridSection::Kind::accounts;
            out << s;
        } else if (item.isNone) {
            close();
            out << AssetGridSection { AssetGridSection::Kind::none, {} };
        } else if (item.isPlaceholder) {
            close();
            out << AssetGridSection { AssetGridSection::Kind::empty, {} };
        } else if (item.asset) {
            if (open && !open->assets.isEmpty() && open->assets.last().type != item.asset->type)
                close();
            if (!open)
                open = AssetGridSection();
            open->assets << *item.asset;
        }
    }
    close();
    return out;
}

// The base count by width. From 1100 on it falls back to 4, and shownColumns() then raises it so
// that tiles do not grow too wide.
int AssetGridWidget::columnCount(double width)
{
    if (width < 500)
        return 4;
    if (width < 768)
        return 6;
    if (width < 1100)
        return 8;
    return 4;
}

// Takes the larger of the base count and the count that keeps tiles within kMaxTileWidth. At width
// 400 the inner 376 needs 3 columns, so the base of 4 wins; at 1200 the inner 1176 needs 9, which
// beats the base of 4.
int AssetGridWidget::shownColumns(double width)
{
    const double inner = std::max(1.0, width - 2 * kGridPad);
    return std::max(columnCount(width), int(std::ceil(inner / kMaxTileWidth)));
}

// Width divided by height, so a larger value makes flatter tiles. Below 500 the orientation makes
// no difference.
double AssetGridWidget::childAspectRatio(double width, bool landscape)
{
    if (width < 500)
        return 1.3;
    return landscape ? 1.6 : 1.1;
}

// Looks at the window's shape, not the grid's, so the tile height can change with the window even
// when the grid's width does not.
bool AssetGridWidget::landscape() const
{
    const QWidget *w = window();
    return w && w->width() > w->height();
}

// At width 400, four columns share 376 pixels, which gives tiles 94 wide and 94 / 1.3, about 72.3,
// high. The lower bound of 1 keeps the size positive when the width is smaller than the padding.
QSizeF AssetGridWidget::tileSize(int width) const
{
    const double inner = std::max(1, width - 2 * kGridPad);
    const double w = inner / shownColumns(width);
    return { w, w / childAspectRatio(width, landscape()) };
}

int AssetGridWidget::sectionHeight(const AssetGridSection &s, int width) const
{
    switch (s.kind) {
    case AssetGridSection::Kind::empty:
        return kGridEmpty;
    case AssetGridSection::Kind::error:
        return kGridError;
    case AssetGridSection::Kind::none:
    case AssetGridSection::Kind::accounts: {
        const int count = s.kind == AssetGridSection::Kind::none ? 1 : int(s.assets.size());
        // Rounds up to whole rows: 9 accounts in 4 columns give (9 + 3) / 4 = 3 rows. At width 400
        // these need 217 pixels, and the padding makes the section 241 high.
        const int rows = (count + shownColumns(width) - 1) / shownColumns(width);
        return int(std::ceil(rows * tileSize(width).height())) + 2 * kGridPad;
    }
    }
    return 0;
}

// Each section is followed by one pixel for the divider. Passing the number of sections gives the
// bottom of the last one plus that pixel, which heightForWidth() relies on.
int AssetGridWidget::sectionTop(int section, int width) const
{
    int y = 0;
    for (int i = 0; i < section && i < _sections.size(); ++i)
        y += sectionHeight(_sections[i], width) + 1;
    return y;
}

int AssetGridWidget::heightForWidth(int width) const
{
    // Takes off the divider pixel after the last section, so a single section 241 high gives 242 -
    // 1 = 241. Without sections the result would be -1, hence the lower bound of 0.
    return std::max(0, sectionTop(int(_sections.size()), width) - 1);
}

QSize AssetGridWidget::sizeHint() const
{
    // With no width yet, 420 stands in so that a height can still be worked out.
    const int w = width() > 0 ? width() : 420;
    return { w, heightForWidth(w) };
}

// With 4 columns, tile 5 lands in column 1 of row 1. Positions stay fractional until the final
// rounding, so the error does not add up across a row.
QRect AssetGridWidget::tileRect(int section, int tile) const
{
    const QSizeF size = tileSize(width());
    const int columns = shownColumns(width());
    const double x = kGridPad + (tile % columns) * size.width();
    const double y = sectionTop(section, width()) + kGridPad + (tile / columns) * size.height();
    return QRectF(x, y, size.width(), size.height()).toRect();
}

void AssetGridWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const QFont nameFont = [&] {
        QFont f = theme.font(TextRole::BodySmall);
        f.setPixelSize(12);
        return f;
    }();
    const QFont small = theme.font(TextRole::BodySmall);
    for (int s = 0; s < _sections.size(); ++s) {
        const AssetGridSection &section = _sections[s];
        const int top = sectionTop(s, width());
        // The line goes into the single pixel that sectionTop() leaves above each section but the
        // first.
        if (s > 0)
            p.fillRect(QRect(kGridPad, top - 1, width() - 2 * kGridPad, 1), theme.color(ColorRole::Divider));
        if (section.kind == AssetGridSection::Kind::error) {
            p.setFont(small);
            p.setPen(theme.color(ColorRole::Error));
            p.drawText(QRect(0, top, width(), kGridError), Qt::AlignCenter, QStringLiteral("Error"));
            continue;
        }
        if (section.kind == AssetGridSection::Kind::empty) {
            // The picture ends 88 pixels below the section's top and the second text line ends at
            // 134, within the 150 of kGridEmpty. A change to these offsets has to stay inside that
            // height.
            const QRectF pic((width() - 80) / 2.0, top + 8, 80, 80);
            const QImage img = IconPixmapCache::instance().icon(
                QStringLiteral("assets/guide/no_data.svg"), (pic.size() * devicePixelRatioF()).toSize());
            if (!img.isNull()) {
                // The light picture is dimmed on a dark card.
                p.setOpacity(theme.isDark() ? 0.6 : 1.0);
                p.drawImage(pic, img);
                p.setOpacity(1.0);
            }
            p.setFont(small);
            p.setPen(theme.text(TextRole::BodySmall).color);
            p.drawText(
                QRect(0, int(pic.bottom()) + 4, width(), 20), Qt::AlignCenter, S::choose_asset_empty_tips());
            p.setPen(theme.color(ColorRole::Secondary));
            p.drawText(QRect(0, int(pic.bottom()) + 26, width(), 20), Qt::AlignCenter, kAddAccountText);
            continue;
        }
        // The none choice is one tile with no account behind it, so the isNone checks below keep
        // section.assets from being indexed for it.
        const int count = section.kind == AssetGridSection::Kind::none ? 1 : int(section.assets.size());
        for (int t = 0; t < count; ++t) {
            const QRect tile = tileRect(s, t);
            const bool isNone = section.kind == AssetGridSection::Kind::none;
            const QString name = isNone ? S::choose_asset_none() : section.assets[t].name;
            const QRectF icon(tile.center().x() - kGridIcon / 2.0, tile.top() + 4, kGridIcon, kGridIcon);
            gridIcon(p, icon,
                isNone ? QStringLiteral("assets/icons/ic_asset_none.svg")
                       : AssetIcons::pathOf(
                           section.assets[t].icon, section.assets[t].type, section.assets[t].stype),
                name);
            p.setFont(nameFont);
            p.setPen(theme.text(TextRole::BodyMedium).color);
            const QFontMetrics nm(nameFont);
            p.drawText(QRect(tile.left() + 2, int(icon.bottom()) + 2, tile.width() - 4, nm.height()),
                Qt::AlignCenter, nm.elidedText(name, Qt::ElideRight, tile.width() - 4));
            if (!isNone) {
                const QFontMetrics sm(small);
                p.setFont(small);
                p.setPen(theme.text(TextRole::BodySmall).color);
                p.drawText(QRect(tile.left() + 2, int(icon.bottom()) + 2 + nm.height(), tile.width() - 4,
                               sm.height()),
                    Qt::AlignCenter,
                    sm.elidedText(CurrencyHelper::getAssetMoneyFormat(section.assets[t]), Qt::ElideRight,
                        tile.width() - 4));
            }
        }
    }
    // The marked cell is outlined only while the keyboard drives the grid.
    if (_cursor && _keyboard && hasFocus()) {
        p.setPen(QPen(theme.color(ColorRole::Secondary), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(cellRect(*_cursor)).adjusted(2, 2, -2, -2), 6, 6);
    }
}

// The whole empty section acts as one button, not just the text drawn in it.
QRect AssetGridWidget::addButtonRect(int section) const
{
    return { kGridPad, sectionTop(section, width()), std::max(0, width() - 2 * kGridPad), kGridEmpty };
}

// Lists the selectable cells in reading order, the order that Left, Right, Home and End follow.
// Error sections add nothing, so the cursor passes over them: none, error and two accounts give
// {0, 0}, {2, 0} and {2, 1}.
QList<AssetGridWidget::Cell> AssetGridWidget::cells() const
{
    QList<Cell> out;
    for (int s = 0; s < _sections.size(); ++s) {
        switch (_sections[s].kind) {
        case AssetGridSection::Kind::error:
            break;
        case AssetGridSection::Kind::empty:
        case AssetGridSection::Kind::none:
            out << Cell { s, 0 };
            break;
        case AssetGridSection::Kind::accounts:
            for (int t = 0; t < _sections[s].assets.size(); ++t)
                out << Cell { s, t };
            break;
        }
    }
    return out;
}

// The text set as the accessible description when the cursor moves. A cell outside the sections or
// past the last account gives an empty string.
QString AssetGridWidget::cellLabel(Cell cell) const
{
    if (cell.section < 0 || cell.section >= _sections.size())
        return {};
    const AssetGridSection &s = _sections[cell.section];
    if (s.kind == AssetGridSection::Kind::empty)
        return S::choose_asset_empty_tips();
    if (s.kind == AssetGridSection::Kind::none)
        return S::choose_asset_none();
    if (cell.tile < 0 || cell.tile >= s.assets.size())
        return {};
    const Asset &a = s.assets[cell.tile];
    return A11ySemantics::assetSummary(CurrencyHelper::getAssetMoneyFormat(a), a.name);
}

// An empty section's cell covers its full area, so clicks, the outline and scrolling treat it as
// one large tile.
QRect AssetGridWidget::cellRect(Cell cell) const
{
    if (cell.section >= 0 && cell.section < _sections.size()
        && _sections[cell.section].kind == AssetGridSection::Kind::empty)
        return addButtonRect(cell.section);
    return tileRect(cell.section, cell.tile);
}

// Padding, dividers and error sections belong to no cell, so a point there gives nothing.
std::optional<AssetGridWidget::Cell> AssetGridWidget::cellAt(QPoint at) const
{
    for (const Cell &c : cells())
        if (cellRect(c).contains(at))
            return c;
    return std::nullopt;
}

// Mouse releases and the Enter and Space keys both end here. The cell is checked against the
// sections first, and either callback may be unset. The none choice is passed on as an empty
// optional.
void AssetGridWidget::activate(Cell cell)
{
    if (cell.section < 0 || cell.section >= _sections.size())
        return;
    const AssetGridSection &s = _sections[cell.section];
    switch (s.kind) {
    case AssetGridSection::Kind::empty:
        if (_o.onAddAsset)
            _o.onAddAsset();
        break;
    case AssetGridSection::Kind::none:
        if (_o.onChooseAsset)
            _o.onChooseAsset(std::nullopt);
        break;
    case AssetGridSection::Kind::accounts:
        if (_o.onChooseAsset && cell.tile >= 0 && cell.tile < s.assets.size())
            _o.onChooseAsset(s.assets[cell.tile]);
        break;
    case AssetGridSection::Kind::error:
        break;
    }
}

void AssetGridWidget::moveCursor(Cell cell)
{
    _cursor = cell;
    setAccessibleDescription(cellLabel(cell));
    update();
    // Inside a scrolling column the marked cell is brought into view.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        // Only the nearest enclosing scroll area that has a content widget is scrolled; the loop
        // ends there.
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget())
            continue;
        const QRect r = cellRect(cell);
        // ensureVisible() expects coordinates of the area's content widget. When the grid itself
        // is that widget, its own coordinates already fit.
        const QPoint c = area->widget() == this ? r.center() : mapTo(area->widget(), r.center());
        // Margins of half the cell plus 4 around its centre bring the whole cell into view, with a
        // little room for the outline.
        area->ensureVisible(c.x(), c.y(), r.width() / 2 + 4, r.height() / 2 + 4);
        break;
    }
}

// Compares rectangles instead of indexes, so a move can cross into another section with a
// different number of tiles. From the third tile of a full row, Down reaches the only tile of a
// shorter row below. On a tie the earlier cell stays, and at the top or bottom edge there is no
// result.
std::optional<AssetGridWidget::Cell> AssetGridWidget::verticalNeighbour(Cell from, bool down) const
{
    const QRect origin = cellRect(from);
    std::optional<Cell> best;
    int bestRow = 0;
    int bestDx = 0;
    for (const Cell &c : cells()) {
        const QRect r = cellRect(c);
        const int dy = r.top() - origin.top();
        if (down ? dy <= 0 : dy >= 0)
            continue;
        const int dx = std::abs(r.center().x() - origin.center().x());
        // The nearest row first, then the nearest column in it.
        if (!best || std::abs(dy) < bestRow || (std::abs(dy) == bestRow && dx < bestDx)) {
            best = c;
            bestRow = std::abs(dy);
            bestDx = dx;
        }
    }
    return best;
}

void AssetGridWidget::keyPressEvent(QKeyEvent *e)
{
    const QList<Cell> all = cells();
    // With nothing to select, keys go to the base class and are not consumed here.
    if (all.isEmpty()) {
        QWidget::keyPressEvent(e);
        return;
    }
    _keyboard = true;
    // A cursor that is unset or no longer among the cells is replaced by the start cell, so
    // indexOf() below finds a match.
    const Cell current = _cursor && all.contains(*_cursor) ? *_cursor : startCell();
    const int at = int(all.indexOf(current));
    std::optional<Cell> next;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        e->accept();
        // A held key is accepted but activates only on its first press, so one long press does not
        // pick repeatedly.
        if (!e->isAutoRepeat())
            activate(current);
        return;
    case Qt::Key_Left:
        // Left and Right stop at the first and last cell and do not wrap, but they do run on from
        // one section into the next.
        next = all.at(std::max(0, at - 1));
        break;
    case Qt::Key_Right:
        next = all.at(std::min(int(all.size()) - 1, at + 1));
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        next = verticalNeighbour(current, e->key() == Qt::Key_Down);
        // At the edge the cursor stays put and the key still counts as handled, so it is not
        // passed on to a parent.
        if (!next)
            next = current;
        break;
    case Qt::Key_Home:
        next = all.first();
        break;
    case Qt::Key_End:
        next = all.last();
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    // Each case that gets this far has set next; the others have returned.
    moveCursor(*next);
}

AssetGridWidget::Cell AssetGridWidget::startCell() const
{
    // Keyboard users start on the chosen tile, else on the first cell.
    const QList<Cell> all = cells();
    for (const Cell &c : all) {
        const AssetGridSection &s = _sections[c.section];
        if (s.kind == AssetGridSection::Kind::accounts && s.assets[c.tile].assetId == _o.chosenAssetId)
            return c;
    }
    // An empty list would give a default Cell, so callers check that there are cells before they
    // ask.
    return all.value(0);
}

void AssetGridWidget::focusInEvent(QFocusEvent *e)
{
    // Focus that arrives by Tab shows the outline at once; focus from a click or from code does
    // not, until a key is pressed.
    _keyboard = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    // The start cell is set only the first time, so a cursor left earlier is kept when the focus
    // returns.
    if (!_cursor && !cells().isEmpty()) {
        _cursor = startCell();
        setAccessibleDescription(cellLabel(*_cursor));
    }
    QWidget::focusInEvent(e);
    update();
}

// The repaint removes the outline, which needs the focus; _cursor itself is kept.
void AssetGridWidget::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

// A press only remembers its cell and moves the cursor there; the choice is made on release. A
// press by another button, or outside the cells, clears any earlier one.
void AssetGridWidget::mousePressEvent(QMouseEvent *e)
{
    _keyboard = false;
    _pressed = e->button() == Qt::LeftButton ? cellAt(e->position().toPoint()) : std::nullopt;
    if (_pressed)
        _cursor = _pressed;
    update();
    QWidget::mousePressEvent(e);
}

void AssetGridWidget::mouseReleaseEvent(QMouseEvent *e)
{
    // Takes and clears the stored press in one step, so no release can use it twice, not even one
    // that is rejected below.
    const std::optional<Cell> pressed = std::exchange(_pressed, std::nullopt);
    // A press that slid off its tile picks nothing.
    if (e->button() != Qt::LeftButton || !pressed || cellAt(e->position().toPoint()) != pressed)
        return;
    // Comes last and uses the local copy, since the callback may close whatever holds the grid.
    activate(*pressed);
}
