#include "ui/import/import_widgets.h"

#include "core/config/server_host_config.h"
#include "ui/import/import_styles.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ImportCard::ImportCard(QWidget *parent)
    : QWidget(parent)
{
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

void ImportCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentTheme().color(ColorRole::Card));
    p.drawRoundedRect(QRectF(rect()), ImportStyles::kCardRadius, ImportStyles::kCardRadius);
}

QWidget *buildImportTipRow(
    const QString &imageName, const QString &title, const QString &message, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(
        ImportStyles::kRowPadding, ImportStyles::kTipGap, ImportStyles::kRowPadding, ImportStyles::kTipGap);
    h->setSpacing(ImportStyles::kTipGap);
    h->addWidget(new NetworkImageWrapper(ServerHostConfig::getResUrl(imageName), ImportStyles::kTipIcon,
                     ImportStyles::kTipIcon, BoxFit::contain, row),
        0, Qt::AlignTop);
    auto *column = new QVBoxLayout();
    column->setSpacing(2);
    QLabel *t
        = themedLabel(title, textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyMedium), row);
    t->setWordWrap(true);
    column->addWidget(t);
    if (!message.isEmpty()) {
        QLabel *m
            = themedLabel(message, textStyleOf(TextRole::BodySmall), textRoleColor(TextRole::BodySmall), row);
        m->setWordWrap(true);
        column->addWidget(m);
    }
    h->addLayout(column, 1);
    return row;
}
