/*
 * Shows the members of the chosen books as a grid of avatars, five to a row. A cell keeps the
 * chosen state it was built with; a tap goes to the working copy, whose signals lead to rebuild(),
 * and that replaces the cells with new ones. The list therefore holds no selection of its own.
 * While signed out it hides itself and asks for no reload.
 */
#include "ui/statistics/filter/book_member_filter_list.h"

#include "core/async/fire_and_forget.h"
#include "core/session/session_context.h"
#include "core/statistics/stat_filter_working_copy.h"
#include "generated/l10n/s.h"
#include "ui/a11y/a11y_semantics.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/share_card_painters.h"
#include "ui/widget/option_row_styles.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

BookMemberForChoose::BookMemberForChoose(BookMember member, bool chosen, QWidget *parent)
    : DVTappable(parent)
    , _member(std::move(member))
    , _chosen(chosen)
{
    setObjectName(QStringLiteral("stat_member_cell_") + _member.id);
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setChecked(chosen);
    // A member without a name is announced by id, while the painted name stays empty.
    setAccessibleName(A11ySemantics::withSelected(_member.name.value_or(_member.id), chosen));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

// A width of 56 gives a height of 80, the pair that sizeHint() offers.
int BookMemberForChoose::heightForWidth(int width) const
{
    // Cells are 0.7 as wide as they are high.
    return qRound(width / 0.7);
}

QSize BookMemberForChoose::sizeHint() const
{
    return QSize(56, heightForWidth(56));
}

void BookMemberForChoose::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    // The width less 4 and 60% of the height both bound the avatar, so there is room for the name
    // below. At 56 by 80 this is min(52, 48) = 48: the circle spans 4 to 52 both ways and the name
    // starts at 56.
    const double side = std::min<double>(width() - 4, height() * 0.6);
    const QRectF avatar((width() - side) / 2, 4, side, side);
    memberAvatarPainter(_member.avatar.value_or(QString()), _member.name.value_or(QString()))(p, avatar);
    if (_chosen) {
        p.setPen(QPen(theme.color(ColorRole::AccentV2), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(avatar.adjusted(-1, -1, 1, 1));
        // The badge reaches 2 past the avatar's right and bottom edges; with the avatar ending at
        // 52 it covers 38 to 54, still inside a cell 56 wide.
        const QRectF mark(avatar.right() - 14, avatar.bottom() - 14, 16, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.color(ColorRole::AccentV2));
        p.drawEllipse(mark);
        QPainterPath tick;
        tick.moveTo(mark.left() + 4, mark.center().y());
        tick.lineTo(mark.center().x() - 1, mark.bottom() - 4.5);
        tick.lineTo(mark.right() - 3.5, mark.top() + 5);
        p.setPen(QPen(theme.color(ColorRole::OnAccentV2), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }
    if (hasFocus()) {
        p.setPen(QPen(theme.color(ColorRole::AccentV2), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    QFont f = theme.font(TextRole::BodySmall);
    const QFontMetricsF fm(f);
    p.setFont(f);
    p.setPen(textRoleColor(TextRole::BodySmall)(theme));
    p.drawText(QRectF(0, avatar.bottom() + 4, width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
        fm.elidedText(_member.name.value_or(QString()), Qt::ElideRight, width()));
}

BookMemberFilterList::BookMemberFilterList(StatFilterWorkingCopy *copy, QWidget *parent)
    : QWidget(parent)
    , _copy(copy)
{
    setObjectName(QStringLiteral("stat_filter_member_list"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 8);
    column->setSpacing(2);
    column->addWidget(themedLabel(S::book_member_title(),
        textStyleOf(TextRole::BodyMedium, std::nullopt, 700), textRoleColor(TextRole::BodyMedium), this));
    column->addWidget(themedLabel(
        S::member_filter_hint(), textStyleOf(TextRole::BodySmall), textRoleColor(TextRole::BodySmall), this));
    column->addSpacing(10);
    _grid = new QWidget(this);
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(0, 0, 0, 0);
    _gridLayout->setHorizontalSpacing(12);
    _gridLayout->setVerticalSpacing(8);
    // Equal stretch on the five columns, filled or not, keeps the cells of a short row as wide as
    // those of a full one.
    for (int c = 0; c < 5; ++c)
        _gridLayout->setColumnStretch(c, 1);
    column->addWidget(_grid);
    if (_copy) {
        connect(_copy, &StatFilterWorkingCopy::shownMembersChanged, this, &BookMemberFilterList::rebuild);
        // Queued, so a tap that changes the filter returns from its cell's handler before
        // rebuild() discards that cell.
        connect(_copy->members(), &BookMemberFilter::changed, this, &BookMemberFilterList::rebuild,
            Qt::QueuedConnection);
        if (SessionContext::instance().signedIn())
            fireAndForget(_copy->reloadMembers(), "statistics filter: members");
    }
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    // Shows the members the copy already has, without waiting for the reload, and sets the first
    // visibility.
    rebuild();
}

// Reads the cells from the widget tree instead of a list of their own, so a cell counts for as
// long as `_grid` is its parent.
QList<BookMemberForChoose *> BookMemberFilterList::cells() const
{
    return _grid->findChildren<BookMemberForChoose *>(Qt::FindDirectChildrenOnly);
}

// Replaces the cells wholesale, since a cell's member and chosen mark are fixed when it is built.
// The loop walks a list returned by value, so detaching cells inside it does not disturb it.
void BookMemberFilterList::rebuild()
{
    for (BookMemberForChoose *cell : cells()) {
        _gridLayout->removeWidget(cell);
        cell->hide();
        // Deletion waits for the event loop; without detaching here, cells() would return the old
        // cells along with the new.
        cell->setParent(nullptr);
        cell->deleteLater();
    }
    // Signed out: no member row at all.
    setVisible(_copy && SessionContext::instance().signedIn());
    // With the copy gone the widget is already hidden and empty, and there is nothing to fill it
    // from.
    if (!_copy)
        return;
    int i = 0;
    for (const BookMember &m : _copy->shownMembers()) {
        auto *cell = new BookMemberForChoose(m, _copy->members()->contains2(m), _grid);
        QPointer<StatFilterWorkingCopy> copy = _copy;
        // The member is captured by value because `m` refers to a list that may not outlive this
        // call.
        cell->setOnTap([copy, m] {
            if (copy)
                copy->chooseMember(m);
        });
        // Fills row by row: the seventh member, i = 6, lands in row 1, column 1.
        _gridLayout->addWidget(cell, i / 5, i % 5);
        ++i;
    }
}

void BookMemberFilterList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCardBg(p, QRectF(rect()), buildCardBg(currentTheme()));
}
