/*
 * Builds the parts that settings screens share: cards of rows, pick-one options, row icons, and a
 * page whose column is thrown away and made anew at a rebuild. A page subclass calls start() once;
 * from then on rebuild() requests gather into one rebuildNow(), which notes focus and scroll
 * position, replaces the app bar, lets fill() make the column and swaps it in. Focus finds its way
 * back through object names, so row ids must be unique within a column and stay the same between
 * builds.
 */
#include "ui/settings/settings_kit.h"

#include "core/async/fire_and_forget.h"
#include "core/l10n/language_provider.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/scroll_keys.h"
#include "ui/base/ui_base.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dv_switch_widget.h"
#include "ui/widget/listtile/dv_listtile.h"
#include "ui/widget/option_row_styles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
class CardFrame : public QWidget {
public:
    CardFrame(double radius, QWidget *parent)
        : QWidget(parent)
        , _radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::Card));
        p.drawRoundedRect(QRectF(rect()), _radius, _radius);
    }

private:
    double _radius;
};

// A hairline indented from the left, in the divider colour.
class Hairline : public QWidget {
public:
    Hairline(int indent, QWidget *parent)
        : QWidget(parent)
        , _indent(indent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRectF(_indent, 0, width() - _indent, 0.5), currentTheme().color(ColorRole::Divider));
    }

private:
    int _indent;
};

class PageSurface : public QWidget {
public:
    explicit PageSurface(QWidget *parent = nullptr, ColorRole role = ColorRole::Background)
        : QWidget(parent)
        , _role(role)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), currentTheme().color(_role));
    }

private:
    ColorRole _role;
};

// Makes what stands at the row's right end: a switch when switchValue is set, even to false,
// otherwise a box with the extra widget, the text and the chevron in that order. A switch row
// ignores those three fields.
QWidget *trailingOf(const SettingsRow &row, QWidget *parent)
{
    if (row.switchValue) {
        // Copied because `row` belongs to the caller's list, which may be gone when the switch is
        // flipped. The flip's new value is dropped, as the handler takes none.
        const auto tap = row.onTap;
        auto *toggle = new ExcludeSemanticsSwitch(
            *row.switchValue,
            [tap](bool) {
                if (tap)
                    tap();
            },
            row.id + QStringLiteral("_switch"), parent);
        toggle->setEnabled(row.enabled);
        return toggle;
    }
    auto *box = new QWidget(parent);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    if (row.trailingExtra) {
        row.trailingExtra->setParent(box);
        line->addWidget(row.trailingExtra);
    }
    if (!row.trailingText.isEmpty()) {
        auto *value = themedLabel(
            row.trailingText, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), box);
        value->setObjectName(row.id + QStringLiteral("_value"));
        line->addWidget(value);
    }
    if (row.chevron)
        line->addWidget(new ArrowIndicatorRightWidget(std::nullopt, std::nullopt, true, box));
    return box;
}
} // namespace

