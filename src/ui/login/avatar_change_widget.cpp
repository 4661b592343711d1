#include "ui/login/avatar_change_widget.h"

#include "ui/base/icon_pixmap_cache.h"

#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/image/network_image_cache.h"
#include "core/image/permission_helper.h"
#include "core/kv/kv.h"
#include "core/login/random_avatar_generator.h"
#include "generated/l10n/s.h"
#include "ui/base/dv_tappable.h"
#include "ui/navigator/named_routes.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/widget/image/image_decode.h"
#include "ui/widget/image/image_file_dialogs.h"
#include "ui/widget/image/upload_image_tips_sheet.h"
#include "utils/image_picker_helper.h"

#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace avatar_change_detail {
constexpr int kSize = 80;
constexpr qint64 kTipsIntervalMs = 864000000;

// A chip with one painted icon: refresh or camera.
class IconChip : public DVTappable {
public:
    IconChip(bool camera, QWidget *parent)
        : DVTappable(parent)
        , _camera(camera)
    {
        setFixedSize(20 + 32, 32);
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(pill, themeColor(ColorRole::SubtleBgV2));
        const QColor ink = themeColor(ColorRole::PrimaryTextV2);
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = QRectF(rect()).center();
        if (_camera) {
            p.drawRoundedRect(QRectF(c.x() - 8, c.y() - 5, 16, 11), 2, 2);
            p.drawEllipse(c + QPointF(0, 0.5), 3, 3);
            p.drawLine(c + QPointF(-3, -5), c + QPointF(-1.5, -7));
            p.drawLine(c + QPointF(-1.5, -7), c + QPointF(1.5, -7));
            p.drawLine(c + QPointF(1.5, -7), c + QPointF(3, -5));
        } else {
            p.drawArc(QRectF(c.x() - 7, c.y() - 7, 14, 14), 30 * 16, 300 * 16);
            p.drawLine(c + QPointF(6, -7), c + QPointF(6.2, -3.2));
            p.drawLine(c + QPointF(6.2, -3.2), c + QPointF(2.5, -3.5));
        }
    }

private:
    bool _camera;
};

// The question, a gap and the artist's credit; a tap on the credit opens the
// artist's page in the browser.
QWidget *randomConfirmContent()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QString question = S::random_avatar_change_tips();
    auto *message = new QLabel(question, box);
    message->setObjectName(QStringLiteral("dialog_v2_message"));
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(DVDialogV2::textAlignFor(question) | Qt::AlignVCenter);
    column->addWidget(message);

    auto *credit = new DVTappable(box);
    const QString name = DeploySettings::value(QStringLiteral("avatar_artist_name"));
    credit->setSemantics(QStringLiteral("random_avatar_credit"),
        S::random_avatar_change_author_prefix() + QLatin1Char(' ') + name
            + S::random_avatar_change_author_suffix());
    credit->setCursor(Qt::PointingHandCursor);
    auto *line = new QHBoxLayout(credit);
    line->setContentsMargins(0, 0, 0, 0);
    auto *text = new QLabel(credit);
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setText(S::random_avatar_change_author_prefix().toHtmlEscaped() + QLatin1Char(' ')
        + QStringLiteral("<u>") + name.toHtmlEscaped() + QStringLiteral("</u>")
        + S::random_avatar_change_author_suffix().toHtmlEscaped());
    text->setFont(currentTheme().font(TextRole::BodyMedium));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(text);
    credit->setOnTap([] {
        fireAndForget([](QString url) -> QCoro::Task<> { co_await openUrl(std::move(url), false); }(
                                          DeploySettings::value(QStringLiteral("avatar_artist_url"))),
            "avatar artist page");
    });
    column->addWidget(credit);
    return box;
}
} // namespace avatar_change_detail

