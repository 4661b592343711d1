#include "bean/filter/book_filter.h"
#include "core/routes/route_names.h"
#include "core/share/share_card_loader.h"
#include "support/error_reports.h"
#include "support/presenter_fixture.h"
#include "ui/navigator/nav_host.h"
#include "ui/share/share_card_page.h"
#include "ui/share/yearcard/year_card_widget.h"
#include "ui/widget/image/image_file_dialogs.h"
#include "utils/open_panel.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The share card page as the statistics page opens it, with the save and
// share facilities answered by the test.
class ShareCardPageTest : public NavHost<PresenterFixture> {
protected:
    void SetUp() override
    {
        NavHost::SetUp();
        SessionContext::instance().setAccount(uid, heldToken(),
            Json { { "id", uid.toStdString() },
                { "time", QDateTime(QDate(2021, 5, 1), QTime(9, 0)).toSecsSinceEpoch() } });
        stat.statSet.pureSpend = 1234.5;
        stat.statSet.pureIncome = 20000;
        ImageFileDialogs::setSaveFile(
            [this](QWidget *, QString suggested) -> QCoro::Task<std::optional<QString>> {
                suggestions << suggested;
                std::optional<QString> answer = savePath;
                co_return answer;
            });
        ImageFileDialogs::setShareFile([this](QByteArray bytes, QString mime, QString) -> QCoro::Task<bool> {
            shared << bytes;
            mimes << mime;
            co_return true;
        });
    }
    void TearDown() override
    {
        ImageFileDialogs::setSaveFile({});
        ImageFileDialogs::setShareFile({});
        NavHost::TearDown();
    }
    ShareCardPage *open()
    {
        ShareCardParams params;
        params.dateFilter = DateFilter::newYearFilter(2024);
        params.statistics = stat;
        params.bookFilter = &books;
        NamedRoutes::push(
            Routes::kShareCard, { { QStringLiteral("params"), QVariant::fromValue(params) } }, nav);
        ShareCardPage *page = nullptr;
        EXPECT_TRUE(waitFor([&] {
            page = nav->top() ? qobject_cast<ShareCardPage *>(nav->top()->content()) : nullptr;
            return page && page->view() == ShareCardPage::View::Loaded;
        }));
        return page;
    }

    // The events of that name so far, as "type/theme".
    QStringList tracked() const
    {
        QStringList out;
        for (const Json &e : analytics.peer.events()) {
            const Json &payload = e.value("payload", Json::object());
            if (payload.value("name", std::string()) != "share_year_card")
                continue;
            const Json &props = payload.value("properties", Json::object());
            out << QString::fromStdString(
                props.value("type", std::string()) + "/" + props.value("theme", std::string()));
        }
        return out;
    }

    ErrorReports analytics;
    TimeRangeStatistics stat;
    BookFilter books;
    QTemporaryDir out;
    std::optional<QString> savePath;
    QStringList suggestions;
    QList<QByteArray> shared;
    QStringList mimes;
};

TEST_F(ShareCardPageTest, DataAndThemePressesChangeTheCardAndTheSavedPictureMatchesItsName)
{
    ShareCardPage *page = open();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->card(), nullptr);
    const qsizetype items = page->config()->getItems().size();
    const QString shots = qEnvironmentVariable("DOVANE_SHOT_DIR");
    for (int i = 0; i < 5; ++i) {
        if (!shots.isEmpty())
            host->grab().save(shots + QStringLiteral("/share_card_%1.png").arg(page->theme().name));
        tap(page->findChild<QWidget *>(QStringLiteral("share_card_theme")));
    }
    EXPECT_EQ(page->theme().name, "darkblue") << "five presses come round again";
    tap(page->findChild<QWidget *>(QStringLiteral("share_card_data")));
    EXPECT_EQ(page->dataMode(), 2);
    EXPECT_EQ(page->card()->config().getItems().size(), items - 2);

    // A cancelled save leaves everything as it was.
    awaitTask(page->onSave());
    EXPECT_EQ(suggestions, QStringList { ShareCardLoader::savedFileName() });
    EXPECT_FALSE(page->busy());
    pumpEvents(50);
    EXPECT_TRUE(tracked().isEmpty()) << "a cancelled save sends nothing";

    savePath = QDir(out.path()).filePath(QStringLiteral("nested/card.jpg"));
    awaitTask(page->onSave());
    QImageReader jpeg(*savePath);
    EXPECT_EQ(jpeg.format(), "jpeg") << "the format follows the name";
    EXPECT_EQ(jpeg.size().width(), int(page->card()->width() * page->card()->devicePixelRatioF()));

    savePath = QDir(out.path()).filePath(QStringLiteral("card.png"));
    awaitTask(page->onSave());
    QImageReader png(*savePath);
    EXPECT_EQ(png.format(), "png") << png.errorString().toStdString() << " " << savePath->toStdString();

    awaitTask(page->onShare());
    awaitTask(page->onShare());
    ASSERT_EQ(shared.size(), 2);
    EXPECT_EQ(mimes.first(), "image/png");
    EXPECT_TRUE(QImage::fromData(shared.first(), "PNG").width() > 0);
    pumpUntil([&] { return tracked().size() >= 4; }, 5000);
    EXPECT_EQ(
        tracked(), QStringList({ "save/darkblue", "save/darkblue", "share/darkblue", "share/darkblue" }));
}

} // namespace
