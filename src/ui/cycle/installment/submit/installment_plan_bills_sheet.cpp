/*
 * Builds the content of a sheet that lists the bills of one instalment plan under the plan's three
 * totals. The constructor does nearly all the work: it sets out the totals, has generatePlanBills
 * work out the bills, turns each bill into a row and gives the rows to the model behind the list.
 * The result is a snapshot, since nothing here reads the plan again, so a changed plan needs a new
 * sheet. Callers go through show, which resumes when the sheet has closed.
 */
#include "ui/cycle/installment/submit/installment_plan_bills_sheet.h"

#include "core/cycle/installment/installment_utils.h"
#include "generated/l10n/s.h"
#include "ui/base/ui_base.h"
#include "ui/billlist/bill_item_row.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/cycle/installment/bill_rows_model.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"
#include "utils/date_utils.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

InstallmentPlanBillsSheet::InstallmentPlanBillsSheet(Installment plan, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("installment_plan_bills_sheet"));
    setAccessibleName(S::installment_plan());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(6);
    auto *title = themedLabel(S::installment_plan(), textStyleOf(TextRole::TitleMedium, std::nullopt, 600),
        textRoleColor(TextRole::TitleMedium), this);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    // Exactly 120 periods gives no notice, 121 does. Without it _maxTips stays null, so callers of
    // maxTips() must expect null.
    if (plan.totalCount > 120) {
        _maxTips = themedLabel(S::installment_plan_max_tips(), textStyleOf(TextRole::BodySmall),
            roleColor(ColorRole::Hint), this);
        _maxTips->setObjectName(QStringLiteral("installment_plan_max_tips"));
        _maxTips->setAlignment(Qt::AlignHCenter);
        column->addWidget(_maxTips);
    }
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    column->addWidget(line);
    auto *totals = new QHBoxLayout();
    // The third total is derived: a principal of 1200 with a fee of 36 shows 1236. The order here
    // is also the index order of totalText: 0 is the principal, 1 the fee and 2 the sum.
    const QList<std::pair<QString, double>> cells { { S::installment_total_money(), plan.totalMoney },
        { S::installment_total_fee(), plan.totalFee },
        { S::installment_total_pay(), plan.totalMoney + plan.totalFee } };
    for (const auto &[caption, amount] : cells) {
        auto *cell = new QVBoxLayout();
        auto *value = themedLabel(formatMoney(amount), textStyleOf(TextRole::TitleMedium, std::nullopt, 700),
            textRoleColor(TextRole::TitleMedium), this);
        value->setAlignment(Qt::AlignHCenter);
        auto *label
            = themedLabel(caption, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), this);
        label->setAlignment(Qt::AlignHCenter);
        cell->addWidget(value);
        cell->addWidget(label);
        totals->addLayout(cell, 1);
        _totals << value;
    }
    column->addLayout(totals);

    _model = new BillRowsModel(this);
    QList<BillRowData> rows;
    // Read once before the loop so that all rows are compared with the same second; a bill due at
    // exactly this second no longer counts as ahead.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QList<Bill> bills = generatePlanBills(plan);
    for (int i = 0; i < bills.size(); ++i)
        rows << buildInstallmentPlanBillItemRow(bills.at(i), i, now < bills.at(i).time);
    _model->setRows(std::move(rows));
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("installment_plan_bills"));
    _list->setAccessibleName(S::installment_plan());
    _list->setModel(_model);
    // A view does not take ownership of its delegate, so the list is made its parent and frees it.
    _list->setItemDelegate(new BillListDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    column->addWidget(_list, 1);
}

// QList::value gives a null pointer for an index out of range, so such an index yields an empty
// string.
QString InstallmentPlanBillsSheet::totalText(int i) const
{
    return _totals.value(i) ? _totals.value(i)->text() : QString();
}

void InstallmentPlanBillsSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), currentTheme().color(ColorRole::PageBgV2));
}

QCoro::Task<> InstallmentPlanBillsSheet::show(QWidget *context, Installment plan)
{
    SheetOptions o;
    o.routeName = QStringLiteral("installment_plan_bills_sheet");
    auto shown = showSheet(context, new InstallmentPlanBillsSheet(std::move(plan)), o);
    co_await std::move(shown);
}
