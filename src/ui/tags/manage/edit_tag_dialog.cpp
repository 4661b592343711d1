/*
 * Builds the form for a tag's name and colour, the sheet that holds it, and a separate sheet for
 * choosing a group. Swatches and the custom picker both end in setSelectedColor(), and every
 * change of name, colour or saving state leads to refresh(), which updates the cells and the Save
 * button. Saving runs through _onConfirm() into the coroutine confirm(), which awaits the caller's
 * callback and closes the form on success. Widgets can disappear while a coroutine waits, so
 * QPointers are checked after the awaits before the widgets are used again.
 */
#include "ui/tags/manage/edit_tag_dialog.h"
#include "bean/tag_color.h"

#include "core/async/fire_and_forget.h"
#include "core/tags/tag_edit_presenter.h"
#include "generated/l10n/s.h"
#include "ui/common/discard_guard.h"
#include "ui/common/manage_dialogs.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/button/dv_button_common.h"
#include "ui/widget/iconpicker/color_picker_widget.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {
constexpr int kTagNameMaxLength = 12;
} // namespace

const QList<QColor> &tagPalette()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<QColor> palette = [] {
        QList<QColor> out;
        for (QRgb c : { 0xFFF0A8D0u, 0xFFDC0083u, 0xFFFF8000u, 0xFFDB2323u, 0xFF00A497u, 0xFF088395u,
                 0xFF23771Eu, 0xFF005C78u, 0xFF2E98FFu, 0xFF326BEBu, 0xFF6D24DAu, 0xFF884A39u, 0xFF708090u,
                 0xFF824880u, 0xFF6E7955u, 0xFF494A41u, 0xFF940000u, 0xFFBA9E13u, 0xFF290D8Du })
            out << QColor::fromRgba(c);
        return out;
    }();
    return palette;
}

QColor defaultTagColor()
{
    // Equal to the ninth palette entry, so a form that opens with the default matches one of the
    // swatches.
    return QColor::fromRgba(0xFF2E98FF);
}

EditTagDialog::EditTagDialog(
    std::optional<Tag> tag, OnSave onSave, std::optional<QColor> initialColor, QWidget *parent)
    : QWidget(parent)
    , _color(defaultTagColor())
    , _onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("edit_tag_dialog"));
    DiscardGuard::installInItsRoute(this);
    // An existing tag's colour comes first, with the default if it yields none. initialColor
    // counts only when there is no tag.
    if (tag) {
        _color = tagColor(*tag).value_or(defaultTagColor());
    } else if (initialColor) {
        _color = *initialColor;
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(16);
    _name = new QLineEdit(this);
    _name->setObjectName(QStringLiteral("tag_name_input"));
    _name->setPlaceholderText(S::tag_new_tag_hint());
    _name->setAccessibleName(S::tag_new_tag_hint());
    // Also applies to the text set below: a longer name is cut to 12.
    _name->setMaxLength(kTagNameMaxLength);
    if (tag)
        _name->setText(tag->name);
    // Worked out by hand because the text was set before textChanged was connected. A name of
    // spaces alone counts as missing.
    _namePresent = !_name->text().trimmed().isEmpty();
    connect(_name, &QLineEdit::textChanged, this, [this] {
        _namePresent = !_name->text().trimmed().isEmpty();
        refresh();
    });
    // Return does not pass through the Save button, so its disabled state gives no protection
    // here; _onConfirm() makes its own checks.
    connect(_name, &QLineEdit::returnPressed, this, [this] { _onConfirm(); });
    column->addWidget(_name);
    // The name is what the form is for: the keys go there when it opens.
    setFocusProxy(_name);

    auto *grid = new QGridLayout();
    grid->setSpacing(8);
    QPointer self = this;
    // The cell without a colour of its own takes the first slot and opens the picker.
    auto *custom = new ColorPickerItem(std::nullopt, this);
    custom->setSemantics(QStringLiteral("tag_color_custom"), QStringLiteral("custom"));
    custom->setOnTap([self] {
        if (self)
            self->openCustomPicker();
    });
    _cells << custom;
    grid->addWidget(custom, 0, 0);
    for (int i = 0; i < tagPalette().size(); ++i) {
        const QColor c = tagPalette()[i];
        auto *cell = new ColorPickerItem(c, this);
        cell->setSemantics(QStringLiteral("tag_color_%1").arg(i + 1), c.name());
        cell->setOnTap([self, c] {
            if (self)
                self->setSelectedColor(c);
        });
        _cells << cell;
        // Slot 0 is taken, so colour i goes to slot i + 1 in rows of five: i = 3 lands in row 0,
        // column 4, and i = 4 in row 1, column 0. The 19 colours and the custom cell fill four
        // rows exactly.
        grid->addWidget(cell, (i + 1) / 5, (i + 1) % 5);
    }
    column->addLayout(grid);
    DVButtonCommonOptions save;
    save.semanticsIdentifier = QStringLiteral("tag_save_button");
    save.onPressed = [self] {
        if (self)
            self->_onConfirm();
    };
    _save = new DVButtonCommon(S::common_save(), save, this);
    column->addWidget(_save);
    // Last, since it needs the finished cells and the Save button.
    refresh();
}

void EditTagDialog::setSelectedColor(const QColor &color)
{
    _color = color;
    refresh();
}

void EditTagDialog::refresh()
{
    for (ColorPickerItem *cell : std::as_const(_cells))
        cell->setCurrent(_color);
    _save->setEnabled(_namePresent && !_saving);
}

