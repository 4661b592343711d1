/*
 * Lets the user narrow down an export of bills, runs it into a file and shows the result on the
 * same page. The page's fields hold the options; a row tap opens a sheet whose callback writes one
 * field and calls reset(), and rebuild() then redraws every row from the fields. startExport()
 * hands a snapshot of those fields to an ExportRunner, then counts, asks about images, asks for a
 * path and writes. While it runs, _exporting and _progressText drive the button; once _resultPath
 * is set, the result card takes the button's place.
 */
#include "ui/export/export_page.h"

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "common/deploy/deploy_settings.h"
#include "common/time/clock.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/chooser/choose_asset_sheet_v2.h"
#include "ui/chooser/choose_book_sheet_v2.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/export/export_filter_sheets.h"
#include "ui/export/export_image_confirm_dialog.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/search/date_filter_panel.h"
#include "ui/settings/settings_kit.h"
#include "ui/tags/select/bill_tags_select_widget.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/image/image_file_dialogs.h"
#include "ui/widget/option_row_styles.h"
#include "utils/datetime_exts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace export_page_views {

// Shared by Card and ExportArrowRow, so that the highlight of a pressed row follows the corners of
// the card it lies on.
constexpr int kRadius = 8;

// A card in the kit's card colour.
class Card : public QWidget {
public:
    explicit Card(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        // The colour is read from the theme in paintEvent, so a repaint is enough when the theme
        // changes. qOverload picks the update() without arguments.
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::CardBgV2));
        p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
};

// A hint-coloured, underlined link text at the end of its line.
class LinkText : public DVTappable {
public:
    LinkText(const QString &id, const QString &text, QWidget *parent)
        : DVTappable(parent)
        , _text(text)
    {
        setSemantics(id, text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Measured with the same underlined font that paintEvent draws with, plus 4 px each way. The
    // two must stay in step, or the text is clipped.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return { fm.horizontalAdvance(_text) + 4, fm.height() + 4 };
    }

protected:
    // Hides QWidget::font(), so the unqualified calls in sizeHint and paintEvent get this style
    // and not the widget's own font.
    QFont font() const
    {
        QFont f = textStyleOf(TextRole::BodySmall, 12).font();
        f.setUnderline(true);
        return f;
    }
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(currentTheme().color(ColorRole::Hint));
        p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, _text);
        DVTappable::paintEvent(e);
    }

private:
    QString _text;
};

} // namespace export_page_views