SettingsCheckOption::SettingsCheckOption(const QString &text, bool selected, Look look, QWidget *parent)
    : DVTappable(parent)
    , _text(text)
    , _selected(selected)
    , _look(look)
{
    setSemantics(QString(), text);
    setCheckable(true);
    setChecked(selected);
    setMinimumHeight(QFontMetrics(font()).height() + _look.extraHeight);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QFont SettingsCheckOption::font() const
{
    return currentTheme().font(_look.font);
}

QSize SettingsCheckOption::sizeHint() const
{
    return { 240, QFontMetrics(font()).height() + _look.extraHeight };
}

void SettingsCheckOption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || (_look.markFocus && hasFocus())) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), OptionRowStyles::kGroupCorner, OptionRowStyles::kGroupCorner);
        p.fillPath(path, themeColor(ColorRole::DividerV2));
    }
    p.setFont(font());
    p.setPen(themeColor(_look.text));
    QPointF check;
    if (_look.centered) {
        // Text and check are centred as one block; the gap of 4 and the check's 18 count only when
        // selected. At width 200 with text 60 wide, x is (200 - 82) / 2 = 59 and the check's
        // middle is 59 + 60 + 4 + 9 = 132, so the block ends at 141, again 59 from the edge.
        const int textW = QFontMetrics(font()).horizontalAdvance(_text);
        const int x = (width() - (textW + (_selected ? 4 + 18 : 0))) / 2;
        p.drawText(QRect(x, 0, textW + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, _text);
        check = QPointF(x + textW + 4 + 9, height() / 2.0);
    } else {
        const QRect inner = rect().adjusted(
            OptionRowStyles::kOptionItemPadding.left(), 0, -OptionRowStyles::kOptionItemPadding.right(), 0);
        // The 24 pixels at the end stay free in both states, so choosing a row does not change the
        // room for its text.
        p.drawText(inner.adjusted(0, 0, -24, 0), Qt::AlignVCenter | Qt::AlignLeft, _text);
        check = QPointF(inner.right() - 9, height() / 2.0);
    }
    if (_selected) {
        p.setPen(QPen(themeColor(ColorRole::Secondary), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF { check + QPointF(-6, 0), check + QPointF(-2, 4), check + QPointF(6, -5) });
    }
}

SettingsItemIcon::SettingsItemIcon(const QString &name, bool fullPath, int size, QWidget *parent)
    : QWidget(parent)
    , _path(pathOf(name, fullPath))
    , _size(size)
{
    setFixedSize(size, size);
    // Lets a click on the icon reach the row beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString SettingsItemIcon::pathOf(const QString &name, bool fullPath)
{
    return fullPath ? name : QStringLiteral("assets/settings/") + name + QStringLiteral(".svg");
}

void SettingsItemIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    // Requested in device pixels but drawn into a logical rectangle, to stay sharp: size 22 at a
    // ratio of 1.5 asks for 33 by 33.
    const QImage image = IconPixmapCache::instance().icon(
        _path, (QSizeF(_size, _size) * dpr).toSize(), currentTheme().color(ColorRole::MainText));
    if (image.isNull())
        return;
    p.drawImage(QRectF(0, 0, _size, _size), image);
}

void openSettingsLink(const QString &link, const QString &title)
{
    // The lambda takes its strings by value, so the coroutine frame owns copies; `link` and
    // `title` are references that may end before the opening does.
    fireAndForget(
        [](QString l, QString t) -> QCoro::Task<> { co_await AppGotoActions::open(l, t); }(link, title),
        "settings link");
}

// Widgets carried by the rows pass to the card, so a list with a titleWidget, leading or
// trailingExtra serves for one card only.
QWidget *buildSettingsCard(const QList<SettingsRow> &rows, double radius, QWidget *parent, int hairlineIndent)
{
    auto *card = new CardFrame(radius, parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SettingsRow &row = rows[i];
        const bool first = i == 0;
        const bool last = i + 1 == rows.size();
        DVListTileOptions o;
        o.subTitle = row.subTitle;
        o.titleWidget = row.titleWidget;
        // The flags tell whether a row comes before and after: of three rows the first gets
        // (false, true), the last (true, false), and the middle one keeps the default shape.
        if (first && last)
            o.shape = buildRoundCorner(false, false, radius);
        else if (first)
            o.shape = buildRoundCorner(false, true, radius);
        else if (last)
            o.shape = buildRoundCorner(true, false, radius);
        o.semanticsIdentifier = row.id;
        if (row.leading)
            o.leading = row.leading;
        else if (!row.icon.isEmpty())
            o.leading = new SettingsItemIcon(row.icon, row.iconIsPath);
        o.onTap = row.onTap;
        QWidget *trailing = trailingOf(row, card);
        auto *tile = new DVListTile(row.title, trailing, o, card);
        tile->setObjectName(row.id);
        tile->setEnabled(row.enabled);
        if (row.switchValue)
            tile->setAccessibleName(buildSemanticsSwitchText(row.title, *row.switchValue));
        else {
            // An entry row is read as its title and this text joined by a full-width comma, or as
            // the title alone when the text is empty. A spoken subtitle takes the place of the
            // trailing text.
            const QString more = row.subTitleSpoken ? row.subTitle : row.trailingText;
            tile->setAccessibleName(more.isEmpty() ? row.title : row.title + QStringLiteral("，") + more);
        }
        if (!first)
            column->addWidget(new Hairline(hairlineIndent, card));
        column->addWidget(tile);
    }
    return card;
}

// `page` must not have a layout yet, since this installs one; SettingsListPage relies on it being
// a QVBoxLayout when it casts layout().
QScrollArea *buildSettingsScroll(QWidget *page, const QString &name)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setObjectName(name);
    ScrollKeys::install(scroll);
    outer->addWidget(scroll, 1);
    return scroll;
}