void EditTagDialog::_onConfirm()
{
    const QString name = _name->text().trimmed();
    // The _saving check keeps a second Return from starting another save while one is running.
    if (name.isEmpty() || !_onSave || _saving)
        return;
    // The name and colour are passed by value, so edits made during the save do not alter what is
    // being saved.
    fireAndForget(confirm(this, name, _color), "tag form save");
}

// The form must exist on entry, as it is used before the first null check. A QCoro task runs at
// once up to its first suspension, so _saving is set before the call in _onConfirm() returns.
QCoro::Task<> EditTagDialog::confirm(QPointer<EditTagDialog> self, QString name, QColor color)
{
    self->_saving = true;
    self->refresh();
    // A copy: the call may outlive a form that is closed meanwhile.
    const OnSave onSave = self->_onSave;
    const bool saved = co_await onSave(name, color);
    // The form may have been closed during the save; the result then has nothing left to update.
    if (!self)
        co_return;
    self->_saving = false;
    self->refresh();
    if (saved) {
        closeRouteOf(self);
        co_return;
    }
    // Refused: what was typed stays for another try.
    self->_name->setFocus(Qt::OtherFocusReason);
}

// Opens a colour panel whose changes reach the form at once. There are no buttons to accept or
// cancel, so closing the sheet keeps the last colour picked.
void EditTagDialog::openCustomPicker()
{
    const QColor start = _color;
    QPointer self = this;
    std::function<QWidget *()> builder = [self, start] {
        auto *panel = new QColorDialog(start);
        panel->setObjectName(QStringLiteral("custom_color_panel"));
        // QColorDialog is a window by default; this flag lets it sit inside the sheet as a child.
        // The native dialog is turned off below because it could not be embedded.
        panel->setWindowFlags(Qt::Widget);
        panel->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        QObject::connect(panel, &QColorDialog::currentColorChanged, panel, [self](const QColor &c) {
            if (self && c.isValid())
                self->setSelectedColor(c);
        });
        return panel;
    };
    SheetV2Options o;
    o.isOverHalf = true;
    o.routeName = QStringLiteral("custom_color_picker");
    fireAndForget(ignoringValue(showSheetV2(this, std::move(builder), o)), "tag custom colour");
}

QCoro::Task<> showEditTagSheetV2(QWidget *context, std::optional<Tag> tag, EditTagDialog::OnSave onSave,
    std::optional<QColor> initialColor)
{
    const QString title = tag ? S::tag_edit_tag() : S::tag_new_tag();
    // Captures copies, so the builder does not depend on this function's parameters when it is
    // called.
    std::function<QWidget *()> builder = [tag, onSave, initialColor, title] {
        DVBottomSheetV2::Options o;
        o.title = title;
        o.child = new EditTagDialog(tag, onSave, initialColor);
        auto *sheet = new DVBottomSheetV2(o);
        sheet->setObjectName(QStringLiteral("edit_tag_sheet"));
        // Focus given to the sheet passes to the form and from there to its name field.
        sheet->setFocusProxy(o.child);
        return static_cast<QWidget *>(sheet);
    };
    SheetV2Options o;
    o.isOverHalf = true;
    o.minHeightFactor = 0.36;
    o.routeName = QStringLiteral("edit_tag_sheet");
    co_await showSheetV2(context, std::move(builder), o);
}

QCoro::Task<std::optional<TagGroup>> chooseTagGroup(QWidget *context, QSet<QString> leftOut)
{
    // The calling widget may vanish while the groups load, so it is checked before the sheet is
    // built.
    QPointer<QWidget> from = context;
    TagEditPresenter presenter;
    Result<QList<TagGroup>> groups = co_await presenter.groups(leftOut);
    if (!from)
        co_return std::nullopt;
    // A failed load becomes an empty list and shows the same "no data" text.
    const QList<TagGroup> list = groups ? groups.value() : QList<TagGroup>();
    // Shared between the click handlers, which write it, and this coroutine, which reads it after
    // the sheet closes. It stays empty if the sheet is dismissed, and the caller gets nullopt.
    auto chosen = std::make_shared<std::optional<TagGroup>>();
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 12);
    if (list.isEmpty()) {
        auto *none = new QLabel(S::common_no_data(), body);
        none->setObjectName(QStringLiteral("tag_group_choose_empty"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    } else {
        QStringList names;
        for (const TagGroup &g : list)
            names << g.name.value_or(QString());
        auto *view = new QListView(body);
        view->setObjectName(QStringLiteral("tag_group_choose_list"));
        view->setModel(new QStringListModel(names, view));
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setFrameShape(QFrame::NoFrame);
        QPointer<QWidget> held = body;
        // The row indexes list directly, which holds because names was filled from it in the same
        // order.
        auto pick = [chosen, list, held](const QModelIndex &index) {
            if (!index.isValid())
                return;
            *chosen = list[index.row()];
            if (held)
                closeRouteOf(held);
        };
        QObject::connect(view, &QListView::clicked, view, pick);
        // One click can raise both signals on some platforms; the second call writes the same
        // group again.
        QObject::connect(view, &QListView::activated, view, pick);
        column->addWidget(view);
    }
    DVBottomSheetV2::Options o;
    o.title = S::tag_option_change_group();
    o.child = body;
    auto *sheet = new DVBottomSheetV2(o);
    sheet->setObjectName(QStringLiteral("select_tag_group_sheet"));
    OverlayOptions overlay;
    overlay.routeName = QStringLiteral("SelectTagGroupWidget");
    overlay.contentPaintsPanel = true;
    // Waits until the sheet is closed, so chosen is final when it is read.
    co_await showOverlay(from, OverlayKind::Sheet, sheet, overlay);
    co_return *chosen;
}
