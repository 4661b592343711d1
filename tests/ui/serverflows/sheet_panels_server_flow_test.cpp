// Sheets and dialogs as a person meets them against dovane-server, wide and
// narrow: each stands in one opaque panel with its title and options inside
// it, sized for the window.
#include "../navigator/panel_checks.h"
#include "real_server_app_fixture.h"
#include "ui/asset/submit/asset_type_group_widget.h"
#include "ui/chooser/choose_asset_type_sheet_v2.h"

namespace {

const QSize kSizes[] = { QSize(1400, 800), QSize(500, 900) };

class SheetPanelsServerFlowTest : public RealServerAppFixture {
protected:
    std::string sizeText() const
    {
        return std::to_string(window->width()) + "x" + std::to_string(window->height());
    }
    void resizeTo(QSize size)
    {
        window->resize(size);
        ASSERT_TRUE(waitFor([&] { return nav()->size() == window->centralWidget()->size(); }));
        pumpEvents(5);
    }
    template<typename T> T *topContent(const QString &route)
    {
        T *found = nullptr;
        waitFor([&] {
            found = topName() == route ? dynamic_cast<T *>(nav()->top()->content()) : nullptr;
            return found != nullptr;
        });
        return found;
    }
    // The overlay on top, fully shown: its title and every given part
    // inside its panel, the panel opaque and within the window.
    void expectInsideOnePanel(QWidget *title, const QList<QWidget *> &parts)
    {
        Route *route = nav()->top();
        ASSERT_TRUE(route);
        route->setProgress(1);
        pumpEvents(3);
        const QRect panel = route->panelRect();
        EXPECT_TRUE(route->rect().contains(panel)) << sizeText();
        ASSERT_TRUE(title);
        EXPECT_TRUE(panel.contains(panel_checks::inRoute(route, title)))
            << sizeText() << " title outside the panel";
        for (QWidget *w : parts)
            EXPECT_TRUE(panel.contains(panel_checks::inRoute(route, w)))
                << sizeText() << " " << w->objectName().toStdString() << " outside the panel";
        EXPECT_EQ(panel_checks::unpaintedPoints(route), "") << sizeText() << " unpainted in the panel";
        EXPECT_EQ(panel_checks::dimLayers(nav()), 1) << sizeText();
    }
};

TEST_F(SheetPanelsServerFlowTest, TheAccountTypeSheetHoldsItsTitleAndIconedTypesInOneOpaquePanel)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("types@example.com")));
    for (const QSize size : kSizes) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        NamedRoutes::push(Routes::kChooseAssetTypeSheetV2);
        auto *sheet = topContent<ChooseAssetTypeSheetV2>(Routes::kChooseAssetTypeSheetV2);
        ASSERT_TRUE(sheet) << topName().toStdString();
        ASSERT_TRUE(waitFor([&] { return sheet->groupWidgets().size() == 5; }))
            << sheet->groupWidgets().size();
        pumpEvents(5);
        auto *area = sheet->findChild<QWidget *>(QStringLiteral("asset_type_sheet_groups"));
        ASSERT_TRUE(area);
        shot(QStringLiteral("asset_type_sheet_%1.png").arg(size.width()));
        ASSERT_NO_FATAL_FAILURE(expectInsideOnePanel(sheet->titleView(), { area }));
        // Every type of the server's list within the first screen: the
        // cells stay a phone's size however wide the sheet is.
        const QRect shown = panel_checks::inRoute(nav()->top(), area);
        int types = 0;
        for (AssetTypeGroupWidget *g : sheet->groupWidgets()) {
            const QList<AssetType> list = g->typeGroup().types.value_or(QList<AssetType>());
            for (int i = 0; i < list.size(); ++i, ++types) {
                const QRect cell(g->mapTo(nav()->top(), g->cellRect(i).topLeft()), g->cellRect(i).size());
                EXPECT_TRUE(shown.contains(cell))
                    << sizeText() << " " << list[i].name.value_or(QString()).toStdString();
                EXPECT_LE(cell.width(), 100) << sizeText();
            }
        }
        EXPECT_EQ(types, 8);
        nav()->pop();
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    }
}

} // namespace
