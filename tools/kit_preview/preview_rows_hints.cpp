// Pictures of the form rows, list tiles, labels, small buttons, refresh and
// search pieces, empty hints and small panels.
#include "preview_registry.h"
#include "ui/common/arrow_indicator_right_widget.h"
#include "ui/common/empty/empty_list_hint_widget.h"
#include "ui/common/header_money_item_widget.h"
#include "ui/common/search_widget_in_list.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/amount_mask_widget.h"
#include "ui/widget/bottompanel/bottom_panel_wrapper.h"
#include "ui/widget/button/bottom_sheet_close_button.h"
#include "ui/widget/button/dv_button_common.h"
#include "ui/widget/button/dv_colored_button.h"
#include "ui/widget/compat/compat_line_through_text.h"
#include "ui/widget/dv_header_item_widget.h"
#include "ui/widget/dv_listtile_long_trailing.h"
#include "ui/widget/dv_option_edittext.h"
#include "ui/widget/dv_option_group.h"
#include "ui/widget/dv_option_item.h"
#include "ui/widget/dv_process_button.h"
#include "ui/widget/dv_switch_widget.h"
#include "ui/widget/listtile/dv_listtile.h"
#include "ui/widget/refreshbutton/dv_refresh_appbar_button.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/text/rich/rich_text_builder.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Fixes the width only and leaves the height to the widget. Other preview files have a helper of
// the same name with other rules; the unnamed namespace keeps them apart.
QWidget *sized(QWidget *w, int width)
{
    w->setFixedWidth(width);
    return w;
}

// A column of rows on the page background, as a form shows them.
QWidget *stack(const QList<QWidget *> &rows, int width = 320)
{
    auto *w = new QWidget();
    auto *column = new QVBoxLayout(w);
    // With no margins and no spacing the rows touch, so the rounded corners of the outer rows read
    // as one block.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The layout gives each row to the column widget as its child, so callers pass fresh widgets
    // and need not delete them.
    for (QWidget *r : rows)
        column->addWidget(r);
    w->setFixedWidth(width);
    return w;
}

// Trailing text for the rows: the body style, but with the hint colour passed in place of the
// style's own.
QLabel *value(const QString &text)
{
    return themedLabel(text, textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::Hint));
}

QWidget *optionRows()
{
    auto noop = [] {};
    // Of the three item rows, the first passes (false, true) to buildRoundCorner and the last
    // passes (true, false). The middle one sets no radii, so it keeps the default corners between
    // its neighbours.
    OptionItemOptions top;
    top.onTap = noop;
    top.decoration.radii = buildRoundCorner(false, true);
    OptionItemOptions sub;
    sub.subTitle = "Shown under the title";
    sub.onTap = noop;
    OptionItemOptions last;
    // A fresh RowDecoration replaces whatever the options start with. The radii must be set after
    // it, or this assignment would wipe them.
    last.decoration = RowDecoration {};
    last.decoration.radii = buildRoundCorner(true, false);
    DVListTileOptions tileSub;
    tileSub.subTitle = "Follows the system";
    // The two long-trailing rows show the two ways to fill the trailing side: one text that has to
    // be cut short, or a list of ready widgets.
    ListTileWithLongTrailingOptions longText;
    longText.trailingText = "A very long account name that needs an ellipsis";
    longText.withDivider = true;
    longText.onTap = noop;
    ListTileWithLongTrailingOptions chips;
    chips.subTitle = "Two trailing views";
    // The options hold the label pointers themselves. A widget can have only one parent, so this
    // options value can serve a single row.
    chips.trailingWidgets = { value("Flag"), value("Active") };
    return previewBoard({
        { "OptionGroup + OptionItem rows",
            stack({ new OptionGroup("Basics", nullptr, value("more")),
                new OptionItem("Account", new ArrowIndicatorRightWidget(), top),
                new OptionItem("Reminder", new DVSwitchWidget(true, [](bool) {}), sub),
                new OptionItem("Currency", value("CNY"), last) }) },
        { "DVListTile / ListTileWithLongTrailing",
            stack({ new DVListTile("Dark mode", new DVSwitchWidget(false, [](bool) {})),
                new DVListTile("Language", value("English"), tileSub),
                new ListTileWithLongTrailing("Account", longText),
                new ListTileWithLongTrailing("Plan", chips) }) },
    });
}

