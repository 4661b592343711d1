/*
 * Explains one recognition log next to the bill saved from it. The constructor sets up a stack of
 * three pages (spinner, missing bill, scroll area) and queues load(), which fetches the bill,
 * scores the log and calls rebuild(). That method picks the stack page from _loading and _bill,
 * then makes the cards afresh from _log, _bill and _match. The small widgets at the top paint
 * those cards. summary() builds its text from the id, _log and _match, so it doesn't need the
 * bill.
 */
#include "ui/auto/shortcuts/auto_bill_log_detail_page.h"

#include "core/async/fire_and_forget.h"
#include "core/auto/auto_record_service.h"
#include "core/functions.h"
#include "generated/l10n/s.h"
#include "ui/auto/auto_log_style.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/activity_indicator.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/option_row_styles.h"

#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Gives nothing when the map is no object, the key is absent or the value is not a string, so a
// number under the key counts as missing instead of making get() throw. An empty string is still
// returned as a value; callers that want to treat it as missing check isEmpty() themselves.
std::optional<QString> textAt(const Json &map, const char *key)
{
    if (!map.is_object() || !map.contains(key) || !map[key].is_string())
        return std::nullopt;
    return fromStd(map[key].get<std::string>());
}

// Two fixed decimals without grouping: 1234.5 gives "¥1234.50".
QString money2(double v)
{
    return QStringLiteral("¥") + QString::number(v, 'f', 2);
}

// A rounded card on the page.
class DetailCard : public QWidget {
public:
    explicit DetailCard(const QString &title, QWidget *badge = nullptr)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(AutoLogStyle::kCardPadding, AutoLogStyle::kCardPadding,
            AutoLogStyle::kCardPadding, AutoLogStyle::kCardPadding);
        column->setSpacing(8);
        auto *head = new QHBoxLayout;
        // The title takes all the spare width, which pushes the badge to the right edge.
        head->addWidget(themedLabel(title, textStyleOf(TextRole::TitleSmall, 15, 600),
                            roleColor(ColorRole::PrimaryTextV2)),
            1);
        if (badge)
            head->addWidget(badge);
        column->addLayout(head);
        // Rows added by callers go into the same column as the heading, so they follow it with the
        // same spacing of 8.
        _rows = column;
    }
    QVBoxLayout *rows() const { return _rows; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), AutoLogStyle::kRadius, AutoLogStyle::kRadius);
        p.fillPath(path, cardBgColorV2(currentTheme()));
    }

private:
    QVBoxLayout *_rows;
};

