/*
 * Shows the account's sign-in records as cards and lets the user remove any but the current one.
 * The page starts load() when built, and a stacked layout shows a spinner or failure notice until
 * the records reach LoginRecordModel, whose roles the delegate reads when painting. A click on a
 * card's button, or an activated row, leads to confirmDelete() and, on consent, to doDelete(),
 * which takes the row out only after the presenter reports success. The page may be destroyed
 * while a request or dialog is pending, so code that resumes later tests a QPointer to it first.
 */
#include "ui/account/login_record_manage_page.h"

#include "core/account/account_presenter.h"
#include "core/async/fire_and_forget.h"
#include "generated/l10n/s.h"
#include "ui/base/scroll_keys.h"
#include "ui/common/server_unreachable_notice.h"
#include "ui/settings/settings_kit.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/option_row_styles.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

// ---- model -----------------------------------------------------------------

int LoginRecordModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(_records.size());
}

// A row past the end gives an empty QVariant instead of reading outside _records. A record without
// a name reads as an empty string.
QVariant LoginRecordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _records.size())
        return {};
    const LoginRecord &r = _records[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return r.name.value_or(QString());
    case TimeTextRole:
        return timeText(r.time);
    case CurrentRole:
        return r.isCurrentLogin();
    case IdRole:
        return r.id;
    // The delegate only paints the button, with no widget behind it, so assistive tools get the
    // row from this role: name, time, then the button's label, joined by commas.
    case Qt::AccessibleTextRole:
        return r.name.value_or(QString()) + QStringLiteral(", ") + timeText(r.time) + QStringLiteral(", ")
            + (r.isCurrentLogin() ? S::login_record_current() : S::common_delete());
    default:
        return {};
    }
}

void LoginRecordModel::setRecords(QList<LoginRecord> records)
{
    // A reset makes attached views drop their current index and selection, so load() sets the
    // current row after this call, not before.
    beginResetModel();
    _records = std::move(records);
    endResetModel();
}

bool LoginRecordModel::removeRecord(qint64 id, const std::optional<QString> &deviceId)
{
    // Both keys must match. Two absent device ids count as equal, but an absent one does not match
    // an empty string.
    for (int i = 0; i < _records.size(); ++i) {
        if (_records[i].id == id && _records[i].deviceid == deviceId) {
            // Must come before the list changes, with i as both first and last row; views use the
            // begin and end pair to keep their indexes in step.
            beginRemoveRows({}, i, i);
            _records.removeAt(i);
            endRemoveRows();
            return true;
        }
    }
    return false;
}

QString LoginRecordModel::timeText(qint64 seconds)
{
    // Zero and below count as no time; otherwise 0 would be shown as a moment around the start of
    // 1970.
    if (seconds <= 0)
        return QStringLiteral("--");
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// ---- delegate --------------------------------------------------------------

namespace {
constexpr int kPadH = 16;
constexpr int kButtonW = 64;
constexpr int kButtonH = 28;
} // namespace

// Used both by paint() and by the click test in RecordList, so the drawn button and the clickable
// area stay the same. The gap is taken off first, which centres the button on the card and not on
// the row. For a row at (0, 0) of 400 by 80, the card is 68 high, right() is 399 and the centre is
// at y 33, so the button is 64 by 28 at (319, 19).
QRect LoginRecordDelegate::buttonRect(const QRect &row)
{
    const QRect card = row.adjusted(0, 0, 0, -kGap);
    return QRect(card.right() - kPadH - kButtonW, card.center().y() - kButtonH / 2, kButtonW, kButtonH);
}

QSize LoginRecordDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The 68 px card plus the 12 px gap makes rows of 80; paint() and buttonRect() take the same
    // gap off again.
    return { option.rect.width(), kRowHeight + kGap };
}

void LoginRecordDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &t = currentTheme();
    // The view paints its rows with one painter, so pen, brush, font and render hint are put back
    // at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -kGap);
    p->setPen(Qt::NoPen);
    p->setBrush(t.color(ColorRole::CardBgV2));
    p->drawRoundedRect(QRectF(card), 8, 8);
    if (option.state & QStyle::State_HasFocus) {
        // A 2 px pen is centred on its path, so the outline runs 1 px inside the card to keep its
        // outer half from spilling over the edge.
        p->setPen(QPen(t.color(ColorRole::Primary), 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 8, 8);
    }
    const QRect button = buttonRect(option.rect);
    // The text stops 12 px short of the button: with the card at x 0 and the button at 319, it
    // starts at 16 and is 319 - 12 - 0 - 16 = 291 wide. Longer names are elided to that width.
    const QRect text(
        card.left() + kPadH, card.top() + 14, button.left() - 12 - card.left() - kPadH, card.height() - 28);
    const TextStyle nameStyle = textStyleOf(TextRole::BodyMedium, std::nullopt, 400);
    const TextStyle timeStyle = textStyleOf(TextRole::BodySmall);
    const QFontMetrics nm(nameStyle.font());
    p->setFont(nameStyle.font());
    p->setPen(t.color(ColorRole::PrimaryTextV2));
    p->drawText(QRect(text.left(), text.top(), text.width(), nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nm.elidedText(index.data(LoginRecordModel::NameRole).toString(), Qt::ElideRight, text.width()));
    p->setFont(timeStyle.font());
    p->setPen(t.color(ColorRole::TertiaryTextV2));
    p->drawText(QRect(text.left(), text.top() + nm.height() + 4, text.width(),
                    QFontMetrics(timeStyle.font()).height()),
        Qt::AlignLeft | Qt::AlignVCenter, index.data(LoginRecordModel::TimeTextRole).toString());
    const bool current = index.data(LoginRecordModel::CurrentRole).toBool();
    // One colour serves the whole button: the label takes it in full, the pill behind it at 12%
    // opacity.
    const QColor tone = current ? t.color(ColorRole::SecondaryTextV2) : t.color(ColorRole::Error);
    QColor fill = tone;
    fill.setAlphaF(0.12);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(QRectF(button), kButtonH / 2.0, kButtonH / 2.0);
    p->setPen(tone);
    p->setFont(textStyleOf(TextRole::BodySmall, std::nullopt, 500).font());
    p->drawText(button, Qt::AlignCenter, current ? S::login_record_current() : S::common_delete());
    p->restore();
}

// ---- page ------------------------------------------------------------------

namespace {
// Presses on a row's "Delete" ask for its removal.
class RecordList : public QListView {
public:
    RecordList(std::function<void(int)> onDelete, QWidget *parent)
        : QListView(parent)
        , _onDelete(std::move(onDelete))
    {
    }

protected:
    // The position and visualRect() are both in viewport coordinates, so the test also holds while
    // the list is scrolled. On the current sign-in the button is only a label, and a click there
    // asks nothing.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const QModelIndex i = indexAt(e->pos());
        QListView::mouseReleaseEvent(e);
        if (i.isValid() && e->button() == Qt::LeftButton
            && LoginRecordDelegate::buttonRect(visualRect(i)).contains(e->pos())
            && !i.data(LoginRecordModel::CurrentRole).toBool() && _onDelete)
            _onDelete(i.row());
    }

private:
    std::function<void(int)> _onDelete;
};
} // namespace

