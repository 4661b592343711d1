/*
 * Lists the user's log entries as cards, filtered by a row of tag chips. The constructor and
 * selectTag() start load(), which numbers its requests, waits for UserLogSource, then fills the
 * model, rebuilds the chips and switches between list, empty hint and error label. A tap on a chip
 * leads back to selectTag(). The delegate reads entries straight from the model, and its
 * sizeHint() and paint() have to agree on the same stack of lines.
 */
#include "ui/feedback/user_log_page.h"

#include "core/async/fire_and_forget.h"
#include "core/feedback/feedback_local.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/feedback/feedback_v2_style.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/row_click_list_view.h"
#include "utils/date_utils.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

class UserLogModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(logs.size());
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if ((role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && i.row() < int(logs.size()))
            return logs[size_t(i.row())].message;
        return {};
    }
    void set(std::vector<UserLog> l)
    {
        beginResetModel();
        logs = std::move(l);
        endResetModel();
    }
    // Read by row from the delegate and the page; replace it through set(), or the view keeps a
    // stale row count.
    std::vector<UserLog> logs;
};

namespace {
constexpr int kSide = 12;
constexpr int kGap = 12;
constexpr int kPad = 12;

// Measuring and painting both take the message and small fonts from these helpers, so line and
// wrap heights match.
QFont messageFont()
{
    return FeedbackV2Style::font(14, 400);
}
QFont smallFont(int weight = 400)
{
    return FeedbackV2Style::font(12, weight);
}

class UserLogDelegate : public QStyledItemDelegate {
public:
    UserLogDelegate(UserLogModel *m, QObject *parent)
        : QStyledItemDelegate(parent)
        , _m(m)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        const int w = std::max(200, o.rect.width());
        const UserLog &l = _m->logs[size_t(i.row())];
        // Equals the inner width in paint(): a row 400 wide leaves 400 - 24 - 24 = 352. A
        // different width would wrap the message at other places than were measured.
        const int textW = w - 2 * kSide - 2 * kPad;
        // The gaps, 2 after the time line and 4 before tag and message, are repeated in paint()
        // and must be changed in both.
        int h = QFontMetrics(smallFont()).height() + 2;
        if (l.tag && !l.tag->isEmpty())
            h += 4 + QFontMetrics(smallFont(700)).height();
        h += 4
            + QFontMetrics(messageFont())
                  .boundingRect(QRect(0, 0, textW, 100000), Qt::TextWordWrap, l.message)
                  .height();
        return QSize(w, h + 2 * kPad + kGap);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        const UserLog &l = _m->logs[size_t(i.row())];
        const AppTheme &t = currentTheme();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect card = o.rect.adjusted(kSide, 0, -kSide, -kGap);
        p->setPen((o.state & QStyle::State_HasFocus) ? QPen(t.color(ColorRole::Secondary), 2) : Qt::NoPen);
        p->setBrush(t.color(ColorRole::Card));
        p->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12);
        const QRect in = card.adjusted(kPad, kPad, -kPad, -kPad);
        const QString index = QString::number(i.row() + 1);
        const QFont idx = FeedbackV2Style::font(10, 700);
        const QFontMetrics im(idx);
        const QFontMetrics sm(smallFont());
        // Centres the index box on the time line: with font heights of 16 and 12 the box is 14
        // high and starts (16 - 12 - 2) / 2 = 1 down.
        const QRect box(in.left(), in.top() + (sm.height() - im.height() - 2) / 2,
            im.horizontalAdvance(index) + 8, im.height() + 2);
        p->setPen(Qt::NoPen);
        p->setBrush(t.color(ColorRole::Hint));
        p->drawRoundedRect(box, 4, 4);
        p->setPen(t.color(ColorRole::OnSecondary));
        p->setFont(idx);
        p->drawText(box, Qt::AlignCenter, index);
        p->setPen(t.color(ColorRole::MainText));
        p->setFont(smallFont());
        p->drawText(QRect(box.right() + 3, in.top(), in.width(), sm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, time2DateTime(l.time / 1000));
        int y = in.top() + sm.height() + 2;
        if (l.tag && !l.tag->isEmpty()) {
            y += 4;
            p->setFont(smallFont(700));
            p->drawText(
                QRect(in.left(), y, in.width(), sm.height()), Qt::AlignLeft, QStringLiteral("#") + *l.tag);
            y += QFontMetrics(smallFont(700)).height();
        }
        y += 4;
        p->setFont(messageFont());
        // The message takes what is left of the card; the + 1 is needed because QRect::bottom() is
        // the last pixel row inside the rect.
        p->drawText(QRect(in.left(), y, in.width(), in.bottom() - y + 1), Qt::TextWordWrap, l.message);
        p->restore();
    }

private:
    UserLogModel *_m;
};

// One tag choice: "#" and the tag, filled while chosen.
class TagChip : public DVTappable {
public:
    TagChip(QString label, QWidget *parent)
        : DVTappable(parent)
        , _label(std::move(label))
    {
        setCheckable(true);
        setSemantics(QStringLiteral("user_log_chip"), _label);
    }
    QSize sizeHint() const override
    {
        return QSize(QFontMetrics(FeedbackV2Style::font(12, 400)).horizontalAdvance(_label) + 24, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a unit of inset puts the 1 wide outline on whole pixels instead of across two and
        // keeps it inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(t.color(ColorRole::Divider), 1));
        QColor fill = t.color(ColorRole::Secondary);
        fill.setAlphaF(0.3f);
        p.setBrush(isChecked() ? fill : t.color(ColorRole::Card));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(t.color(ColorRole::MainText));
        p.setFont(FeedbackV2Style::font(12, 400));
        p.drawText(rect(), Qt::AlignCenter, _label);
        if (showsFocusRing())
            paintFocusRing(
                p, r, { 2, 1.5, r.height() / 2 }, t.color(ColorRole::Secondary), t.color(ColorRole::Card));
    }

private:
    QString _label;
};
} // namespace

