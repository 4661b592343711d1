// The real catalogues generated from assets/l10n.
#include "core/l10n/app_localization_delegate.h"
#include "core/l10n/message_registry.h"
#include "core/l10n/message_tables.h"
#include "generated/l10n/s.h"
#include "text_state_guard.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

// Changes process-wide state: the current locale name, the registered catalogues, the default
// QLocale and Qt's own texts. Tests that call it hold a TextStateGuard so that the change does not
// reach other tests.
void load(const char *language, std::optional<QString> country = std::nullopt)
{
    S::load(AppLocale::of(language, country));
}

// Collects the ids of the keys a catalogue really holds. It reads the tables directly, so a key
// that an accessor would fill from the defaults is not counted, and no locale has to be loaded.
std::set<int> presentKeys(CatalogueId id)
{
    const MessageTables &t = S::tables();
    std::set<int> keys;
    for (int i = 0; i < t.keyCount; ++i)
        if (t.catalogues[static_cast<int>(id)][i].present)
            keys.insert(i);
    return keys;
}

TEST(STest, CurrentBeforeAnyLoadIsAnError)
{
    // The guard has to come before the first check: a locale loaded by an earlier test would keep
    // current() from throwing.
    TextStateGuard guard;
    EXPECT_THROW(S::current(), std::logic_error);
    load("zh", "CN");
    EXPECT_NO_THROW(S::current());
}

TEST(STest, KeySetAndArgumentCounts)
{
    const MessageTables &t = S::tables();
    // This total and the number of texts with arguments below are fixed on purpose; adding or
    // removing keys means updating them.
    EXPECT_EQ(S::keyCount, 2435);
    int parameterised = 0;
    for (int i = 0; i < t.keyCount; ++i)
        parameterised += t.argCounts[i] > 0;
    EXPECT_EQ(parameterised, 89);
    const std::pair<const char *, int> counts[] = {
        { "app_name", 0 },
        { "a11y_bill_image_index", 2 },
        { "repeattask_month_hint_29plus_30plus", 2 },
        { "saving_plan_fixed_amount_hint", 3 },
        { "saving_plan_increment_amount_hint", 6 },
        { "tiao_only_show_in_Chinese", 0 },
        { "bill_image_gallery_subtitle", 2 },
    };
    for (const auto &[key, count] : counts) {
        const int id = messageKeyId(t, QString::fromLatin1(key));
        // An unknown key gives a negative id, so the test must stop here before the id is used as
        // an index.
        ASSERT_GE(id, 0) << key;
        EXPECT_EQ(t.argCounts[id], count) << key;
    }
}

TEST(STest, TraditionalCataloguesShareOneKeySetWithoutTheGalleryKeys)
{
    const MessageTables &t = S::tables();
    EXPECT_EQ(presentKeys(CatalogueId::ZhTW), presentKeys(CatalogueId::ZhHK));
    // Keys missing from these catalogues are shown in English; the samples further down expect
    // "Bill Images" for zh_TW for this reason.
    for (int id : presentKeys(CatalogueId::ZhTW)) {
        const QString key = QLatin1StringView(t.keyNames[id]);
        EXPECT_FALSE(key.startsWith("bill_image_gallery_")) << key.toStdString();
        EXPECT_NE(key, "repeattask_repeat_error");
    }
    // Only English knows these keys.
    for (const char *key :
        { "repeattask_repeat_error", "repeattask_transefer_fee_hint", "search_page_count_prefix" }) {
        const int id = messageKeyId(t, QString::fromLatin1(key));
        EXPECT_FALSE(t.catalogues[static_cast<int>(CatalogueId::ZhCN)][id].present) << key;
    }
}

TEST(STest, EnglishCatalogueEqualsTheDefaults)
{
    const MessageTables &t = S::tables();
    const Message *en = t.catalogues[static_cast<int>(CatalogueId::En)];
    // Six distinct letters are enough for the saving plan hint, which takes six arguments, and
    // they make swapped placeholders visible in the comparison.
    const QString args[] = { "a", "b", "c", "d", "e", "f" };
    for (int i = 0; i < t.keyCount; ++i) {
        if (!en[i].present)
            continue;
        // Filled texts are compared rather than the stored form. A key the English catalogue lacks
        // is skipped above, since it has nothing to compare.
        EXPECT_EQ(fillMessage(en[i], args, 6), fillMessage(t.defaults[i], args, 6)) << t.keyNames[i];
    }
}

