// The location row and sheet, the avatar picker, the crop page, the welcome
// page and the home activity card, each on a window with a navigator.
#include "bean/user_log.h"
#include "common/deploy/deploy_settings.h"
#include "common/records/record_services.h"
#include "core/config/image_host_config.h"
#include "core/core/l10n/text_state_guard.h"
#include "core/functions.h"
#include "core/homeactive/home_activity_provider.h"
#include "core/kv/kv.h"
#include "core/login/location_state.h"
#include "generated/l10n/s.h"
#include "support/await.h"
#include "support/scoped_clock.h"
#include "ui/base/dv_tappable.h"
#include "ui/homeactive/home_active_widgets.h"
#include "ui/imagecrop/crop_editor.h"
#include "ui/imagecrop/image_crop_page.h"
#include "ui/login/avatar_change_widget.h"
#include "ui/login/location_widget.h"
#include "ui/login/login_input_box.h"
#include "ui/login/login_page_v2.h"
#include "ui/login/register_info_page.h"
#include "ui/login/register_verify_page_v2.h"
#include "ui/login/welcome_page_v2.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/dialog_v2.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

class LoginWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        KV::resetForTest(dir.filePath(QStringLiteral("kv.json")));
        KV::init();
        ImageHostConfig::resetForTest();
        LocationState::instance().resetForTest();
        RecordServices::instance().userInt = [](const QString &key) { return KV::getUserInt(key); };
        // The location switch writes an audit row, which carries these.
        RecordServices::instance().regionMark = [] { return QString(); };
        RecordServices::instance().generateId = [] { return qint64(1); };
        RecordServices::instance().deviceId = [] { return std::optional<QString>(QStringLiteral("dev")); };
        ImageHostConfig::setUserLogWriter([this](UserLog log) -> QCoro::Task<> {
            auditLog << log.message;
            co_return;
        });
        host = std::make_unique<QWidget>();
        host->resize(480, 800);
        nav = new Navigator(host.get());
        nav->setGeometry(host->rect());
        nav->pushPage(new QWidget(), "/");
        host->show();
    }
    void TearDown() override
    {
        host.reset();
        pumpEvents(20);
        NamedRoutes::resetForTest();
        setUrlLauncher({});
        DeploySettings::resetForTest();
        ImageHostConfig::setUserLogWriter({});
        RecordServices::reset();
        ImageHostConfig::resetForTest();
        LocationState::instance().resetForTest();
        KV::resetForTest();
    }
    QString topName() const { return nav->top() ? nav->top()->name() : QString(); }
    void tap(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // A small picture file of this test's own.
    QString picture(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(QStringLiteral("pick.png"));
        image.save(path);
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> host;
    QPointer<Navigator> nav;
    QStringList auditLog;
};

TEST_F(LoginWidgetsTest, AChoiceInTheSheetIsStoredAndEveryRowFollows)
{
    auto *page = new QWidget;
    auto *first = new LocationWidget(page);
    auto *second = new LocationWidget(page);
    nav->pushPage(page, QStringLiteral("rows"));
    EXPECT_EQ(first->shownName(), S::location_option_china());

    // What the sheet's options run.
    const auto choose = [&](const QString &option) {
        awaitTask(LocationState::instance().choose(option == QStringLiteral("location_overseas")));
        pumpEvents(20);
    };
    choose(QStringLiteral("location_overseas"));
    EXPECT_EQ(KV::getSysString(QString::fromLatin1(ImageHostConfig::kMarkKey)), QStringLiteral("xp"));
    EXPECT_EQ(first->shownName(), S::location_option_overseas());
    EXPECT_EQ(second->shownName(), S::location_option_overseas());
    EXPECT_EQ(
        second->accessibleName(), S::location_title() + QStringLiteral("，") + S::location_option_overseas());
    choose(QStringLiteral("location_overseas"));
    EXPECT_EQ(auditLog.size(), 2) << "choosing the selected option goes through the same steps";

    // The sheet marks the current choice; closed without a choice nothing changes.
    tap(first);
    ASSERT_TRUE(pumpUntil([&] { return topName() == QStringLiteral("location_sheet"); }));
    auto *overseas
        = qobject_cast<DVTappable *>(nav->top()->findChild<QWidget *>(QStringLiteral("location_overseas")));
    ASSERT_NE(overseas, nullptr);
    EXPECT_TRUE(overseas->isChecked());
    nav->pop();
    ASSERT_TRUE(pumpUntil([&] { return topName() == QStringLiteral("rows"); }));
    EXPECT_EQ(auditLog.size(), 2);
    choose(QStringLiteral("location_china"));
    EXPECT_FALSE(KV::containsKey(QString::fromLatin1(ImageHostConfig::kMarkKey)));
    EXPECT_EQ(second->shownName(), S::location_option_china());
}

// Three short choices: the sheet ends below the last of them, in both
// languages and in a narrow or a wide window, never with an empty band.
TEST_F(LoginWidgetsTest, TheLocationSheetIsAsTallAsItsChoices)
{
    TextStateGuard texts;
    auto *page = new QWidget;
    auto *row = new LocationWidget(page);
    nav->pushPage(page, QStringLiteral("rows"));
    for (const char *language : { "en", "zh" }) {
        S::load(AppLocale::of(QString::fromLatin1(language), QStringLiteral("CN")));
        for (const QSize window : { QSize(360, 640), QSize(1400, 900) }) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(window.width()));
            host->resize(window);
            nav->setGeometry(host->rect());
            tap(row);
            ASSERT_TRUE(pumpUntil([&] { return topName() == QStringLiteral("location_sheet"); }));
            // The frame holds the header by name (it declares no meta-object of its own).
            QWidget *header = nav->top()->findChild<QWidget *>(QStringLiteral("dv_bottom_sheet_header"));
            ASSERT_NE(header, nullptr);
            auto *sheet = static_cast<DVBottomSheetV2 *>(header->parentWidget());
            ASSERT_EQ(sheet->header(), header);
            auto *last = sheet->findChild<QWidget *>(QStringLiteral("location_own_server"));
            ASSERT_NE(last, nullptr);
            ASSERT_TRUE(pumpUntil([&] { return sheet->isVisible() && sheet->height() > 0; }));
            pumpEvents(20);
            // The card holds the choices and the body's bottom margin of 16.
            const QRect card = sheet->bodyCard()->geometry();
            EXPECT_EQ(last->mapTo(sheet, QPoint(0, last->height())).y() + 16, card.bottom() + 1);
            EXPECT_EQ(sheet->height(), card.bottom() + 1);
            EXPECT_EQ(sheet->height(), sheet->heightForWidth(sheet->width()));
            nav->pop();
            ASSERT_TRUE(pumpUntil([&] { return topName() == QStringLiteral("rows"); }));
        }
    }
}