QWidget *optionButtons()
{
    // The handler is set before the copies are made, so all three buttons have one. The error
    // sample is copied from save and not from busy, so it does not show as processing.
    ProcessButtonOptions save;
    save.onPressed = [] {};
    ProcessButtonOptions busy = save;
    busy.processing = true;
    ProcessButtonOptions danger = save;
    danger.color = ColorRole::Error;
    // The second DVButtonCommon below is built from empty braces and so has no onPressed, which is
    // the disabled case in the caption.
    DVButtonCommonOptions common;
    common.onPressed = [] {};
    // The choice index counts from 0, so 1 selects "Month". The third switch is on but gets no
    // callback, and that is what makes it the disabled sample.
    return previewBoard({
        { "ProcessButton", sized(new ProcessButton("Save", save), 280) },
        { "ProcessButton processing", sized(new ProcessButton("Save", busy), 280) },
        { "ProcessButton error colour", sized(new ProcessButton("Delete account", danger), 280) },
        { "DVButtonCommon / disabled",
            stack({ new DVButtonCommon("Confirm", common), new DVButtonCommon("Confirm", {}) }, 140) },
        { "DVSecondaryButton / small",
            stack({ new DVSecondaryButton("Edit", [] {}), DVSecondaryButton::small("Edit", [] {}) }, 100) },
        { "DVAlertButton / small",
            stack({ new DVAlertButton("Delete", [] {}), DVAlertButton::small("Delete", [] {}) }, 100) },
        { "SwitchButton (Month selected)", new SwitchButton({ "Day", "Month", "Year" }, 1, [](int) {}) },
        { "switches on / off / disabled",
            stack({ new DVSwitchWidget(true, [](bool) {}), new DVSwitchWidget(false, [](bool) {}),
                      new DVSwitchWidget(true) },
                60) },
        { "AmountMask 16 / 20, close, refresh",
            stack({ new AmountMaskWidget(), new AmountMaskWidget(TextStyle { 20, 400, {} }),
                      new BottomSheetCloseButton([] {}) },
                120) },
    });
}

QWidget *optionEdit()
{
    OptionEditItemOptions money;
    // The options carry a plain pointer, and the controller has no parent yet; it gets one once
    // the rows are built.
    money.controller = new TextEditingController("12.50");
    money.isMoney = true;
    money.showClear = true;
    OptionEditItemOptions remark;
    remark.hint = "Add a remark";
    remark.subTitle = "Optional";
    remark.tips = "Remarks are shown in the bill list";
    OptionEditItemOptions off;
    off.controller = new TextEditingController("Fixed value");
    off.enabled = false;
    auto *edits = stack({ new OptionEditItem("Amount", money), new OptionEditItem("Remark", remark),
        new OptionEditItem("Disabled", off) });
    // The column exists only now, so this is the first point where the controllers can be given an
    // owner. They then live as long as the fields that use them. The remark row set no controller,
    // so there is nothing to hand over for it.
    money.controller->setParent(edits);
    off.controller->setParent(edits);
    SearchWidgetInListOptions search;
    search.hint = "Search bills";
    search.controller = new TextEditingController("coffee");
    search.onChanged = [](const QString &) {};
    SearchWidgetInListOptions empty;
    empty.hint = "Search bills";
    empty.onChanged = [](const QString &) {};
    // Only this field gets a trailing view, so the two search boxes show a text without one and an
    // empty box with one.
    empty.trailing = new DVSecondaryButton(
        "Filter", [] {}, true);
    auto *searches = stack({ new SearchWidgetInList(search), new SearchWidgetInList(empty) }, 360);
    // The same handover as above. It must follow the creation of the column, and again only the
    // field with a text has a controller.
    search.controller->setParent(searches);
    TextStyle link { 14, 700, {} };
    // The lists are matched by placeholder name. "mail" appears in all three, so it gets a tap
    // handler, a style and its text. "faq" has a text only, so its words are filled in but it is
    // no link.
    QLabel *rich = RichTextBuilder::build({ { "mail", [] {} } }, { { "mail", link } },
        "Write to $[mail] or read the $[faq].", { { "mail", "help@dovane.test" }, { "faq", "help centre" } });
    rich->setFixedWidth(320);
    auto *refresh = new DVRefreshAppBarButton([] {});
    auto *spinning = new DVRefreshAppBarButton([] {});
    // Started before the picture is taken, so the second button is caught in its refreshing state
    // beside an idle one.
    spinning->startRefresh();
    auto *bar = new QWidget();
    // A plain child QWidget does not paint its palette's Window colour by itself. Without this
    // flag the primary colour bound below would not show behind the buttons.
    bar->setAutoFillBackground(true);
    bindThemePalette(bar, { { QPalette::Window, roleColor(ColorRole::Primary) } });
    auto *row = new QHBoxLayout(bar);
    row->addWidget(refresh);
    row->addWidget(spinning);
    return previewBoard({ { "OptionEditItem: money + clear, subtitle + tips, disabled", edits },
        { "SearchWidgetInList: text, empty with trailing view", searches }, { "RichTextBuilder", rich },
        { "refresh button / refreshing, on the primary colour", bar } });
}

