/*
 * Builds the form that adds or edits a card and turns its fields into a Card for the presenter.
 * The constructor lays out the rows, fills them from the card being edited and ends with setType,
 * which re-formats the number and shows or hides the parts that depend on the type. Saving goes
 * from _onSave through buildCard to the presenter's startSubmit; onSubmitFinished then closes the
 * route or unlocks the button. The methods share _type, _panelOpen and _saving, and
 * relayoutForType has to run after a change to either of the first two, or the screen no longer
 * matches them.
 */
#include "ui/card/card_submit_page.h"

#include "core/async/fire_and_forget.h"
#include "core/card/card_rules.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/image/image_panel_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace card_submit_page_detail {
// Digits in groups of four; the cursor stays after the digit just typed.
TextEditValue groupNumber(const TextEditValue &, const TextEditValue &proposed, bool grouped)
{
    // Ungrouped text keeps its characters and is only cut to the field limit.
    if (!grouped) {
        TextEditValue out = proposed;
        out.text.truncate(CardRules::kNumberFieldLimit);
        return out;
    }
    // A negative extent means there is no caret, so the end of the text stands in for it.
    const int caret = proposed.selectionExtent < 0 ? int(proposed.text.size()) : proposed.selectionExtent;
    int digitsBefore = 0;
    // Grouping moves character positions but not the order of digits, so the caret is remembered
    // as the number of digits to its left.
    for (int i = 0; i < caret && i < proposed.text.size(); ++i)
        if (proposed.text.at(i).isDigit())
            ++digitsBefore;
    const QString text = CardRules::groupDigits(proposed.text);
    int pos = 0;
    int seen = 0;
    // Walks the regrouped text until as many digits have passed. If "12345" with the caret at 5
    // becomes "1234 5", the walk stops at 6, after the 5; with four digits before the caret it
    // stops at 4, before the gap.
    while (pos < text.size() && seen < digitsBefore) {
        if (text.at(pos).isDigit())
            ++seen;
        ++pos;
    }
    return { text, pos, pos };
}

// A row of the form: a label at the start, a value at the end.
class FormRow : public DVTappable {
public:
    FormRow(bool topRound, bool bottomRound, QWidget *parent)
        : DVTappable(parent)
        , _top(topRound)
        , _bottom(bottomRound)
    {
        setMinimumHeight(52);
    }
    // paintEvent reads _bottom, so a repaint has to be requested here for the new shape to show.
    void setBottomRound(bool round)
    {
        _bottom = round;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        const double r = 12;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), r, r);
        // The rounded rectangle and the strips added below overlap. Winding fill makes them one
        // solid shape; the default odd-even rule would leave the overlaps unfilled.
        path.setFillRule(Qt::WindingFill);
        // A strip as high as the corner radius covers both rounded corners of that edge, so
        // neighbouring rows join without notches.
        if (!_top)
            path.addRect(QRectF(0, 0, width(), r));
        if (!_bottom)
            path.addRect(QRectF(0, height() - r, width(), r));
        p.fillPath(path.simplified(), theme.color(ColorRole::CardBgV2));
        p.setPen(QPen(theme.color(ColorRole::DividerV2), 0.5));
        // The divider starts at 16, level with the labels in the type and image rows, and lies
        // half a pixel above the bottom edge so that its stroke stays inside the row.
        p.drawLine(QPointF(16, height() - 0.5), QPointF(width(), height() - 0.5));
    }

private:
    bool _top;
    bool _bottom;
};

