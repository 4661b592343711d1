/*
 * Builds a settings page with two tinted header cards, an optional card of account entries and a
 * card of the platforms from CrossPlatform::shownPlatforms. rebuild makes the whole column afresh
 * through fill and swaps it into the scroll area; it runs at construction, on an account change
 * and when a resize crosses the phone limit. It sets _phone before fill reads it, and resizeEvent
 * compares the window against that value. card turns ArrowItem entries into settings rows, and a
 * tap on a platform ends in _buildPlatform.
 */
#include "ui/settings/labs/cross_platform_page.h"

#include "core/async/fire_and_forget.h"
#include "core/config/server_host_config.h"
#include "core/functions.h"
#include "core/session/session_context.h"
#include "core/settings/labs/appstore_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/navigator/named_routes.h"
#include "ui/settings/settings_kit.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/option_row_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace cross_platform_detail {
// The two header cards' tints.
struct CrossPlatformHeaderStyle {
    QColor red { 0xF0, 0x4E, 0x4E };
    QColor green { 0x2E, 0xB8, 0x6B };
    // Opacity of the tint over the theme's card colour: on white, the red 240, 78, 78 comes out
    // near 254, 237, 237.
    double tint = 0.1;
    double radius = 12;
    int iconSize = 48;
};

// A rounded card on a faint tint of its colour.
class HeaderItem : public QWidget {
public:
    HeaderItem(const QString &icon, const QString &title, const QString &hint, QColor color, bool large,
        QWidget *parent)
        : QWidget(parent)
        , _color(color)
    {
        const CrossPlatformHeaderStyle style;
        // A large card stacks the icon above the texts; otherwise the icon stands beside them,
        // which keeps the phone row low.
        QBoxLayout *box = large ? static_cast<QBoxLayout *>(new QVBoxLayout(this))
                                : static_cast<QBoxLayout *>(new QHBoxLayout(this));
        box->setContentsMargins(16, 16, 16, 16);
        box->setSpacing(large ? 8 : 12);
        box->addWidget(new NetworkImageWrapper(icon, style.iconSize, style.iconSize, BoxFit::contain, this),
            0, large ? Qt::AlignLeft : Qt::AlignVCenter);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(4);
        auto *t = themedLabel(title, textStyleOf(TextRole::TitleMedium, std::nullopt, QFont::Bold),
            roleColor(ColorRole::MainText), this);
        auto *h = themedLabel(hint, textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint), this);
        h->setWordWrap(true);
        texts->addWidget(t);
        texts->addWidget(h);
        box->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const CrossPlatformHeaderStyle style;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = _color;
        tint.setAlphaF(style.tint);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), style.radius, style.radius);
        // The card colour goes down first as a base; the tint alone is nearly transparent and
        // would let the page surface through.
        p.fillPath(path, currentTheme().color(ColorRole::Card));
        p.fillPath(path, tint);
    }

private:
    QColor _color;
};

// One entry before card converts it to a SettingsRow. Account entries have a null icon and no
// description. onTap runs after fill has returned, so it must not capture fill's locals by
// reference.
struct ArrowItem {
    QString id;
    QWidget *icon = nullptr;
    QString title;
    std::optional<QString> description;
    std::function<void()> onTap;
};

// Entry rows, their hairlines starting past the icons.
QWidget *card(const QList<ArrowItem> &items)
{
    QList<SettingsRow> rows;
    for (const ArrowItem &item : items) {
        SettingsRow row;
        row.id = item.id;
        row.title = item.title;
        row.leading = item.icon;
        row.subTitle = item.description.value_or(QString());
        row.subTitleSpoken = true;
        row.onTap = item.onTap;
        rows.append(row);
    }
    return buildSettingsCard(rows, OptionRowStyles::kGroupCorner, nullptr, 52);
}
} // namespace cross_platform_detail

CrossPlatformPage::CrossPlatformPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cross_platform_page"));
    _scroll = buildSettingsScroll(this, QStringLiteral("cross_platform_scroll"));
    BuildAppBarOptions bar;
    bar.withDivider = true;
    bar.centerTitle = false;
    bar.tapScrollToTop = true;
    bar.scrollArea = _scroll;
    // The cast relies on buildSettingsScroll having given the page a vertical box layout; index 0
    // puts the bar above the scroll area.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, buildAppBar(S::cross_platform_title(), bar, this));
    connect(&SessionContext::instance(), &SessionContext::accountChanged, this, [this] { rebuild(); });
    rebuild();
}

void CrossPlatformPage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The limit is tested on the window, not on the page, and only crossing it rebuilds, so
    // ordinary resizing keeps the existing widgets.
    const bool phone = Responsive::isMobile(QSizeF(window()->size()));
    if (phone != _phone)
        rebuild();
}