TEST(STest, ParameterisedEnglishTexts)
{
    TextStateGuard guard;
    load("en");
    EXPECT_EQ(S::a11y_bill_image_index(3, 12), "Image 3 of 12");
    // Zero is written out as a digit and does not count as a missing argument.
    EXPECT_EQ(S::export_downloading_images(0, 0), "Downloading images 0/0");
    EXPECT_EQ(S::budget_left_average("12.50"), "Daily Remaining:12.50");
    EXPECT_EQ(S::a11y_filter_option("Book", "Daily"), "Book, Daily");
    // The accessor takes two arguments, but the English text shows just the first.
    EXPECT_EQ(S::repeattask_month_hint_29plus_30plus("29+", "29"),
        "29+ selected: when the month has no matching date, it will run on the last day of the month.");
    EXPECT_EQ(S::saving_plan_increment_amount_hint("Increase", "10.00", "10.00", "20.00", "30.00", "60.00"),
        "Increase 10.00 each time, starting with 10.00 for the first period, 20.00 for the second period, "
        "30.00 for the third period, totaling 60.00 in total");
    EXPECT_EQ(S::fabletrove_file_size_exceeded(10), "File size cannot exceed 10MB");
    EXPECT_EQ(S::a11y_stat_year(2024), "Year 2024");
    // A percent sign inside an argument must come out as it went in and not be read as part of a
    // placeholder.
    EXPECT_EQ(S::batch_modify_count("100%"), "Total 100% bills");
}

TEST(STest, ParameterisedChineseTexts)
{
    TextStateGuard guard;
    load("zh", "CN");
    EXPECT_EQ(S::saving_plan_increment_amount_hint(
                  QStringLiteral("增加"), "10.00", "10.00", "20.00", "30.00", "60.00"),
        QStringLiteral("每次在上一期基础上增加 10.00 元，第一期 10.00 元，第二期 20.00 元，第三期 30.00 "
                       "元，总共 60.00 元"));
    // Numbers are inserted without padding, so month 5 gives "5月" and not "05月".
    EXPECT_EQ(S::a11y_stat_year_month(2024, 5), QStringLiteral("2024年5月"));
    EXPECT_EQ(S::a11y_amount_yuan("12.50"), QStringLiteral("12.50元"));
    // Two separate keys must give the same text for the same arguments. They are compared with
    // each other, so a change of wording has to be made in both; the Taiwan catalogue is checked
    // in the same way below.
    EXPECT_EQ(S::repeattask_month_hint_plus_single("29+", "29"),
        S::repeattask_month_hint_29plus_30plus("29+", "29"));
    load("zh", "TW");
    EXPECT_EQ(S::a11y_bill_image_index(2, 5), QStringLiteral("第 2 張，共 5 張"));
    // An empty argument leaves the surrounding text alone, including the space in front of it.
    EXPECT_EQ(S::a11y_negative_amount(""), QStringLiteral("負的 "));
    EXPECT_EQ(
        S::export_many_images_message(25), QStringLiteral("本次匯出包含 25 張圖片，請選擇圖片匯出方式"));
    EXPECT_EQ(S::repeattask_month_hint_plus_single("29+", "29"),
        S::repeattask_month_hint_29plus_30plus("29+", "29"));
    // The Taiwan catalogue lacks this key: the English text with the same argument.
    EXPECT_EQ(S::bill_image_gallery_found_count(4), "Found 4 images");
    load("zh", "HK");
    EXPECT_EQ(S::asset_group_delete_confirm_msg("A"),
        QStringLiteral("確定要刪除分組 A 嗎？該分組下的資產將回到默認分組中。"));
}

