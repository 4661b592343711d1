/*
 * Lists the banks of one bank type under a search box and reports the tapped one. Loads from the
 * database and the server store their banks in _allBanks, while search results only replace the
 * visible rows, so clearing the box can bring the full list back without a request. Loaded and
 * searched lists alike pass through onGetData, which adds a last row, a bank with an empty name,
 * as the feedback link. Typing is debounced by a timer; submitting searches at once.
 */
#include "ui/chooser/choose_bank_sheet_v2.h"

#include "common/deploy/deploy_settings.h"
#include "core/chooser/bank_list_loader.h"
#include "generated/l10n/s.h"
#include "ui/chooser/chooser_row_painter.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/widget/sheet/sheet_title_widget.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Space around the feedback text. With a text line of 20 the row is 24 + 20 + 432 = 476 high, and
// the text sits near its top.
constexpr int kFeedbackAbove = 24;
constexpr int kFeedbackBelow = 432;
constexpr int kHeaderHeight = 108;

AbsListSheetOptions baseOptions()
{
    AbsListSheetOptions o;
    // Left empty because buildTitle sets its own title and ignores the one passed to it.
    o.title = QString();
    o.draggable = false;
    o.isV2 = true;
    o.roundTop = true;
    o.semanticsIdentifier = QStringLiteral("choose_bank_sheet");
    return o;
}

// A preset goes straight to the base constructor and not through onGetData, so it needs its
// feedback row added here. No preset stays no preset.
std::optional<QList<Bank>> withFeedback(std::optional<QList<Bank>> banks)
{
    if (banks)
        banks->append(Bank::newEmpty());
    return banks;
}

// The empty name is the only mark of the feedback row, so a bank without a name would be drawn and
// tapped as feedback.
bool isFeedback(const Bank &b)
{
    return b.name.isEmpty();
}
} // namespace

// The preset is used twice, with the feedback row for the base and without it for _allBanks, so it
// must not be moved into the first use.
ChooseBankSheetV2::ChooseBankSheetV2(
    QString bankType, OnSelect onSelect, std::optional<QList<Bank>> preset, QWidget *parent)
    : AbsListSheetWidget<Bank>(baseOptions(), withFeedback(preset), parent)
    , _bankType(std::move(bankType))
    , _onSelect(std::move(onSelect))
    , _allBanks(preset.value_or(QList<Bank>()))
{
    _searchTimer = new QTimer(this);
    // Each start() on a running single-shot timer begins the wait again, so a search goes out only
    // after typing has paused for the whole interval.
    _searchTimer->setSingleShot(true);
    _searchTimer->setInterval(BankListLoader::kSearchDebounceMs);
    connect(_searchTimer, &QTimer::timeout, this, [this] {
        // Typed on since: the newer change has its own timer.
        if (currentText() == _pendingSearch)
            fireAndForget(search(_pendingSearch), "ChooseBankSheetV2.search");
    });
}

QWidget *ChooseBankSheetV2::buildTitle(const QString &, std::optional<QString>)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("choose_bank_title"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);
    ActionItem close;
    auto *button = new DVSheetCloseButton(sheetCloseButtonStyle(false, 17, {}));
    button->setSemantics(QStringLiteral("choose_bank_close_button"), S::common_close());
    close.widget = button;
    column->addWidget(new SheetTitleWidget(S::title_choose_asset_icon(), std::nullopt, { close }));
    DVInputV2Options o;
    o.placeholder = S::common_search();
    o.onChanged = [this](const QString &t) { onInputChanged(t); };
    // Stops the pending timer first, or the same text would be searched a second time when it
    // fires.
    o.onSubmitted = [this](const QString &t) {
        _searchTimer->stop();
        fireAndForget(search(t), "ChooseBankSheetV2.search");
    };
    _input = new DVInputV2(o, box);
    _input->setObjectName(QStringLiteral("choose_bank_search"));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 10, 0);
    row->addWidget(_input);
    column->addLayout(row);
    // The sheet opens with the search taking the keys; Down goes on to the
    // banks and Esc closes it from either.
    setFocusProxy(_input);
    // Must follow the creation of _input, which searchBox() reads. The filter is what lets
    // eventFilter see Down before the line edit does.
    searchBox()->installEventFilter(this);
    return box;
}

// Covers the title row and the search box together, so it has to be adjusted when buildTitle
// changes its height.
double ChooseBankSheetV2::estimateExtraHeaderHeight() const
{
    return kHeaderHeight;
}

bool ChooseBankSheetV2::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == searchBox() && e->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(e);
        // Only a plain Down with rows to go to leaves the box. Returning true keeps the key from
        // the line edit as well.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && itemCount() > 0) {
            listView()->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return AbsListSheetWidget<Bank>::eventFilter(watched, e);
}

QLineEdit *ChooseBankSheetV2::searchBox() const
{
    return _input ? _input->lineEdit() : nullptr;
}

// Trimmed in the same way as _pendingSearch and the searched text, so a trailing space alone does
// not make a result look stale.
QString ChooseBankSheetV2::currentText() const
{
    return searchBox() ? searchBox()->text().trimmed() : QString();
}

void ChooseBankSheetV2::onInputChanged(const QString &text)
{
    _pendingSearch = text.trimmed();
    _searchTimer->start();
}

