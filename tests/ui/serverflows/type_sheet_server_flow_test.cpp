// The account type sheet and a new book's categories against dovane-server:
// the server's types drawn with their pictures whether they come from the
// server or from the stored list, one in-page message when no server
// answers, and the server's texts in the interface language.
#include "../base/picture_checks.h"
#include "core/asset/asset_icons.h"
#include "core/chooser/asset_type_list_loader.h"
#include "core/database/database.h"
#include "core/functions.h"
#include "core/kv/kv.h"
#include "core/l10n/language_manager.h"
#include "core/network/api_environment_wiring.h"
#include "database/category_dao.h"
#include "real_server_app_fixture.h"
#include "ui/asset/submit/asset_type_group_widget.h"
#include "ui/book/list/book_list_page.h"
#include "ui/chooser/choose_asset_type_sheet_v2.h"
#include "ui/toast/toast_overlay.h"
#include "ui/widget/simple_option_list_sheet.h"

#include <QLineEdit>

namespace {

class TypeSheetServerFlowTest : public RealServerAppFixture {
protected:
    void TearDown() override
    {
        if (window)
            nav()->popUntil([](Route *) { return false; });
        ToastOverlay::installCoreSink();
        // The language the next test starts in is the one this one found.
        if (before)
            LanguageManager::setCurrentLocale(*before);
        RealServerAppFixture::TearDown();
    }
    void start(const QString &address, QSize size = QSize(1400, 900))
    {
        ASSERT_NO_FATAL_FAILURE(signUpAndStart(address, size));
        before = LanguageManager::getCurrentLocaleNoneNull();
        // The fixture keeps its own request environment; the language the
        // requests name is the one the app's start-up wires in.
        const ApiEnvironment shipped = ApiEnvironmentWiring::build();
        ApiEnvironment::current().languageCode = shipped.languageCode;
        ApiEnvironment::current().countryCode = shipped.countryCode;
        // Every toast raised from here on: the request layer's (which this
        // fixture records) and the pages'.
        toasts.clear();
        setToastSink([this](const ToastRequest &r) { shown << r.text; });
    }
    // The sheet opened as the accounts page opens it, once its load settled.
    ChooseAssetTypeSheetV2 *openSheet()
    {
        NamedRoutes::push(Routes::kChooseAssetTypeSheetV2);
        ChooseAssetTypeSheetV2 *sheet = nullptr;
        waitFor([&] {
            sheet = topName() == Routes::kChooseAssetTypeSheetV2
                ? dynamic_cast<ChooseAssetTypeSheetV2 *>(nav()->top()->content())
                : nullptr;
            return sheet && !sheet->loading();
        });
        if (sheet) {
            nav()->top()->setProgress(1);
            pumpEvents(5);
        }
        return sheet;
    }
    void closeSheet()
    {
        nav()->pop();
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
    }
    // Every cell of every group shows its type's packaged picture.
    static void expectPictures(ChooseAssetTypeSheetV2 *sheet, const std::string &when)
    {
        int cells = 0;
        for (AssetTypeGroupWidget *g : sheet->groupWidgets()) {
            const QImage drawn = g->grab().toImage();
            const QList<AssetType> types = g->typeGroup().types.value_or(QList<AssetType>());
            for (int i = 0; i < types.size(); ++i, ++cells) {
                const QRect cell = g->cellRect(i);
                const QPoint icon(cell.center().x() - AssetTypeGroupWidget::kIconSize / 2, cell.top() + 4);
                const QString path = AssetIcons::resolve(types[i].icon.value_or(QString()));
                EXPECT_EQ(
                    picture_checks::differenceFromPicture(drawn, icon, AssetTypeGroupWidget::kIconSize, path),
                    QString())
                    << when << ": " << types[i].name.value_or(QString()).toStdString();
            }
        }
        EXPECT_EQ(cells, 8) << when;
    }
    static QStringList groupTitles(ChooseAssetTypeSheetV2 *sheet)
    {
        QStringList out;
        for (AssetTypeGroupWidget *g : sheet->groupWidgets())
            out << g->typeGroup().title;
        return out;
    }
    static QStringList typeNames(ChooseAssetTypeSheetV2 *sheet)
    {
        QStringList out;
        for (AssetTypeGroupWidget *g : sheet->groupWidgets())
            for (const AssetType &t : g->typeGroup().types.value_or(QList<AssetType>()))
                out << t.name.value_or(QString());
        return out;
    }

    QStringList shown;
    std::optional<AppLocale> before;
};

TEST_F(TypeSheetServerFlowTest, TheTypesShowTheirPicturesAndNoServerIsSaidOnceInTheSheet)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("pictures@example.com")));
    ChooseAssetTypeSheetV2 *sheet = openSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->groupWidgets().size(), 5);
    ASSERT_NO_FATAL_FAILURE(expectPictures(sheet, "from the server"));
    shot(QStringLiteral("type_sheet_online.png"));
    ASSERT_NO_FATAL_FAILURE(closeSheet());

    // No server, and the stored list due for a refresh: the stored types
    // show as they were, and the refresh that found no server says nothing.
    const int port = real.port();
    real.stop();
    KV::removeUser(AssetTypeListLoader::refreshKey());
    sheet = openSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->groupWidgets().size(), 5);
    ASSERT_NO_FATAL_FAILURE(expectPictures(sheet, "stored"));
    EXPECT_FALSE(sheet->errorView() && sheet->errorView()->isVisible());
    pumpEvents(10);
    EXPECT_EQ(toasts + shown, QStringList()) << "a stored list refreshed offline";
    toasts.clear();
    shown.clear();
    ASSERT_NO_FATAL_FAILURE(closeSheet());

    // Nothing stored either: the sheet says why and offers to ask again,
    // and that is the only message.
    awaitTask(DBProvider::db().run<void>(
        [](SqlConnection &c) { c.execute(QStringLiteral("DELETE FROM asset_type")); }));
    sheet = openSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->errorView() && sheet->errorView()->isVisible(); }));
    pumpEvents(10);
    EXPECT_EQ(toasts + shown, QStringList()) << "an empty sheet offline";
    shot(QStringLiteral("type_sheet_offline.png"));

    // Asked again with the server back, the types come with their pictures.
    real.setPort(port);
    ASSERT_TRUE(real.start());
    auto *retry = sheet->errorView()->findChild<QWidget *>(QStringLiteral("asset_type_sheet_retry_button"));
    ASSERT_TRUE(retry);
    tap(retry);
    ASSERT_TRUE(waitFor([&] { return sheet->groupWidgets().size() == 5 && !sheet->loading(); }, 15000));
    EXPECT_FALSE(sheet->errorView()->isVisible());
    ASSERT_NO_FATAL_FAILURE(expectPictures(sheet, "asked again"));
}