// One text in one locale. The text is held as a pointer to an accessor without arguments, not as a
// string, because it must be read after the row's locale has been loaded.
struct Sample {
    const char *language;
    std::optional<QString> country;
    QString (*text)();
    QString expected;
};

TEST(STest, TextsAreKeptByteForByte)
{
    TextStateGuard guard;
    // Spaces at either end are part of a text, since prefixes and suffixes are joined to other
    // strings. An empty string is a valid translation too: common_gong2 is "" in English and "共"
    // in simplified Chinese, and the empty one must not be replaced by another text. Some rows
    // differ between Taiwan and Hong Kong by a single word, such as 字元 and 字符, which shows that
    // the two catalogues are kept apart.
    const Sample samples[] = {
        { "en", {}, &S::app_name, "Dovane" },
        { "en", {}, &S::common_money_space, " " },
        { "en", {}, &S::common_bi, " txns" },
        { "en", {}, &S::common_colon, ": " },
        { "en", {}, &S::common_gong2, "" },
        { "en", {}, &S::common_month, "" },
        { "en", {}, &S::date_prefix, "" },
        { "en", {}, &S::baoxiao_has_done, "" },
        { "en", {}, &S::date_yesterday, "-1Day" },
        { "en", {}, &S::a11y_sort_tip,
            "Accessibility sorting mode: Use the 'Move Up' and 'Move Down' buttons to adjust the order." },
        { "en", {}, &S::tag_option_delete_group_message,
            "If you delete the group, the tags will be reassigned to \"Ungrouped\". Are you sure you want to "
            "delete the "
            "group?" },
        { "en", {}, &S::bill_image_gallery_title, "Bill Images" },
        { "en", {}, &S::account_pay_date_xdays_prefix, "After " },
        { "en", {}, &S::asset_pay_day_x_prefix, "Repay within " },
        { "en", {}, &S::x_year_y_month, "X-Year Y-Month" },
        { "zh", QString("CN"), &S::app_slogan, QStringLiteral("发现记账的乐趣") },
        { "zh", QString("CN"), &S::common_money_space, "" },
        { "zh", QString("CN"), &S::common_gong2, QStringLiteral("共") },
        { "zh", QString("CN"), &S::asset_pay_day_x_prefix, "" },
        { "zh", QString("CN"), &S::asset_detail_has_installment_suffix, QStringLiteral(" 分期)") },
        { "zh", QString("CN"), &S::windows_webview_disabled_download_link, QStringLiteral(" 点击此处 ") },
        { "zh", QString("CN"), &S::x_year_y_month, QStringLiteral("X年Y月") },
        { "zh", QString("CN"), &S::saving_plan_level_1_a,
            QStringLiteral("加油！;;好的开始是成功的一半，继续保持～") },
        { "zh", QString("CN"), &S::installment_pre_pay_hint,
            QStringLiteral(
                "提示：\n目前只支持全额提前还款，所以提前还款后，此分期将不再执行，也无法再次提前还款") },
        { "zh", QString("CN"), &S::repeattask_repeat_error, "Please select a recurring cycle" },
        { "zh", QString("TW"), &S::a11y_stat_summary_collapse, QStringLiteral("收起彙總") },
        { "zh", QString("TW"), &S::app_widget_guide_2_highlight, " Dovane " },
        { "zh", QString("CN"), &S::alert_name_to_large_x_suffix, QStringLiteral("个字符") },
        { "zh", QString("TW"), &S::alert_name_to_large_x_suffix, QStringLiteral("個字元") },
        { "zh", QString("TW"), &S::bill_image_gallery_title, "Bill Images" },
        { "zh", QString("TW"), &S::repeattask_repeat_error, "Please select a recurring cycle" },
        { "zh", QString("HK"), &S::a11y_stat_summary_collapse, QStringLiteral("收起匯總") },
        { "zh", QString("HK"), &S::alert_name_to_large_x_suffix, QStringLiteral("個字元") },
        { "zh", QString("HK"), &S::bill_manage_title, QStringLiteral("賬單管理") },
        { "zh", QString("HK"), &S::app_name, "Dovane" },
        { "en", {}, &S::bill_list_sheet_title_suffix, "'s bills" },
        { "en", {}, &S::account_pay_date_xdays_suffix, " days from billing date" },
        { "en", {}, &S::budget_left_average_prefix, "Daily Remaining" },
        { "en", {}, &S::book_type_richang, "Daily Book" },
        { "en", {}, &S::theme_id_white, "Light" },
        { "en", {}, &S::only_ios_support_auth_prefix, "Currently only iOS / Mac devices support" },
        { "en", {}, &S::import_preview_bill_count_more_prefix, "Only" },
        { "en", {}, &S::main_budget_entry, "Show budget on the home page" },
        { "zh", QString("TW"), &S::asset_group_too_long, QStringLiteral("分組名稱不能超過32個字元") },
        { "zh", QString("HK"), &S::asset_group_too_long, QStringLiteral("分組名稱不能超過32個字符") },
        { "zh", QString("TW"), &S::dovane_auto_ai_matching_data_content2,
            QStringLiteral("資料安全：資料僅用於本次匹配，不會被儲存") },
        { "zh", QString("HK"), &S::dovane_auto_ai_matching_data_content2,
            QStringLiteral("資料安全：資料僅用於本次匹配，不會被存儲") },
    };
    for (const Sample &s : samples) {
        // The locale stays loaded until the next row, so each row loads its own and the order of
        // the rows does not matter.
        load(s.language, s.country);
        EXPECT_EQ(s.text(), s.expected) << s.language << " " << s.expected.toStdString();
    }
}

