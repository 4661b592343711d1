/*
 * Draws a ring chart of the members' shares with tappable member rows under it. The statistics are
 * fixed at construction; what changes is the side, which `setType`, called from the switch, stores
 * before it runs `rebuild`. That empties the body layout and creates the header, chart, switch and
 * rows anew, so a pointer from `chart()` holds only until the next change of side. A tap on a row
 * reports the member and the side to the caller's callback.
 */
#include "ui/statistics/pie/member_pie_chart_wrapper.h"

#include "core/statistics/stat_ranking_rules.h"
#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/ui_base.h"
#include "ui/statistics/controls/common_stat_header_widget.h"
#include "ui/statistics/pie/category_pie_chart_wrapper.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/dv_chart/dv_pie_chart.h"
#include "ui/widget/option_row_styles.h"
#include "ui/widget/switch_button.h"
#include "utils/date_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace member_pie {
class CardFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintCardBg(p, QRectF(rect()), buildCardBg(currentTheme()));
    }
};

// One member: the name, the amount and an arrow.
class MemberRow : public DVTappable {
public:
    MemberRow(const QString &name, const QString &amount, QWidget *parent)
        : DVTappable(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(name + QStringLiteral("，") + amount);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->addWidget(
            themedLabel(name, textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyMedium), this),
            1);
        auto *value = themedLabel(
            amount, textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyMedium), this);
        value->setObjectName(QStringLiteral("stat_member_amount"));
        row->addWidget(value);
        row->addWidget(buildArrowIndicator(this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Tinted only while pressed or focused; at rest the card behind shows through.
        if (!isDown() && !hasFocus())
            return;
        QPainter p(this);
        QColor ink = currentTheme().color(ColorRole::Hint);
        ink.setAlphaF(0.08);
        p.fillRect(rect(), ink);
    }
};
} // namespace member_pie

MemberPieChartWrapper::MemberPieChartWrapper(
    TimeRangeStatistics statistics, std::function<void(const MemberStat &, int)> onMemberTap, QWidget *parent)
    : QWidget(parent)
    , _statistics(std::move(statistics))
    , _onMemberTap(std::move(onMemberTap))
{
    setObjectName(QStringLiteral("stat_member_pie_card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0);
    _body = new member_pie::CardFrame(this);
    outer->addWidget(_body);
    _bodyLayout = new QVBoxLayout(_body);
    _bodyLayout->setContentsMargins(0, 16, 0, 8);
    _bodyLayout->setSpacing(0);
    rebuild();
}

TextStyle MemberPieChartWrapper::getPieChartOutsideLabelStyle(const AppTheme &theme)
{
    TextStyle style = theme.text(TextRole::BodyLarge);
    style.size = 10;
    style.color = textRoleColor(TextRole::BodyLarge)(theme);
    // Forces the label opaque whatever alpha the role's colour has in this theme.
    style.color.setAlpha(255);
    return style;
}

void MemberPieChartWrapper::setType(int type)
{
    // Choosing the current side again keeps the widgets; a rebuild would replace chart, switch and
    // rows for the same result.
    if (type == _type)
        return;
    _type = type;
    rebuild();
}

QStringList MemberPieChartWrapper::rowAmounts() const
{
    QStringList out;
    // Finds the labels by the name `MemberRow` gives them, so the two strings must match. Rows of
    // an earlier side are not found, as `rebuild` detaches them from the body.
    for (QLabel *l : _body->findChildren<QLabel *>(QStringLiteral("stat_member_amount")))
        out << l->text();
    return out;
}

void MemberPieChartWrapper::rebuild()
{
    while (QLayoutItem *item = _bodyLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The switch that asked for this may still be on the stack.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // `takeAt` hands over the layout item but does not delete its widget, so each is released
        // separately; spacings have no widget.
        delete item;
    }
    // Missing member stats count as an empty list: the header, chart and switch still appear,
    // without rows.
    const std::vector<MemberStat> members = _statistics.memberStats.value_or(std::vector<MemberStat> {});
    const double total = _type == 1 ? _statistics.statSet.totalIncome() : _statistics.statSet.totalSpend();
    _bodyLayout->addWidget(new CommonStatHeaderWidget(S::title_member_stat(), true, 14, _body));
    _bodyLayout->addSpacing(16);

    std::vector<DVPieData> data;
    for (const StatPieSlice &s : StatPieRules::memberSlices(members, _type, total))
        data.push_back({ s.value, s.color, s.name, s.shareText });
    DVPieOptions options;
    options.strokeWidth = 30;
    options.sectorGap = 0;
    options.cornerRadius = 0;
    // The chart starts without a parent; the ratio box below adopts it, so it goes away with the
    // box on the next rebuild.
    _chart = new DVPieChart(std::move(data), options);
    _chart->setObjectName(QStringLiteral("stat_member_pie"));
    // During construction the card may have no parent and be its own window; the ratio then comes
    // from 1280 x 800 until a later rebuild finds another window.
    const QWidget *top = window();
    _bodyLayout->addWidget(new StatChartRatioBox(
        _chart, getChartRatio(top && top != this ? QSizeF(top->size()) : QSizeF(1280, 800)), _body));
    _bodyLayout->addSpacing(16);

    _switch = new SwitchButton(
        { S::spend(), S::income() }, _type, [this](int index) { setType(index); },
        QStringLiteral("stat_member_pie_type"), _body);
    _bodyLayout->addWidget(_switch, 0, Qt::AlignHCenter);
    _bodyLayout->addSpacing(16);

    const QString sign = CurrencyHelper::getCommonCurrencySign();
    // Members get their rows in the order of the stats, those with an amount of zero too.
    for (const MemberStat &m : members) {
        auto *row = new member_pie::MemberRow(
            m.userName.value_or(QString()), formatMoney(m.getValue(_type), -1, sign), _body);
        row->setObjectName(QStringLiteral("stat_member_row"));
        const int type = _type;
        // The member and the side are captured by copy, since the `members` list ends with this
        // method while the row lives on. The callback may be empty, and the tap then does nothing.
        row->setOnTap([this, m, type] {
            if (_onMemberTap)
                _onMemberTap(m, type);
        });
        _bodyLayout->addWidget(row);
    }
}