// Takes the text by value: the coroutine outlives the call, and the timer passes _pendingSearch,
// which further typing overwrites.
QCoro::Task<> ChooseBankSheetV2::search(QString text)
{
    QPointer<ChooseBankSheetV2> self = this;
    const QString wanted = text.trimmed();
    // An empty box needs no request; the last loaded banks come back, and onGetData adds the
    // feedback row to its copy.
    if (wanted.isEmpty()) {
        onGetData(_allBanks);
        co_return;
    }
    auto load = _loader->search(wanted);
    // The box may change during this wait. If "ab" was sent and the box now holds "abc", the
    // answer is dropped; a failed search likewise leaves the rows as they are.
    Result<QList<Bank>> found = co_await std::move(load);
    // A result for a text the box no longer holds is stale.
    if (!self || !found || wanted != currentText())
        co_return;
    onGetData(std::move(found).value());
}

QCoro::Task<std::optional<QList<Bank>>> ChooseBankSheetV2::loadFromDB()
{
    QPointer<ChooseBankSheetV2> self = this;
    auto load = _loader->loadFromDB(_bankType);
    Result<QList<Bank>> banks = co_await std::move(load);
    if (!self || !banks)
        co_return std::nullopt;
    // Copied before the next line moves the list out. The copy has no feedback row, since
    // onGetData adds one each time the list is shown.
    _allBanks = banks.value();
    co_return std::move(banks).value();
}

QCoro::Task<bool> ChooseBankSheetV2::needRefresh(std::optional<QList<Bank>>)
{
    co_return BankListLoader::needRefresh();
}

QCoro::Task<std::optional<QList<Bank>>> ChooseBankSheetV2::loadFromAPI()
{
    QPointer<ChooseBankSheetV2> self = this;
    auto load = _loader->loadFromAPI(_bankType);
    Result<QList<Bank>> banks = co_await std::move(load);
    if (!self || !banks)
        co_return std::nullopt;
    _allBanks = banks.value();
    co_return std::move(banks).value();
}

// The one place where loaded and searched lists get their feedback row, so callers must pass lists
// without it, or it would appear twice. No list leaves the rows unchanged.
void ChooseBankSheetV2::onGetData(std::optional<QList<Bank>> list)
{
    if (!list)
        return;
    list->append(Bank::newEmpty());
    AbsListSheetWidget<Bank>::onGetData(std::move(list));
}

int ChooseBankSheetV2::itemHeight(int index, int width) const
{
    // value() gives a default bank for an index out of range, where at() would not accept it.
    if (isFeedback(items().value(index))) {
        const QFontMetrics fm(currentTheme().font(TextRole::BodyMedium));
        return kFeedbackAbove + fm.height() + kFeedbackBelow;
    }
    return AbsListSheetWidget<Bank>::itemHeight(index, width);
}

void ChooseBankSheetV2::paintItem(QPainter &p, const QRect &rect, int index) const
{
    const Bank &b = items().at(index);
    if (isFeedback(b)) {
        const AppTheme &theme = currentTheme();
        QFont f = theme.font(TextRole::BodyMedium);
        f.setUnderline(true);
        const QFontMetrics fm(f);
        p.setFont(f);
        p.setPen(theme.color(ColorRole::Hint));
        // Centred only within a strip one text line high; using the whole row would push the text
        // down into the large space below.
        p.drawText(QRect(rect.left(), rect.top() + kFeedbackAbove, rect.width(), fm.height()),
            Qt::AlignCenter, S::search_bank_empty_hint());
        return;
    }
    ChooserRow row;
    row.icon = b.icon.value_or(QString());
    row.picture = true;
    row.title = b.name;
    // The second line is name2 if it has text, otherwise name3; with neither, the row shows the
    // name alone.
    if (b.name2 && !b.name2->isEmpty())
        row.subTitle = b.name2;
    else if (b.name3 && !b.name3->isEmpty())
        row.subTitle = b.name3;
    row.divider = false;
    paintChooserRow(p, rect, row);
}

QString ChooseBankSheetV2::itemLabel(int index) const
{
    const Bank &b = items().at(index);
    return isFeedback(b) ? S::search_bank_empty_hint() : b.name;
}

void ChooseBankSheetV2::onItemTapped(int index)
{
    if (index < 0 || index >= items().size())
        return;
    // A copy, because the callback may close the sheet and with it the list that holds the bank.
    const Bank b = items().at(index);
    if (isFeedback(b)) {
        // The sheet stays open under the feedback thread.
        const QString link = QStringLiteral("feedback/detail?id=")
            + DeploySettings::value(QStringLiteral("bank_feedback_thread_id"));
        fireAndForget(AppGotoActions::open(link).then([](bool) {}), "ChooseBankSheetV2.feedback");
        return;
    }
    if (_onSelect)
        _onSelect(b);
}

void ChooseBankSheetV2::show(QWidget *context, OnSelect onSelect, QString bankType)
{
    // The holder is filled after construction, yet the callback needs it to find the navigator.
    // Popping comes before onSelect, so a callback that closes the sheet below, as the account
    // type chooser's does, finds this one already popped.
    auto sheet = std::make_shared<QPointer<ChooseBankSheetV2>>();
    std::function<QWidget *()> builder = [sheet, onSelect, bankType]() -> QWidget * {
        auto *w = new ChooseBankSheetV2(bankType, [sheet, onSelect](const Bank &b) {
            if (*sheet)
                if (Navigator *nav = Navigator::of(*sheet))
                    nav->pop();
            if (onSelect)
                onSelect(b);
        });
        *sheet = w;
        return w;
    };
    SheetV2Options options;
    options.isOverHalf = true;
    options.routeName = QStringLiteral("ChooseBankSheetV2");
    fireAndForget(showSheetV2(context, std::move(builder), std::move(options)).then([](const QVariant &) {}),
        "ChooseBankSheetV2.show");
}
