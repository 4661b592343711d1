#include "ui/main/data_upgrade_window.h"

#include "core/database/db_upgrade_progress.h"
#include "generated/l10n/s/app.h"
#include "generated/l10n/s/data.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/option_row_styles.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

DataUpgradeWindow::DataUpgradeWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("data_upgrade_window"));
    setWindowTitle(S::app_name());
    _title = themedLabel(
        S::data_upgrade_title(), textStyleOf(TextRole::TitleLarge), roleColor(ColorRole::StrongTextV2), this);
    _title->setObjectName(QStringLiteral("data_upgrade_title"));
    _title->setAlignment(Qt::AlignCenter);
    _step = themedLabel(
        QString(), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::SecondaryTextV2), this);
    _step->setObjectName(QStringLiteral("data_upgrade_step"));
    _step->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(_title);
    column->addWidget(_step);
    column->addStretch(1);
    connect(&DbUpgradeProgress::instance(), &DbUpgradeProgress::changed, this, &DataUpgradeWindow::refresh);
    refresh();
}

void DataUpgradeWindow::refresh()
{
    // Past the last step the last text stays until the main window is up.
    const DbUpgradeProgress &p = DbUpgradeProgress::instance();
    if (p.active())
        _step->setText(S::data_upgrade_step(p.step(), p.steps()));
}

void DataUpgradeWindow::handOver()
{
    _handedOver = true;
    close();
}

void DataUpgradeWindow::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), themeColor(ColorRole::PageBgV2));
}

void DataUpgradeWindow::closeEvent(QCloseEvent *e)
{
    e->accept();
    if (!_handedOver)
        QCoreApplication::quit();
}
