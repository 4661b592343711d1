/*
 * Provides the tag search field and, below it, a row that offers to create a tag with the typed
 * name. Each edit updates that row and restarts the debounce timer, whose timeout passes the
 * trimmed text to the search callback. A tap on the row, or Enter while it is visible, runs
 * _submitTag, which awaits the submit callback, clears the field and schedules a fresh search. The
 * owner controls the offer through setCanAdd.
 */
#include "ui/tags/select/tag_search_widget.h"

#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 44;
constexpr int kIconSize = 18;

// A magnifier: a ring and its handle.
void paintSearchGlyph(QPainter &p, const QRectF &box, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, box.width() / 10, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const double r = box.width() * 0.32;
    const QPointF c(box.left() + box.width() * 0.44, box.top() + box.height() * 0.44);
    p.drawEllipse(c, r, r);
    // The handle starts at 0.72 of the radius on both axes, just outside the ring, since the 45
    // degree point lies at about 0.707.
    p.drawLine(c + QPointF(r * 0.72, r * 0.72),
        box.bottomRight() - QPointF(box.width() * 0.12, box.height() * 0.12));
    p.restore();
}

// A price-tag outline with its hole.
void paintTagGlyph(QPainter &p, const QRectF &box, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, box.width() / 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The inset leaves room for the pen: an 18 wide box loses 2.16 on each side.
    const QRectF b
        = box.adjusted(box.width() * 0.12, box.height() * 0.12, -box.width() * 0.12, -box.height() * 0.12);
    QPainterPath path;
    path.moveTo(b.left(), b.top() + b.height() * 0.45);
    path.lineTo(b.left(), b.top());
    path.lineTo(b.left() + b.width() * 0.45, b.top());
    path.lineTo(b.right(), b.top() + b.height() * 0.55);
    path.lineTo(b.left() + b.width() * 0.55, b.bottom());
    path.closeSubpath();
    p.drawPath(path);
    p.drawEllipse(QPointF(b.left() + b.width() * 0.25, b.top() + b.height() * 0.25), b.width() * 0.07,
        b.width() * 0.07);
    p.restore();
}

} // namespace

TagSearchAddRow::TagSearchAddRow(QWidget *parent)
    : DVTappable(parent)
{
    setSemantics(QStringLiteral("tag_search_add"));
    setFixedHeight(40);
}

// The spoken label contains the name, so it must be renewed together with the painted one.
void TagSearchAddRow::setName(const QString &name)
{
    _name = name;
    setSemanticsLabel(label());
    update();
}

QString TagSearchAddRow::label() const
{
    return S::tag_search_add_tag_prefix() + QLatin1Char(' ') + QLatin1Char('"') + _name + QLatin1Char('"')
        + QLatin1Char(' ') + S::tag_search_add_tag_suffix();
}

void TagSearchAddRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &theme = currentTheme();
    if (hasFocus())
        p.fillRect(rect(), theme.color(ColorRole::SelectedItemSoftBgV2));
    const QColor accent = theme.color(ColorRole::Secondary);
    const QRectF icon(16, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    paintTagGlyph(p, icon, accent);
    const TextStyle text { theme.text(TextRole::BodyMedium).size, 400, accent };
    p.setFont(text.font());
    p.setPen(accent);
    // The icon ends at 16 + 18 = 34, so the text starts at 42 and stops 16 short of the right
    // edge. Longer labels are elided to that width.
    const QRectF area(icon.right() + 8, 0, width() - icon.right() - 24, height());
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(text.font()).elidedText(label().trimmed(), Qt::ElideRight, area.width()));
    paintDivider(p, QRectF(rect()), theme);
}

