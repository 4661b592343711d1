/*
 * Builds the tag picker and the bottom sheet around it. Loads start on opening, on a status
 * switch, on a search and on a change of refreshTagsSelectProvider(). They run through _loadData
 * to the presenter, whose callback reaches _onGetData, which stores the groups and rebuilds their
 * views. Taps take another path: toggle edits _selection, restyles the existing chips and
 * publishes the list. The option flags decide which rows exist, so _search, _matchMode and
 * _closing can be null.
 */
#include "ui/tags/select/bill_tags_select_widget.h"
#include "core/routes/route_names.h"

#include "core/async/fire_and_forget.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tag_select_presenter.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/navigator.h"
#include "ui/tags/select/tag_filter_match_mode_widget.h"
#include "ui/tags/select/tag_group_for_select_widget.h"
#include "ui/tags/select/tag_search_widget.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kClosingSpace = 24;

// Takes the task by value so that this coroutine's frame owns it until the sheet is done; the
// QVariant result is dropped.
QCoro::Task<> untilClosed(QCoro::Task<QVariant> sheet)
{
    co_await std::move(sheet);
}

} // namespace

TagStatusSegment::TagStatusSegment(int status, QString label, QWidget *parent)
    : DVTappable(parent)
    , _status(status)
    , _label(std::move(label))
{
    setCheckable(true);
    setSemantics(
        status == 1 ? QStringLiteral("tag_status_normal") : QStringLiteral("tag_status_archive"), _label);
}

void TagStatusSegment::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (isChecked()) {
        QPainterPath shape;
        shape.addRoundedRect(r, 6, 6);
        p.fillPath(shape, theme.color(ColorRole::RaisedCardV2));
    }
    TextStyle text = theme.text(TextRole::BodySmall);
    text.weight = isChecked() ? 600 : 400;
    p.setFont(text.font());
    p.setPen(isChecked() ? theme.color(ColorRole::MainText) : theme.color(ColorRole::Hint));
    p.drawText(r, Qt::AlignCenter, _label);
}

