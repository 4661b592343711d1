/*
 * Lays out, paints and drives a titled card of account types from which the user picks one.
 * Drawing, hit testing and scrolling take their geometry from cellRect, and heightForWidth repeats
 * its arithmetic, so the two must change together. A click or key press ends in the callback given
 * to the constructor; no chosen type is kept here. Mouse and keyboard share _cursor, _pressed
 * lives from press to release, and _keyboard decides whether the outline is drawn.
 */
#include "ui/asset/submit/asset_type_group_widget.h"

#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"
#include "utils/device_utils.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr int kTypePad = 12;
constexpr int kTypeTitle = 36;
constexpr int kTypeIcon = AssetTypeGroupWidget::kIconSize;
constexpr double kTypeCorner = 12;
// A phone's cell at most: across a wide window the types stay together
// under their title instead of spreading into tall, empty cells.
constexpr double kMaxTypeCellWidth = 96;
} // namespace

AssetTypeGroupWidget::AssetTypeGroupWidget(AssetTypeGroup typeGroup,
    std::function<void(const AssetType &)> onChooseType, QColor groupBackground, QWidget *parent)
    : QWidget(parent)
    , _group(std::move(typeGroup))
    , _onChoose(std::move(onChooseType))
    , _background(groupBackground)
{
    setObjectName(QStringLiteral("asset_type_group"));
    setAccessibleName(_group.title);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void AssetTypeGroupWidget::setGroupBackground(QColor background)
{
    _background = background;
    update();
}

int AssetTypeGroupWidget::columnCount(bool chinese)
{
    return chinese ? 5 : 4;
}

double AssetTypeGroupWidget::childAspectRatio(bool chinese)
{
    return chinese ? 1.0 : 1.5;
}

QString AssetTypeGroupWidget::cellName(const AssetType &type)
{
    return type.name && !type.name->isEmpty() ? *type.name : QStringLiteral("Error");
}

bool AssetTypeGroupWidget::chinese() const
{
    return DeviceUtils::languageIsChinese();
}

double AssetTypeGroupWidget::cellWidth(int width, int columns)
{
    // Both lower bounds keep the result positive for a tiny width or no columns. With 4 columns a
    // width of 400 gives (400 - 24) / 4 = 94, while 800 would give 194 and is held at 96.
    return std::min(kMaxTypeCellWidth, double(std::max(1, width - 2 * kTypePad)) / std::max(1, columns));
}

QRect AssetTypeGroupWidget::cellRect(int index) const
{
    const int columns = columnCount(chinese());
    const double w = cellWidth(width(), columns);
    const double h = w / childAspectRatio(chinese());
    // Rounded only at the end, so errors do not add up along a row. At width 400 with 4 columns,
    // index 5 is column 1, row 1: left 12 + 94 = 106, top 36 + 62.67 = 98.67.
    return QRectF(kTypePad + (index % columns) * w, kTypeTitle + (index / columns) * h, w, h).toRect();
}

int AssetTypeGroupWidget::heightForWidth(int width) const
{
    const int columns = columnCount(chinese());
    const double w = cellWidth(width, columns);
    // Rounds up to whole rows: 6 types in 4 columns give (6 + 3) / 4 = 2. At width 400 they take
    // ceil(2 * 94 / 1.5) = 126, so the card is 174 tall.
    const int rows = (int(types().size()) + columns - 1) / columns;
    return kTypeTitle + int(std::ceil(rows * w / childAspectRatio(chinese()))) + kTypePad;
}

QSize AssetTypeGroupWidget::sizeHint() const
{
    const int w = width() > 0 ? width() : 400;
    return { w, heightForWidth(w) };
}

void AssetTypeGroupWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    p.setPen(Qt::NoPen);
    p.setBrush(_background.isValid() ? _background : theme.color(ColorRole::Card));
    p.drawRoundedRect(QRectF(rect()), kTypeCorner, kTypeCorner);
    TextStyle title = theme.text(TextRole::BodyMedium);
    title.weight = 700;
    p.setFont(title.font());
    p.setPen(title.color);
    p.drawText(QRect(kTypePad, 0, width() - 2 * kTypePad, kTypeTitle), Qt::AlignLeft | Qt::AlignVCenter,
        _group.title);
    const TextStyle &small = theme.text(TextRole::BodySmall);
    const QList<AssetType> list = types();
    for (int i = 0; i < list.size(); ++i) {
        const QRect cell = cellRect(i);
        const QRectF icon(cell.center().x() - kTypeIcon / 2.0, cell.top() + 4, kTypeIcon, kTypeIcon);
        // Asked for in device pixels and drawn into the logical rectangle, so the icon stays sharp
        // on a scaled screen.
        const QImage img = IconPixmapCache::instance().icon(
            list[i].icon.value_or(QString()), (icon.size() * devicePixelRatioF()).toSize());
        if (!img.isNull()) {
            p.drawImage(icon, img);
        } else {
            // No picture (yet): the name's first letter on a disc.
            IconPixmapCache::Badge b;
            b.letter = cellName(list[i]).left(1);
            b.size = kTypeIcon;
            b.background = currentTheme().color(ColorRole::Canvas);
            b.foreground = currentTheme().color(ColorRole::Secondary);
            b.dpr = devicePixelRatioF();
            p.drawImage(icon, IconPixmapCache::instance().badge(b));
        }
        const NameLabel name = nameLabel(i);
        p.setFont(name.font);
        p.setPen(small.color);
        p.drawText(name.box, name.flags, name.text);
    }
    // The marked cell is outlined only while the keyboard drives the group.
    if (_cursor >= 0 && _cursor < list.size() && _keyboard && hasFocus()) {
        p.setPen(QPen(currentTheme().color(ColorRole::Secondary), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(cellRect(_cursor)).adjusted(2, 2, -2, -2), 6, 6);
    }
}

// Tries each size from the font's own down to 9, one line before two, so two lines at a larger
// size win over one line at a smaller.
AssetTypeGroupWidget::NameLabel AssetTypeGroupWidget::fitName(
    const QString &name, const QFont &font, const QRect &box)
{
    // Long English names ("Investment Account") do not fit a phone's cell
    // on one line; a smaller size or a second line keeps them whole.
    constexpr int kSmallestPx = 9;
    // pixelSize() is -1 for a font set in points; 12 then stands in. A base below 9 is tried once,
    // at its own size.
    const int base = font.pixelSize() > 0 ? font.pixelSize() : 12;
    constexpr int kOneLine = Qt::AlignHCenter | Qt::AlignTop;
    constexpr int kTwoLines = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    QFont f = font;
    for (int px = base; px >= std::min(base, kSmallestPx); --px) {
        f.setPixelSize(px);
        const QFontMetrics fm(f);
        if (fm.horizontalAdvance(name) <= box.width() && fm.height() <= box.height())
            return { name, f, kOneLine, box };
        // Wrapped only between words: a word wider than the cell is not split.
        const QRect wrapped = fm.boundingRect(QRect(0, 0, box.width(), 1 << 16), kTwoLines, name);
        // The measuring rectangle is almost unbounded in height, so a third line shows up in the
        // height and is refused here; an overlong word shows up in the width.
        if (name.contains(QLatin1Char(' ')) && wrapped.width() <= box.width()
            && wrapped.height() <= box.height() && wrapped.height() <= 2 * fm.lineSpacing())
            return { name, f, kTwoLines, box };
    }
    f.setPixelSize(std::min(base, kSmallestPx));
    return { QFontMetrics(f).elidedText(name, Qt::ElideRight, box.width()), f, kOneLine, box };
}

AssetTypeGroupWidget::NameLabel AssetTypeGroupWidget::nameLabel(int index) const
{
    const QList<AssetType> list = types();
    if (index < 0 || index >= list.size())
        return {};
    const QRect cell = cellRect(index);
    // Under the picture, to the cell's foot.
    const int top = cell.top() + 4 + kTypeIcon + 2;
    // QRect::bottom() is the last row inside, hence the + 1. In a cell shorter than the picture
    // the height stays 1, and fitName ends at the elided text.
    const QRect box(cell.left(), top, cell.width(), std::max(1, cell.bottom() + 1 - top));
    return fitName(cellName(list[index]), currentTheme().text(TextRole::BodySmall).font(), box);
}

// Gives -1 over the title, the margins and the empty places of the last row. If rounding makes two
// cells share a pixel, the lower index wins.
int AssetTypeGroupWidget::cellAt(QPoint at) const
{
    const int count = int(types().size());
    for (int i = 0; i < count; ++i)
        if (cellRect(i).contains(at))
            return i;
    return -1;
}

void AssetTypeGroupWidget::moveCursor(int index)
{
    _cursor = index;
    const QList<AssetType> list = types();
    if (index >= 0 && index < list.size())
        setAccessibleDescription(cellName(list[index]));
    update();
    // Only the nearest scroll area that holds a widget is scrolled. Margins of half the cell plus
    // 4 around its centre bring the whole cell into view.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget())
            continue;
        const QRect r = cellRect(index);
        const QPoint c = area->widget() == this ? r.center() : mapTo(area->widget(), r.center());
        area->ensureVisible(c.x(), c.y(), r.width() / 2 + 4, r.height() / 2 + 4);
        break;
    }
}