QLabel *label(const QString &text, ColorRole role, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    bindThemePalette(l, { { QPalette::WindowText, roleColor(role) } });
    // Presses on the text go to the row beneath, whose tap handler does the work.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// The warning box shown for credit cards.
class WarningBox : public QWidget {
public:
    explicit WarningBox(QWidget *parent)
        : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        // The left margin of 40 leaves room for the mark, which paintEvent draws between x 12 and
        // 32.
        row->setContentsMargins(40, 12, 12, 12);
        auto *text = new QLabel(S::card_security_warning(), this);
        text->setWordWrap(true);
        QFont f = text->font();
        f.setPixelSize(13);
        text->setFont(f);
        bindThemePalette(text, { { QPalette::WindowText, roleColor(ColorRole::Error) } });
        row->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor bg = currentTheme().color(ColorRole::Error);
        bg.setAlphaF(0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // A rounded warning mark.
        const QRectF mark(12, 12, 20, 20);
        p.setPen(QPen(currentTheme().color(ColorRole::Error), 1.8));
        p.setBrush(Qt::NoBrush);
        // Pulled in by 1 on each side so that the 1.8 wide stroke does not spill out of the 20
        // pixel square.
        p.drawEllipse(mark.adjusted(1, 1, -1, -1));
        // With the mark from y 12 to 32 and its centre at 22, the stroke runs from 17 to 24 and
        // the dot below sits at 27.
        p.drawLine(
            QPointF(mark.center().x(), mark.top() + 5), QPointF(mark.center().x(), mark.center().y() + 2));
        p.drawPoint(QPointF(mark.center().x(), mark.bottom() - 5));
    }
};
} // namespace card_submit_page_detail