// One option row: title (and a second line), the summary at the end and a
// chevron; rounded at the top or bottom of its card, a divider above when
// it follows another row.
class ExportArrowRow : public DVTappable {
public:
    // What a row is built from. Only isBtm changes later, through setBottomRounded(); the value at
    // the end of the row is kept apart in _trailing because it follows the page's state.
    struct Options {
        QString id;
        QString title;
        QString subtitle;
        bool isTop = false;
        bool isBtm = false;
        bool showTopDivider = false;
    };
    // Shape flags: first row of a card, last row, a divider above.
    enum Flag { Top = 1, Bottom = 2, Divider = 4 };
    // Unpacks the flag bits into the bools. Top | Bottom is 3, which sets isTop and isBtm and
    // leaves showTopDivider false: a card with a single row.
    static Options options(const char *id, const QString &title, int flags, const QString &subtitle = {})
    {
        Options o;
        o.id = QString::fromLatin1(id);
        o.title = title;
        o.subtitle = subtitle;
        o.isTop = flags & Top;
        o.isBtm = flags & Bottom;
        o.showTopDivider = flags & Divider;
        return o;
    }
    // The semantics are taken from _o because the parameter o has already been moved from when the
    // body runs.
    ExportArrowRow(Options o, std::function<void()> onTap, QWidget *parent)
        : DVTappable(parent)
        , _o(std::move(o))
    {
        setSemantics(_o.id, _o.title);
        setOnTap(std::move(onTap));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }
    // Puts the value into the accessible name as well, since the row paints its own text and has
    // no child labels that could be read out: title "Book" with value "Home" becomes "Book, Home".
    void setTrailing(const QString &text)
    {
        _trailing = text;
        setAccessibleName(_o.title + QStringLiteral(", ") + text);
        setAccessibleDescription(_o.subtitle);
        update();
    }
    const QString &trailing() const { return _trailing; }
    // Needed when the last row of a card is hidden and the row above it has to take over the
    // rounded bottom corners.
    void setBottomRounded(bool bottom)
    {
        _o.isBtm = bottom;
        update();
    }
    // The height must match what paintEvent lays out. With a title line of 20 px and no subtitle
    // it is 17 * 2 + 20 = 54, or 55 with a divider; with a subtitle line of 16 px it is 12 * 2 +
    // 20 + 2 + 16 = 62, or 63 with a divider.
    QSize sizeHint() const override
    {
        const QFontMetrics title(textStyleOf(TextRole::BodyMedium).font());
        const int v = _o.subtitle.isEmpty() ? 17 : 12;
        int h = v * 2 + title.height() + (_o.showTopDivider ? 1 : 0);
        if (!_o.subtitle.isEmpty())
            h += 2 + QFontMetrics(textStyleOf(TextRole::BodySmall).font()).height();
        return { 200, h };
    }

protected:
    // Drawn in by 1 px on each side so that the ring stays within the row's own area.
    QRectF focusRingRect() const override { return QRectF(rect()).adjusted(1, 1, -1, -1); }
    // Works from the right edge inwards: chevron, then trailing value, and the title gets what is
    // left. For a 360 px row in a 380 px window, body.right() is 343, the chevron starts at 329
    // and the value ends at 327. A long value is capped at 380 * 0.48 = 182.4, so the title ends
    // at 327 - 182.4 - 12 = 132.6 and has 116.6 px from its left edge at 16.
    void paintEvent(QPaintEvent *e) override
    {
        const AppTheme &theme = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = export_page_views::kRadius;
        const CornerRadii radii { _o.isTop ? r : 0, _o.isTop ? r : 0, _o.isBtm ? r : 0, _o.isBtm ? r : 0 };
        // Filled along the rounded path, not the plain rectangle, so the highlight doesn't cover
        // the card's corners in the first and last row.
        if (isDown())
            p.fillPath(roundedPath(QRectF(rect()), radii), theme.color(ColorRole::SubtleBgV2));
        int top = 0;
        if (_o.showTopDivider) {
            // Starts at the text's left edge and runs to the row's right edge. The content below
            // moves down by 1 px, which sizeHint adds to the height.
            p.fillRect(QRectF(16, 0, width() - 16, 0.5), theme.color(ColorRole::DividerV2));
            top = 1;
        }
        const QRect body = rect().adjusted(16, top, -16, 0);
        const double chevron = 14;
        const QRectF arrow(body.right() - chevron, body.center().y() - chevron / 2, chevron, chevron);
        paintChevron(
            p, arrow, { .size = chevron, .color = theme.color(ColorRole::WeakIconV2), .isRight = true });
        const TextStyle titleStyle = textStyleOf(TextRole::BodyMedium);
        const QFontMetricsF tfm(titleStyle.font());
        const double trailingRight = arrow.left() - 2;
        double trailingWidth = 0;
        if (!_trailing.isEmpty()) {
            // The cap is taken from the window's width, not the row's, so a long value such as a
            // list of books can't push the title out.
            const double maxWidth = window()->width() * 0.48;
            trailingWidth = std::min(maxWidth, tfm.horizontalAdvance(_trailing));
        }
        const double titleRight = trailingRight - (trailingWidth > 0 ? trailingWidth + 12 : 0);
        // Clamped at zero because a very narrow row could otherwise give a negative width.
        const double titleWidth = std::max(0.0, titleRight - body.left());
        const QFontMetricsF sfm(textStyleOf(TextRole::BodySmall).font());
        // Title and subtitle are centred as one block: their heights plus the 2 px gap, the same
        // gap that sizeHint counts.
        const double block = tfm.height() + (_o.subtitle.isEmpty() ? 0 : 2 + sfm.height());
        const double y = body.center().y() - block / 2;
        p.setFont(titleStyle.font());
        p.setPen(theme.text(TextRole::BodyMedium).color);
        p.drawText(QRectF(body.left(), y, titleWidth, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            tfm.elidedText(_o.title, Qt::ElideRight, titleWidth));
        if (!_o.subtitle.isEmpty()) {
            p.setFont(textStyleOf(TextRole::BodySmall).font());
            p.setPen(theme.color(ColorRole::SecondaryTextV2));
            p.drawText(QRectF(body.left(), y + tfm.height() + 2, titleWidth, sfm.height()),
                Qt::AlignLeft | Qt::AlignVCenter, sfm.elidedText(_o.subtitle, Qt::ElideRight, titleWidth));
        }
        if (trailingWidth > 0) {
            p.setFont(titleStyle.font());
            p.setPen(theme.color(ColorRole::Secondary));
            p.drawText(QRectF(trailingRight - trailingWidth, body.top(), trailingWidth, body.height()),
                Qt::AlignRight | Qt::AlignVCenter, tfm.elidedText(_trailing, Qt::ElideRight, trailingWidth));
        }
        DVTappable::paintEvent(e);
    }

private:
    Options _o;
    QString _trailing;
};

namespace {
QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *l
        = themedLabel(text, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::SecondaryTextV2), parent);
    l->setContentsMargins(4, 16, 0, 8);
    return l;
}

// The host comes from the deploy settings at each call; only the scheme and the page's path are
// fixed here.
QString guideUrl()
{
    return QStringLiteral("https://") + DeploySettings::value(QStringLiteral("help_docs_host"))
        + QStringLiteral("/export_guide_ios.html");
}

