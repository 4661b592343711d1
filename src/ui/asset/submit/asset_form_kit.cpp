/*
 * Builds form pages from a scrolling column of rows, makes the rows themselves, and opens and
 * closes the finished form as a route. A form fills an AssetFormFrame from top to bottom with
 * addRow, addGap and addSaveButton, and may call clearRows and fill it again; the field name and
 * caret noted in between put the typing back. The chooser helpers are coroutines that resume when
 * their sheet closes. The show functions that are given a form widget take it over: it goes into a
 * route, or is deleted when the context has no Navigator.
 */
#include "ui/asset/submit/asset_form_kit.h"

#include "responsive/responsive.h"
#include "ui/chooser/choose_asset_sheet_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/dv_switch_widget.h"
#include "ui/widget/input_clear_button.h"
#include "ui/widget/option_row_styles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {
constexpr int kFormSide = 12;
constexpr int kFormGap = 12;
constexpr int kFormDialogWidth = 520;
constexpr int kFormDialogHeight = 640;
} // namespace

AssetFormFrame::AssetFormFrame(const QString &title, const QString &identifier, QWidget *parent)
    : QWidget(parent)
    , _title(title)
{
    setObjectName(identifier);
    setAccessibleName(identifier);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No style sheet here: under one, the rows' text fields would lose their
    // theme-bound palettes and paint the light default base in a dark theme.
    _scroll->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(kFormSide, kFormGap, kFormSide, kFormGap);
    _column->setSpacing(0);
    // This stretch stays the last item: addRow and addGap insert just before it and clearRows
    // stops at it. It keeps the rows of a short form at the top.
    _column->addStretch(1);
    _scroll->setWidget(content);
    _scroll->viewport()->setAutoFillBackground(false);
    DVAppBarOptions bar;
    _titleLabel
        = themedLabel(title, DVAppBar::titleStyle(currentTheme()), textRoleColor(TextRole::AppBarTitle));
    _titleLabel->setObjectName(identifier + QStringLiteral("_title"));
    bar.titleWidget = _titleLabel;
    bar.scrollArea = _scroll;
    bar.tapScrollToTop = true;
    outer->addWidget(DVAppBar::build(bar, this));
    outer->addWidget(_scroll, 1);
}

void AssetFormFrame::setTitle(const QString &title)
{
    _title = title;
    _titleLabel->setText(title);
}

// Inserts at the stretch's index, so with three items above the stretch the new row becomes item 3
// and the stretch item 4. If clearRows noted a field, the first new row holding a line edit of
// that name gets the focus and caret back.
void AssetFormFrame::addRow(QWidget *row)
{
    _column->insertWidget(_column->count() - 1, row);
    if (_refocusField.isEmpty())
        return;
    // Only the new row is searched. The old field of the same name may still exist under the
    // frame, waiting for its deferred deletion.
    if (auto *field = row->findChild<QLineEdit *>(_refocusField)) {
        field->setFocus(Qt::OtherFocusReason);
        field->setCursorPosition(_refocusCaret);
        // Ends the search, so later rows cannot take the focus away again.
        _refocusField.clear();
    }
}

void AssetFormFrame::addGap()
{
    _column->insertSpacing(_column->count() - 1, kFormGap);
}

ProcessButton *AssetFormFrame::addSaveButton(
    const QString &text, std::function<void()> onPressed, const QString &identifier)
{
    // Two gaps set the button 24 pixels below the last row.
    addGap();
    addGap();
    ProcessButtonOptions o;
    o.onPressed = std::move(onPressed);
    o.semanticsIdentifier = identifier;
    auto *button = new ProcessButton(text, o);
    addRow(button);
    _saveButton = button;
    return button;
}