// Order matters here: setType at the end touches the name and number fields, the image row, the
// panel and the warning, so all of them must exist before it is called.
CardSubmitPage::CardSubmitPage(std::optional<Card> initCard, QWidget *parent)
    : QWidget(parent)
    , _initCard(std::move(initCard))
    , _presenter(new SubmitCardPresenterImpl(this, this))
    , _nameText(new TextEditingController(QString(), this))
    , _numberText(new TextEditingController(QString(), this))
    , _holderText(new TextEditingController(QString(), this))
    , _remarkText(new TextEditingController(QString(), this))
{
    namespace d = card_submit_page_detail;
    setObjectName(QStringLiteral("card_submit_page"));
    setAccessibleName(S::card_manage_title());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    DVAppBarOptions bar;
    bar.title = S::card_manage_title();
    column->addWidget(DVAppBar::build(bar, this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget();
    form->setObjectName(QStringLiteral("card_form"));
    bindThemePalette(form, { { QPalette::Window, roleColor(ColorRole::PageBgV2) } });
    auto *rows = new QVBoxLayout(form);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(0);
    // The form was created without a parent; setWidget makes the scroll area its owner.
    scroll->setWidget(form);
    column->addWidget(scroll, 1);

    auto *typeRow = new d::FormRow(true, false, form);
    typeRow->setSemantics(QStringLiteral("card_type_row"), S::str_type());
    auto *typeLayout = new QHBoxLayout(typeRow);
    typeLayout->setContentsMargins(16, 0, 16, 0);
    typeLayout->addWidget(d::label(S::str_type(), ColorRole::PrimaryTextV2, typeRow));
    typeLayout->addStretch(1);
    _typeValue = d::label(QString(), ColorRole::Secondary, typeRow);
    typeLayout->addWidget(_typeValue);
    typeLayout->addWidget(d::label(QStringLiteral("›"), ColorRole::Hint, typeRow));
    typeRow->setOnTap([this] { _showTypeList(); });
    rows->addWidget(typeRow);

    // Builds one input row with a hidden error label under the input, and returns the input. Each
    // call also appends its label to _errors, so the order of the calls below is part of the
    // contract with errorOf.
    const auto field = [&](TextEditingController *text, const QString &placeholder, int maxLength,
                           const QString &id, std::vector<InputFormatter> formatters = {}) {
        auto *holder = new d::FormRow(false, false, form);
        // The field inside takes Tab and the keys; a stop on the row would
        // show a ring where typing lands nowhere.
        holder->setFocusPolicy(Qt::NoFocus);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(0);
        DVInputV2Options o;
        o.controller = text;
        o.placeholder = placeholder;
        o.maxLength = maxLength;
        // The row paints the background itself, so the input must let it show through.
        o.bgColor = QColor(Qt::transparent);
        o.inputFormatters = std::move(formatters);
        auto *input = new DVInputV2(o, holder);
        input->setObjectName(id);
        input->lineEdit()->setObjectName(id + QStringLiteral("_edit"));
        input->lineEdit()->setAccessibleName(placeholder);
        layout->addWidget(input);
        auto *error = d::label(QString(), ColorRole::Error, holder);
        error->setObjectName(id + QStringLiteral("_error"));
        error->hide();
        layout->addWidget(error);
        // errorOf finds a label by position: name, number, holder, remark. A field added or moved
        // here needs the same change in that list, or messages appear under the wrong input.
        _errors << error;
        rows->addWidget(holder);
        return input;
    };
    // The placeholder is left empty because setType chooses it by card type.
    _name = field(_nameText, QString(), CardRules::kNameLimit, QStringLiteral("card_name"));
    // The number keeps digits in groups of four, except for "Others".
    const InputFormatter grouping = [this](const TextEditValue &old, const TextEditValue &next) {
        // _type is read at each edit, not captured by value, so one formatter follows later
        // changes of type.
        return card_submit_page_detail::groupNumber(old, next, CardRules::groupsNumber(_type));
    };
    _number = field(
        _numberText, S::card_no(), CardRules::kNumberFieldLimit, QStringLiteral("card_number"), { grouping });
    _holder
        = field(_holderText, S::card_holder_input(), CardRules::kHolderLimit, QStringLiteral("card_holder"));
    _remark
        = field(_remarkText, S::card_remark_input(), CardRules::kRemarkLimit, QStringLiteral("card_remark"));
    // Return walks through the fields in form order and ends at the remark. The empty qOverload
    // picks the setFocus without arguments, the one that can take a signal carrying none.
    connect(
        _name->lineEdit(), &QLineEdit::returnPressed, _number->lineEdit(), qOverload<>(&QWidget::setFocus));
    connect(
        _number->lineEdit(), &QLineEdit::returnPressed, _holder->lineEdit(), qOverload<>(&QWidget::setFocus));
    connect(
        _holder->lineEdit(), &QLineEdit::returnPressed, _remark->lineEdit(), qOverload<>(&QWidget::setFocus));

    auto *imageRow = new d::FormRow(false, true, form);
    // Kept as a plain QWidget; relayoutForType casts it back to FormRow, so it must stay one.
    _imageRow = imageRow;
    imageRow->setSemantics(QStringLiteral("card_image_row"), S::image());
    auto *imageLayout = new QHBoxLayout(imageRow);
    imageLayout->setContentsMargins(16, 0, 16, 0);
    imageLayout->addWidget(d::label(S::image(), ColorRole::Hint, imageRow));
    imageLayout->addStretch(1);
    _imageIndicator = d::label(QString(), ColorRole::Hint, imageRow);
    imageLayout->addWidget(_imageIndicator);
    imageRow->setOnTap([this] { toggleImagePanel(); });
    rows->addWidget(imageRow);

    ImagePanelWidget::Options panel;
    // Stored photos are known only by their file keys, so each key becomes an item of its own. A
    // card that has photos opens with the panel unfolded.
    if (_initCard && _initCard->images && !_initCard->images->isEmpty()) {
        QList<FileItemPtr> items;
        for (const QString &key : *_initCard->images) {
            FileItem::Params p;
            p.fileKey = key;
            items << std::make_shared<FileItem>(p);
        }
        panel.images = items;
        _panelOpen = true;
    }
    _panel = new ImagePanelWidget(panel, form);
    _panel->setObjectName(QStringLiteral("card_image_panel"));
    // The closed image row shows a text taken from the panel, which has to be refreshed when the
    // panel's contents change.
    connect(_panel, &ImagePanelWidget::changed, this, [this] { relayoutForType(); });
    rows->addWidget(_panel);
    rows->addSpacing(12);

    _warning = new d::WarningBox(form);
    _warning->setObjectName(QStringLiteral("card_credit_warning"));
    rows->addSpacing(4);
    rows->addWidget(_warning);

    ProcessButtonOptions save;
    save.onPressed = [this] { _onSave(); };
    save.semanticsIdentifier = QStringLiteral("card_save_button");
    auto *button = new ProcessButton(S::common_save(), save, form);
    _save = button;
    rows->addSpacing(16);
    rows->addWidget(button);
    rows->addSpacing(32);
    rows->addStretch(1);

    if (_initCard) {
        // Missing values become empty text. Only the member is set here; the setType call below
        // applies the type to the widgets.
        _type = _initCard->type;
        _nameText->setText(_initCard->bank.value_or(QString()));
        _numberText->setText(_initCard->cardno.value_or(QString()));
        _holderText->setText(_initCard->owner.value_or(QString()));
        _remarkText->setText(_initCard->remark.value_or(QString()));
    }
    // Runs for a new card too, with type 0: the type label and the name hint are still empty, and
    // the visibility of the type-dependent parts is not yet set.
    setType(_type);
}

CardSubmitPage::~CardSubmitPage() = default;

QLabel *CardSubmitPage::errorOf(DVInputV2 *field) const
{
    // Must list the fields in the order in which the constructor created them, since the index is
    // used in _errors. A field that is not in the list gives null.
    const QList<DVInputV2 *> fields { _name, _number, _holder, _remark };
    const int i = int(fields.indexOf(field));
    return i >= 0 ? _errors.value(i) : nullptr;
}

void CardSubmitPage::setType(int type)
{
    // Set first, because refreshCardNo and relayoutForType below both work from the member, not
    // from the argument.
    _type = type;
    _typeValue->setText(Card::getCardName(type));
    // Type 3 asks for a brokerage firm instead of a bank, both in the hint and in the name read to
    // screen readers.
    const QString hint = type == 3 ? S::card_name_hint_broker() : S::card_name_hint_bank();
    _name->lineEdit()->setPlaceholderText(hint);
    _name->lineEdit()->setAccessibleName(type == 3 ? S::common_bond() : S::common_bank());
    refreshCardNo();
    relayoutForType();
}

void CardSubmitPage::refreshCardNo()
{
    // Starts from the text now in the field, so a number typed under one type is carried over to
    // the next. The result goes to the controller and the line edit, so neither keeps the old
    // format.
    const QString text = CardRules::refreshCardNo(_number->lineEdit()->text(), _type);
    _numberText->setText(text);
    _number->lineEdit()->setText(text);
}

void CardSubmitPage::relayoutForType()
{
    const bool images = showsImageRow();
    _imageRow->setVisible(images);
    // The panel needs both conditions. _panelOpen itself is left alone while a credit card hides
    // the row, so choosing another type brings the panel back as it was.
    _panel->setVisible(images && _panelOpen);
    _warning->setVisible(_type == 1);
    // With the panel open the block continues below this row, so its bottom corners are square;
    // they are round only when it is closed.
    static_cast<card_submit_page_detail::FormRow *>(_imageRow)->setBottomRound(!_panelOpen);
    _imageIndicator->setText(_panelOpen
            ? QStringLiteral("⌃")
            : ImagePanelWidget::imageIndicatorText(_panel) + QStringLiteral(" ›"));
}

void CardSubmitPage::toggleImagePanel()
{
    // Takes the keyboard focus away from a field that is being edited before the layout changes.
    setFocus();
    _panelOpen = !_panelOpen;
    relayoutForType();
}

void CardSubmitPage::_showTypeList()
{
    QPointer self = this;
    // The tap handlers are made before the sheet's frame exists, so they share this holder, which
    // is filled once the frame is built. The QPointer inside turns null if the frame is deleted.
    auto held = std::make_shared<QPointer<QWidget>>();
    auto *list = new QWidget();
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    // One row for each type from 0 to 4; the current one gets a check mark.
    for (int t = 0; t <= 4; ++t) {
        auto *row = new card_submit_page_detail::FormRow(false, false, list);
        row->setSemantics(QStringLiteral("card_type_%1").arg(t), Card::getCardName(t));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 0, 16, 0);
        layout->addWidget(
            card_submit_page_detail::label(Card::getCardName(t), ColorRole::PrimaryTextV2, row));
        layout->addStretch(1);
        if (t == _type)
            layout->addWidget(card_submit_page_detail::label(QStringLiteral("✔"), ColorRole::Secondary, row));
        // Closes the sheet first and then changes the page. The page is checked through its
        // QPointer because it may be gone by the time the tap arrives.
        row->setOnTap([self, held, t] {
            if (*held)
                closeRouteOf(*held);
            if (self)
                self->setType(t);
        });
        column->addWidget(row);
    }
    DVBottomSheetV2::Options sheet;
    sheet.title = S::card_type();
    sheet.child = list;
    auto *frame = new DVBottomSheetV2(sheet);
    *held = frame;
    OverlayOptions o;
    o.routeName = QStringLiteral("card_type_sheet");
    o.contentPaintsPanel = true;
    pushOverlay(this, OverlayKind::Sheet, frame, o);
}

std::optional<Card> CardSubmitPage::buildCard()
{
    // All four checks run up front, so one save attempt reports every failing field and not just
    // the first.
    const QList<std::pair<DVInputV2 *, std::optional<QString>>> checks {
        { _name, CardRules::checkName(_name->lineEdit()->text()) },
        { _number, CardRules::checkNumber(_number->lineEdit()->text()) },
        { _holder, CardRules::checkHolder(_holder->lineEdit()->text()) },
        { _remark, CardRules::checkRemark(_remark->lineEdit()->text()) },
    };
    bool ok = true;
    // Goes on after a failure so that messages of fields now valid are cleared as well. Only the
    // first failure finds `ok` still true and takes the focus: if number and remark both fail,
    // both messages show and the cursor lands in the number.
    for (const auto &[field, message] : checks) {
        QLabel *error = errorOf(field);
        error->setText(message.value_or(QString()));
        error->setVisible(message.has_value());
        if (message && ok) {
            field->lineEdit()->setFocus();
            ok = false;
        }
    }
    if (!ok)
        return std::nullopt;
    // Starts from an empty Card. Of the card being edited only the id is taken over directly; the
    // other values come from the form, the session or constants.
    Card card;
    card.bank = _name->lineEdit()->text().trimmed();
    card.cardno = CardRules::storedNumber(_number->lineEdit()->text());
    card.owner = _holder->lineEdit()->text().trimmed();
    card.remark = _remark->lineEdit()->text().trimmed();
    // -1 stands for "no id yet": a new card, or an edited one that came without an id.
    card.id = _initCard ? _initCard->id.value_or(-1) : -1;
    card.userid = SessionContext::instance().loginUserId();
    card.type = _type;
    // Photos the user cannot see (the credit-card form has no image row)
    // never leave with the card.
    if (showsImageRow())
        card.images = _panel->getImageKeys();
    card.sort = 0;
    return card;
}

void CardSubmitPage::_onSave()
{
    // Presses are ignored while a submit is running.
    if (_saving)
        return;
    std::optional<Card> card = buildCard();
    if (!card)
        return;
    // Keys are complete only once the uploads are done, so saving waits for them. A hidden panel
    // is not asked, since its photos are not sent.
    if (showsImageRow() && !_panel->isImagePrepared()) {
        toast(S::bill_image_is_uploading());
        return;
    }
    // Set before the submit starts, so that a result arriving at once finds the state it has to
    // reset.
    _saving = true;
    static_cast<ProcessButton *>(_save)->setProcessing(true);
    // Nothing is awaited here; the presenter was given this page as its view, and the outcome
    // comes back through onSubmitFinished.
    fireAndForget(_presenter->startSubmit(*card), "CardSubmitPage.save");
}

void CardSubmitPage::onSubmitFinished(bool success)
{
    if (success) {
        // _saving stays true on success, so another press cannot submit the card again while the
        // route closes.
        closeRouteOf(this);
        return;
    }
    // After a failure the form keeps its contents and accepts a new attempt.
    _saving = false;
    static_cast<ProcessButton *>(_save)->setProcessing(false);
}