// Shows a chooser sheet; what it hands back arrives through its callbacks.
void openSheet(QWidget *context, std::function<QWidget *()> builder, SheetV2Options options, const char *what)
{
    // The lambda captures nothing on purpose. A coroutine copies its parameters into its own
    // frame, but captures would stay in the temporary lambda object, which is gone while the sheet
    // is still open.
    fireAndForget(
        [](QWidget *c, std::function<QWidget *()> b, SheetV2Options o) -> QCoro::Task<> {
            co_await showSheetV2(c, std::move(b), std::move(o));
        }(context, std::move(builder), std::move(options)),
        what);
}

// The sheet a chooser shows itself in, closed by the chooser's callback.
template<typename Sheet> void closeSheet(const QPointer<Sheet> &sheet)
{
    // The QPointer turns null when the sheet has been destroyed, so a late callback does nothing
    // here.
    if (sheet)
        closeRouteOf(sheet);
}
} // namespace

ExportPage::ExportPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("export_page"));
    // The held book is always one: the built-in default before any other.
    _books << BookManager::instance().currentBook();

    QScrollArea *scroll = buildSettingsScroll(this, QStringLiteral("export_scroll"));
    DVAppBarOptions bar;
    bar.title = S::export_title();
    bar.withDivider = true;
    bar.centerTitle = false;
    bar.scrollArea = scroll;
    // The cast relies on buildSettingsScroll() having given this page a QVBoxLayout; another
    // layout type there would make it invalid. Index 0 puts the bar above the scroll area.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, DVAppBar::build(bar, this));

    QWidget *body = buildSettingsSurface(nullptr, ColorRole::PageBgV2);
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(10, 12, 10, 20);
    content->setSpacing(0);
    scroll->setWidget(body);

    // Makes a card and points rows at its new layout. Because rows is one variable reused for
    // every card, a card's rows have to be added before card() is called again.
    auto card = [body](QVBoxLayout *&rows) {
        auto *c = new export_page_views::Card(body);
        rows = new QVBoxLayout(c);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        return c;
    };
    QVBoxLayout *rows = nullptr;

    using Row = ExportArrowRow;
    auto *guideCard = card(rows);
    rows->addWidget(new Row(
        Row::options("export_guide", S::export_guide_title(), Row::Top | Row::Bottom),
        [this] { openGuide(); }, guideCard));
    content->addWidget(guideCard);

    content->addWidget(sectionTitle(S::export_group_common(), body));
    auto *common = card(rows);
    _sortRow = new Row(
        Row::options("export_sort", S::export_sort_type(), Row::Top), [this] { toggleSort(); }, common);
    _bookRow = new Row(
        Row::options("export_books", S::export_book(), Row::Bottom | Row::Divider), [this] { chooseBook(); },
        common);
    rows->addWidget(_sortRow);
    rows->addWidget(_bookRow);
    content->addWidget(common);

    content->addWidget(sectionTitle(S::export_group_vip(), body));
    auto *advanced = card(rows);
    _dateRow = new Row(
        Row::options("export_date", S::export_date_range(), Row::Top), [this] { chooseDateRange(); },
        advanced);
    _typeRow = new Row(
        Row::options("export_type", S::export_bill_type(), Row::Divider), [this] { chooseBillType(); },
        advanced);
    _assetRow = new Row(
        Row::options("export_asset", S::export_account(), Row::Divider, S::export_account_hint()),
        [this] { chooseAsset(); }, advanced);
    _tagRow = new Row(
        Row::options("export_tags", S::tag(), Row::Divider), [this] { chooseTags(); }, advanced);
    _categoryRow = new Row(
        Row::options("export_category", S::category(), Row::Divider), [this] { chooseCategory(); }, advanced);
    _currencyRow = new Row(
        Row::options("export_currency", S::asset_currency(), Row::Bottom | Row::Divider),
        [this] { chooseCurrency(); }, advanced);
    // The order of this list is the order on screen. It has to agree with the Top, Bottom and
    // Divider flags given above, since the rows don't know their neighbours.
    for (ExportArrowRow *r : { _dateRow, _typeRow, _assetRow, _tagRow, _categoryRow, _currencyRow })
        rows->addWidget(r);
    content->addWidget(advanced);

    // The result of the last run.
    content->addSpacing(12);
    _resultCard = new export_page_views::Card(body);
    _resultCard->setObjectName(QStringLiteral("export_result_card"));
    auto *result = new QHBoxLayout(_resultCard);
    result->setContentsMargins(16, 12, 16, 12);
    auto *resultText = new QVBoxLayout();
    resultText->setSpacing(2);
    _resultTitle = themedLabel(
        QString(), textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyMedium), _resultCard);
    _resultTitle->setObjectName(QStringLiteral("export_result_title"));
    _resultFile = themedLabel(
        QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::SecondaryTextV2), _resultCard);
    _resultFile->setObjectName(QStringLiteral("export_result_file"));
    _resultFile->setMinimumWidth(40);
    // The horizontal size hint is ignored, so a long path can't widen the page. The tooltip set in
    // rebuild() carries the full path.
    _resultFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    resultText->addWidget(_resultTitle);
    resultText->addWidget(_resultFile);
    result->addLayout(resultText, 1);
    auto *view = DVBtnV2::secondaryTonal(S::export_file_view(), [this] { openResult(); });
    view->setObjectName(QStringLiteral("export_result_view"));
    result->addWidget(view);
    content->addWidget(_resultCard);
    auto *link = new export_page_views::LinkText(
        QStringLiteral("export_garbled"), S::export_file_mistranslate(), body);
    link->setOnTap([this] { openGuide(); });
    _garbledLink = link;
    content->addSpacing(12);
    content->addWidget(_garbledLink, 0, Qt::AlignRight);

    // The start button, and while a run goes on, its cancel.
    _startBox = new QWidget(body);
    auto *start = new QVBoxLayout(_startBox);
    start->setContentsMargins(0, 12, 0, 12);
    start->setSpacing(8);
    // The label follows the run's progress, so the button reads it at paint time.
    *_startLabel = S::export_start();
    // The capture copies the pointer and not the string, so a text that rebuild() writes through
    // _startLabel is the one this builder finds on its next call.
    _startButton = new DVButtonV2([label = _startLabel, this](const AppTheme &theme) {
        DVButtonV2Options o;
        o.text = *label;
        o.onPressed = [this] { fireAndForget(startExport(), "export run"); };
        o = applyButtonPreset(o, buttonPresetStyle(ButtonPreset::primary), theme);
        o.semanticsIdentifier = QStringLiteral("export_start");
        return o;
    });
    DVBtnV2OutlineOptions outline;
    outline.semanticsIdentifier = QStringLiteral("export_cancel_run");
    _cancelButton = DVBtnV2::primaryOutline(
        S::common_cancel(), [this] { cancelExport(); }, outline);
    start->addWidget(_startButton);
    start->addWidget(_cancelButton);
    content->addWidget(_startBox);
    content->addStretch(1);

    // The currency row depends on a session switch that can change while the page is open, so its
    // visibility and the card's bottom corners are worked out again.
    connect(&SessionContext::instance(), &SessionContext::switchesChanged, this, [this] { rebuild(); });
    rebuild();
}