void AssetTypeGroupWidget::keyPressEvent(QKeyEvent *e)
{
    const QList<AssetType> list = types();
    const int count = int(list.size());
    if (count == 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    _keyboard = true;
    const int columns = columnCount(chinese());
    const int at = std::clamp(_cursor, 0, count - 1);
    int next = at;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        e->accept();
        // A held key picks once. The list is a local copy, so the type passed stays valid whatever
        // the callback does to the widget.
        if (!e->isAutoRepeat() && _onChoose)
            _onChoose(list[at]);
        return;
    case Qt::Key_Left:
        next = std::max(0, at - 1);
        break;
    case Qt::Key_Right:
        next = std::min(count - 1, at + 1);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const bool down = e->key() == Qt::Key_Down;
        const int target = at + (down ? columns : -columns);
        const int lastRow = (count - 1) / columns;
        if (target < 0 || (down && at / columns == lastRow)) {
            // Past the group's edge: on to the next group (or back).
            e->accept();
            // Focus moves with the Tab or Backtab reason, which focusInEvent reads to turn the
            // outline on and to choose the first or last cell.
            focusNextPrevChild(down);
            return;
        }
        // Down into a short last row lands on its last cell: with 6 types in 4 columns, index 3
        // aims at 7 and gets 5. From index 4 the key leaves the group.
        next = std::min(count - 1, target);
        break;
    }
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    moveCursor(next);
}