// _initialMatchMode reads _o because options has already been moved from, so _o must stay declared
// before it.
BillTagsSelectWidget::BillTagsSelectWidget(QList<Tag> initial, BillTagsSelectOptions options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
    , _selection(std::move(initial))
    , _initialMatchMode(_o.initMatchMode.value_or(TagMatchMode::any))
{
    setObjectName(QStringLiteral("bill_tags_select"));
    _presenter
        = new TagSelectPresenter([this](QList<TagGroup> groups,
                                     QString keyword) { _onGetData(std::move(groups), std::move(keyword)); },
            this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("bill_tags_select_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget();
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (_o.isFromSearch || _o.fromFilter) {
        auto *bar = new QWidget(content);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(0);
        // The values 1 and 2 are what _loadData passes to the presenter. _status starts at 1, so
        // the normal segment is checked first.
        for (const auto &[status, label] :
            { std::pair { 1, S::tag_status_normal() }, std::pair { 2, S::tag_status_archive() } }) {
            auto *segment = new TagStatusSegment(status, label, bar);
            segment->setChecked(status == _status);
            // status is a structured binding, which C++17 cannot capture by name, hence the
            // init-capture.
            segment->setOnTap([this, status = status] { setStatus(status); });
            row->addWidget(segment);
            _segments << segment;
        }
        row->addStretch(1);
        column->addWidget(bar);
    }
    if (!_o.fromFilter) {
        // Submitting needs no reload here: when submitTag completes, the search widget clears its
        // field and searches again, which comes back through the first callback.
        _search = new TagSearchWidget(
            true,
            [this](QString keyword) { fireAndForget(_loadData(keyword), "BillTagsSelectWidget._loadData"); },
            [this](QString name) { return submitTag(name); }, content);
        column->addWidget(_search);
    }
    auto *groups = new QWidget(content);
    _groupColumn = new QVBoxLayout(groups);
    _groupColumn->setContentsMargins(0, 8, 0, 0);
    _groupColumn->setSpacing(0);
    column->addWidget(groups);
    if (_o.fromFilter) {
        auto *divider = new QWidget(content);
        divider->setFixedHeight(1);
        divider->setObjectName(QStringLiteral("bill_tags_select_divider"));
        column->addWidget(divider);
        _matchMode = new TagFilterMatchModeWidget(_initialMatchMode, _o.onMatchModeChanged, content);
        column->addWidget(_matchMode);
    } else {
        _closing = new QWidget(content);
        _closing->setFixedHeight(kClosingSpace);
        _closing->hide();
        column->addWidget(_closing);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // With this as context the connection ends with the widget, so a later refresh cannot call
    // into a destroyed one.
    connect(&refreshTagsSelectProvider(), &CounterProvider::changed, this,
        [this] { fireAndForget(_loadData(QString()), "BillTagsSelectWidget._loadData"); });
    // After the first frame, as the sheet opens.
    QTimer::singleShot(
        0, this, [this] { fireAndForget(_loadData(QString()), "BillTagsSelectWidget._loadData"); });
}

BillTagsSelectWidget::~BillTagsSelectWidget() = default;

// keyword is held by value because the coroutine may resume after the caller's string is gone. The
// groups arrive through the presenter's callback, not through this task.
QCoro::Task<> BillTagsSelectWidget::_loadData(QString keyword)
{
    // Plain use lists the tags in use only.
    const int status = (_o.isFromSearch || _o.fromFilter) ? _status : 1;
    co_await _presenter->loadData(keyword, status);
}

// A group without a tag list counts as 0: groups with 3 tags, 2 tags and no list give a _total of
// 5. _foundCount is then 5 for a search, but 0 for an empty keyword.
void BillTagsSelectWidget::_onGetData(QList<TagGroup> groups, QString keyword)
{
    _groups = std::move(groups);
    _total = 0;
    for (const TagGroup &g : std::as_const(_groups))
        _total += g.tags ? int(g.tags->size()) : 0;
    _foundCount = keyword.isEmpty() ? 0 : _total;
    // An empty keyword passes this test too, since _foundCount is 0, but the search widget keeps
    // the add row hidden while its field is blank.
    if (_search)
        _search->setCanAdd(_foundCount == 0 && _status == 1);
    if (_closing)
        _closing->setVisible(_total > 0);
    rebuildGroups();
}

// The list is emptied along with the views so that toggle cannot reach a deleted one. New views
// receive _selection, so chosen chips stay chosen across searches and status switches.
void BillTagsSelectWidget::rebuildGroups()
{
    for (TagGroupForSelectWidget *view : std::as_const(_groupViews))
        delete view;
    _groupViews.clear();
    for (const TagGroup &g : std::as_const(_groups)) {
        auto *view = new TagGroupForSelectWidget(
            g, [this](const Tag &t) { toggle(t); }, _selection);
        _groupColumn->addWidget(view);
        _groupViews << view;
    }
}

// Restyles the views instead of rebuilding them: the call comes from a chip's tap, and a rebuild
// would delete that chip during its own callback. Removal takes every equal entry, so duplicates
// in the initial list go together.
void BillTagsSelectWidget::toggle(const Tag &tag)
{
    if (_selection.contains(tag))
        _selection.removeAll(tag);
    else
        _selection.append(tag);
    for (TagGroupForSelectWidget *view : std::as_const(_groupViews))
        view->setSelection(_selection);
    _selectTags();
}

void BillTagsSelectWidget::_selectTags()
{
    billTagsProvider().setTags(_selection);
    if (_o.onChanged)
        _o.onChanged(_selection);
}

// Choosing the current status again causes no load. Otherwise the typed keyword is kept and
// searched under the new status; without a search field it is empty.
void BillTagsSelectWidget::setStatus(int status)
{
    if (status == _status)
        return;
    _status = status;
    for (TagStatusSegment *segment : std::as_const(_segments))
        segment->setChecked(segment->status() == status);
    const QString keyword = _search ? _search->trimmedText() : QString();
    fireAndForget(_loadData(keyword), "BillTagsSelectWidget._loadData");
}

// The search widget awaits this task and shows its spinner until it ends.
QCoro::Task<> BillTagsSelectWidget::submitTag(QString name)
{
    // A failure has been shown by the request layer; the list is reloaded
    // either way once the field is cleared.
    co_await _presenter->submitTag(std::move(name));
}

QWidget *buildBillTagsSelectSheet(QList<Tag> initial, BillTagsSelectOptions options)
{
    // Both values must be read before options is moved into the body.
    const bool fromFilter = options.fromFilter;
    std::function<void()> onSave = options.onSave;
    auto *body = new BillTagsSelectWidget(std::move(initial), std::move(options));
    DVBottomSheetV2::Options o;
    o.title = S::tag();
    o.child = body;
    if (!fromFilter) {
        DVBtnV2::WhiteOptions manage;
        manage.semanticsIdentifier = QStringLiteral("tag_select_manage");
        auto *button = DVBtnV2::secondaryWhite(
            S::common_manage(), [] {}, manage);
        button->setOnPressed([button] {
            // The tag management page takes this route once it exists.
            AppGotoActions actions(Navigator::of(button));
            fireAndForget(actions.openPage(GotoTarget { Routes::kTagManage, {} }), "open TagManagePage");
        });
        o.headerActions << button;
    }
    DVBtnV2::WhiteOptions save;
    save.isPrime = true;
    save.semanticsIdentifier = QStringLiteral("tag_select_save");
    auto *saveButton = DVBtnV2::secondaryWhite(
        S::common_save(), [] {}, save);
    // Save passes no selection on, because each tap has already reported it. onSave runs before
    // the route is asked to close.
    saveButton->setOnPressed([saveButton, onSave] {
        if (onSave)
            onSave();
        closeRouteOf(saveButton);
    });
    o.headerActions << saveButton;
    auto *sheet = new DVBottomSheetV2(std::move(o));
    sheet->setObjectName(QStringLiteral("bill_tags_select_sheet"));
    return sheet;
}

QCoro::Task<> showBillTagsSelectSheetV2(QWidget *context, QList<Tag> initial, BillTagsSelectOptions options)
{
    // Not a coroutine itself: the builder's closure stays out of any frame.
    SheetV2Options sheet;
    sheet.isOverHalf = true;
    sheet.minHeightFactor = 0.6;
    sheet.routeName = QStringLiteral("bill_tags_select_sheet");
    return untilClosed(showSheetV2(
        context, [initial, options] { return buildBillTagsSelectSheet(initial, options); }, sheet));
}
