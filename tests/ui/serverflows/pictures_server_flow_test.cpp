// The pictures a user of our own server sees, against dovane-server: the
// covers it serves drawn in the cover chooser and on the home card, the
// platform pictures of the cross-platform page; and the packaged ones: an
// account's icon, a member's avatar, the mine rows' icons.
#include "core/asset/asset_icons.h"
#include "core/image/network_image_cache.h"
#include "real_server_app_fixture.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/book/type/book_cover_type_sheets.h"
#include "ui/home/header/main_header_widget.h"
#include "ui/home/mobile/home_mine_sub_page_v2.h"
#include "ui/settings/labs/cross_platform_page.h"
#include "ui/widget/image/network_image_wrapper.h"

#include <QListView>
#include <QTemporaryDir>

namespace {

// Pixels of `img` inside `box` that carry a colour: neither white, nor grey,
// nor transparent (a tile that is only its placeholder has none).
int colouredPixels(const QImage &img, const QRect &box)
{
    int n = 0;
    const QRect r = box.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() > 200 && c.hsvSaturation() > 60)
                ++n;
        }
    return n;
}

class PicturesServerFlowTest : public RealServerAppFixture {
protected:
    void SetUp() override
    {
        RealServerAppFixture::SetUp();
        // Nothing downloaded by an earlier test stands in for this server's answers.
        NetworkImageCache::instance().clear();
        IconPixmapCache::instance().clear();
    }
};

TEST_F(PicturesServerFlowTest, TheServersCoversAreDrawnInTheChooserAndOnTheHomeCard)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("covers@example.com"), QSize(500, 900)));
    QString chosen;
    auto *sheet = new ChooseBookCoverSheet([&](const QString &cover) { chosen = cover; }, [] {});
    nav()->pushPage(sheet, QStringLiteral("cover_sheet"));
    auto *grid = sheet->findChild<QListView *>(QStringLiteral("book_cover_grid"));
    ASSERT_TRUE(grid);
    // The two fixed tiles, then the server's twelve covers.
    ASSERT_TRUE(waitFor([&] { return sheet->cells().size() == 14; }, 20000)) << sheet->cells().size();
    const QString first = sheet->cells().at(2);
    EXPECT_TRUE(first.startsWith(real.baseUrl() + QStringLiteral("/covers/"))) << first.toStdString();
    // Every cover tile in view paints its picture, not its placeholder.
    const auto plainTiles = [&] {
        const QImage shown = grid->viewport()->grab().toImage();
        QList<int> plain;
        for (int row = 2; row < 14; ++row) {
            const QRect tile = grid->visualRect(grid->model()->index(row, 0));
            if (grid->viewport()->rect().contains(tile) && colouredPixels(shown, tile) < 100)
                plain << row;
        }
        return plain;
    };
    EXPECT_TRUE(waitFor([&] { return plainTiles().isEmpty(); }, 20000))
        << plainTiles().size() << " plain tiles";
    shot(QStringLiteral("cover_sheet.png"));

    // The chosen cover on the home card: the book keeps it, the card draws it.
    QTest::mouseClick(
        grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 0)).center());
    ASSERT_EQ(chosen, first);
    nav()->pop();
    auto *header = shownOf<MainHeaderWidget>();
    ASSERT_TRUE(header);
    header->setCover(chosen);
    EXPECT_TRUE(waitFor(
        [&] {
            const QImage card = header->grab().toImage();
            return colouredPixels(card, card.rect()) > 1000;
        },
        20000))
        << "the home card shows the chosen cover";
    // A book that kept only the cover's storage key draws it all the same.
    Book keyed;
    keyed.cover = QStringLiteral("covers/dovane_cover_03.png");
    EXPECT_EQ(keyed.getCover(), Book::buildCoverImageUrl(*keyed.cover));
    shot(QStringLiteral("cover_on_home.png"));
}

TEST_F(PicturesServerFlowTest, ThePlatformListShowsThePicturesTheServerServes)
{
    ASSERT_NO_FATAL_FAILURE(signUpAndStart(QStringLiteral("platforms@example.com"), QSize(500, 900)));
    auto *page = new CrossPlatformPage();
    nav()->pushPage(page, QStringLiteral("CrossPlatformPage"));
    // The page builds its rows again as it is laid out: asked afresh each time.
    const auto pictures = [&] { return page->findChildren<NetworkImageWrapper *>(); };
    const auto unloaded = [&] {
        QStringList out;
        for (NetworkImageWrapper *p : pictures())
            if (!p->loaded())
                out << p->url();
        return out;
    };
    ASSERT_TRUE(waitFor([&] { return pictures().size() >= 9; })) << pictures().size();
    EXPECT_TRUE(waitFor([&] { return unloaded().isEmpty(); }, 20000)) << unloaded().join(' ').toStdString();
    shot(QStringLiteral("cross_platform.png"));
}