// A label and a value; a tap on the row copies the value (without any hint).
class InfoRow : public DVTappable {
public:
    InfoRow(QString label, QString value, QString hint, QString id, int indent = 0)
        : _label(std::move(label))
        , _value(std::move(value))
        , _hint(std::move(hint))
        , _indent(indent)
    {
        setSemantics(id, _label + QLatin1Char(' ') + _value);
        // The handler captures its own copy of the value and so doesn't depend on this row. The
        // hint stays out of it and never reaches the clipboard.
        const QString copied = _value;
        setOnTap([copied] { copyToClipboard(copied, QStringLiteral("已复制")); });
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QString value() const { return _value; }
    // The width isn't known here, so 320 stands in for it; a layout that honours heightForWidth()
    // asks again with the real one.
    QSize sizeHint() const override { return { 200, heightForWidth(320) }; }
    bool hasHeightForWidth() const override { return true; }
    // Measures the wrapped value in the space paintEvent() gives it: the width less 100 for the
    // label and less the indent, but at least 40. For a width of 320 and an indent of 16 that is
    // 204. A text 17 high then gives 21, raised to the minimum of 22. The 100, the font and the
    // wrap flag must stay the same in both methods, or long values get cut off.
    int heightForWidth(int w) const override
    {
        const QFontMetrics fm(valueStyle().font());
        const int text = fm.boundingRect(QRect(0, 0, std::max(40, w - 100 - _indent), 10000),
                               int(Qt::TextWordWrap), shown())
                             .height();
        return std::max(22, text + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &t = currentTheme();
        const TextStyle label { 13, 400, secondaryTextColorV2(t) };
        p.setFont(label.font());
        p.setPen(label.color);
        p.drawText(QRect(_indent, 2, 100, height() - 2), int(Qt::AlignLeft | Qt::AlignTop), _label);
        const TextStyle v = valueStyle();
        p.setFont(v.font());
        p.setPen(v.color);
        p.drawText(
            QRect(_indent + 100, 2, width() - 100 - _indent, height() - 2), int(Qt::TextWordWrap), shown());
        if (showsFocusRing()) {
            // The pen is 2 wide and centred on its line, so the rectangle is inset by 1 to keep
            // the whole stroke inside the widget.
            p.setPen(QPen(t.color(ColorRole::FocusRingV2), 2));
            p.drawRect(rect().adjusted(1, 1, -1, -1));
        }
    }

private:
    // Both the measuring and the painting use this string, so a hint that wraps is counted in the
    // height.
    QString shown() const { return _hint.isEmpty() ? _value : _value + QLatin1Char(' ') + _hint; }
    static TextStyle valueStyle() { return { 13, 500, primaryTextColorV2(currentTheme()) }; }
    QString _label;
    QString _value;
    QString _hint;
    int _indent;
};

// A soft box stating one field's verdict.
class VerdictBox : public QWidget {
public:
    VerdictBox(bool good, QString mark, QStringList lines)
        : _good(good)
        , _mark(std::move(mark))
        , _lines(std::move(lines))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // One row of 20 for the mark and one for each line, plus 6 above and below: two lines give
        // 72, three give 92. The size is set once, as the lines don't change afterwards.
        setFixedHeight(12 + 20 * int(_lines.size() + 1));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A failed verdict takes the fair colour, not the poor one.
        const QColor c = _good ? AutoLogStyle::good() : AutoLogStyle::fair();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(path, AutoLogStyle::soft(c, 0.10));
        const TextStyle head { 13, 600, c };
        p.setFont(head.font());
        p.setPen(c);
        p.drawText(QRect(10, 6, width() - 20, 20), int(Qt::AlignLeft | Qt::AlignVCenter), _mark);
        const TextStyle line { 12, 400, primaryTextColorV2(currentTheme()) };
        p.setFont(line.font());
        p.setPen(line.color);
        const QFontMetrics fm(line.font());
        // Each line has exactly one row of 20 in the fixed height, so long text is elided rather
        // than wrapped.
        for (int i = 0; i < _lines.size(); ++i)
            p.drawText(QRect(10, 26 + 20 * i, width() - 20, 20), int(Qt::AlignLeft | Qt::AlignVCenter),
                fm.elidedText(_lines[i], Qt::ElideRight, width() - 20));
    }

private:
    bool _good;
    QString _mark;
    QStringList _lines;
};

class ScoreBadge : public QLabel {
public:
    // The text is rounded to one decimal but the colour comes from the unrounded score: 79.96
    // reads "80.0%" and still has the fair colour, because the good one starts at 80.
    explicit ScoreBadge(double score)
        : QLabel(QString::number(score, 'f', 1) + QStringLiteral("%"))
        , _color(AutoLogStyle::scoreColor(score))
    {
        setObjectName(QStringLiteral("auto_log_score_badge"));
        const TextStyle s { 13, 600, _color };
        setFont(s.font());
        setContentsMargins(10, 3, 10, 3);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, _color);
        setPalette(pal);
    }
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(path, AutoLogStyle::soft(_color, 0.15));
        // The painter must be closed before QLabel paints, since a widget can have only one active
        // painter. The background goes first so that the text lands on top of it.
        p.end();
        QLabel::paintEvent(e);
    }

private:
    QColor _color;
};

// Reads the page colour from the theme on every paint, so it keeps no colour of its own that could
// go stale.
class PageBackground : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), pageBgColorV2(currentTheme()));
    }
};

