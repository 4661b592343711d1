/*
 * Builds the scrolling column of statistics filters and ties its sections to one
 * StatFilterWorkingCopy. Edits go from a section into the copy, and the copy's signals bring new
 * state back to the screen. For categories that path runs from a tap through chooseCategories()
 * and the sheet to setCategories(), then back through categoriesChanged to the row's label. The
 * book rows are loaded by a separate start() once the column is in place.
 */
#include "ui/statistics/filter/bill_stat_filter_list.h"

#include "core/async/fire_and_forget.h"
#include "core/config/user_api_configs.h"
#include "core/statistics/stat_filter_rules.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/responsive/responsive_views.h"
#include "ui/statistics/filter/book_member_filter_list.h"
#include "ui/statistics/filter/stat_filter_book_list.h"
#include "ui/statistics/filter/stat_filter_time_panel.h"
#include "ui/tags/select/select_tags_list_tile.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/categoryfilter/categories_filter_sheet.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

StatCategoryFilterRow::StatCategoryFilterRow(QWidget *parent)
    : DVTappable(parent)
{
    setObjectName(QStringLiteral("stat_filter_category_row"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(52);
    setAccessibleName(S::category());
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void StatCategoryFilterRow::setLabel(const QString &label)
{
    _label = label;
    // An empty label leaves the title alone, so a screen reader gets no dangling comma.
    setAccessibleName(label.isEmpty() ? S::category() : S::category() + QStringLiteral("，") + label);
    update();
}

QSize StatCategoryFilterRow::sizeHint() const
{
    return QSize(360, 52);
}

void StatCategoryFilterRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const QRectF r(rect());
    QPainterPath shape;
    shape.addRoundedRect(r, 8, 8);
    p.fillPath(shape, theme.color(ColorRole::Surface));
    // Pressed and focused share one tint, 8% of the hint colour, laid down before the text so that
    // the text keeps its full colour.
    if (isDown() || hasFocus()) {
        QColor ink = theme.color(ColorRole::Hint);
        ink.setAlphaF(0.08);
        p.fillPath(shape, ink);
    }
    QFont title = theme.font(TextRole::BodyMedium);
    title.setWeight(QFont::Bold);
    p.setFont(title);
    p.setPen(theme.color(ColorRole::MainText));
    const double titleW = QFontMetricsF(title).horizontalAdvance(S::category());
    p.drawText(r.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, S::category());
    // The arrow at the end, the label before it.
    const QColor hint = theme.color(ColorRole::Hint);
    const QPointF c(r.right() - 18, r.center().y());
    p.setPen(QPen(hint, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF(
        { QPointF(c.x() - 3, c.y() - 6), QPointF(c.x() + 3, c.y()), QPointF(c.x() - 3, c.y() + 6) }));
    QFont small = theme.font(TextRole::BodySmall);
    const QFontMetricsF fm(small);
    // What is left for the label after the title with its 12 margin, a gap of 24 and 32 for the
    // arrow. A row 360 wide with a title of 60 leaves 232, so the label's box runs from 96 to 328
    // and stays clear of the arrow, which is centred at 342. A wide title can push the value below
    // zero, hence the clamp where the text is elided.
    const double room = r.width() - 12 - titleW - 24 - 32;
    p.setFont(small);
    p.setPen(textRoleColor(TextRole::BodySmall)(theme));
    p.drawText(QRectF(r.right() - 32 - room, 0, room, r.height()), Qt::AlignRight | Qt::AlignVCenter,
        fm.elidedText(_label, Qt::ElideRight, std::max(0.0, room)));
}

// The copy is a child of this list and is made before the sections, because they take their models
// and first values from it while they are built.
BillStatFilterList::BillStatFilterList(bool applyAtOnce, QWidget *parent)
    : QScrollArea(parent)
    , _copy(new StatFilterWorkingCopy(applyAtOnce, this))
{
    setObjectName(QStringLiteral("stat_filter_list"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _time = new StatFilterTimePanel(_copy->timePanel(), statFilters().dateFilter(), body);
    column->addWidget(_time);

    // With tags switched off the row is not made and tagRow() returns null, so callers have to
    // check it.
    if (UserApiConfigs::isTagEnabled()) {
        column->addSpacing(12);
        auto *title = themedLabel(S::tag(), textStyleOf(TextRole::BodyMedium, std::nullopt, 700),
            textRoleColor(TextRole::BodyMedium));
        SelectTagsListTile::Options o;
        o.title = title;
        o.showArrow = true;
        o.shape = buildRoundCorner(false, false, 8);
        o.fromFilter = true;
        if (_copy->tags())
            o.initMatchMode = _copy->tags()->mode;
        // The tile's callbacks hold a guarded pointer, so a call that arrives after the copy is
        // gone does nothing.
        QPointer<StatFilterWorkingCopy> copy = _copy;
        o.onChanged = [copy](QList<Tag> tags) {
            if (copy)
                copy->setTagList(tags);
        };
        o.onMatchModeChanged = [copy](TagMatchMode mode) {
            if (copy)
                copy->setTagMatchMode(mode);
        };
        _tags = new SelectTagsListTile(_copy->tags() ? _copy->tags()->tags : QList<Tag> {}, o, body);
        _tags->setObjectName(QStringLiteral("stat_filter_tag_row"));
        column->addWidget(_tags);
    }

    column->addSpacing(12);
    _category = new StatCategoryFilterRow(body);
    // The signal below reports later changes, so the first label is set by hand.
    _category->setLabel(StatFilterRules::categoriesLabel(_copy->categories()));
    // A tap handler cannot await, so the coroutine is started and left to run.
    _category->setOnTap([this] { fireAndForget(chooseCategories(), "statistics filter: categories"); });
    connect(_copy, &StatFilterWorkingCopy::categoriesChanged, _category,
        [this] { _category->setLabel(StatFilterRules::categoriesLabel(_copy->categories())); });
    column->addWidget(_category);

    column->addSpacing(12);
    _members = new BookMemberFilterList(_copy, body);
    column->addWidget(_members);

    column->addSpacing(12);
    QPointer<StatFilterWorkingCopy> copy = _copy;
    _books = new StatFilterBookList(
        _copy->books(),
        [copy](const Book &b) {
            if (copy)
                copy->tapBook(b);
        },
        body);
    column->addWidget(_books);
    column->addWidget(new ResponsiveListFooter(false, body));
    // Takes up the spare height when the sections are shorter than the viewport, which keeps them
    // at the top.
    column->addStretch(1);
    setWidget(body);
    _books->start();
}

DateFilter BillStatFilterList::getDateFilter() const
{
    return _copy->timePanel()->filter();
}

// Asks for categories within the chosen books and stores the answer in the copy. The row is not
// touched here, since categoriesChanged updates its label. With an empty book filter it returns
// before a sheet opens.
QCoro::Task<> BillStatFilterList::chooseCategories()
{
    // The list can be destroyed while the sheet is open, so `this` may be used after the await
    // only once `self` has been tested.
    QPointer self = this;
    if (_copy->books()->isEmpty())
        co_return;
    const QList<Book> books = _copy->books()->books();
    const std::optional<CategoriesFilter> current = _copy->categories();
    const std::optional<CategoriesFilter> chosen = co_await CategoriesFilterSheet::show(this, books, current);
    // No value means that nothing was chosen, and the earlier categories stay in force.
    if (!self || !chosen)
        co_return;
    _copy->setCategories(*chosen);
}