void AssetTypeGroupWidget::focusInEvent(QFocusEvent *e)
{
    _keyboard = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    // Only a cursor still at -1 is placed here; otherwise focus returns to the cell last marked.
    if (_cursor < 0 && !types().isEmpty())
        moveCursor(e->reason() == Qt::BacktabFocusReason ? int(types().size()) - 1 : 0);
    QWidget::focusInEvent(e);
    update();
}

void AssetTypeGroupWidget::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

void AssetTypeGroupWidget::mousePressEvent(QMouseEvent *e)
{
    _keyboard = false;
    _pressed = e->button() == Qt::LeftButton ? cellAt(e->position().toPoint()) : -1;
    if (_pressed >= 0)
        _cursor = _pressed;
    update();
    QWidget::mousePressEvent(e);
}

void AssetTypeGroupWidget::mouseReleaseEvent(QMouseEvent *e)
{
    // Cleared before the checks, so no outcome leaves a stale press. The release must fall on the
    // pressed cell; sliding off it cancels the pick.
    const int pressed = std::exchange(_pressed, -1);
    if (e->button() != Qt::LeftButton || pressed < 0 || cellAt(e->position().toPoint()) != pressed)
        return;
    const QList<AssetType> list = types();
    if (_onChoose && pressed < list.size())
        _onChoose(list[pressed]);
}