AvatarChangeWidget::AvatarChangeWidget(Options options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
    , _folded(_o.foldable)
{
    namespace d = avatar_change_detail;
    setObjectName(QStringLiteral("avatar_change"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addSpacing(d::kSize);
    _chips = new QWidget(this);
    auto *row = new QHBoxLayout(_chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *random = new d::IconChip(false, _chips);
    random->setSemantics(QStringLiteral("avatar_random_button"), S::random_avatar_change_tips());
    auto *camera = new d::IconChip(true, _chips);
    camera->setSemantics(QStringLiteral("avatar_pick_button"), S::image());
    QPointer<AvatarChangeWidget> self = this;
    random->setOnTap([self] {
        if (self)
            self->_randomAvatar();
    });
    camera->setOnTap([self] {
        if (self)
            fireAndForget(self->_chooseImage(), "avatar picture");
    });
    row->addWidget(random);
    row->addWidget(camera);
    column->addWidget(_chips, 0, Qt::AlignHCenter);
    if (_o.avatar && !_o.avatar->isEmpty()) {
        _current = *_o.avatar;
    } else {
        // Reported before the first frame, so the owner always holds one.
        _current = RandomAvatarGenerator::getRandomImageKey();
        if (_o.onChanged)
            _o.onChanged(_current);
    }
    relayoutChips();
    fireAndForget(loadPicture(), "avatar picture load");
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
}

QSize AvatarChangeWidget::sizeHint() const
{
    return { 160, layout()->sizeHint().height() };
}

QRect AvatarChangeWidget::avatarRect() const
{
    return { (width() - avatar_change_detail::kSize) / 2, 0, avatar_change_detail::kSize,
        avatar_change_detail::kSize };
}

void AvatarChangeWidget::relayoutChips()
{
    _chips->setVisible(_o.showActions && !_folded);
    updateGeometry();
    update();
}

void AvatarChangeWidget::setCurrent(const QString &address)
{
    _current = address;
    _picture = QImage();
    update();
    fireAndForget(loadPicture(), "avatar picture load");
    if (_o.onChanged)
        _o.onChanged(_current);
}

QCoro::Task<> AvatarChangeWidget::loadPicture()
{
    QPointer<AvatarChangeWidget> self = this;
    const quint64 load = ++_loads;
    const QString url = _current;
    const std::optional<QByteArray> bytes = co_await NetworkImageCache::instance().fetch(url);
    if (!self || load != _loads || !bytes)
        co_return;
    const int px = int(avatar_change_detail::kSize * devicePixelRatioF());
    const QImage image = co_await decodeImageBytes(*bytes, px);
    if (!self || load != _loads)
        co_return;
    _picture = image;
    update();
}

void AvatarChangeWidget::mousePressEvent(QMouseEvent *e)
{
    QWidget::mousePressEvent(e);
    if (_o.foldable && _folded) {
        _folded = false;
        relayoutChips();
        return;
    }
    if (!avatarRect().contains(e->position().toPoint()))
        return;
    if (_o.showActions) {
        _folded = true;
        relayoutChips();
        return;
    }
    _randomAvatar();
}

void AvatarChangeWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect box = avatarRect();
    QPainterPath circle;
    circle.addEllipse(QRectF(box));
    p.fillPath(circle, themeColor(ColorRole::PageBgV2));
    // Until a picture is there (none chosen, or not downloaded yet) the blank
    // avatar stands in, so the badge never floats on its own.
    const QImage shown = !_picture.isNull()
        ? _picture
        : IconPixmapCache::instance().icon(
            QStringLiteral("assets/nav/nav_blank_avatar.svg"), box.size() * devicePixelRatioF());
    if (!shown.isNull()) {
        p.save();
        p.setClipPath(circle);
        p.drawImage(QRectF(box), shown);
        p.restore();
    }
    if (_o.foldable && _folded) {
        const QRectF badge(box.right() - 24, box.bottom() - 24, 24, 24);
        QPainterPath pill;
        pill.addRoundedRect(badge, 12, 12);
        p.fillPath(pill, Qt::black);
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = badge.center();
        p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
        p.drawLine(c + QPointF(-4, 4), c + QPointF(-4.5, 1.5));
    }
}

void AvatarChangeWidget::_randomAvatar()
{
    fireAndForget(_randomAvatarTask(), "random avatar");
}

QCoro::Task<> AvatarChangeWidget::_randomAvatarTask()
{
    QPointer<AvatarChangeWidget> self = this;
    if (!_o.confirmRandom || _randomConfirmShown) {
        _onRandomAvatar();
        co_return;
    }
    _randomConfirmShown = true;
    bool confirmed = false;
    DVDialogV2Options o;
    o.title = S::common_tips();
    o.content = avatar_change_detail::randomConfirmContent();
    o.withCancel = true;
    o.dismissible = false;
    o.confirmText = S::common_confirm();
    o.onConfirm = [&confirmed] { confirmed = true; };
    auto *dialog = new DVDialogV2(std::move(o));
    auto shown = DVDialogV2::show(this, dialog, QStringLiteral("random_avatar_confirm"));
    co_await std::move(shown);
    if (self && confirmed)
        _onRandomAvatar();
}

void AvatarChangeWidget::_onRandomAvatar()
{
    setCurrent(RandomAvatarGenerator::getRandomImageKey());
}

QCoro::Task<> AvatarChangeWidget::_chooseImage()
{
    QPointer<AvatarChangeWidget> self = this;
    if (isExpired(QStringLiteral("show_upload_tips"), avatar_change_detail::kTipsIntervalMs)) {
        bool confirmed = false;
        std::function<void()> onConfirm = [&confirmed] { confirmed = true; };
        co_await UploadImageTipsSheet::show(this, onConfirm);
        if (!self || !confirmed)
            co_return;
    }
    QStringList picked;
    try {
        picked = co_await ImageFileDialogs::openImages(this);
    } catch (const std::exception &e) {
        qWarning("picture picker: %s", e.what());
        onNoImagePermission(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || picked.isEmpty())
        co_return;
    co_await _processImage(picked.first());
}

QCoro::Task<> AvatarChangeWidget::_processImage(QString picked)
{
    QPointer<AvatarChangeWidget> self = this;
    QString cropped;
    try {
        const QVariantMap args { { QStringLiteral("path"), picked }, { QStringLiteral("aspectRatio"), 1.0 },
            { QStringLiteral("minWidth"), 640 }, { QStringLiteral("minHeight"), 640 } };
        const QVariant result = co_await NamedRoutes::pushForResult(Routes::kImageCrop, args, this);
        cropped = result.toString();
        if (self && !cropped.isEmpty()) {
            toast(S::avatar_upload_started());
            const std::optional<QString> address = co_await RandomAvatarGenerator::uploadAvatar(cropped);
            if (self && address)
                setCurrent(*address);
        }
    } catch (const std::exception &e) {
        qWarning("avatar: %s", e.what());
    }
    if (!cropped.isEmpty() && QFile::exists(cropped) && !QFile::remove(cropped))
        qWarning("avatar: the cropped file stays behind");
    co_await ImagePickerHelper::deletePickedTempFile(picked);
}