TagSearchWidget::TagSearchWidget(
    bool canAdd, std::function<void(QString)> onSearch, Submit onSubmit, QWidget *parent)
    : QWidget(parent)
    , _canAdd(canAdd)
    , _onSearch(std::move(onSearch))
    , _onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("tag_search"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QWidget(this);
    row->setFixedHeight(kRowHeight);
    auto *line = new QHBoxLayout(row);
    // Leaves 16 + 18 + 8 = 42 on the left for the magnifier that paintEvent draws, which also
    // lines the text up with the add row.
    line->setContentsMargins(16 + kIconSize + 8, 0, 16, 0);
    _field = new QLineEdit(row);
    _field->setObjectName(QStringLiteral("tag_search_field"));
    _field->setAccessibleName(S::tag_search_hint());
    _field->setPlaceholderText(S::tag_search_hint());
    _field->setMaxLength(kMaxLength);
    _field->setFrame(false);
    _field->setFont(currentTheme().text(TextRole::BodyMedium).font());
    bindThemePalette(_field,
        { { QPalette::Base, fixedColor(Qt::transparent) }, { QPalette::Text, roleColor(ColorRole::MainText) },
            { QPalette::PlaceholderText, roleColor(ColorRole::Hint) } });
    line->addWidget(_field, 1);
    _spinner = new ActivityIndicator(7, {}, row);
    _spinner->hide();
    line->addWidget(_spinner);
    column->addWidget(row);
    _add = new TagSearchAddRow(this);
    _add->setOnTap([this] { fireAndForget(_submitTag(), "TagSearchWidget._submitTag"); });
    _add->hide();
    column->addWidget(_add);

    _debounce.setSingleShot(true);
    _debounce.setInterval(kSearchDelayMs);
    // Searches only if the field still holds the text noted when the timer was started.
    connect(&_debounce, &QTimer::timeout, this, [this] {
        if (trimmedText() == _noted && _onSearch)
            _onSearch(_noted);
    });
    connect(_field, &QLineEdit::textChanged, this, [this] {
        updateAddRow();
        _startSearch();
    });
    // Enter in the field creates the tag when the add row is offered.
    connect(_field, &QLineEdit::returnPressed, this, [this] {
        if (_add->isVisible())
            fireAndForget(_submitTag(), "TagSearchWidget._submitTag");
    });
}

QString TagSearchWidget::text() const
{
    return _field->text();
}

// Comes from the owner after a load, so the add row is worked out again here without any edit of
// the text.
void TagSearchWidget::setCanAdd(bool canAdd)
{
    _canAdd = canAdd;
    updateAddRow();
}

// The row needs both the owner's permission and a name that is not blank; spaces alone keep it
// hidden.
void TagSearchWidget::updateAddRow()
{
    const QString name = trimmedText();
    _add->setName(name);
    _add->setVisible(_canAdd && !name.isEmpty());
}

// Starting a running timer restarts it, so quick typing leads to one search after the last edit.
void TagSearchWidget::_startSearch()
{
    _noted = trimmedText();
    _debounce.start();
}

// _busy turns away a second tap or Enter while a request is running, which would otherwise submit
// the name twice. The name is copied before the await, so edits made meanwhile do not alter it.
QCoro::Task<> TagSearchWidget::_submitTag()
{
    const QString name = trimmedText();
    if (_busy || name.isEmpty())
        co_return;
    // The widget may be destroyed during the await, for instance when the sheet closes, so no
    // member may be touched afterwards until this pointer has been checked.
    QPointer self = this;
    _busy = true;
    _spinner->show();
    if (_onSubmit)
        co_await _onSubmit(name);
    if (!self)
        co_return;
    _busy = false;
    _spinner->hide();
    _field->clear();
    // clear() emits textChanged only if there was text left. The explicit call makes sure that the
    // list is searched again even when the user had already emptied the field.
    _startSearch();
}

// The glyph and the divider are placed by kRowHeight, not by the widget's height, so they stay
// with the field when the add row appears.
void TagSearchWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &theme = currentTheme();
    paintSearchGlyph(
        p, QRectF(16, (kRowHeight - kIconSize) / 2.0, kIconSize, kIconSize), theme.color(ColorRole::Hint));
    paintDivider(p, QRectF(0, 0, width(), kRowHeight), theme);
}