// The strike-through of bill rows over one and two lines.
class StrikeSample : public QWidget {
public:
    StrikeSample(QString text, int maxWidth)
        : _text(std::move(text))
        , _max(maxWidth)
    {
        // The widget is 8 pixels wider than the wrap width, 158 for a limit of 150, so the text's
        // limit and the widget's edge are not the same. The fixed height is the box the text is
        // centred in.
        setFixedSize(maxWidth + 8, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // One font is used both to draw the text and to place the strike lines. With two different
        // fonts the line breaks, and so the strokes, would no longer agree.
        const QFont f = textStyleOf(TextRole::BodyMedium).font();
        p.setFont(f);
        // Colours are read from the current theme at every paint, so a repaint after a theme
        // change picks up the new ones.
        p.setPen(currentTheme().text(TextRole::BodyMedium).color);
        // This flag lets a line break between any two characters, not just between words. The
        // strike-through gets the same text and width and has to arrive at the same breaks, so the
        // wrap mode cannot be changed here alone.
        p.drawText(QRectF(0, 0, _max, height()), Qt::TextWrapAnywhere | Qt::AlignVCenter, _text);
        paintStrikeThrough(p, _text, f, _max, size(), currentTheme().color(ColorRole::Hint));
    }

private:
    QString _text;
    int _max;
};

QWidget *hintsEmpty()
{
    // Left untouched on purpose of the sample: it shows what the hint falls back to when no text
    // is given.
    EmptyListHintOptions v1;
    EmptyListHintOptions v2;
    v2.isV2 = true;
    v2.title = "No bills yet";
    v2.hint = "Bills you add show here";
    // Has a hint but no title, so it also shows the second form with one of its two texts absent.
    EmptyListHintOptions dark;
    dark.isV2 = true;
    dark.forceDark = true;
    dark.iconSize = 96;
    dark.hint = "Forced dark picture";
    return previewBoard(
        {
            { "first form, no texts: No data", sized(new EmptyListHintWidget(v1), 300) },
            { "second form, title and hint", sized(new EmptyListHintWidget(v2), 300) },
            { "second form, forceDark, 96 wide", sized(new EmptyListHintWidget(dark), 300) },
        },
        3);
}

QWidget *hintsPanels()
{
    // The amounts are passed with their sign, -12.5 and 3200, so one negative and one positive
    // value are shown.
    auto *cells = new QWidget();
    auto *row = new QHBoxLayout(cells);
    row->addWidget(new HeaderMoneyItemWidget(-12.5, "Expense"));
    row->addWidget(new HeaderMoneyItemWidget(3200, "Income"));
    row->addWidget(new HeaderItemWidget("Days", 31, std::nullopt, QString("tips")));
    auto *panelBody = new QWidget();
    auto *panelColumn = new QVBoxLayout(panelBody);
    // This row has no parent yet. Its widgets become children of the panel body when addLayout
    // attaches the row to the column below, so that call must not be dropped.
    auto *closeRow = new QHBoxLayout();
    closeRow->addWidget(themedLabel(
        "Bottom panel", textStyleOf(TextRole::TitleMedium), textRoleColor(TextRole::TitleMedium)));
    // Pushes the close button to the right end while the title stays at the left.
    closeRow->addStretch(1);
    closeRow->addWidget(new BottomSheetCloseButton([] {}));
    panelColumn->addLayout(closeRow);
    panelColumn->addWidget(value("Content of the panel"));
    auto *panel = new BottomPanelWrapper(panelBody);
    // The wrapper gets a fixed size, so the panel does not shrink to its two short rows.
    panel->setFixedSize(320, 120);
    // The strike samples come out 208 and 158 wide, which fits the column of 210. "Coffee" stays
    // within its 200, while the longer text has to break at 150.
    return previewBoard({
        { "HeaderMoneyItem x2, HeaderItem with tips", cells },
        { "BottomPanelWrapper with close button", panel },
        { "strike-through: one line, wrapped once",
            stack({ new StrikeSample("Coffee", 200), new StrikeSample("Dinner with friends downtown", 150) },
                210) },
    });
}

// Each name belongs to one picture and is stored as a bare pointer, so it has to be a literal or
// something else that lives for the whole run.
PreviewRegistrar reg({
    { "option_rows", optionRows, {} },
    { "option_buttons", optionButtons, {} },
    { "option_edit_search", optionEdit, {} },
    { "hints_empty", hintsEmpty, {} },
    { "hints_panels", hintsPanels, {} },
});
} // namespace