TEST(STest, SavingPlanCheersSplitIntoTitleAndMessage)
{
    const MessageTables &t = S::tables();
    int checked = 0;
    for (int i = 0; i < t.keyCount; ++i) {
        if (!QLatin1StringView(t.keyNames[i]).startsWith(QLatin1StringView("saving_plan_level_")))
            continue;
        // The tables are read directly for all catalogues, so no locale is loaded and a fallback
        // text is not mistaken for a translation.
        for (int c = 0; c < kCatalogueCount; ++c) {
            const Message &m = t.catalogues[c][i];
            if (!m.present)
                continue;
            // The separator has to occur exactly once: "加油！;;好的开始…" gives the title "加油！" and the
            // message after it. No separator would give one part and two would give three.
            const QStringList parts = fillMessage(m, nullptr, 0).split(";;");
            // Stops before parts[1] is read when the split did not give two parts.
            ASSERT_EQ(parts.size(), 2) << t.keyNames[i] << " in catalogue " << c;
            EXPECT_FALSE(parts[0].isEmpty()) << t.keyNames[i];
            EXPECT_FALSE(parts[1].isEmpty()) << t.keyNames[i];
            ++checked;
        }
    }
    // Without this the test would pass with nothing checked if the key prefix ever changed.
    EXPECT_GT(checked, 0);
}

TEST(STest, LoadSelectsCatalogueByLocaleName)
{
    TextStateGuard guard;
    MessageRegistry &r = MessageRegistry::instance();
    load("en");
    EXPECT_EQ(r.currentLocaleName(), "en");
    load("en", QString("US"));
    // The current name keeps the region that was asked for, although the texts come from the
    // catalogue "en".
    EXPECT_EQ(r.currentLocaleName(), "en_US");
    EXPECT_EQ(S::a11y_stat_year(2024), "Year 2024");
    S::load(AppLocale::of("zh", QString(""))); // an empty country counts as none
    EXPECT_EQ(r.currentLocaleName(), "zh");

    // zh without a region, or with SG, has no catalogue: English throughout.
    const int before = r.registrationCount();
    // load takes the locale as given. It is AppLocalizationDelegate::resolve that would turn "zh"
    // or zh_SG into zh_CN, and it is not involved here.
    load("zh");
    EXPECT_EQ(S::common_gong2(), "");
    load("zh", QString("SG"));
    EXPECT_EQ(S::bill_image_gallery_title(), "Bill Images");
    // A load that finds no catalogue must not add to the count.
    EXPECT_EQ(r.registrationCount(), before);

    load("zh", QString("HK"));
    load("zh", QString("HK"));
    // Two loads of the same locale add one registration, because the second finds the catalogue
    // already there.
    EXPECT_EQ(r.registrationCount(), before + 1);
}