// Puts a field name in front of its verdict box. The name column is fixed at 56 so that the boxes
// of successive rows line up, and the name sits at the top because the boxes are several lines
// high.
QWidget *row(const QString &label, QWidget *box)
{
    auto *w = new QWidget;
    auto *line = new QHBoxLayout(w);
    line->setContentsMargins(0, 0, 0, 0);
    auto *l = themedLabel(label, textStyleOf(TextRole::BodySmall, 13), roleColor(ColorRole::SecondaryTextV2));
    l->setFixedWidth(56);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->addWidget(l);
    line->addWidget(box, 1);
    return w;
}

} // namespace

AutoBillLogDetailPage::AutoBillLogDetailPage(qint64 billId, Json log, QWidget *parent)
    : QWidget(parent)
    , _billId(billId)
    , _log(std::move(log))
{
    setObjectName(QStringLiteral("auto_bill_log_detail_page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<AutoBillLogDetailPage> self = this;
    SimpleBarActionOptions copy;
    copy.title = QStringLiteral("复制");
    copy.tooltips = QStringLiteral("复制");
    copy.semanticsIdentifier = QStringLiteral("auto_log_detail_copy");
    BuildAppBarOptions bar;
    bar.withDivider = true;
    bar.actions = { DVAppBar::buildSimpleBarAction(
        [self] {
            if (self)
                self->copySummary();
        },
        copy, this) };
    column->addWidget(buildAppBar(QStringLiteral("日志详情"), bar, this));

    // rebuild() selects these pages by number, so the order in which they are added matters: 0 is
    // the spinner, 1 the missing-bill text, 2 the scroll area. The first one added is current
    // until then.
    _stack = new QStackedWidget(this);
    auto *loading = new PageBackground;
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ActivityIndicator(10), 0, Qt::AlignCenter);
    _stack->addWidget(loading);
    auto *missing = new PageBackground;
    auto *missingColumn = new QVBoxLayout(missing);
    auto *missingText = themedLabel(QStringLiteral("账单数据不存在"), textStyleOf(TextRole::BodyMedium),
        roleColor(ColorRole::SecondaryTextV2));
    missingText->setObjectName(QStringLiteral("auto_log_detail_missing"));
    missingColumn->addWidget(missingText, 0, Qt::AlignCenter);
    _stack->addWidget(missing);
    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("auto_log_detail_scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _stack->addWidget(_scroll);
    column->addWidget(_stack, 1);
    // The backgrounds, cards, rows and verdict boxes look up theme colours while painting, so a
    // repaint is requested instead of a rebuild.
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, [this] { update(); });

    // Loading starts from the event loop, after the constructor has finished. With this as the
    // context object, the timer is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            fireAndForget(self->load(), "AutoBillLogDetailPage.load");
    });
}

QCoro::Task<> AutoBillLogDetailPage::load()
{
    QPointer<AutoBillLogDetailPage> self = this;
    auto find = AutoRecordService::findBill(_billId);
    std::optional<Bill> bill = co_await std::move(find);
    // The page may have been closed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    _bill = std::move(bill);
    // The score needs the log alone and is computed even when the bill wasn't found. Bill, score
    // and flag must all be set before rebuild(), which reads the three of them.
    _match = MatchScoreCalculator::calculateMatchScore(_log);
    _loading = false;
    rebuild();
}

QString AutoBillLogDetailPage::typeLabel(int type)
{
    switch (type) {
    case 0:
        return QStringLiteral("支出");
    case 1:
        return QStringLiteral("收入");
    case 2:
        return QStringLiteral("转账");
    case 3:
        return QStringLiteral("还款");
    case 4:
        return QStringLiteral("报销");
    default:
        // An unlisted type shows its number, so 9 gives "9".
        return QString::number(type);
    }
}