void AssetFormFrame::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, which is masked out so that it counts as plain
    // Enter. With Ctrl, Shift or another modifier the key goes to the base class.
    if (enter && _savesOnEnter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && _saveButton
        && _saveButton->isVisible() && _saveButton->isEnabled()) {
        // Through the button, so a save already running is not started twice.
        _saveButton->click();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void AssetFormFrame::clearRows()
{
    // Only a named line edit inside this frame is noted, because addRow finds its successor by
    // object name. A note left from an earlier call is dropped first.
    auto *typing = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    _refocusField.clear();
    if (typing && isAncestorOf(typing) && !typing->objectName().isEmpty()) {
        _refocusField = typing->objectName();
        _refocusCaret = typing->cursorPosition();
    }
    while (_column->count() > 1) {
        QLayoutItem *item = _column->takeAt(0);
        // The widget is deleted later because this call may come from a signal of one of these
        // very rows. The layout item belongs to the caller after takeAt() and can go at once.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

void AssetFormFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}

void AssetFormFrame::mousePressEvent(QMouseEvent *e)
{
    // A tap outside the fields hides the keyboard.
    if (QWidget *f = focusWidget())
        f->clearFocus();
    QWidget::mousePressEvent(e);
}

void AssetValueRow::set(const QString &text, bool placeholder) const
{
    value->setText(text);
    value->setProperty("placeholder", placeholder);
    // ThemeColor is called with a theme to give a colour, so this resolves it for the theme active
    // at the moment of the call.
    const ThemeColor color = placeholder ? roleColor(ColorRole::Hint) : textRoleColor(TextRole::BodyMedium);
    QPalette pal = value->palette();
    pal.setColor(QPalette::WindowText, color(currentTheme()));
    value->setPalette(pal);
    if (clear) {
        clear->setVisible(!placeholder);
        arrow->setVisible(placeholder);
    }
}

AssetValueRow makeAssetValueRow(const QString &title, const QString &subTitle, const QString &identifier,
    std::function<void()> onTap, QWidget *extraTrailing, std::function<void()> onClear)
{
    auto *trailing = new QWidget;
    auto *h = new QHBoxLayout(trailing);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(OptionRowStyles::kIconGap);
    auto *value
        = themedLabel(QString(), textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyMedium));
    value->setObjectName(identifier + QStringLiteral("_value"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(value, 1);
    if (extraTrailing)
        h->addWidget(extraTrailing);
    auto *arrow
        = themedLabel(QStringLiteral("›"), textStyleOf(TextRole::BodyLarge), roleColor(ColorRole::Hint));
    h->addWidget(arrow);
    InputClearButton *clear = nullptr;
    if (onClear) {
        clear = new InputClearButton(nullptr, std::move(onClear), identifier + QStringLiteral("_clear"));
        // Hidden at first because the value starts out empty; AssetValueRow::set() later swaps it
        // with the arrow.
        clear->hide();
        h->addWidget(clear);
    }
    OptionItemOptions o;
    o.subTitle = subTitle;
    o.onTap = std::move(onTap);
    o.semanticsIdentifier = identifier;
    auto *row = new OptionItem(title, trailing, o);
    return { row, value, arrow, clear };
}

AssetSwitchRow makeAssetSwitchRow(const QString &title, const QString &subTitle, const QString &identifier,
    bool value, std::function<void(bool)> onChanged)
{
    auto *toggle = new DVSwitchWidget(value, onChanged, identifier + QStringLiteral("_switch"));
    OptionItemOptions o;
    o.subTitle = subTitle;
    o.semanticsIdentifier = identifier;
    QPointer<DVSwitchWidget> held = toggle;
    // A tap on the row sets the switch and then calls onChanged itself with the new value, while
    // the switch has its own copy of the callback for taps on it. The QPointer covers a switch
    // that is already gone.
    o.onTap = [held, onChanged] {
        if (!held)
            return;
        const bool next = !held->value();
        held->setValue(next);
        if (onChanged)
            onChanged(next);
    };
    auto *row = new OptionItem(title, toggle, o);
    return { row, toggle };
}

OptionEditItem *makeAssetEditRow(const QString &title, TextEditingController *controller,
    const QString &identifier, OptionEditItemOptions options)
{
    // These two arguments replace whatever the caller's options held for them.
    options.controller = controller;
    options.semanticsIdentifier = identifier;
    return new OptionEditItem(title, options);
}

QCoro::Task<std::optional<std::optional<Asset>>> chooseAssetInSheet(QWidget *context, QString title,
    bool canChooseNull, qint64 chosenId, int assetType, QSet<qint64> excludeIds)
{
    // Both are shared because onSelect is stored in the options before the sheet exists: held is
    // filled in after the sheet is built, and the callback then uses it to close that sheet.
    auto chosen = std::make_shared<std::optional<std::optional<Asset>>>();
    auto held = std::make_shared<QPointer<ChooseAssetSheetV2>>();
    ChooseAssetSheetOptions o;
    o.title = title;
    o.canChooseNull = canChooseNull;
    o.choosedAssetId = chosenId;
    o.assetType = assetType;
    o.excludeIds = std::move(excludeIds);
    // Assigning even an empty account sets the outer optional, which is how choosing no account
    // differs from closing the sheet without a choice.
    o.onSelect = [chosen, held](const std::optional<Asset> &a) {
        *chosen = a;
        if (*held)
            closeRouteOf(*held);
    };
    auto *sheet = new ChooseAssetSheetV2(o);
    *held = sheet;
    OverlayOptions overlay;
    overlay.routeName = QStringLiteral("ChooseAssetSheetV2");
    overlay.contentPaintsPanel = true;
    co_await showOverlay(context, OverlayKind::Sheet, sheet, overlay);
    co_return *chosen;
}

QCoro::Task<std::optional<qint64>> chooseBookInSheet(QWidget *context, qint64 currentBookId)
{
    QVariantMap args { { QStringLiteral("currentBookId"), currentBookId } };
    const QVariant r = co_await NamedRoutes::pushForResult(Routes::kChooseBookSheetV2, args, context);
    // An invalid result means that the sheet closed without a book being chosen.
    if (!r.isValid())
        co_return std::nullopt;
    co_return r.toLongLong();
}

namespace {
// Judges the whole window, not the widget, so a narrow panel in a wide window still counts as
// desktop. A null context counts as not desktop.
bool isDesktopContext(const QWidget *context)
{
    const QWidget *window = context ? context->window() : nullptr;
    return window && Responsive::isDesktop(QSizeF(window->size()));
}
} // namespace

// The form is handed over here: without a Navigator it is deleted, so the caller must not rely on
// its pointer afterwards.
void showAssetForm(QWidget *context, QWidget *form, const QString &routeName)
{
    if (Navigator *nav = Navigator::of(context))
        nav->push(assetFormRoute(form, routeName, isDesktopContext(context)));
    else
        delete form;
}

QCoro::Task<> showAssetFormUntilClosed(QWidget *context, QWidget *form, QString routeName)
{
    Navigator *nav = Navigator::of(context);
    if (!nav) {
        delete form;
        co_return;
    }
    // The route's result always comes, also when the route is removed or
    // deleted; a signal of the form itself would not reach a dead form.
    co_await nav->pushForResult(assetFormRoute(form, routeName, isDesktopContext(context)));
}

void showAssetFormRoute(QWidget *context, RouteName formRouteName, QVariantMap args)
{
    // Overwrites any "desktop" entry the caller put in; args is a copy, so the caller's map keeps
    // its own. Without a Navigator no form is built.
    args.insert(QStringLiteral("desktop"), isDesktopContext(context));
    if (Navigator *nav = Navigator::of(context))
        nav->push(NamedRoutes::build(formRouteName, args));
}

Route *assetFormRoute(QWidget *form, const QString &routeName, bool desktop)
{
    // The minimum size of 520 by 640 applies to the dialog only; a page keeps the form's own
    // limits.
    if (desktop) {
        form->setMinimumSize(kFormDialogWidth, kFormDialogHeight);
        OverlayOptions o;
        o.routeName = routeName;
        o.dismissible = true;
        return makeOverlayRoute(OverlayKind::Dialog, form, o);
    }
    return gotoPageRoute(form, routeName);
}

void closeAssetForm(QWidget *form)
{
    closeRouteOf(form);
}