TEST(PackagedPictures, EveryAccountKindHasItsIcon)
{
    struct Case {
        std::optional<QString> icon;
        int type;
        int stype;
        QString shown;
    };
    const Case cases[] = {
        // Named by the server's type list.
        { QStringLiteral("asset_cash"), 1, 11, QStringLiteral("assets/asset_types/asset_cash.svg") },
        { QStringLiteral("asset_bank"), 1, 12, QStringLiteral("assets/asset_types/asset_bank.svg") },
        { QStringLiteral("asset_credit"), 2, 21, QStringLiteral("assets/asset_types/asset_credit.svg") },
        { QStringLiteral("asset_huabei"), 2, 22, QStringLiteral("assets/asset_types/asset_huabei.svg") },
        { QStringLiteral("asset_recharge"), 3, 31, QStringLiteral("assets/asset_types/asset_recharge.svg") },
        { QStringLiteral("asset_invest"), 4, 41, QStringLiteral("assets/asset_types/asset_invest.svg") },
        { QStringLiteral("asset_debt"), 5, 51, QStringLiteral("assets/asset_types/asset_debt.svg") },
        { QStringLiteral("asset_loan"), 5, 52, QStringLiteral("assets/asset_types/asset_loan.svg") },
        // No icon (a bank without a logo, an older account): its kind's.
        { std::nullopt, 1, 11, QStringLiteral("assets/asset_types/asset_cash.svg") },
        { QStringLiteral(""), 1, 12, QStringLiteral("assets/asset_types/asset_bank.svg") },
        { std::nullopt, 2, 46, QStringLiteral("assets/asset_types/asset_credit.svg") },
        // An address or packaged picture stands.
        { QStringLiteral("https://img.example/bank.png"), 1, 12,
            QStringLiteral("https://img.example/bank.png") },
        { QStringLiteral("assets/icons/ic_asset_none.svg"), 1, 11,
            QStringLiteral("assets/icons/ic_asset_none.svg") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.icon.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(AssetIcons::pathOf(c.icon, c.type, c.stype), c.shown);
        if (!c.shown.startsWith(QLatin1String("assets/")))
            continue;
        // As the rows draw it: through the icon cache, by its name too.
        for (const QString &asked : { c.shown, c.icon.value_or(QString()) }) {
            if (asked.isEmpty() || asked.contains(QLatin1String("ic_asset_none")))
                continue;
            const QImage img = IconPixmapCache::instance().icon(asked, QSize(40, 40));
            EXPECT_GT(colouredPixels(img, img.rect()), 50) << asked.toStdString();
        }
    }
}

TEST(PackagedPictures, AMembersAvatarIsTheirPictureInADisc)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("avatar.png"));
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 220));
    ASSERT_TRUE(picture.save(file));
    IconPixmapCache::Badge b;
    b.path = file;
    b.letter = QStringLiteral("A");
    b.size = 48;
    b.background = QColor(230, 230, 230);
    b.foreground = QColor(120, 120, 120);
    b.photo = true;
    const QImage avatar = IconPixmapCache::instance().badge(b);
    // The picture itself, not a grey tint of it, and round.
    EXPECT_EQ(avatar.pixelColor(24, 24).rgb(), QColor(30, 120, 220).rgb());
    EXPECT_EQ(avatar.pixelColor(1, 1).alpha(), 0);
    // A picture that is not there (yet): the letter on the disc, not a square.
    b.path = dir.filePath(QStringLiteral("missing.png"));
    const QImage letter = IconPixmapCache::instance().badge(b);
    EXPECT_EQ(letter.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(colouredPixels(letter, letter.rect()), 0);
    EXPECT_NE(letter.pixelColor(24, 4).rgb(), QColor(120, 120, 120).rgb());
}

TEST(PackagedPictures, EachMineRowHasAnIconOfItsOwn)
{
    auto page = std::make_unique<HomeMineSubPageV2>(false);
    QHash<QString, QString> iconOf;
    for (const MineSettingRow *row : page->findChildren<MineSettingRow *>()) {
        const QString icon = row->fields().icon;
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/") + icon.mid(7))) << icon.toStdString();
        EXPECT_FALSE(iconOf.contains(icon))
            << row->fields().title.toStdString() << " and " << iconOf.value(icon).toStdString() << " share "
            << icon.toStdString();
        iconOf.insert(icon, row->fields().title);
    }
    EXPECT_GE(iconOf.size(), 14);
}

} // namespace