// Takes either an object or a string holding one as JSON. No value and an empty list mean
// different things to rebuild(): the first makes it show the raw text, the second makes it leave
// out the card.
std::optional<std::vector<AutoBillLogDetailPage::StageRow>> AutoBillLogDetailPage::stageRows(
    const Json &times)
{
    Json object = times;
    if (times.is_string())
        object = parseJsonOrDiscarded(fromStd(times.get<std::string>()));
    if (!object.is_object())
        return std::nullopt;
    // The table fixes the order, names and indentation of the rows, whatever the order in the log.
    // With {"analyze_ai": 820, "total": 1200, "x": 5} the result is total 1200, then analyze_ai
    // 820 indented, and x is dropped.
    static const struct {
        const char *key;
        const char *label;
        bool indented;
    } kStages[] = { { "total", "总耗时", false }, { "analyze", "文本分析", false },
        { "analyze_ai", "AI 调用", true }, { "analyze_other", "其他操作", true },
        { "category", "分类加载", false }, { "validate", "参数校验", false },
        { "finalConfirm", "最终确认", false }, { "resultBuild", "结果构建", false } };
    std::vector<StageRow> rows;
    for (const auto &s : kStages) {
        if (!object.contains(s.key))
            continue;
        const auto ms = MatchScoreCalculator::numberOf(object[s.key]);
        // A duration that numberOf() can't read becomes 0 rather than losing its row, and
        // fractions are cut off: 12.9 gives 12.
        rows.push_back({ QString::fromUtf8(s.label), ms ? qint64(*ms) : 0, s.indented });
    }
    return rows;
}

