/*
 * Draws the ring of a tag group's tags with the total in its centre and the switches for type and
 * labels below. The setters store a choice and call rebuild(), which drops the old body and builds
 * a new one from the list. The list is held by reference and read again on each rebuild, so it
 * must outlive this widget. Without a tag group, a type to show or any slices, the widget hides
 * itself.
 */
#include "ui/statistics/category/single_stat_tag_pie_chart.h"

#include "currency/currency_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/ui_base.h"
#include "ui/v2/dv_chart/dv_pie_chart.h"
#include "ui/widget/switch_button.h"
#include "utils/date_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SingleStatTagPieChart::SingleStatTagPieChart(
    SingleStatFilter filter, const BillListCore &list, QWidget *parent)
    : QWidget(parent)
    , _filter(std::move(filter))
    , _list(list)
{
    setObjectName(QStringLiteral("single_stat_tag_pie"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Any value other than 0 counts as 1. This is a request: rebuild() passes it through
// pieShowType(), whose answer replaces it.
void SingleStatTagPieChart::setType(int type)
{
    _type = type == 0 ? 0 : 1;
    rebuild();
}

void SingleStatTagPieChart::setMoneyLabels(bool money)
{
    _moneyLabels = money;
    rebuild();
}

void SingleStatTagPieChart::rebuild()
{
    // Deletion is deferred because rebuild() can run from the callback of a switch that is a child
    // of this body. Deleting it at once would destroy the switch while its handler is still
    // running.
    if (_body)
        _body->deleteLater();
    // Both switches belong to the old body, so their pointers are cleared with it. They stay null
    // if the method returns early, and the type switch also stays null when the rules offer no
    // choice.
    _body = nullptr;
    _typeSwitch = nullptr;
    _labelSwitch = nullptr;
    _slices.clear();
    const TagGroupFilter *group = _filter.tagGroup();
    const auto show = group ? SingleStatChartRules::pieShowType(_list, _type) : std::nullopt;
    if (!show) {
        setVisible(false);
        return;
    }
    // The type chosen by the rules is stored before use, so the slices, the centre total and the
    // selected switch side agree.
    _type = show->type;
    _slices = SingleStatChartRules::tagSlices(group->group, _list, _type, _moneyLabels);
    if (_slices.isEmpty()) {
        setVisible(false);
        return;
    }
    setVisible(true);
    _body = new QWidget(this);
    layout()->addWidget(_body);
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    std::vector<DVPieData> data;
    for (const SingleStatTagSlice &s : std::as_const(_slices))
        data.push_back({ s.value, s.color, s.label, QString() });
    // The centre shows the list's own total for the type; it is not summed from the slices.
    const double total = _type == 1 ? _list.totalIncome() : _list.totalSpend();
    auto *center = new QWidget;
    auto *cc = new QVBoxLayout(center);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->setSpacing(2);
    auto *caption = new QLabel(S::total(), center);
    QFont small = currentTheme().font(TextRole::BodySmall);
    small.setPixelSize(12);
    caption->setFont(small);
    caption->setAlignment(Qt::AlignCenter);
    auto *value = new QLabel(formatMoney(total), center);
    small.setBold(true);
    value->setFont(small);
    value->setAlignment(Qt::AlignCenter);
    value->setObjectName(QStringLiteral("single_stat_tag_pie_total"));
    cc->addWidget(caption);
    cc->addWidget(value);
    DVPieOptions options;
    const QWidget *w = window();
    options.strokeWidth = Responsive::isMobile(w ? QSizeF(w->size()) : QSizeF(1400, 800)) ? 60 : 40;
    options.sectorGap = 0.002;
    auto *pie = new DVPieChart(data, options, center, _body);
    pie->setMinimumHeight(220);
    column->addWidget(pie);

    auto *switches = new QHBoxLayout;
    switches->addStretch(1);
    if (show->showSwitch) {
        _typeSwitch = new SwitchButton(
            { S::spend(), S::income() }, _type != 0 ? 1 : 0,
            [this](int index) { setType(index == 1 ? 1 : 0); }, QStringLiteral("single_stat_tag_pie_type"),
            _body);
        switches->addWidget(_typeSwitch);
        switches->addSpacing(12);
    }
    const QString sign
        = CurrencyHelper::isMultiCurrencyOpen() ? CurrencyHelper::getBaseCurrencySign() : QStringLiteral("¥");
    // The callback ignores the index and flips the current flag; the rebuild then creates a new
    // switch with the matching side selected.
    _labelSwitch = new SwitchButton(
        { QStringLiteral(" % "), QStringLiteral(" ") + sign + QStringLiteral(" ") }, _moneyLabels ? 1 : 0,
        [this](int) { setMoneyLabels(!_moneyLabels); }, QStringLiteral("single_stat_tag_pie_label"), _body);
    switches->addWidget(_labelSwitch);
    switches->addStretch(1);
    column->addLayout(switches);
}
