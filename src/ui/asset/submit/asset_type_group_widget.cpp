#include "ui/asset/submit/asset_type_group_widget.h"

#include "ui/base/icon_pixmap_cache.h"
#include "ui/theme/theme_state.h"
#include "utils/device_utils.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr int kTypePad = 12;
constexpr int kTypeTitle = 36;
constexpr int kTypeIcon = 34;
constexpr double kTypeCorner = 12;
} // namespace

AssetTypeGroupWidget::AssetTypeGroupWidget(AssetTypeGroup typeGroup,
    std::function<void(const AssetType &)> onChooseType, QColor groupBackground, QWidget *parent)
    : QWidget(parent)
    , _group(std::move(typeGroup))
    , _onChoose(std::move(onChooseType))
    , _background(groupBackground)
{
    setObjectName(QStringLiteral("asset_type_group"));
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

int AssetTypeGroupWidget::columnCount(bool chinese)
{
    return chinese ? 5 : 4;
}

double AssetTypeGroupWidget::childAspectRatio(bool chinese)
{
    return chinese ? 1.0 : 1.5;
}

QString AssetTypeGroupWidget::cellName(const AssetType &type)
{
    return type.name && !type.name->isEmpty() ? *type.name : QStringLiteral("Error");
}

bool AssetTypeGroupWidget::chinese() const
{
    return DeviceUtils::languageIsChinese();
}

QRect AssetTypeGroupWidget::cellRect(int index) const
{
    const int columns = columnCount(chinese());
    const double w = double(std::max(1, width() - 2 * kTypePad)) / columns;
    const double h = w / childAspectRatio(chinese());
    return QRectF(kTypePad + (index % columns) * w, kTypeTitle + (index / columns) * h, w, h).toRect();
}

int AssetTypeGroupWidget::heightForWidth(int width) const
{
    const int columns = columnCount(chinese());
    const double w = double(std::max(1, width - 2 * kTypePad)) / columns;
    const int rows = (int(types().size()) + columns - 1) / columns;
    return kTypeTitle + int(std::ceil(rows * w / childAspectRatio(chinese()))) + kTypePad;
}

QSize AssetTypeGroupWidget::sizeHint() const
{
    const int w = width() > 0 ? width() : 400;
    return { w, heightForWidth(w) };
}

void AssetTypeGroupWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    p.setPen(Qt::NoPen);
    p.setBrush(_background.isValid() ? _background : theme.color(ColorRole::Card));
    p.drawRoundedRect(QRectF(rect()), kTypeCorner, kTypeCorner);
    TextStyle title = theme.text(TextRole::BodyMedium);
    title.weight = 700;
    p.setFont(title.font());
    p.setPen(title.color);
    p.drawText(QRect(kTypePad, 0, width() - 2 * kTypePad, kTypeTitle), Qt::AlignLeft | Qt::AlignVCenter,
        _group.title);
    const TextStyle &small = theme.text(TextRole::BodySmall);
    const QFontMetrics fm(small.font());
    const QList<AssetType> list = types();
    for (int i = 0; i < list.size(); ++i) {
        const QRect cell = cellRect(i);
        const QRectF icon(cell.center().x() - kTypeIcon / 2.0, cell.top() + 4, kTypeIcon, kTypeIcon);
        const QImage img = IconPixmapCache::instance().icon(
            list[i].icon.value_or(QString()), (icon.size() * devicePixelRatioF()).toSize());
        if (!img.isNull())
            p.drawImage(icon, img);
        p.setFont(small.font());
        p.setPen(small.color);
        p.drawText(QRect(cell.left(), int(icon.bottom()) + 2, cell.width(), fm.height()), Qt::AlignCenter,
            fm.elidedText(cellName(list[i]), Qt::ElideRight, cell.width()));
    }
}

void AssetTypeGroupWidget::mouseReleaseEvent(QMouseEvent *e)
{
    const QList<AssetType> list = types();
    for (int i = 0; i < list.size(); ++i)
        if (cellRect(i).contains(e->position().toPoint()) && _onChoose) {
            _onChoose(list[i]);
            return;
        }
}