// Nothing is cancelled here. startExport() holds its own shared_ptr to the runner, and its
// QPointer checks keep it from touching the page after this.
ExportPage::~ExportPage()
{
    // A workbook already being written is finished by its run.
}

// The one place that carries state to the widgets. It reads the fields and changes none of the
// options, so it can be called after any change, and the progress callback does so repeatedly
// during a run.
void ExportPage::rebuild()
{
    _sortRow->setTrailing(_sortDesc ? S::sort_time_desc() : S::sort_time_asc());
    _bookRow->setTrailing(booksName());
    _dateRow->setTrailing(exportDateName());
    _typeRow->setTrailing(exportTypeName());
    _assetRow->setTrailing(assetsName());
    _tagRow->setTrailing(tagsName());
    _categoryRow->setTrailing(categoryName());
    const bool currency = SessionContext::instance().multiCurrency();
    _currencyRow->setVisible(currency);
    _currencyRow->setTrailing(currencyName());
    // With the currency row hidden the category row is the last one of the card and takes the
    // rounded corners; when currency shows, it gives them back.
    _categoryRow->setBottomRounded(!currency);

    // _resultPath alone decides between the two states: with a path the result card and the link
    // show and the start box is hidden, without one it is the other way round.
    const bool done = _resultPath.has_value();
    _resultCard->setVisible(done);
    _garbledLink->setVisible(done);
    if (done) {
        _resultTitle->setText(S::export_result() + QStringLiteral("(") + QString::number(_exportedCount)
            + S::common_tiao() + QStringLiteral(")"));
        _resultFile->setText(S::export_file_path() + QStringLiteral(": ") + *_resultPath);
        _resultFile->setToolTip(*_resultPath);
    }
    _startBox->setVisible(!done);
    // Progress text takes precedence while it is set. Comparing first avoids a new layout and
    // repaint when another field was the reason for the call.
    const QString label = _progressText.value_or(S::export_start());
    if (*_startLabel != label) {
        *_startLabel = label;
        _startButton->setAccessibleName(label);
        // The text may need another width, so the layout is told about the new size hint and the
        // button is repainted.
        _startButton->updateGeometry();
        _startButton->update();
    }
    _startButton->setLoading(_exporting);
    _cancelButton->setVisible(_exporting);
}

// Follows each change of an option: the last result no longer fits the choices, so it is dropped
// and the start button comes back. The file on disk stays. Set the changed field before calling
// this, as rebuild() reads it.
void ExportPage::reset()
{
    _resultPath.reset();
    rebuild();
}