TEST_F(LoginWidgetsTest, AvatarWithoutAddressReportsARandomOneAtOnceAndAsksOnceBeforeChanging)
{
    QStringList reported;
    AvatarChangeWidget::Options o;
    o.showActions = true;
    o.confirmRandom = true;
    o.onChanged = [&](const QString &a) { reported << a; };
    auto *avatar = new AvatarChangeWidget(o);
    ASSERT_EQ(reported.size(), 1) << "reported before the first frame";
    EXPECT_TRUE(reported.first().contains(QStringLiteral("avatar/randv1_")));
    EXPECT_TRUE(reported.first().endsWith(QStringLiteral(".png")));
    nav->pushPage(avatar, QStringLiteral("avatar"));

    DeploySettings::overrideForTest(QStringLiteral("avatar_artist_name"), QStringLiteral("Ann <Li>"));
    DeploySettings::overrideForTest(
        QStringLiteral("avatar_artist_url"), QStringLiteral("https://artist.test/ann"));
    QList<QUrl> opened;
    setUrlLauncher([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    avatar->_randomAvatar();
    ASSERT_TRUE(pumpUntil([&] { return topName() == QStringLiteral("random_avatar_confirm"); }));
    // The credit names the artist, and a tap on it opens the artist's page.
    auto *credit = nav->top()->findChild<DVTappable *>(QStringLiteral("random_avatar_credit"));
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(credit->accessibleName().contains(QStringLiteral(" Ann <Li>")));
    auto *creditText = credit->findChild<QLabel *>();
    ASSERT_NE(creditText, nullptr);
    EXPECT_TRUE(creditText->text().contains(QStringLiteral("<u>Ann &lt;Li&gt;</u>")))
        << "the name, underlined";
    tap(credit);
    ASSERT_TRUE(pumpUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<QUrl> { QUrl(QStringLiteral("https://artist.test/ann")) });
    EXPECT_EQ(topName(), QStringLiteral("random_avatar_confirm")) << "the question stays open";
    nav->pop(); // cancelled
    ASSERT_TRUE(pumpUntil([&] { return topName() == QStringLiteral("avatar"); }));
    pumpEvents(20);
    EXPECT_EQ(reported.size(), 1) << "cancelling changes nothing";
    avatar->_randomAvatar();
    pumpEvents(20);
    EXPECT_EQ(topName(), QStringLiteral("avatar")) << "no second dialog";
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(avatar->current(), reported.last());
}

TEST_F(LoginWidgetsTest, ThePasswordSpacesTheTypedLettersButNotItsPlaceholder)
{
    auto *page = new LoginPageV2;
    nav->pushPage(page, Routes::kLoginV2);
    auto *edit = page->findChild<QLineEdit *>(QStringLiteral("login_password_input"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->placeholderText(), S::account_pwd_hint());
    // The placeholder is drawn in the edit's font, so it must be plain then.
    EXPECT_EQ(edit->font().letterSpacing(), 0);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    EXPECT_EQ(edit->font().letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_EQ(edit->font().letterSpacing(), 4);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->font().letterSpacing(), 0) << "emptied, the placeholder shows plain again";
}

// A field's hint is never cut in English: on a narrow page the text button
// at its end ("Forget Password?", "Get Code") stands under the box, on a wide
// one beside the hint, and it keeps being shown or hidden as the page says.
TEST_F(LoginWidgetsTest, AFieldsHintIsShownWholeAtEveryWidth)
{
    TextStateGuard texts;
    S::load(AppLocale::of("en", QStringLiteral("US")));
    struct Case {
        const char *name;
        std::function<QWidget *()> page;
        const char *field;
        const char *button;
    };
    const Case cases[] = {
        { "sign-in", [] { return new LoginPageV2; }, "login_password_input", "login_forget_pwd" },
        { "registration", [] { return new RegisterVerifyPageV2(0); }, "verify_code_input",
            "verify_get_code_button" },
        // A long hint with nothing beside it takes a smaller size instead.
        { "registration details", [] { return new RegisterInfoPage(QStringLiteral("a@example.com"), "c"); },
            "register_password_input", nullptr },
    };
    for (const Case &c : cases) {
        for (const int width : { 400, 480, 1000 }) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(width));
            host->resize(width, 800);
            nav->setGeometry(host->rect());
            QWidget *page = c.page();
            nav->pushPage(page, QStringLiteral("page"));
            pumpEvents(20);
            auto *edit = page->findChild<QLineEdit *>(QString::fromLatin1(c.field));
            LoginInputBox *box = nullptr;
            for (LoginInputBox *b : page->findChildren<LoginInputBox *>())
                box = b->edit() == edit ? b : box;
            ASSERT_TRUE(edit && box);
            // The room the edit lays its placeholder out in.
            const auto hintRoom = [edit] {
                const QFontMetrics fm = edit->fontMetrics();
                return edit->contentsRect().width() - 4 - std::max(0, -fm.minLeftBearing())
                    - std::max(0, -fm.minRightBearing());
            };
            const int hint = edit->fontMetrics().horizontalAdvance(edit->placeholderText());
            EXPECT_LE(hint, hintRoom()) << edit->width();
            EXPECT_GE(edit->font().pixelSize(), 12);
            if (!c.button) {
                // Typed letters keep the field's own size.
                edit->setText(QStringLiteral("secret"));
                EXPECT_EQ(edit->font().pixelSize(), currentTheme().font(TextRole::BodyLarge).pixelSize());
                edit->clear();
                EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->placeholderText()), hintRoom());
                nav->pop();
                pumpEvents(20);
                continue;
            }
            // The text button moves under the box before the hint shrinks.
            EXPECT_EQ(edit->font().pixelSize(), currentTheme().font(TextRole::BodyLarge).pixelSize());
            auto *button = page->findChild<QWidget *>(QString::fromLatin1(c.button));
            ASSERT_TRUE(button);
            EXPECT_TRUE(button->isVisibleTo(page));
            const QRect at(button->mapTo(page, QPoint(0, 0)), button->size());
            EXPECT_TRUE(page->rect().contains(at));
            EXPECT_FALSE(at.intersects(QRect(edit->mapTo(page, QPoint(0, 0)), edit->size())));
            if (width >= 1000) {
                EXPECT_TRUE(box->trailingInBox()) << "room enough beside the hint";
            }
            // Only the button of the views that take turns there shows.
            int shown = 0;
            for (QWidget *w : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                shown += w != button && w->parentWidget() == box && w->isVisibleTo(box)
                    && !w->findChild<QLineEdit *>() && !w->layout();
            EXPECT_EQ(shown, 0);
            nav->pop();
            pumpEvents(20);
        }
    }
}