UserLogPage::UserLogPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("user_log_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _list = new RowClickListView(this);
    _list->setObjectName(QStringLiteral("user_log_list"));
    DVAppBarOptions bar;
    bar.title = S::user_log_title();
    bar.withDivider = true;
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    column->addWidget(DVAppBar::build(bar, this));
    _chipRow = new QWidget(this);
    _chipLayout = new QHBoxLayout(_chipRow);
    _chipLayout->setContentsMargins(12, 8, 12, 8);
    _chipLayout->setSpacing(4);
    column->addWidget(_chipRow);
    // Spinner, error label, list and empty hint share the space below the chips; hidden widgets
    // take none, so one of them fills it at a time.
    _spinner = new ActivityIndicator(10, {}, this);
    column->addWidget(_spinner, 1, Qt::AlignCenter);
    _error = new QLabel(QStringLiteral("ERROR"), this);
    _error->setAlignment(Qt::AlignCenter);
    _error->hide();
    column->addWidget(_error, 1);
    _model = new UserLogModel(this);
    _list->setModel(_model);
    _list->setItemDelegate(new UserLogDelegate(_model, _list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setSpacing(0);
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("background: transparent"));
    _list->onClick = [this](int row, QPoint) {
        // An empty message is skipped, so a click on it does not replace the clipboard content
        // with nothing.
        if (row >= 0 && row < int(_model->logs.size()) && !_model->logs[size_t(row)].message.isEmpty())
            copyToClipboard(_model->logs[size_t(row)].message);
    };
    connect(
        _list, &QListView::activated, this, [this](const QModelIndex &i) { _list->onClick(i.row(), {}); });
    column->addWidget(_list, 1);
    _empty = new EmptyListHintWidget({}, this);
    _empty->setObjectName(QStringLiteral("user_log_empty"));
    column->addWidget(_empty, 1);
    _chipRow->hide();
    _list->hide();
    _empty->hide();
    fireAndForget(load(), "user log");
}

// The reference points into the model, so its content changes with the next successful load.
const std::vector<UserLog> &UserLogPage::logs() const
{
    return _model->logs;
}

void UserLogPage::selectTag(std::optional<QString> tag)
{
    // An empty tag means the same as no tag, so both compare equal below and an unchanged choice
    // causes no reload.
    if (tag && tag->isEmpty())
        tag.reset();
    if (tag == _tag)
        return;
    _tag = std::move(tag);
    fireAndForget(load(), "user log");
}

QCoro::Task<> UserLogPage::load()
{
    QPointer<UserLogPage> self = this;
    // Numbers the request so that the newest wins: if request 2 is still waiting when another tag
    // starts request 3, the late answer finds 2 != 3 and is dropped, leaving _loading to request
    // 3.
    const quint64 request = ++_request;
    _loading = true;
    auto result = co_await UserLogSource::load(_tag);
    // self comes first because reading _request needs a living page.
    if (!self || request != _request)
        co_return;
    _loading = false;
    // load() does not show the spinner again, so on a change of tag the old entries stay until the
    // answer is in.
    _spinner->hide();
    if (!result.ok()) {
        _error->show();
        _list->hide();
        _chipRow->hide();
        _empty->hide();
        co_return;
    }
    _error->hide();
    _tags = result.value().tags;
    _model->set(std::move(result).value().logs);
    rebuildChips();
    _list->setVisible(!_model->logs.empty());
    _empty->setVisible(_model->logs.empty());
    _list->setContentsMargins(0, _chipRow->isVisible() ? 0 : 12, 0, 48);
}

void UserLogPage::rebuildChips()
{
    // A chip's own tap can lead here, so deletion waits for the event loop rather than pulling the
    // chip away under its running handler.
    for (DVTappable *c : _chips)
        c->deleteLater();
    _chips.clear();
    // Clears the layout items, the trailing stretch included; deleting an item does not delete its
    // widget.
    while (QLayoutItem *item = _chipLayout->takeAt(0))
        delete item;
    if (_tags.isEmpty()) {
        _chipRow->hide();
        return;
    }
    auto add = [this](const QString &label, std::optional<QString> tag, bool chosen) {
        auto *chip = new TagChip(label, _chipRow);
        chip->setChecked(chosen);
        chip->setOnTap([this, tag, chosen] {
            if (!chosen)
                selectTag(tag);
        });
        _chips << chip;
        _chipLayout->addWidget(chip);
    };
    // "All" carries no tag and is chosen while _tag is empty. An empty optional never equals a
    // tag, so no other chip is chosen along with it.
    add(QStringLiteral("#") + S::all(), std::nullopt, !_tag);
    for (const QString &t : _tags)
        add(QStringLiteral("#") + t, t, _tag == t);
    _chipLayout->addStretch(1);
    // A single chip (only "All") says nothing.
    _chipRow->setVisible(_chips.size() >= 2);
}

// Supplies the page colour behind the list, whose own background is transparent.
void UserLogPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), themeColor(ColorRole::Canvas));
}