// Lists all names without shortening; the row elides them when painting. A book without a name
// adds an empty entry, so "Home" and a nameless book give "Home,".
QString ExportPage::booksName() const
{
    if (_books.isEmpty())
        return S::common_to_select();
    QStringList names;
    for (const Book &b : _books)
        names << b.name.value_or(QString());
    return names.join(QLatin1Char(','));
}

// Spells out the range only when both ends are set and the filter isn't the isThis2Year() case.
// With one end missing, the filter's own title is used.
QString ExportPage::exportDateName() const
{
    if (_dateFilter.start && _dateFilter.end && !_dateFilter.isThis2Year())
        return DateTimeExtension::formattedDate(*_dateFilter.start) + QStringLiteral(" ~ ")
            + DateTimeExtension::formattedDate(*_dateFilter.end);
    return _dateFilter.getTitle();
}

QString ExportPage::exportTypeName() const
{
    if (!_typesFilter || _typesFilter->isAll())
        return S::all();
    QStringList names;
    for (int t : _typesFilter->types)
        names << Bill::getBillTitle(t, std::nullopt, -1, QString(), false);
    return names.join(QLatin1Char(','));
}

// A missing filter and one without accounts both read as all. One account shows its name, and
// three show the short title followed by "(3)". The tag, category and currency rows follow the
// same pattern.
QString ExportPage::assetsName() const
{
    if (!_assetsFilter || _assetsFilter->assets.isEmpty())
        return S::all();
    if (_assetsFilter->assets.size() == 1)
        return _assetsFilter->assets.first().name;
    return S::asset_title_short() + QStringLiteral("(%1)").arg(_assetsFilter->assets.size());
}

QString ExportPage::tagsName() const
{
    if (!_tagsFilter || _tagsFilter->tags.isEmpty())
        return S::all();
    if (_tagsFilter->tags.size() == 1)
        return _tagsFilter->tags.first().name;
    return S::tag() + QStringLiteral("(%1)").arg(_tagsFilter->tags.size());
}

QString ExportPage::categoryName() const
{
    if (!_categoryFilter || _categoryFilter->categories.isEmpty())
        return S::all();
    if (_categoryFilter->categories.size() == 1)
        return _categoryFilter->categories.first().name.value_or(QString());
    return S::category() + QStringLiteral("(%1)").arg(_categoryFilter->categories.size());
}

QString ExportPage::currencyName() const
{
    if (!_currencyFilter || _currencyFilter->isEmpty())
        return S::all();
    if (_currencyFilter->currencies.size() == 1)
        return _currencyFilter->currencies.first().name;
    return S::asset_currency() + QStringLiteral("(%1)").arg(_currencyFilter->currencies.size());
}

// Collects the options into one value for the runner. Rows can still be tapped during a run; that
// changes the page's fields, not the value handed over here.
ExportChoices ExportPage::choices() const
{
    ExportChoices c;
    c.books = _books;
    c.dateFilter = _dateFilter;
    c.sortDesc = _sortDesc;
    c.typesFilter = _typesFilter;
    c.assetsFilter = _assetsFilter;
    c.tagsFilter = _tagsFilter;
    c.categoryFilter = _categoryFilter;
    c.currencyFilter = _currencyFilter;
    return c;
}

// Guards the choosers of the second group. Sorting and choosing books work without it.
bool ExportPage::requireLogin() const
{
    return AccountManager::instance().checkLogin();
}

void ExportPage::toggleSort()
{
    _sortDesc = !_sortDesc;
    reset();
}

void ExportPage::openGuide()
{
    // The url and title go in as parameters, so the coroutine's frame owns them for as long as the
    // page is being opened.
    fireAndForget(
        [](QString url, QString title) -> QCoro::Task<> { co_await AppGotoActions::open(url, title); }(
                                           guideUrl(), S::export_guide_title()),
        "export guide");
}

void ExportPage::openResult()
{
    if (_resultPath)
        openFileOrSay(*_resultPath);
}