TEST_F(LoginWidgetsTest, CropPageRefusesTheFirstZoomAndCropsOncePerHalfSecond)
{
    ScopedManualClock clock(1750000000000);
    auto *page = new ImageCropPage(picture(900, 600), 1.0, 640, 640);
    Route *route = nav->pushPage(page, Routes::kImageCrop);
    std::optional<QVariant> result;
    QObject::connect(route, &Route::closed, route, [&](const QVariant &v) { result = v; });
    ASSERT_TRUE(pumpUntil([&] { return page->editor() != nullptr; }));
    CropEditor *editor = page->editor();
    pumpEvents(20);
    const double start = editor->scale();
    const auto wheel = [&] {
        QWheelEvent e(QPointF(100, 100), editor->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor, &e);
    };
    wheel();
    EXPECT_DOUBLE_EQ(editor->scale(), start) << "the first zoom has no effect";
    wheel();
    EXPECT_GT(editor->scale(), start);
    // The frame is square and inside the picture.
    const QRectF source = editor->sourceRect();
    EXPECT_NEAR(source.width(), source.height(), 1.0);
    EXPECT_TRUE(QRectF(0, 0, 900, 600).contains(source));

    page->_startCrop();
    clock.clock->advanceMs(ImageCropPage::kCropGapMs);
    page->_startCrop();
    EXPECT_EQ(page->cropRequests(), 1) << "500 ms or less after the last: nothing";
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
    const QString file = result->toString();
    ASSERT_TRUE(QFile::exists(file));
    const QImage cropped(file);
    EXPECT_FALSE(cropped.isNull());
    EXPECT_NEAR(cropped.width(), cropped.height(), 1);
    QFile::remove(file);
}