void CrossPlatformPage::rebuild()
{
    // While the page has no parent, window() is the page itself, so the value found at
    // construction can differ from the real one; resizeEvent then corrects it.
    _phone = window() && Responsive::isMobile(QSizeF(window()->size()));
    QWidget *column = buildSettingsSurface();
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(12);
    fill(layout);
    layout->addStretch(1);
    // takeWidget hands the old column back to this method. Without it setWidget would delete that
    // column at once, perhaps while a handler of one of its rows is still running; deleteLater
    // waits for the event loop.
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(column);
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

void CrossPlatformPage::fill(QVBoxLayout *column)
{
    namespace d = cross_platform_detail;
    const d::CrossPlatformHeaderStyle style;
    column->addSpacing(4);
    // Header: side by side, or a sideways row on phone widths.
    {
        auto *row = new QWidget();
        row->setObjectName(QStringLiteral("cross_platform_header"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        const bool large = !_phone;
        line->addWidget(
            new d::HeaderItem(ServerHostConfig::getResUrl(QStringLiteral("app/crossplatform_intro1v2.svg")),
                S::cross_platform_intro1_title(), S::cross_platform_intro1_hint(), style.red, large, row),
            1);
        line->addWidget(
            new d::HeaderItem(ServerHostConfig::getResUrl(QStringLiteral("app/crossplatform_intro2v2.svg")),
                S::cross_platform_intro2_title(), S::cross_platform_intro2_hint(), style.green, large, row),
            1);
        if (_phone) {
            auto *scroll = new QScrollArea();
            scroll->setObjectName(QStringLiteral("cross_platform_header_scroll"));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setWidgetResizable(false);
            // Each card takes 70 or 80 percent of the window. At 400 wide and a factor of 0.7 that
            // is 280, so the two cards and their gap need 280 + 12 + 280 = 572 and the row scrolls
            // sideways.
            const int w = int(QSizeF(window()->size()).width()
                * (Responsive::isSmallPhone(QSizeF(window()->size())) ? 0.8 : 0.7));
            for (QWidget *card : row->findChildren<d::HeaderItem *>(Qt::FindDirectChildrenOnly))
                card->setFixedWidth(w);
            // The scroll area does not resize its widget, so the row must take its final size
            // here, after the card widths are fixed.
            row->adjustSize();
            scroll->setWidget(row);
            scroll->setFixedHeight(row->sizeHint().height() + 4);
            scroll->viewport()->setAutoFillBackground(false);
            column->addWidget(scroll);
        } else {
            column->addWidget(row);
        }
    }

    QList<d::ArrowItem> account;
    if (SessionContext::instance().signedIn())
        account.append({ QStringLiteral("cross_platform_login_record"), nullptr, S::login_record_manage(),
            std::nullopt, [this] { NamedRoutes::push(Routes::kLoginRecordManage, {}, this); } });
    if (AppStoreHelper::showAppStoreScore())
        account.append({ QStringLiteral("cross_platform_appstore_score"), nullptr, S::app_appstore_score(),
            std::nullopt, [] {
                // The coroutine lambda captures nothing: its closure is a temporary that is gone
                // while the coroutine may still be suspended, so a capture would dangle.
                fireAndForget(
                    []() -> QCoro::Task<> {
                        auto t = AppStoreHelper::gotoAppStoreScore();
                        co_await std::move(t);
                    }(),
                    "store rating");
            } });
    // With nobody signed in and no store entry the list is empty, and no blank card is added.
    if (!account.isEmpty())
        column->addWidget(d::card(account));

    auto *group = themedLabel(
        S::cross_platform_platform_group(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Hint));
    group->setObjectName(QStringLiteral("cross_platform_group"));
    group->setContentsMargins(4, 4, 4, 0);
    column->addWidget(group);

    QList<d::ArrowItem> platforms;
    const QList<CrossPlatformItem> shown = CrossPlatform::shownPlatforms();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // A copy for this row, which the tap handler captures in turn, because the list ends with
        // this call.
        const CrossPlatformItem item = shown[i];
        platforms.append({ QStringLiteral("cross_platform_item_%1").arg(i),
            new NetworkImageWrapper(item.getIcon(), 24, 24), item.name, item.description,
            [item] { fireAndForget(_buildPlatform(item), "cross-platform link"); } });
    }
    column->addWidget(d::card(platforms));
    column->addSpacing(12);
}

QCoro::Task<> CrossPlatformPage::_buildPlatform(CrossPlatformItem item)
{
    // The item came in by value, so the coroutine frame owns it while the browser is being opened.
    if (CrossPlatform::isWebLink(item.link)) {
        auto open = openUrlOrSay(item.link);
        co_await std::move(open);
        co_return;
    }
    toast(item.link, true, CrossPlatform::kInstructionToastMs);
}