// Edits a working copy that only the confirm action writes back, so dismissing the sheet leaves
// _books as it was. The copy and the sheet pointer are held by shared_ptr because the callbacks
// run long after this method has returned.
void ExportPage::chooseBook()
{
    auto working = std::make_shared<QList<Book>>(_books);
    auto sheet = std::make_shared<QPointer<ChooseBookSheetV2>>();
    QPointer self = this;
    std::function<QWidget *()> builder = [working, sheet, self]() -> QWidget * {
        ChooseBookSheetOptions o;
        o.title = S::export_book();
        o.visibleFilter = -1;
        o.singleChoice = false;
        QSet<qint64> ids;
        for (const Book &b : *working)
            ids.insert(b.bookId);
        o.selectedBookIds = ids;
        o.currentBookId = -2;
        o.onSelect = [working](const Book &b) {
            // Toggles a book by its id. With ids 3 and 7 in the list, tapping 7 gives at = 1 and
            // removes it; tapping 9 finds nothing, so at equals the size, 2, and the book is
            // appended. The list thus keeps the order of the taps.
            const qsizetype at = std::find_if(working->cbegin(), working->cend(), [&b](const Book &x) {
                return x.bookId == b.bookId;
            }) - working->cbegin();
            if (at < working->size())
                working->removeAt(at);
            else
                working->append(b);
        };
        ActionItem all;
        all.text = S::common_select_all();
        all.onTap = [working, sheet] {
            // Replaces the working list by what the sheet returns, so later taps on single books
            // start from that list.
            if (*sheet)
                *working = (*sheet)->selectAll();
        };
        ActionItem confirm;
        confirm.text = S::common_confirm();
        confirm.onTap = [working, sheet, self] {
            // An empty choice is refused and the sheet stays open, which keeps _books from
            // becoming empty through this sheet.
            if (working->isEmpty()) {
                toast(S::filter_error_choose_book());
                return;
            }
            // The page may be gone while its sheet is still there. The choice is then dropped, but
            // the sheet is closed all the same.
            if (self) {
                self->_books = *working;
                self->reset();
            }
            closeSheet(*sheet);
        };
        o.actions = QList<ActionItem> { all, confirm };
        auto *w = new ChooseBookSheetV2(o);
        *sheet = w;
        return w;
    };
    SheetV2Options options;
    options.routeName = QStringLiteral("export_choose_book_sheet");
    openSheet(this, std::move(builder), std::move(options), "export choose books");
}

void ExportPage::chooseDateRange()
{
    if (!requireLogin())
        return;
    // Held by shared_ptr because the panel is given only a raw pointer to it, which must stay
    // valid while the sheet is open.
    auto working = std::make_shared<DateFilter>(_dateFilter);
    QPointer self = this;
    std::function<QWidget *()> builder = [working, self]() -> QWidget * {
        // The callback has to be made before the sheet exists, so it captures this holder, which
        // is filled in once the sheet has been built.
        auto frame = std::make_shared<QPointer<QWidget>>();
        DateFilterPanel::Fields f;
        f.dateFilter = working.get();
        f.inSheet = true;
        // A reported choice is final: it is stored and the sheet closes at once, with no confirm
        // step in between.
        f.onChanged = [working, self, frame](const DateFilter &chosen) {
            if (self) {
                self->_dateFilter = chosen;
                self->reset();
            }
            if (*frame)
                closeRouteOf(*frame);
        };
        auto *panel = new DateFilterPanel(
            { .semanticsIdentifier = QStringLiteral("search_date_filter_panel"), .slide = false }, f);
        panel->setOpen(true);
        DVBottomSheetV2::Options o;
        o.title = S::export_date_range();
        o.child = panel;
        auto *sheet = new DVBottomSheetV2(std::move(o));
        sheet->setObjectName(QStringLiteral("export_date_sheet"));
        // The panel edits the working filter, which the sheet keeps alive.
        sheet->setProperty("workingDate", QVariant::fromValue(quintptr(working.get())));
        *frame = sheet;
        return sheet;
    };
    SheetV2Options options;
    options.routeName = QStringLiteral("export_date_sheet");
    // Written out instead of using openSheet() because of the extra keep parameter: the
    // coroutine's frame owns a reference to the working filter until the sheet is done, and the
    // panel's raw pointer depends on that.
    fireAndForget(
        [](QWidget *context, std::function<QWidget *()> b, SheetV2Options o,
            std::shared_ptr<DateFilter> keep) -> QCoro::Task<> {
            co_await showSheetV2(context, std::move(b), std::move(o));
            (void)keep;
        }(this, std::move(builder), std::move(options), working),
        "export date range");
}

void ExportPage::chooseBillType()
{
    if (!requireLogin())
        return;
    QPointer self = this;
    const std::optional<TypesFilter> filter = _typesFilter;
    // The sheet starts from a copy of the filter as it was when the row was tapped. The chosen
    // value may be none, which clears the filter and makes the row read as all.
    std::function<QWidget *()> builder = [self, filter]() -> QWidget * {
        auto sheet = std::make_shared<QPointer<QWidget>>();
        auto *w = new ExportBillTypeSheetV2(
            S::export_bill_type(),
            [self, sheet](std::optional<TypesFilter> chosen) {
                if (self) {
                    self->_typesFilter = std::move(chosen);
                    self->reset();
                }
                closeSheet(*sheet);
            },
            filter);
        *sheet = w;
        return w;
    };
    SheetV2Options options;
    options.routeName = QStringLiteral("export_bill_type_sheet");
    options.isOverHalf = true; // every row shows without scrolling
    openSheet(this, std::move(builder), std::move(options), "export bill types");
}