TEST_F(LoginWidgetsTest, CancellingTheCropLeavesNoFileBehind)
{
    const QStringList before = QDir::temp().entryList({ QStringLiteral("dovane_tmp_*") });
    auto *page = new ImageCropPage(picture(300, 300), 1.0, 640, 640);
    Route *route = nav->pushPage(page, Routes::kImageCrop);
    std::optional<QVariant> result;
    QObject::connect(route, &Route::closed, route, [&](const QVariant &v) { result = v; });
    ASSERT_TRUE(pumpUntil([&] { return page->loaded(); }));
    tap(page->findChild<QWidget *>(QStringLiteral("crop_cancel_button")));
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->isValid());
    EXPECT_EQ(QDir::temp().entryList({ QStringLiteral("dovane_tmp_*") }), before);
}

TEST_F(LoginWidgetsTest, WelcomeIsReplacedBySignInAndPicksItsPictureByScheme)
{
    EXPECT_EQ(WelcomePageV2::backgroundAsset(true), QStringLiteral("assets/guide/bg_icon_dark.svg"));
    EXPECT_EQ(WelcomePageV2::backgroundAsset(false), QStringLiteral("assets/guide/bg_icon.svg"));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/guide/bg_icon_dark.svg")));
    NamedRoutes::define(
        Routes::kLoginV2, [](const QVariantMap &) { return pageRoute(Routes::kLoginV2, new QWidget); });
    auto *welcome = new WelcomePageV2;
    nav->pushPage(welcome, Routes::kWelcomeV2);
    tap(welcome->findChild<QWidget *>(QStringLiteral("welcome_login_button")));
    ASSERT_TRUE(pumpUntil([&] { return topName() == Routes::kLoginV2; }));
    EXPECT_FALSE(nav->contains(Routes::kWelcomeV2)) << "closing the sign-in page returns to the home";
    nav->pop();
    ASSERT_TRUE(pumpUntil([&] { return nav->depth() == 1; }));
}

TEST_F(LoginWidgetsTest, ActivityCardsTakeTheirLayoutByIdAndTheCrossDismisses)
{
    HomeActivity a;
    a.id = QStringLiteral("appstore_score");
    a.title = QStringLiteral("Rate us");
    a.gotoLink = QStringLiteral("dvgoto://x");
    a.forceShow = true;
    HomeActiveWidgetScore score(a);
    EXPECT_NE(score.findChild<QWidget *>(QStringLiteral("home_score_card_close_button")), nullptr);
    EXPECT_EQ(score.findChild<QWidget *>(QStringLiteral("home_score_card_close_button"))->accessibleName(),
        QStringLiteral("关闭邀请评分卡片"));
    a.id = QStringLiteral("spring");
    auto *common = new HomeActiveWidgetCommon(a);
    nav->pushPage(common, QStringLiteral("card"));
    pumpEvents(10);
    tap(common->findChild<QWidget *>(QStringLiteral("home_activity_close")));
    ASSERT_TRUE(pumpUntil(
        [] { return KV::getUserInt(HomeActivity::getRemoveKey(QStringLiteral("spring"))).has_value(); }));
    EXPECT_FALSE(HomeActivity::check(a)) << "a dismissed activity never comes back";
    HomeActivityProvider::instance().resetForTest();
}

} // namespace
