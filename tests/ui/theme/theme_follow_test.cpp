#include "ui/base/ui_base.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/input_v2.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
struct FollowCase {
    const char *name;
    std::function<QWidget *()> build;
    QPoint probe;
    ColorRole role;
};

QColor pixelAt(QWidget *w, QPoint at)
{
    return w->grab().toImage().pixelColor(at);
}
} // namespace

// Built in one theme, every control shows the other one after a switch:
// nothing keeps the colours it was made with.
TEST(ThemeFollow, KitControlsRepaintInTheNewThemeAfterASwitch)
{
    const FollowCase cases[] = {
        { "sheet close button", [] { return new DVSheetCloseButton(sheetCloseButtonStyle(false, 17, {})); },
            { 3, 13 }, ColorRole::SheetCloseBgV2 },
        { "white button", [] { return DVBtnV2::secondaryWhite("Later", [] {}); }, { 6, 16 },
            ColorRole::RaisedCardV2 },
        { "danger white button",
            [] {
                DVBtnV2::WhiteOptions o;
                o.isDanger = true;
                return DVBtnV2::secondaryWhite(
                    "Delete", [] {}, o);
            },
            { 6, 16 }, ColorRole::DangerSoftBgV2 },
        { "dialog card",
            [] {
                DVDialogV2Options o;
                o.title = "T";
                return new DVDialogV2(o);
            },
            { 40, 4 }, ColorRole::RaisedCardV2 },
    };
    ThemeState &state = ThemeState::instance();
    for (const FollowCase &c : cases) {
        SCOPED_TRACE(c.name);
        state.setThemeId(kThemeIdLight);
        std::unique_ptr<QWidget> w(c.build());
        w->resize(w->sizeHint());
        w->show();
        EXPECT_EQ(pixelAt(w.get(), c.probe), AppTheme::build(false).color(c.role));
        state.setThemeId(kThemeIdDark);
        EXPECT_EQ(pixelAt(w.get(), c.probe), AppTheme::build(true).color(c.role));
    }
    state.setThemeId(kThemeIdLight);
}

TEST(ThemeFollow, StockLabelsAndFieldsOfTheKitTakeTheNewPalette)
{
    ThemeState &state = ThemeState::instance();
    state.setThemeId(kThemeIdLight);
    std::unique_ptr<QLabel> title(buildSheetTitle("Title"));
    DVInputV2Options in;
    auto input = std::make_unique<DVInputV2>(in);
    auto *edit = input->findChild<QLineEdit *>("dv_input_v2_field");
    ASSERT_NE(edit, nullptr);
    state.setThemeId(kThemeIdDark);
    const AppTheme dark = AppTheme::build(true);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), dark.color(ColorRole::MainText));
    EXPECT_EQ(edit->palette().color(QPalette::Text), dark.color(ColorRole::MainText));
    EXPECT_EQ(edit->palette().color(QPalette::PlaceholderText), dark.color(ColorRole::Hint));
    state.setThemeId(kThemeIdLight);
}