void ExportPage::chooseAsset()
{
    if (!requireLogin())
        return;
    auto working = std::make_shared<QList<Asset>>(_assetsFilter ? _assetsFilter->assets : QList<Asset>());
    auto sheet = std::make_shared<QPointer<QWidget>>();
    QPointer self = this;
    // Remembers whether a filter existed at all. Without one, multipleSelects keeps its default
    // instead of being set to an empty list.
    const bool hadFilter = _assetsFilter.has_value();
    std::function<QWidget *()> builder = [working, sheet, self, hadFilter]() -> QWidget * {
        ChooseAssetSheetOptions o;
        o.title = S::export_account();
        o.assetStatus = -1;
        if (hadFilter)
            o.multipleSelects = *working;
        // The callback's list takes the place of the working one and isn't merged into it. The
        // page itself changes only on confirm.
        o.onMultipleSelected = [working](const QList<Asset> &chosen) { *working = chosen; };
        ActionItem confirm;
        confirm.text = S::common_confirm();
        confirm.onTap = [working, sheet, self] {
            if (self) {
                // Built anew from the working list, so accounts of the previous filter don't
                // linger. Confirming with none chosen stores an empty filter, which the row shows
                // as all.
                AssetsFilter f(false);
                for (const Asset &a : *working)
                    f.add(a);
                self->_assetsFilter = f;
                self->reset();
            }
            closeSheet(*sheet);
        };
        o.actions = QList<ActionItem> { confirm };
        auto *w = new ChooseAssetSheetV2(o);
        *sheet = w;
        return w;
    };
    SheetV2Options options;
    options.routeName = QStringLiteral("export_choose_asset_sheet");
    openSheet(this, std::move(builder), std::move(options), "export accounts");
}

// Unlike the account and book sheets this one has no working copy: each reported change goes
// straight into the page's filter.
void ExportPage::chooseTags()
{
    if (!requireLogin())
        return;
    QPointer self = this;
    BillTagsSelectOptions o;
    o.isFromSearch = true;
    o.onChanged = [self](QList<Tag> tags) {
        if (!self)
            return;
        // The filter is created on the first change only. Later changes swap its tags and leave
        // the rest of it, such as the match mode, as it is.
        if (!self->_tagsFilter)
            self->_tagsFilter = TagsFilter(false, {}, TagMatchMode::any);
        self->_tagsFilter->tags.clear();
        self->_tagsFilter->addAll(tags);
        self->reset();
    };
    fireAndForget(
        showBillTagsSelectSheetV2(this, _tagsFilter ? _tagsFilter->tags : QList<Tag>(), o), "export tags");
}

// The ids as text, in the order of _books: books 3 and 7 give "3" and "7". The list is never
// empty, as "-1" goes in when no book is held.
QStringList ExportPage::categoryBookIds() const
{
    QStringList ids;
    for (const Book &b : _books)
        ids << QString::number(b.bookId);
    if (ids.isEmpty())
        ids << QStringLiteral("-1");
    return ids;
}

void ExportPage::chooseCategory()
{
    if (!requireLogin())
        return;
    QPointer self = this;
    const std::optional<CategoryFilter> filter = _categoryFilter;
    // Taken when the sheet opens, so the sheet works with the books chosen at that moment.
    const QStringList bookIds = categoryBookIds();
    std::function<QWidget *()> builder = [self, filter, bookIds]() -> QWidget * {
        auto sheet = std::make_shared<QPointer<QWidget>>();
        auto *w = new ExportCategorySheetV2(
            S::category(),
            [self, sheet](CategoryFilter chosen) {
                if (self) {
                    self->_categoryFilter = std::move(chosen);
                    self->reset();
                }
                closeSheet(*sheet);
            },
            bookIds, filter);
        *sheet = w;
        return w;
    };
    SheetV2Options options;
    options.routeName = QStringLiteral("export_category_sheet");
    options.isOverHalf = true;
    openSheet(this, std::move(builder), std::move(options), "export categories");
}

void ExportPage::chooseCurrency()
{
    // The switch is tested first, so with multi-currency off the login check isn't run at all.
    if (!SessionContext::instance().multiCurrency() || !requireLogin())
        return;
    QPointer self = this;
    const std::optional<CurrencyFilter> filter = _currencyFilter;
    std::function<QWidget *()> builder = [self, filter]() -> QWidget * {
        auto sheet = std::make_shared<QPointer<QWidget>>();
        auto *w = new ExportCurrencySheetV2(
            S::asset_currency(),
            [self, sheet](CurrencyFilter chosen) {
                if (self) {
                    self->_currencyFilter = std::move(chosen);
                    self->reset();
                }
                closeSheet(*sheet);
            },
            filter);
        *sheet = w;
        return w;
    };
    SheetV2Options options;
    options.routeName = QStringLiteral("export_currency_sheet");
    options.isOverHalf = true; // every row shows without scrolling
    openSheet(this, std::move(builder), std::move(options), "export currencies");
}

// The common end of every run that still has its page. It doesn't touch _resultPath, so a
// successful run must set that first; runs without a result pass 0. The coroutine keeps its own
// reference to the runner, so releasing _runner here is fine even though the coroutine is still
// executing.
void ExportPage::onExportFinished(int count)
{
    _exporting = false;
    _progressText.reset();
    _exportedCount = count;
    _runner.reset();
    rebuild();
}

