/*
 * Shows the value at the end of a credit-limit row and draws the small icon of an account type.
 * The limit widget builds its labels once, and after that setValues() fills them and decides by
 * visibility which state is seen, which texts() then reads back. The icon widget keeps a path and
 * a name and paints from them on each repaint, falling back from picture to letter.
 */
#include "ui/asset/submit/set_credit_limit_widget.h"

#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/option_row_styles.h"
#include "utils/date_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

SetCreditLimitWidget::SetCreditLimitWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("set_credit_limit"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _amount = themedLabel(
        QString(), textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyMedium), this);
    _amount->setObjectName(QStringLiteral("set_credit_limit_amount"));
    row->addWidget(_amount);
    auto *share = new QVBoxLayout;
    share->setContentsMargins(0, 0, 0, 0);
    share->setSpacing(0);
    _shareName = themedLabel(
        QString(), textStyleOf(TextRole::BodyMedium), textRoleColor(TextRole::BodyMedium), this);
    _shareName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _shareLimit = themedLabel(
        QString(), textStyleOf(TextRole::BodySmall, 12), textRoleColor(TextRole::BodySmall), this);
    _shareLimit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    share->addWidget(_shareName);
    share->addWidget(_shareLimit);
    row->addLayout(share);
    _notSet = themedLabel(
        S::common_not_set(), textStyleOf(TextRole::BodyMedium), roleColor(ColorRole::Hint), this);
    row->addWidget(_notSet);
    // Starts in the "not set" state, so the labels have a defined visibility before the form hands
    // over real values.
    setValues(std::nullopt, std::nullopt);
}

void SetCreditLimitWidget::setValues(std::optional<double> limitAmount, std::optional<Asset> shareCard)
{
    // A negative limit counts as no limit, while zero is a real one: 0 is shown as an amount, -1
    // leaves the amount hidden and, without a shared card, brings up the "not set" label.
    const bool own = limitAmount && *limitAmount >= 0;
    _amount->setVisible(own);
    if (own)
        _amount->setText(formatMoney(*limitAmount));
    _shareName->setVisible(shareCard.has_value());
    _shareLimit->setVisible(shareCard.has_value());
    if (shareCard) {
        _shareName->setText(shareCard->name);
        // A shared card without credit info or without a limit is shown with a limit of zero.
        const double limit = shareCard->creditInfo ? shareCard->creditInfo->limit.value_or(0) : 0;
        _shareLimit->setText(S::account_credit_limit() + QStringLiteral(": ") + formatMoney(limit));
    }
    _notSet->setVisible(!own && !shareCard);
}

QStringList SetCreditLimitWidget::texts() const
{
    QStringList out;
    // isHidden() tells whether setValues() hid the label itself; isVisible() would also be false
    // while a parent is not yet on screen, and the list would come out empty.
    for (QLabel *l : { _amount, _shareName, _shareLimit, _notSet })
        if (!l->isHidden())
            out << l->text();
    return out;
}

AssetFormIcon::AssetFormIcon(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("asset_type_icon"));
    setFixedSize(kSize, kSize);
}

void AssetFormIcon::setIcon(const QString &path, const QString &name)
{
    _path = path;
    _name = name;
    update();
}

void AssetFormIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    if (!_path.isEmpty()) {
        // The picture is requested in device pixels and drawn into the logical box, so it stays
        // sharp: at a ratio of 2 the 24-wide box asks for a 48 by 48 image. A null image falls
        // through to the letter below.
        const qreal dpr = devicePixelRatioF();
        const QImage img = IconPixmapCache::instance().icon(_path, (box.size() * dpr).toSize());
        if (!img.isNull()) {
            p.drawImage(box, img);
            return;
        }
    }
    const AppTheme &theme = currentTheme();
    p.setPen(Qt::NoPen);
    p.setBrush(subtleBgColorV2(theme));
    p.drawEllipse(box);
    p.setFont(theme.font(TextRole::BodySmall));
    p.setPen(theme.text(TextRole::BodySmall).color);
    p.drawText(box, Qt::AlignCenter, _name.left(1));
}
