// The traditional catalogues must never carry a simplified character: a
// text copied from the simplified catalogue and only half converted reads
// wrong to every Taiwan and Hong Kong user. The table pairs each simplified
// form with its traditional one; characters that both scripts share (后, 里,
// 只, 余, 云, 周 ...) are left out on purpose.
#include "test_paths.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString kPairs = QString::fromUtf8(
    "账帳帐帳单單资資产產报報销銷预預设設钱錢类類时時间間发發删刪选選择擇确確认認户戶获獲额額页頁导導条條们們"
    "这這个個为為会會来來对對说說请請输輸错錯误誤网網络絡图圖开開关關显顯记記录錄统統计計数數务務债債还還转轉"
    "币幣汇匯总總结結项項现現价價进進过過动動无無从從样樣实實点點击擊换換贷貸历歷级級签簽标標订訂阅閱购購买買"
    "卖賣应應电電话話邮郵号號码碼语語简簡体體种種汉漢闭閉启啟边邊视視频頻库庫备備复復载載传傳线線检檢问問题題"
    "帮幫馈饋试試验驗证證权權隐隱协協议議详詳细細编編辑輯别別气氣读讀写寫颜顏头頭缩縮态態执執亿億负負贝貝员員"
    "团團队隊组組织織场場观觀众眾乐樂亲親爱愛区區县縣东東门門纪紀钟鐘达達处處宽寬长長齐齊补補齿齒龄齡优優积積"
    "满滿减減励勵奖獎扫掃识識绑綁宝寶银銀让讓谢謝与與尽盡将將离離坏壞损損习習惯慣经經济濟两兩钥鑰锁鎖轻輕车車"
    "饭飯饮飲药藥医醫疗療险險礼禮红紅绿綠蓝藍黄黃双雙缘緣链鏈华華丽麗测測压壓弹彈键鍵盘盤义義则則规規创創储儲"
    "当當吗嗎没沒张張给給见見觉覺节節属屬档檔归歸该該审審专專业業续續继繼块塊热熱");

QString catalogueDir()
{
    return QStringLiteral(DOVANE_FIXTURES_DIR "/../../assets/l10n/");
}

// Simplified character -> its traditional form.
QHash<QChar, QChar> simplifiedTable()
{
    QHash<QChar, QChar> table;
    for (qsizetype i = 0; i + 1 < kPairs.size(); i += 2)
        table.insert(kPairs.at(i), kPairs.at(i + 1));
    return table;
}

// Missing file = empty catalogue (a written file may not exist yet).
QJsonObject readCatalogue(const QString &relative, bool required)
{
    QFile file(catalogueDir() + relative);
    if (!file.open(QIODevice::ReadOnly)) {
        if (required)
            ADD_FAILURE() << "cannot read " << relative.toStdString();
        return {};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        ADD_FAILURE() << relative.toStdString() << ": " << error.errorString().toStdString();
    return doc.object();
}

// "key: text [单->單 ...]" for every text holding a table character.
QStringList offenders(const QJsonObject &catalogue, const QHash<QChar, QChar> &table)
{
    QStringList found;
    for (auto it = catalogue.begin(); it != catalogue.end(); ++it) {
        const QString text = it.value().toString();
        QString hits;
        for (QChar c : text) {
            if (table.contains(c))
                hits += QString(c) + QStringLiteral("->") + table.value(c) + QLatin1Char(' ');
        }
        if (!hits.isEmpty())
            found << it.key() + QStringLiteral(": ") + text + QStringLiteral(" [") + hits.trimmed()
                    + QLatin1Char(']');
    }
    return found;
}

TEST(TraditionalCharactersTest, TableNeverPairsACharacterWithItself)
{
    ASSERT_EQ(kPairs.size() % 2, 0);
    const QHash<QChar, QChar> table = simplifiedTable();
    EXPECT_EQ(table.size() * 2, kPairs.size()) << "a simplified form is listed twice";
    for (auto it = table.begin(); it != table.end(); ++it) {
        EXPECT_NE(it.key(), it.value()) << QString(it.key()).toStdString();
        // A traditional form that is itself listed as simplified would flag correct text.
        EXPECT_FALSE(table.contains(it.value())) << QString(it.value()).toStdString();
    }
}

TEST(TraditionalCharactersTest, CheckerFlagsSimplifiedAndPassesTraditional)
{
    const QHash<QChar, QChar> table = simplifiedTable();
    struct Case {
        const char *text;
        bool flagged;
    };
    const Case cases[] = {
        { "帳單管理", false },
        { "账单管理", true },
        { "資產負債表", false },
        { "资产负债表", true },
        { "報銷、退款、分期", false },
        { "预算设置", true },
        { "存錢計劃", false },
        { "刪除這個分類？", false },
        { "删除", true },
        { "然後在這裡", false }, // 後 and 裡 are traditional; shared 后 and 里 are not in the table
        { "皇后 里長 只有", false },
        { "Dovane App 1.0", false },
        { "半繁半简", true },
    };
    for (const Case &c : cases) {
        QJsonObject one;
        one.insert(QStringLiteral("k"), QString::fromUtf8(c.text));
        EXPECT_EQ(!offenders(one, table).isEmpty(), c.flagged) << c.text;
    }
}

TEST(TraditionalCharactersTest, CataloguesHoldNoSimplifiedCharacters)
{
    const QHash<QChar, QChar> table = simplifiedTable();
    const struct {
        const char *file;
        bool required;
    } files[] = {
        { "zh_TW.json", true },
        { "zh_HK.json", true },
        { "written/zh_TW.json", false },
        { "written/zh_HK.json", false },
    };
    for (const auto &f : files) {
        const QStringList bad = offenders(readCatalogue(QString::fromLatin1(f.file), f.required), table);
        EXPECT_TRUE(bad.isEmpty()) << f.file << ":\n" << bad.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(TraditionalCharactersTest, CataloguesAreFound)
{
    // Guards the check above against silently reading nothing.
    EXPECT_GT(readCatalogue(QStringLiteral("zh_TW.json"), true).size(), 100);
    EXPECT_GT(readCatalogue(QStringLiteral("zh_HK.json"), true).size(), 0);
}

} // namespace