// Only asks the runner to stop. The page goes back to idle when startExport() notices the cancel
// and calls onExportFinished().
void ExportPage::cancelExport()
{
    if (_runner)
        _runner->cancel();
}

// Each co_await may outlast the page, so self is tested after every one before any member is used.
// Once _exporting is true, each exit with a living page must go through onExportFinished(), or the
// button would stay in its loading state and further starts would be turned away.
QCoro::Task<> ExportPage::startExport()
{
    if (_exporting)
        co_return;
    if (_books.isEmpty()) {
        toast(S::export_book_empty());
        co_return;
    }
    QPointer self = this;
    // Set before the first co_await, so a second tap during the count meets the check at the top
    // and returns.
    _exporting = true;
    rebuild();
    auto runner = std::make_shared<ExportRunner>(choices(), SessionContext::instance().loginUserId());
    // The member is there for cancelExport() to reach the runner; the local pointer keeps the
    // runner alive across the awaits even if the page goes away.
    _runner = runner;

    const Result<ExportCount> counted = co_await runner->count();
    if (!self)
        co_return;
    if (!counted) {
        // A cancel is the user's own doing and gets no message; only a real failure does.
        if (!counted.cancelled())
            toast(S::export_failed());
        onExportFinished(0);
        co_return;
    }
    const ExportCount count = counted.value();
    if (count.bills == 0) {
        toast(S::common_no_data());
        onExportFinished(0);
        co_return;
    }
    // Without images no question is asked and this value is passed on unchanged.
    bool embed = true;
    if (count.images > 0) {
        const std::optional<bool> answer = co_await ExportImageConfirmDialog::show(
            this, count.images, ExportConstants::shouldConfirmImageExport(count.images));
        if (!self)
            co_return;
        // Tests whether there is an answer, not what it is: false means links instead of images
        // and goes on, while none ends the run.
        if (!answer) {
            onExportFinished(0);
            co_return;
        }
        embed = *answer;
    }
    const QString suggested = export_run::suggestedFileName(
        _books, QDateTime::fromMSecsSinceEpoch(Clock::instance().nowMs()).toLocalTime());
    // Cancel may have been pressed while the question or this dialog was open. A path alone is
    // therefore not enough to go on, and the runner is asked as well before anything is written.
    const std::optional<QString> path = co_await ImageFileDialogs::saveFile(this, suggested);
    if (!self)
        co_return;
    // Closing the save dialog is a cancel, not a failure.
    if (!path || runner->isCancelled()) {
        onExportFinished(0);
        co_return;
    }
    const QString file = *path;
    // Shows image downloads while some are outstanding and rows otherwise: 3 of 5 images gives the
    // download text, 5 of 5 switches to rows such as "120/300". Without embedding, rows are shown
    // from the start.
    auto progress = [self, embed](const ExportProgress &p) {
        if (!self)
            return;
        if (embed && p.imagesTotal > 0 && p.imagesDone < p.imagesTotal)
            self->_progressText = S::export_downloading_images(p.imagesDone, p.imagesTotal);
        else
            self->_progressText = QStringLiteral("%1/%2").arg(p.rows).arg(p.totalRows);
        self->rebuild();
    };
    const Result<ExportOutcome> outcome = co_await runner->write(file, embed, progress);
    if (!self)
        co_return;
    // A cancelled write arrives as a successful result with a flag, not as a failure, so it has to
    // be caught before the checks below. It ends without a message.
    if (outcome && outcome.value().cancelled) {
        onExportFinished(0);
        co_return;
    }
    // Success needs all three: the call went through, the runner reports the file as written, and
    // the file is really there at the chosen path.
    const bool written = outcome && outcome.value().written && QFileInfo::exists(file);
    if (written) {
        // Must come before onExportFinished(), whose rebuild() swaps the start button for the
        // result card when a path is present.
        _resultPath = file;
        // Failed images keep their addresses in the sheet; the message says how many made it.
        const int failed = outcome.value().failedImages;
        // With 10 images counted and 2 failed, the second line reports 8. Failed images alone
        // don't make the export a failure.
        toast(failed > 0 ? S::export_finished() + QLatin1Char('\n')
                    + S::batch_image_save_partial(QString::number(count.images - failed))
                         : S::export_finished());
    } else {
        // A result that came back without a written file has no message of its own and gets the
        // general one; a failed call brings its own text.
        toast(outcome ? S::export_failed() : outcome.failure().message);
    }
    // The count is passed on after a failed write too, but it isn't shown then, because the card
    // appears only with a path.
    onExportFinished(count.bills);
}

// Each call of the lambda makes a new ExportPage. Options and result live in the page's fields, so
// they start afresh and aren't carried over from an earlier page.
void registerExportRoutes()
{
    NamedRoutes::define(
        Routes::kExport, [](const QVariantMap &) { return pageRoute(Routes::kExport, new ExportPage()); });
}