void AutoBillLogDetailPage::rebuild()
{
    if (_loading) {
        _stack->setCurrentIndex(0);
        return;
    }
    // Without a bill the missing page is shown, even if the log could be scored.
    if (!_bill) {
        _stack->setCurrentIndex(1);
        return;
    }
    auto *content = new PageBackground;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AutoLogStyle::kMargin, AutoLogStyle::kMargin, AutoLogStyle::kMargin, 0);
    column->setSpacing(AutoLogStyle::kGap);
    const Bill &bill = *_bill;

    if (_match) {
        auto *card = new DetailCard(QStringLiteral("匹配度分析"), new ScoreBadge(_match->overallScore));
        card->setObjectName(QStringLiteral("auto_log_match_card"));
        // The key is checked first because _log isn't const here, and operator[] would add a null
        // entry for an absent key.
        const std::optional<double> savedAmount = _log.contains("finalAmount")
            ? MatchScoreCalculator::numberOf(_log["finalAmount"])
            : std::nullopt;
        // The log's own final values go before the bill's in this card, as the match flags also
        // come from the log. A finalAmount of 35.5 is shown as saved even if the bill holds 40.
        const double saved = savedAmount.value_or(bill.money);
        const std::optional<QString> savedCategory
            = textAt(_log, "finalCategoryName") ? textAt(_log, "finalCategoryName") : bill.catename;
        // The bill's account name is the fallback only for a positive assetid. Otherwise there is
        // no saved account, and the row is left out below.
        const std::optional<QString> savedAsset = textAt(_log, "finalFirstAssetName")
            ? textAt(_log, "finalFirstAssetName")
            : (bill.assetid > 0 ? bill.fromact : std::nullopt);
        const std::optional<Json> data = recognitionDataOf(_log);
        std::optional<double> recAmount;
        std::optional<QString> recCategory, recAsset, recRemark;
        if (data) {
            recAmount
                = data->contains("amount") ? MatchScoreCalculator::numberOf((*data)["amount"]) : std::nullopt;
            recCategory = recognizedCategoryNameFromData(*data);
            recAsset = textAt(*data, "firstAsset_name");
            recRemark = textAt(*data, "remark");
        }
        const QString none = QStringLiteral("(无)");
        auto verdict
            = [](bool ok) { return ok ? S::auto_log_verdict_match() : S::auto_log_verdict_edited(); };
        // The amount row depends on a recognised value, whereas the category and asset rows depend
        // on a saved one and show the placeholder when nothing was recognised.
        if (recAmount)
            card->rows()->addWidget(row(QStringLiteral("金额"),
                new VerdictBox(_match->amountMatch, verdict(_match->amountMatch),
                    { QStringLiteral("识别: ") + money2(*recAmount),
                        QStringLiteral("保存: ") + money2(saved) })));
        if (savedCategory)
            card->rows()->addWidget(row(QStringLiteral("分类"),
                new VerdictBox(_match->categoryMatch, verdict(_match->categoryMatch),
                    { QStringLiteral("识别: ") + recCategory.value_or(none),
                        QStringLiteral("保存: ") + *savedCategory })));
        if (savedAsset)
            card->rows()->addWidget(row(QStringLiteral("资产"),
                new VerdictBox(_match->assetMatch, verdict(_match->assetMatch),
                    { QStringLiteral("识别: ") + recAsset.value_or(none),
                        QStringLiteral("保存: ") + *savedAsset })));
        // The limit is inclusive and tested before rounding: 0.8 gets the tick, while 0.796 gets
        // "≈" although the line below rounds it to 80%.
        const bool similar = _match->remarkSimilarity >= 0.8;
        QStringList remarkLines { QStringLiteral("相似度: ")
            + QString::number(qRound(_match->remarkSimilarity * 100)) + QStringLiteral("%") };
        if (recRemark && !recRemark->isEmpty())
            remarkLines << QStringLiteral("AI: ") + *recRemark;
        // The remark has no fallback to the bill: an absent or empty finalRemark shows the
        // placeholder.
        const auto finalRemark = textAt(_log, "finalRemark");
        remarkLines << QStringLiteral("保存: ")
                + (finalRemark && !finalRemark->isEmpty() ? *finalRemark : none);
        card->rows()->addWidget(row(QStringLiteral("备注"),
            new VerdictBox(similar, similar ? QStringLiteral("✓") : QStringLiteral("≈"), remarkLines)));
        column->addWidget(card);
    }

    auto *basics = new DetailCard(QStringLiteral("基础信息"));
    basics->rows()->addWidget(new InfoRow(
        QStringLiteral("账单 ID"), QString::number(_billId), QString(), QStringLiteral("auto_log_bill_id")));
    // Any mode other than "ai", a missing one included, is labelled as local recognition.
    basics->rows()->addWidget(new InfoRow(QStringLiteral("匹配模式"),
        textAt(_log, "matchingMode") == QStringLiteral("ai") ? QStringLiteral("AI 识别")
                                                             : QStringLiteral("本地识别"),
        QString(), QStringLiteral("auto_log_mode")));
    if (const auto error = textAt(_log, "errorMessage"); error && !error->isEmpty())
        basics->rows()->addWidget(
            new InfoRow(QStringLiteral("降级原因"), *error, QString(), QStringLiteral("auto_log_error")));
    if (const auto request = textAt(_log, "requestId"))
        basics->rows()->addWidget(new InfoRow(QStringLiteral("AI RequestID"), *request,
            QStringLiteral("(点击复制)"), QStringLiteral("auto_log_request_id")));
    column->addWidget(basics);

    if (_log.contains("times") && !_log["times"].is_null()) {
        const auto stages = stageRows(_log["times"]);
        // The value isn't an object, so it is shown unlabelled: a string as it stands, anything
        // else as JSON text.
        if (!stages) {
            auto *card = new DetailCard(QStringLiteral("耗时统计"));
            const Json &raw = _log["times"];
            card->rows()->addWidget(
                themedLabel(raw.is_string() ? fromStd(raw.get<std::string>()) : dumpJsonText(raw),
                    textStyleOf(TextRole::BodySmall, 12), roleColor(ColorRole::PrimaryTextV2)));
            column->addWidget(card);
        } else if (!stages->empty()) {
            auto *card = new DetailCard(QStringLiteral("耗时统计（ms）"));
            card->setObjectName(QStringLiteral("auto_log_times_card"));
            // Sub-stages are set off twice, by the branch mark in the label and by an indent of
            // 16, which also narrows their value column.
            for (const StageRow &s : *stages)
                card->rows()->addWidget(new InfoRow(s.indented ? QStringLiteral("  └ ") + s.label : s.label,
                    QString::number(s.ms) + QStringLiteral(" ms"), QString(),
                    QStringLiteral("auto_log_stage"), s.indented ? 16 : 0));
            column->addWidget(card);
        }
    }

    auto *saved = new DetailCard(QStringLiteral("最终保存的账单"));
    auto orDash
        = [](const std::optional<QString> &t) { return t && !t->isEmpty() ? *t : QStringLiteral("-"); };
    // The second account is shown for transfers and credit repayments; other types get a dash
    // there even if targetact is set.
    const bool transfer = bill.type == Bill::Transfer || bill.type == Bill::CreditRepay;
    // The name in the attached category record goes before the one stored on the bill itself.
    const std::optional<QString> categoryName
        = bill.category && bill.category->name ? bill.category->name : bill.catename;
    saved->rows()->addWidget(new InfoRow(
        QStringLiteral("金额"), money2(bill.money), QString(), QStringLiteral("auto_log_bill_amount")));
    saved->rows()->addWidget(new InfoRow(
        QStringLiteral("分类"), orDash(categoryName), QString(), QStringLiteral("auto_log_bill_category")));
    saved->rows()->addWidget(new InfoRow(
        QStringLiteral("资产1"), orDash(bill.fromact), QString(), QStringLiteral("auto_log_bill_asset1")));
    saved->rows()->addWidget(new InfoRow(QStringLiteral("资产2"),
        orDash(transfer ? bill.targetact : std::nullopt), QString(), QStringLiteral("auto_log_bill_asset2")));
    saved->rows()->addWidget(new InfoRow(
        QStringLiteral("备注"), orDash(bill.remark), QString(), QStringLiteral("auto_log_bill_remark")));
    saved->rows()->addWidget(new InfoRow(
        QStringLiteral("类型"), typeLabel(bill.type), QString(), QStringLiteral("auto_log_bill_type")));
    // The bill's time is in seconds since the epoch and is shown in local time.
    saved->rows()->addWidget(new InfoRow(QStringLiteral("时间"),
        QDateTime::fromSecsSinceEpoch(bill.time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString(),
        QStringLiteral("auto_log_bill_time")));
    column->addWidget(saved);
    column->addSpacing(64);
    // The stretch takes up the spare height, so a short page keeps its cards at the top.
    column->addStretch(1);
    // takeWidget() hands the old content back to the caller, who must then delete it. Calling
    // setWidget() alone would destroy it at once, while deleteLater() waits for the event loop. On
    // the first build there is nothing to remove.
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(content);
    if (old)
        old->deleteLater();
    _stack->setCurrentIndex(2);
}