// The server's type names and a new book's categories come in the language
// the interface is in, also after the interface changed its language.
TEST_F(TypeSheetServerFlowTest, TheServersTypesAndANewBooksCategoriesComeInTheInterfaceLanguage)
{
    ASSERT_NO_FATAL_FAILURE(start(QStringLiteral("languages@example.com"), QSize(420, 760)));
    struct Case {
        AppLocale locale;
        QString funds, cash, debit, food;
    };
    const Case cases[] = {
        { AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")), QStringLiteral("资金账户"),
            QStringLiteral("现金"), QStringLiteral("储蓄卡"), QStringLiteral("餐饮") },
        { AppLocale::of(QStringLiteral("en")), QStringLiteral("Funds"), QStringLiteral("Cash"),
            QStringLiteral("Debit Card"), QStringLiteral("Food & drink") },
        { AppLocale::of(QStringLiteral("zh"), QStringLiteral("HK")), QStringLiteral("資金帳戶"),
            QStringLiteral("現金"), QStringLiteral("金融卡"), QStringLiteral("餐飲") },
    };
    int n = 0;
    for (const Case &c : cases) {
        const std::string name = c.locale.toString().toStdString();
        ASSERT_FALSE(LanguageManager::chooseLanguage(c.locale)) << name;
        ChooseAssetTypeSheetV2 *sheet = openSheet();
        ASSERT_TRUE(sheet) << name;
        ASSERT_TRUE(waitFor([&] { return sheet->groupWidgets().size() == 5; })) << name;
        EXPECT_EQ(groupTitles(sheet).value(0), c.funds) << name;
        EXPECT_EQ(typeNames(sheet).mid(0, 2), (QStringList { c.cash, c.debit })) << name;
        shot(QStringLiteral("type_sheet_%1.png").arg(c.locale.toString()));
        ASSERT_NO_FATAL_FAILURE(closeSheet());

        // A new book, made on the book list's add sheet.
        const QString bookName = QStringLiteral("Book %1").arg(++n);
        tap(find(QStringLiteral("home_book_entry_button")));
        ASSERT_TRUE(onTopRoute(QStringLiteral("BookListPage"))) << name;
        auto *list = qobject_cast<BookListPage *>(nav()->top()->content());
        ASSERT_TRUE(list && waitFor([&] { return list->loaded(); })) << name;
        tap(find(QStringLiteral("book_list_add")));
        ASSERT_TRUE(waitFor([&] { return window->findChild<SimpleOptionListSheet *>() != nullptr; })) << name;
        ListSheetView *options = window->findChild<SimpleOptionListSheet *>()->listView();
        options->setFocus();
        options->setCurrentIndex(options->listModel()->index(0));
        QTest::keyClick(options, Qt::Key_Return);
        ASSERT_TRUE(onTopRoute(QStringLiteral("BookSubmitPage"))) << name;
        auto *field = nav()->top()->content()->findChild<QLineEdit *>();
        ASSERT_TRUE(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, bookName);
        tap(find(QStringLiteral("book_submit_save")));
        int row = -1;
        ASSERT_TRUE(waitFor(
            [&] {
                if (topName() != QStringLiteral("BookListPage"))
                    return false;
                for (int r = 0; r < list->grid()->model()->rowCount(); ++r)
                    if (list->grid()->bookAt(list->grid()->model()->index(r, 0)).name == bookName)
                        row = r;
                return row >= 0;
            },
            15000))
            << name << " " << shown.join('|').toStdString();
        const QModelIndex tile = list->grid()->model()->index(row, 0);
        const qint64 bookId = list->grid()->bookAt(tile).bookId;
        // Chosen, and its entry page open: the book's categories are here.
        QTest::mouseClick(
            list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(tile).center());
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();
        ASSERT_EQ(BookManager::instance().getCurrentBookId(), bookId);
        tap(find(QStringLiteral("home_tab_add_bill")));
        ASSERT_TRUE(entryPage()) << name << " " << topName().toStdString();
        shot(QStringLiteral("new_book_categories_%1.png").arg(c.locale.toString()));
        nav()->pop();
        ASSERT_TRUE(waitFor([&] { return nav()->depth() == 1; })) << topName().toStdString();

        // Its spending categories, as the server seeded them.
        QStringList roots;
        ASSERT_TRUE(waitFor(
            [&] {
                roots.clear();
                for (const Category &cat : awaitTask(CategoryDao().getListByType(userId, bookId, 0)))
                    if (cat.level.value_or(1) == 1)
                        roots << cat.name.value_or(QString());
                return !roots.isEmpty();
            },
            20000))
            << name;
        EXPECT_EQ(roots.value(0), c.food) << name << ": " << roots.join(',').toStdString();
    }
}

} // namespace