LoginRecordManagePage::LoginRecordManagePage(QWidget *parent)
    : QWidget(parent)
    , _presenter(new AccountPresenter(this))
    , _model(new LoginRecordModel(this))
{
    setObjectName(QStringLiteral("login_record_manage_page"));
    setMinimumSize(380, 420);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPointer<LoginRecordManagePage> self = this;
    // Made before the app bar, which takes it as its scroll area; adding it to a layout further
    // down moves it under listBox.
    _list = new RecordList(
        [self](int row) {
            if (self)
                self->confirmDelete(row);
        },
        this);
    _list->setObjectName(QStringLiteral("login_record_list"));
    _list->setModel(_model);
    _list->setItemDelegate(new LoginRecordDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Holds because sizeHint() gives the same height for each row; rows of varying height would
    // need this off.
    _list->setUniformItemSizes(true);
    _list->viewport()->setAutoFillBackground(false);
    _list->setStyleSheet(QStringLiteral("background: transparent"));
    _list->setAccessibleName(S::login_record_manage());
    // Activation, such as Enter on the focused row, asks the same question as the button and
    // leaves out the current sign-in too.
    connect(_list, &QListView::activated, this, [self](const QModelIndex &i) {
        if (self && i.isValid() && !i.data(LoginRecordModel::CurrentRole).toBool())
            self->confirmDelete(i.row());
    });

    SimpleBarActionOptions about;
    about.svgAsset = QStringLiteral("assets/nav/help.svg");
    about.svgSize = 22;
    about.tooltips = S::common_shuoming();
    about.semanticsIdentifier = QStringLiteral("login_record_about");
    DVAppBarOptions bar;
    bar.title = S::login_record_manage();
    bar.withDivider = true;
    bar.tapScrollToTop = true;
    bar.scrollArea = _list;
    bar.actions = { new DVAppBarAction(
        [self] {
            if (self)
                self->showTips();
        },
        about) };
    outer->addWidget(DVAppBar::build(bar, this));

    // The list stands on the page colour, as the settings pages do.
    QWidget *surface = buildSettingsSurface(this);
    // Index 0 holds the spinner and the failure notice, index 1 the list. The order of the
    // addWidget calls fixes these numbers; the first one added shows at the start, and load()
    // switches to 1.
    _stack = new QStackedLayout(surface);
    auto *spinnerBox = new QWidget(surface);
    auto *sl = new QVBoxLayout(spinnerBox);
    _spinner = new ActivityIndicator(10, QColor(), spinnerBox);
    _spinner->setObjectName(QStringLiteral("login_record_loading"));
    sl->addWidget(_spinner, 0, Qt::AlignCenter);
    // A load that failed says why in the spinner's place and offers it again.
    _failed = new ServerUnreachableNotice(spinnerBox, ServerUnreachableNotice::Kind::Read);
    _failed->setRetry([self] {
        if (!self)
            return;
        // The failed load hid the spinner, so it has to come back before the next attempt.
        self->_spinner->show();
        fireAndForget(self->load(), "login records");
    });
    sl->addWidget(_failed, 0, Qt::AlignCenter);
    _stack->addWidget(spinnerBox);
    auto *listBox = new QWidget(surface);
    auto *ll = new QVBoxLayout(listBox);
    ll->setContentsMargins(16, 12, 16, 0);
    ll->addWidget(_list);
    _stack->addWidget(listBox);
    outer->addWidget(surface, 1);
    // Comes last because load() works on the stack, spinner, notice and list made above.
    fireAndForget(load(), "login records");
}

// Runs once from the constructor and again on each retry. A failure leaves _loaded as it was, so
// after a failed first load loading() still returns true.
QCoro::Task<> LoginRecordManagePage::load()
{
    QPointer<LoginRecordManagePage> self = this;
    auto call = ServerUnreachableNotice::post([&] { return _presenter->loginRecords(); });
    std::optional<QList<LoginRecord>> records = co_await std::move(call);
    if (!self)
        co_return;
    if (!records) {
        _spinner->hide();
        _failed->showLoadFailed(unreachableServer(std::nullopt));
        co_return;
    }
    _model->setRecords(std::move(*records));
    _loaded = true;
    _stack->setCurrentIndex(1);
    // Gives the keyboard a row to start from; an empty list has none to make current.
    if (_model->rowCount() > 0)
        _list->setCurrentIndex(_model->index(0, 0));
    _list->setFocus(Qt::OtherFocusReason);
}

void LoginRecordManagePage::confirmDelete(int row)
{
    // The method is public, so range and current sign-in are tested here as well as in the
    // callers.
    if (row < 0 || row >= _model->records().size())
        return;
    // A copy, because the model can change while the dialog is open; the confirmation acts on this
    // record, whatever stands at that row by then.
    const LoginRecord record = _model->records()[row];
    if (record.isCurrentLogin())
        return;
    QPointer<LoginRecordManagePage> self = this;
    DVDialogV2::TextOptions o;
    o.isDanger = true;
    o.withCancel = true;
    o.onConfirm = [self, record] {
        if (self)
            fireAndForget(self->doDelete(record), "remove login record");
    };
    // The coroutine gets its values as parameters, which its frame keeps until it ends. Captures
    // would live in the lambda object, a temporary that is gone after this statement while the
    // dialog is still open.
    fireAndForget(
        [](QWidget *c, DVDialogV2 *d) -> QCoro::Task<> {
            auto shown = DVDialogV2::show(c, d, QStringLiteral("login_record_delete_dialog"));
            co_await std::move(shown);
        }(this, DVDialogV2::text(S::login_record_delete_confirm_msg(), S::common_delete(), std::move(o))),
        "login record dialog");
}

// The record is taken by value so that it lasts across the wait. When the request does not
// succeed, the row stays.
QCoro::Task<> LoginRecordManagePage::doDelete(LoginRecord record)
{
    QPointer<LoginRecordManagePage> self = this;
    auto call = _presenter->removeLoginRecord(record);
    const bool removed = co_await std::move(call);
    // Found again by its id: rows may have moved while the request was out.
    if (self && removed)
        _model->removeRecord(record.id, record.deviceid);
}

void LoginRecordManagePage::showTips()
{
    const QList<QPair<QString, QString>> tips {
        { S::login_record_tips_delete(), S::login_record_tips_delete_hint() },
        { S::login_record_tips_reset(), S::login_record_tips_reset_hint() },
        { S::login_record_tips_repeat(), S::login_record_tips_repeat_hint() },
    };
    SheetV2Options o;
    o.routeName = QStringLiteral("login_record_tips");
    fireAndForget(
        [](QWidget *context, QList<QPair<QString, QString>> items, SheetV2Options options) -> QCoro::Task<> {
            auto shown = showSheetV2(
                context,
                [items] {
                    auto *content = new QWidget;
                    auto *column = new QVBoxLayout(content);
                    column->setContentsMargins(0, 0, 0, 12);
                    column->setSpacing(0);
                    for (int i = 0; i < items.size(); ++i) {
                        // Each tip but the first gets a line above it, so three tips have two
                        // lines.
                        if (i > 0) {
                            auto *line = new QWidget(content);
                            line->setFixedHeight(1);
                            // A plain QWidget fills itself with its palette's Window colour only
                            // when this is on.
                            line->setAutoFillBackground(true);
                            QPalette pal = line->palette();
                            pal.setColor(QPalette::Window, currentTheme().color(ColorRole::DividerV2));
                            line->setPalette(pal);
                            column->addWidget(line);
                        }
                        auto *tip = new QWidget(content);
                        auto *tl = new QVBoxLayout(tip);
                        tl->setContentsMargins(16, 12, 16, 12);
                        tl->setSpacing(4);
                        tl->addWidget(
                            themedLabel(items[i].first, textStyleOf(TextRole::BodyMedium, std::nullopt, 400),
                                roleColor(ColorRole::PrimaryTextV2), tip));
                        auto *hint = themedLabel(items[i].second, textStyleOf(TextRole::BodySmall),
                            roleColor(ColorRole::TertiaryTextV2), tip);
                        hint->setWordWrap(true);
                        tl->addWidget(hint);
                        column->addWidget(tip);
                    }
                    DVBottomSheetV2::Options so;
                    so.title = S::common_shuoming();
                    so.child = content;
                    return static_cast<QWidget *>(new DVBottomSheetV2(so));
                },
                std::move(options));
            co_await std::move(shown);
        }(this, tips, o),
        "login record tips");
}

void LoginRecordManagePage::keyPressEvent(QKeyEvent *e)
{
    // Keys that do not scroll the list go to QWidget, whose default handling passes them on to the
    // parent.
    if (ScrollKeys::scroll(_list, e))
        return;
    QWidget::keyPressEvent(e);
}