QWidget *buildSettingsSurface(QWidget *parent, ColorRole role)
{
    return new PageSurface(parent, role);
}

// Notes the focus only if it lies inside the column. With focus elsewhere, or on a widget without
// an object name, the name stays empty and swapIn() leaves the focus alone.
SettingsColumnPlace::SettingsColumnPlace(QScrollArea *scroll)
    : _scroll(scroll)
{
    if (QWidget *f = QApplication::focusWidget(); f && scroll->widget() && scroll->widget()->isAncestorOf(f))
        _focusedName = f->objectName();
    _scrolled = scroll->verticalScrollBar()->value();
}

void SettingsColumnPlace::swapIn(QWidget *column)
{
    // Taken out first because setWidget() would delete the old column on the spot, perhaps while a
    // handler of one of its rows is still running.
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(column);
    if (old) {
        old->hide();
        old->deleteLater();
    }
    // The scroll bar clamps this to its range, so a shorter column ends up at its bottom.
    _scroll->verticalScrollBar()->setValue(_scrolled);
    if (!_focusedName.isEmpty())
        if (auto *again = column->findChild<QWidget *>(_focusedName))
            again->setFocus(Qt::OtherFocusReason);
}

SettingsListPage::SettingsListPage(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    _scroll = buildSettingsScroll(this, objectName + QStringLiteral("_scroll"));
    _outer = static_cast<QVBoxLayout *>(layout());
    rebuildOn(&LanguageProvider::instance(), &LanguageProvider::changed);
    setFollowsLanguageItself(this);
}

// Kept out of the base constructor because pageTitle() and fill() are pure virtual, and the
// subclass does not exist yet at that point.
void SettingsListPage::start()
{
    initState();
    rebuildNow();
}

void SettingsListPage::buildAppBar()
{
    if (_appBar) {
        _appBar->hide();
        _appBar->deleteLater();
    }
    BuildAppBarOptions bar;
    bar.withDivider = true;
    bar.centerTitle = _centeredTitle;
    bar.tapScrollToTop = true;
    bar.scrollArea = _scroll;
    bar.actions = appBarActions();
    bar.titleWidget = appBarTitleWidget();
    QPointer<SettingsListPage> self = this;
    bar.onTap = [self] {
        if (self)
            self->appBarTapped();
    };
    // The `::` is needed because the member hides the global function of the same name.
    _appBar = ::buildAppBar(pageTitle(), bar, this);
    _outer->insertWidget(0, _appBar);
}

void SettingsListPage::rebuild()
{
    if (_pending)
        return;
    _pending = true;
    // Fires once the current event is done, and not at all if the page is gone by then. A
    // rebuildNow() in the meantime clears the flag, so the timer finds nothing left to do.
    QTimer::singleShot(0, this, [this] {
        if (_pending)
            rebuildNow();
    });
}

void SettingsListPage::rebuildNow()
{
    // Cleared first, so that a rebuild() called from within fill() schedules another pass instead
    // of being lost.
    _pending = false;
    // Must come before the bar and column are replaced, while the old focus and scroll position
    // can still be read.
    SettingsColumnPlace place(_scroll);
    buildAppBar();
    auto *column = new PageSurface();
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(_columnSpacing);
    fill(layout);
    // Takes up the spare height, so a short column stays at the top.
    layout->addStretch(1);
    place.swapIn(column);
    _column = column;
}

void SettingsListPage::keyPressEvent(QKeyEvent *e)
{
    if (ScrollKeys::scroll(_scroll, e))
        return;
    QWidget::keyPressEvent(e);
}
