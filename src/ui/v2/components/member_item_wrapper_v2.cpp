/*
 * Shows one card per member for the chosen type and fills in avatars once they have been read. The
 * constructor builds the cards from the statistics at once, then queues a load of the members of
 * the filter's books; each filter change starts another. A finished load replaces _avatars and
 * rebuilds the grid, as a switch of type does. Loads are coroutines that can outlast the widget,
 * so a QPointer and a generation counter guard what they do after resuming.
 */
#include "ui/v2/components/member_item_wrapper_v2.h"

#include "core/async/fire_and_forget.h"
#include "core/records/local_records.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/share_card_painters.h"
#include "ui/v2/components/stat_prop_item_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/switch_button.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Empty unless a test sets it. It is shared by all instances, so a test's loader stays in place
// until it is replaced.
MemberItemWrapperV2::MemberLoader &memberLoader()
{
    static MemberItemWrapperV2::MemberLoader loader;
    return loader;
}

// Takes the book by value, so the coroutine owns it while suspended. Exceptions from the loader
// pass through to loadBookMembers.
QCoro::Task<std::vector<BookMember>> loadMembers(Book book)
{
    if (memberLoader())
        co_return co_await memberLoader()(std::move(book));
    // A failed read (logged) lists nobody.
    auto read = LocalRecords::membersOf(std::move(book));
    Result<std::vector<BookMember>> members = co_await std::move(read);
    co_return members ? std::move(members).value() : std::vector<BookMember>();
}

// The card's background is painted behind its content.
class MemberCardFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        CardBgOptions o;
        o.bgColor = cardBgColorV2(currentTheme());
        // The top 12 pixels stay unpainted. The column's top margin of 12 + 16 counts them in,
        // leaving 16 between the card's edge and the title.
        paintCardBg(p, QRectF(rect()).adjusted(0, 12, 0, 0), buildCardBg(currentTheme(), o));
    }
};
} // namespace

void MemberItemWrapperV2::setMemberLoaderForTest(MemberLoader loader)
{
    memberLoader() = std::move(loader);
}

MemberItemWrapperV2::MemberItemWrapperV2(std::shared_ptr<const TimeRangeStatistics> statistics,
    std::function<void(const MemberStat &, int)> onMemberTap, QPointer<BookFilter> bookFilter,
    QWidget *parent)
    : QWidget(parent)
    , _statistics(std::move(statistics))
    , _onMemberTap(std::move(onMemberTap))
    , _bookFilter(std::move(bookFilter))
{
    setObjectName(QStringLiteral("member_item_wrapper_v2"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new MemberCardFrame(this);
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 12 + 16, 0, 16);
    column->setSpacing(0);
    auto *title = themedLabel(S::title_member_stat(), textStyleOf(TextRole::TitleMedium),
        textRoleColor(TextRole::TitleMedium), frame);
    title->setContentsMargins(14, 0, 0, 0);
    column->addWidget(title);
    column->addSpacing(16);
    _cardsBox = new QVBoxLayout();
    _cardsBox->setContentsMargins(12, 0, 12, 0);
    column->addLayout(_cardsBox);
    column->addSpacing(16);
    _switch = new SwitchButton(
        { S::spend(), S::income() }, 0, [this](int index) { onSwitchType(index == 0 ? 0 : 1); },
        QStringLiteral("member_stat_type"), frame);
    column->addWidget(_switch, 0, Qt::AlignHCenter);
    // Needs _cardsBox and _switch to exist already. No avatars are loaded yet, so the cards start
    // with letters.
    rebuildCards();

    QPointer<MemberItemWrapperV2> self = this;
    // After the first frame, as the page has been laid out by then.
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->loadBookMembers(), "member avatars");
    });
    if (_bookFilter) {
        _bookFilterSubscription = connect(_bookFilter, &BookFilter::changed, this, [self] {
            if (self)
                fireAndForget(self->loadBookMembers(), "member avatars");
        });
    }
}

MemberItemWrapperV2::~MemberItemWrapperV2()
{
    disconnect(_bookFilterSubscription);
}

void MemberItemWrapperV2::onSwitchType(int type)
{
    _type = type == 0 ? 0 : 1;
    rebuildCards();
}

void MemberItemWrapperV2::rebuildCards()
{
    _switch->setSelectedIndex(_type != 0 ? 1 : 0);
    // The cards are children of the grid and go with it, so the pointers in _cardWidgets must be
    // cleared too. On the first call _grid is null and the delete does nothing.
    delete _grid;
    _cardWidgets.clear();
    static const TimeRangeStatistics none {};
    QList<QWidget *> widgets;
    for (const ShareCard &c : buildMemberShareCards(_statistics ? *_statistics : none, _type)) {
        // A copy for the tap handler, which outlives the card list of this loop.
        const MemberStat member = *c.member;
        StatPropItemV2Options o;
        // A member with no loaded picture gets an empty URL, for which the painter draws the
        // letter.
        o.icon = memberAvatarPainter(_avatars.value(member.userid.value_or(QString())), c.name);
        o.name = c.name;
        o.amountText = c.amountText;
        o.ratio = c.ratio;
        o.color = c.color;
        o.showArrow = true;
        o.showBorder = true;
        QPointer<MemberItemWrapperV2> self = this;
        o.onTap = [self, member] {
            if (self && self->_onMemberTap)
                self->_onMemberTap(member, self->_type);
        };
        auto *card = new StatPropItemV2(std::move(o));
        card->setObjectName(QStringLiteral("member_item_%1").arg(c.row));
        _cardWidgets << card;
        widgets << card;
    }
    _grid = buildShareCardGrid(widgets, this);
    _cardsBox->addWidget(_grid);
}

QCoro::Task<> MemberItemWrapperV2::loadBookMembers()
{
    QPointer<MemberItemWrapperV2> self = this;
    if (!_bookFilter)
        co_return;
    // Loads overlap when the selection changes quickly: only the latest one
    // may replace the avatars, whichever finishes last.
    const quint64 generation = ++_loadGeneration;
    // A local copy, since the filter may change while a read is suspended.
    const QList<Book> books = _bookFilter->books();
    QHash<QString, QString> fresh;
    for (const Book &book : books) {
        std::vector<BookMember> members;
        try {
            members = co_await loadMembers(book);
        } catch (const std::exception &) {
            co_return; // keep the avatars shown so far
        }
        // The widget may have been destroyed during the wait, so this comes before any further use
        // of its members.
        if (!self)
            co_return;
        for (const BookMember &m : members) {
            // When a member appears in several books, the last one with a picture wins; a book
            // without one does not erase it.
            if (m.avatar && !m.avatar->isEmpty())
                fresh.insert(m.id, *m.avatar);
        }
    }
    // If a filter change starts load 2 while load 1 is waiting, the counter is 2 and load 1 drops
    // its result here. With no books selected, the empty result clears the avatars.
    if (!self || generation != _loadGeneration)
        co_return;
    _avatars = std::move(fresh);
    rebuildCards();
}