QString AutoBillLogDetailPage::summary() const
{
    QStringList lines { QStringLiteral("=== 日志详情 ==="),
        QStringLiteral("账单 ID: ") + QString::number(_billId),
        QStringLiteral("日志 ID: ") + textAt(_log, "id").value_or(QString()), QString() };
    if (_match) {
        auto mark = [](bool ok) { return ok ? QStringLiteral("✓") : QStringLiteral("✗"); };
        lines << QStringLiteral("=== 匹配度 ===")
              << QStringLiteral("总体匹配度: ") + QString::number(_match->overallScore, 'f', 1)
                + QStringLiteral("%")
              << QStringLiteral("金额匹配: ") + mark(_match->amountMatch)
              << QStringLiteral("分类匹配: ") + mark(_match->categoryMatch)
              << QStringLiteral("资产匹配: ") + mark(_match->assetMatch)
              << QStringLiteral("备注相似度: ") + QString::number(_match->remarkSimilarity * 100, 'f', 1)
                + QStringLiteral("%")
              << QString();
    }
    if (_log.contains("times") && !_log["times"].is_null()) {
        // The timings are copied unprocessed, so stages that stageRows() would drop are still in
        // the text.
        const Json &raw = _log["times"];
        lines << QStringLiteral("=== 耗时统计(times) ===")
              << (raw.is_string() ? fromStd(raw.get<std::string>()) : dumpJsonText(raw)) << QString();
    }
    return lines.join(QLatin1Char('\n'));
}

void AutoBillLogDetailPage::copySummary()
{
    copyToClipboard(summary(), QStringLiteral("已复制"));
    toast(S::auto_bill_log_copied());
}