TEST(STest, LoadSetsTheDefaultQLocale)
{
    TextStateGuard guard;
    load("zh", QString("TW"));
    // A default-constructed QLocale takes the process default, which is how the effect of load
    // becomes visible here. The guard puts the earlier default back.
    EXPECT_EQ(QLocale().territory(), QLocale::Taiwan);
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    load("en");
    EXPECT_EQ(QLocale().language(), QLocale::English);
}

TEST(AppLocalizationDelegateTest, SupportAndResolution)
{
    // Support depends on the language alone: neither en_AU nor zh_SG has a catalogue under its
    // full name, yet both are accepted.
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(AppLocale::of("en", QString("AU"))));
    EXPECT_TRUE(AppLocalizationDelegate::isSupported(AppLocale::of("zh", QString("SG"))));
    EXPECT_FALSE(AppLocalizationDelegate::isSupported(AppLocale::of("ja")));
    EXPECT_FALSE(AppLocalizationDelegate::shouldReload(AppLocalizationDelegate {}));

    // The country decides first and the script plays no part: zh_Hans_HK gives zh_HK. A matching
    // country wins even with another language, so ja_TW gives zh_TW. With no such country the
    // language decides, and the remaining Chinese locales, zh_Hant_MO included, go to zh_CN. ja_JP
    // matches neither way and gives "en", unlike LanguageManager::loadAppLocale, which falls back
    // to zh_CN.
    const std::pair<const char *, const char *> cases[] = {
        { "zh_TW", "zh_TW" },
        { "zh_Hant_TW", "zh_TW" },
        { "zh_HK", "zh_HK" },
        { "zh_Hant_HK", "zh_HK" },
        { "zh_Hans_HK", "zh_HK" },
        { "zh_MO", "zh_CN" },
        { "zh_Hant_MO", "zh_CN" },
        { "zh_Hant", "zh_CN" },
        { "zh", "zh_CN" },
        { "zh_CN", "zh_CN" },
        { "zh_SG", "zh_CN" },
        { "en", "en" },
        { "en_US", "en" },
        { "en_GB", "en" },
        { "ja_TW", "zh_TW" },
        { "ja_JP", "en" },
    };
    for (const auto &[requested, expected] : cases)
        EXPECT_EQ(AppLocalizationDelegate::resolve(AppLocale::fromTag(requested)).toString(), expected)
            << requested;
}

} // namespace

namespace {

// Qt's own texts (the file dialog, the standard buttons) follow the
// interface language: simplified Chinese, the traditional catalogue for
// Taiwan and Hong Kong, Qt's English otherwise.
TEST(STest, QtOwnTextsFollowTheInterfaceLanguage)
{
    TextStateGuard guard;
    // Translates when called, so each use sees the translations that the latest load put in place.
    const auto qtText = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    struct Case {
        const char *language;
        std::optional<QString> country;
        const char *cancel;
    };
    // The three Chinese rows expect the same word, so they show that Qt's texts are translated but
    // not which catalogue is in use. The "Look in:" checks below tell simplified and traditional
    // apart.
    const Case cases[] = {
        { "zh", QStringLiteral("CN"), "取消" },
        { "zh", QStringLiteral("TW"), "取消" },
        { "zh", QStringLiteral("HK"), "取消" },
        { "en", std::nullopt, "Cancel" },
    };
    for (const Case &c : cases) {
        // Names the locale in a failure message, since the expected text is the same for several
        // rows.
        SCOPED_TRACE(c.language + c.country.value_or(QString()).toStdString());
        load(c.language, c.country);
        EXPECT_EQ(qtText(), QString::fromUtf8(c.cancel));
    }
    load("zh", QStringLiteral("CN"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    load("zh", QStringLiteral("HK"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("尋找於："));
    // Going back to English after Chinese must take the Chinese texts out again; translate then
    // returns the source text itself.
    load("en");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

} // namespace
