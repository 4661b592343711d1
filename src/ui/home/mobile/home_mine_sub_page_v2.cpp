#include "ui/home/mobile/home_mine_sub_page_v2.h"

#include "bean/user.h"
#include "book/book_manager.h"
#include "common/deploy/deploy_settings.h"
#include "core/async/fire_and_forget.h"
#include "core/functions.h"
#include "core/home_page/home_side_texts.h"
#include "core/image/network_image_cache.h"
#include "core/l10n/app_localization_delegate.h"
#include "core/l10n/language_manager.h"
#include "core/l10n/language_provider.h"
#include "core/platform/deviceinfo/device_info_compat.h"
#include "core/session/session_context.h"
#include "generated/l10n/s.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/goto/app_goto_actions.h"
#include "ui/home/mobile/content_state.h"
#include "ui/home/mobile/home_back_button.h"
#include "ui/home/mobile/home_inset_scroll_bar.h"
#include "ui/home/mobile/home_v2_scaffold.h"
#include "ui/home/mobile/home_v2_scroll_gradient_overlay.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/settings/app_appearance.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace homeminetab {
constexpr int kRowHeight = 52;
constexpr double kCardRadius = 12;

QString mineIcon(const QString &name)
{
    // Each row has a packaged icon of its own under its name; an unknown
    // name takes the settings glyph rather than nothing.
    const QString own = QStringLiteral("assets/mine/") + name + QStringLiteral(".svg");
    return QFile::exists(QStringLiteral(":/mine/") + name + QStringLiteral(".svg"))
        ? own
        : QStringLiteral("assets/nav/nav_settings.svg");
}

void paintCard(QPainter &p, const QRectF &box)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(cardBgColorV2(currentTheme()));
    p.drawRoundedRect(box, kCardRadius, kCardRadius);
}

class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintCard(p, QRectF(rect()));
    }
};

// The user card: avatar, name, the day line, the arrow.
class UserCard : public DVTappable {
public:
    UserCard(QString name, QString dayLine, QString avatar, QWidget *parent = nullptr)
        : DVTappable(parent)
        , _name(std::move(name))
        , _day(std::move(dayLine))
        , _avatar(std::move(avatar))
    {
        setSemantics(
            QStringLiteral("mine_user_card"), _day.isEmpty() ? _name : _name + QStringLiteral("，") + _day);
        setFocusPolicy(Qt::StrongFocus);
        // The picture arrives after the first paint.
        connect(&NetworkImageCache::instance(), &NetworkImageCache::ready, this, [this](const QString &url) {
            if (url == _avatar)
                update();
        });
    }
    QSize sizeHint() const override { return { 360, 86 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &theme = currentTheme();
        paintCard(p, QRectF(rect()));
        const QRectF avatar(16, (height() - 46) / 2.0, 46, 46);
        p.setBrush(subtleBgColorV2(theme));
        p.drawEllipse(avatar);
        // The initial stays under the picture: it shows while the picture
        // downloads and when it cannot be read.
        p.setPen(tertiaryTextColorV2(theme));
        p.setFont(theme.font(TextRole::TitleMedium));
        p.drawText(avatar, Qt::AlignCenter, _name.left(1));
        if (!_avatar.isEmpty()) {
            const qreal dpr = devicePixelRatioF();
            const QImage picture = IconPixmapCache::instance().icon(_avatar, (avatar.size() * dpr).toSize());
            if (!picture.isNull()) {
                QPainterPath round;
                round.addEllipse(avatar);
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setClipPath(round);
                p.drawImage(avatar, picture);
                p.restore();
            }
        }
        const double x = avatar.right() + 12;
        const QRectF text(x, 0, width() - x - 40, height());
        QFont title = theme.font(TextRole::TitleLarge);
        p.setFont(title);
        p.setPen(primaryTextColorV2(theme));
        const QFontMetrics fm(title);
        const QString name = fm.elidedText(_name, Qt::ElideRight, int(text.width()));
        if (_day.isEmpty()) {
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, name);
        } else {
            p.drawText(text.adjusted(0, 0, 0, -height() / 2.0 + 2), Qt::AlignBottom | Qt::AlignLeft, name);
            p.setFont(theme.font(TextRole::BodySmall));
            p.setPen(tertiaryTextColorV2(theme));
            p.drawText(text.adjusted(0, height() / 2.0 + 4, 0, 0), Qt::AlignTop | Qt::AlignLeft, _day);
        }
        QPen pen(weakIconColorV2(theme), 1.6);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const QPointF c(width() - 22, height() / 2.0);
        p.drawPolyline(QPolygonF({ c + QPointF(-3, -6), c + QPointF(3, 0), c + QPointF(-3, 6) }));
    }

private:
    QString _name;
    QString _day;
    QString _avatar;
};

// An entry of the management card: the icon above its label.
class ManageEntry : public DVTappable {
public:
    ManageEntry(QString icon, QString label, QWidget *parent = nullptr)
        : DVTappable(parent)
        , _icon(std::move(icon))
        , _label(std::move(label))
    {
        setSemantics(QStringLiteral("mine_manage_") + QFileInfo(_icon).baseName(), _label);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override { return { 80, 78 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = currentTheme();
        if (isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(selectedItemSoftBgColorV2(theme));
            p.drawRect(rect());
        }
        const qreal dpr = devicePixelRatioF();
        QImage img = IconPixmapCache::instance().icon(
            _icon, QSize(qRound(32 * dpr), qRound(32 * dpr)), primaryTextColorV2(theme));
        if (!img.isNull()) {
            img.setDevicePixelRatio(dpr);
            p.drawImage(QPointF((width() - 32) / 2.0, 12), img);
        }
        p.setPen(primaryTextColorV2(theme));
        p.setFont(theme.font(TextRole::BodySmall));
        p.drawText(QRectF(0, 50, width(), 22), Qt::AlignCenter, _label);
    }

private:
    QString _icon;
    QString _label;
};

// A row of a chooser sheet: its text, the whole row a button; the current
// choice is marked.
class ChooserRow : public DVTappable {
public:
    ChooserRow(QString text, const QString &id, bool current, QWidget *parent = nullptr)
        : DVTappable(parent)
        , _text(std::move(text))
        , _current(current)
    {
        setSemantics(id, _text);
        setFocusPolicy(Qt::StrongFocus);
        setProperty("selected", current);
        if (current)
            setAccessibleDescription(S::a11y_selected());
    }
    QSize sizeHint() const override { return { 300, 50 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const AppTheme &theme = currentTheme();
        if (isDown())
            p.fillRect(rect(), selectedItemSoftBgColorV2(theme));
        p.setPen(primaryTextColorV2(theme));
        p.setFont(theme.font(TextRole::BodyMedium));
        p.drawText(rect().adjusted(20, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft, _text);
        if (_current) {
            p.setRenderHint(QPainter::Antialiasing);
            const double size = 18;
            paintCheckCircle(p, QRectF(width() - 20 - size, (height() - size) / 2, size, size),
                theme.color(ColorRole::Secondary));
        }
    }

private:
    QString _text;
    bool _current;
};

QCoro::Task<> openChooser(QPointer<QWidget> from, QString title, QString contentId,
    QList<std::pair<QString, std::function<bool()>>> rows, int current)
{
    if (!from)
        co_return;
    std::function<QWidget *()> builder = [title, contentId, rows, current]() -> QWidget * {
        auto *content = new QWidget;
        content->setObjectName(contentId);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 12);
        column->setSpacing(0);
        int i = 0;
        for (const auto &[text, act] : rows) {
            const bool marked = i == current;
            auto *row
                = new ChooserRow(text, contentId + QStringLiteral("_row_") + QString::number(i++), marked);
            QPointer<QWidget> self = row;
            const std::function<bool()> action = act;
            row->setOnTap([self, action] {
                // The action says whether the chooser closes.
                if (action() && self)
                    if (Navigator *nav = Navigator::of(self))
                        nav->pop();
            });
            column->addWidget(row);
        }
        DVBottomSheetV2::Options o;
        o.title = title;
        o.child = content;
        return new DVBottomSheetV2(o);
    };
    SheetV2Options o;
    o.routeName = contentId;
    co_await showSheetV2(from, std::move(builder), o);
}
} // namespace homeminetab

MineSettingRow::MineSettingRow(Fields fields, std::function<void()> action, QWidget *parent)
    : DVTappable(parent)
    , _f(std::move(fields))
{
    setOnTap(std::move(action));
    setFocusPolicy(Qt::StrongFocus);
    setSemantics(_f.semanticsIdentifier.isEmpty()
            ? QStringLiteral("mine_row_") + QFileInfo(_f.icon).baseName()
            : _f.semanticsIdentifier,
        spokenLabel(_f));
}

QString MineSettingRow::spokenLabel(const Fields &f)
{
    if (f.semanticsLabel)
        return *f.semanticsLabel;
    if (f.includeTrailingInSemantics && !f.trailingText.isEmpty())
        return f.title + QStringLiteral("，") + f.trailingText;
    return f.title;
}

void MineSettingRow::setPlace(bool isTop, bool isBtm, bool showTopDivider)
{
    _f.isTop = isTop;
    _f.isBtm = isBtm;
    _f.showTopDivider = showTopDivider;
    update();
}

QSize MineSettingRow::sizeHint() const
{
    return { 360, homeminetab::kRowHeight };
}

void MineSettingRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = currentTheme();
    if (isDown() || hasFocus()) {
        QPainterPath path;
        const QRectF r(rect());
        const double top = _f.isTop ? homeminetab::kCardRadius : 0;
        const double btm = _f.isBtm ? homeminetab::kCardRadius : 0;
        path.moveTo(r.left(), r.top() + top);
        path.quadTo(r.topLeft(), QPointF(r.left() + top, r.top()));
        path.lineTo(r.right() - top, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + top));
        path.lineTo(r.right(), r.bottom() - btm);
        path.quadTo(r.bottomRight(), QPointF(r.right() - btm, r.bottom()));
        path.lineTo(r.left() + btm, r.bottom());
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - btm));
        path.closeSubpath();
        p.fillPath(path, selectedItemSoftBgColorV2(theme));
    }
    if (_f.showTopDivider)
        p.fillRect(QRectF(56, 0, width() - 56, 0.5), dividerColorV2(theme));
    const qreal dpr = devicePixelRatioF();
    QImage img = IconPixmapCache::instance().icon(
        _f.icon, QSize(qRound(26 * dpr), qRound(26 * dpr)), primaryTextColorV2(theme));
    if (!img.isNull()) {
        img.setDevicePixelRatio(dpr);
        p.drawImage(QPointF(16, (height() - 26) / 2.0), img);
    }
    double right = width() - 16;
    QPen pen(weakIconColorV2(theme), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QPointF c(right - 4, height() / 2.0);
    p.drawPolyline(QPolygonF({ c + QPointF(-3, -5), c + QPointF(2, 0), c + QPointF(-3, 5) }));
    right -= 14 + 6;
    if (!_f.trailingText.isEmpty()) {
        p.setFont(theme.font(TextRole::BodySmall));
        p.setPen(tertiaryTextColorV2(theme));
        const int w = QFontMetrics(p.font()).horizontalAdvance(_f.trailingText);
        p.drawText(QRectF(right - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, _f.trailingText);
        right -= w + 8;
    }
    p.setFont(theme.font(TextRole::BodyMedium));
    p.setPen(primaryTextColorV2(theme));
    p.drawText(QRectF(56, 0, right - 56, height()), Qt::AlignVCenter | Qt::AlignLeft, _f.title);
}

HomeMineSubPageV2::HomeMineSubPageV2(bool showBack, QWidget *parent)
    : QWidget(parent)
    , _showBack(showBack)
{
    setObjectName(QStringLiteral("home_mine_root"));
    setAccessibleName(S::mine_title());
    initState();

    _appBarSlot = new QWidget;
    auto *barBox = new QVBoxLayout(_appBarSlot);
    barBox->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("home_mine_scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setAutoFillBackground(false);
    auto *overlay = new HomeV2ScrollGradientOverlay(_scroll, _scroll, true);
    // The content runs behind the bar and the tab bar; its scroll bar does not.
    auto *bar = new HomeInsetScrollBar(_scroll, overlay);
    bar->setInsets(HomeV2Scaffold::kAppBarHeight, homeV2BottomContentInset() - 10);
    auto *scaffold = new HomeV2Scaffold(_appBarSlot, overlay, true, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold);

    connect(&ThemeState::instance(), &ThemeState::themeIdChanged, this, [this] { rebuild(); });
    rebuild();
}

HomeMineSubPageV2::~HomeMineSubPageV2()
{
    dispose();
}

EventMap HomeMineSubPageV2::initEventBus()
{
    const auto again = [this](const QVariant &) { rebuild(); };
    return { { QStringLiteral("account.change"), again }, { QStringLiteral("account.refresh"), again } };
}

void HomeMineSubPageV2::rebuild()
{
    if (_appBar) {
        _appBar->hide();
        _appBar->setParent(nullptr);
        _appBar->deleteLater();
    }
    SubAppBarOptions bar;
    if (_showBack) {
        auto *leading = new QWidget;
        auto *row = new QHBoxLayout(leading);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *backButton = new HomeBackButton(QStringLiteral("home_mine_back_button"));
        backButton->setFixedSize(44, 40);
        QPointer<HomeMineSubPageV2> self = this;
        backButton->setOnTap([self] {
            if (self)
                if (Navigator *nav = Navigator::of(self); nav && nav->canPop())
                    nav->maybePop();
        });
        row->addWidget(backButton);
        auto *title = new QLabel(S::mine_title());
        QFont f = currentTheme().font(TextRole::TitleLarge);
        f.setPixelSize(17);
        f.setWeight(QFont::Bold);
        title->setFont(f);
        // The theme's colours arrive after the id changes: follow them.
        const auto recolour = [title] {
            title->setStyleSheet(
                QStringLiteral("color: %1;").arg(primaryTextColorV2(currentTheme()).name(QColor::HexArgb)));
        };
        recolour();
        connect(&ThemeState::instance(), &ThemeState::themeChanged, title, recolour);
        row->addWidget(title);
        bar.leading = leading;
        bar.titleSpacing = 0;
    }
    _appBar = subAppBar(S::mine_title(), {}, bar, _appBarSlot);
    _appBarSlot->layout()->addWidget(_appBar);

    _column = new QWidget;
    _column->setAutoFillBackground(false);
    _columnLayout = new QVBoxLayout(_column);
    _columnLayout->setContentsMargins(10, HomeV2Scaffold::kAppBarHeight, 10, homeV2BottomContentInset() - 10);
    _columnLayout->setSpacing(12);
    QPointer<HomeMineSubPageV2> self = this;
    const auto open = [self](RouteName page, QVariantMap args = {}) {
        return [self, page, args] {
            if (self)
                self->openPage(page, args);
        };
    };
    using Row = MineSettingRow::Fields;
    const auto row = [](QString icon, QString title, std::function<void()> action, QString trailing = {},
                         QString id = {}, bool readTrailing = false) {
        Row f;
        f.icon = homeminetab::mineIcon(icon);
        f.title = std::move(title);
        f.trailingText = std::move(trailing);
        f.semanticsIdentifier = id.isEmpty() ? QStringLiteral("mine_row_") + icon : id;
        f.includeTrailingInSemantics = readTrailing;
        return new MineSettingRow(f, std::move(action));
    };

    _columnLayout->addWidget(_buildUserCard());
    _columnLayout->addWidget(_buildManageCard());
    // Main card: automatic bookkeeping shows only on HarmonyOS, never here.
    _columnLayout->addWidget(card({
        row(QStringLiteral("fenqi"), S::repeattask_installment_title(),
            open(Routes::kRepeatTaskTab, { { QStringLiteral("tab"), 0 } })),
        row(QStringLiteral("saving"), S::saving_plan(), open(Routes::kSavingPlanHome)),
        row(QStringLiteral("card"), S::card_manage_title(), open(Routes::kCardManage)),
    }));
    _columnLayout->addWidget(card({
        row(QStringLiteral("asset"), S::asset_title(),
            [self] {
                if (self)
                    fireAndForget(self->openAssetSettings(), "mine asset settings");
            }),
        row(QStringLiteral("multi"), S::multiple_currency_title(), open(Routes::kMultiCurrencySettingV2)),
        row(QStringLiteral("keyboard"), S::bill_keyboard_manage(),
            open(Routes::kBillKeyboardManageSettingV2)),
        row(QStringLiteral("short"), S::quick_function_manage_title(),
            open(Routes::kQuickFunctionManageSettingV2, { { QStringLiteral("showBack"), _showBack } }),
            S::quick_func_hint()),
        row(QStringLiteral("bill"), S::bill_manage_title(), open(Routes::kBillManageSettingV2),
            S::bill_manage_hint()),
    }));
    {
        Row f;
        f.icon = homeminetab::mineIcon(QStringLiteral("theme"));
        f.title = S::title_theme();
        f.trailingText = _getThemeName(ThemeState::instance().themeId());
        f.semanticsIdentifier = QStringLiteral("mine_theme_entry");
        f.semanticsLabel = f.title + QStringLiteral("，") + f.trailingText;
        _columnLayout->addWidget(card({ new MineSettingRow(f, [self] {
            if (self)
                self->_showThemeOption();
        }) }));
    }
    _columnLayout->addWidget(card({
        row(
            QStringLiteral("lang"), S::settings_i18n(),
            [self] {
                if (self)
                    self->_gotoLanguageSettings();
            },
            {}, QStringLiteral("mine_language_entry")),
        row(QStringLiteral("lab"), S::labs_title(), open(Routes::kLabs), {},
            QStringLiteral("mine_labs_entry")),
        row(QStringLiteral("psw"), S::security_protect_title(), open(Routes::kSecurityProtectOptionSheet)),
    }));
    _columnLayout->addWidget(card({
        row(QStringLiteral("feedback"), S::feedback_title(),
            // The entry page asks the server which mode applies (or that
            // feedback is off) before it shows the list.
            open(Routes::kFeedbackEntry)),
        row(QStringLiteral("guide"), S::app_user_guide(),
            [] {
                const QString url
                    = DeploySettings::value(QStringLiteral("help_site_url")) + QStringLiteral("/guide.html");
                fireAndForget(
                    [](QString link) -> QCoro::Task<> {
                        co_await AppGotoActions::open(link, S::app_user_guide());
                    }(url),
                    "mine user guide");
            }),
    }));
    const PackageInfo &package = DeviceInfoCompat::instance().packageInfo;
    // Privacy shows only on HarmonyOS in mainland China, never here.
    _columnLayout->addWidget(card({
        row(QStringLiteral("version"), S::app_version_history(), open(Routes::kUpgradeInfoDialog),
            package.version + QLatin1Char('-') + package.buildNumber,
            QStringLiteral("mine_version_history_entry"), true),
    }));
    _columnLayout->addWidget(_buildPlatformsSection());
    _columnLayout->addStretch(1);
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(_column);
    if (old)
        old->deleteLater();
}

QWidget *HomeMineSubPageV2::card(const QList<QWidget *> &rows)
{
    auto *box = new homeminetab::Card;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        // Every row after the first has a divider; the ends follow the card.
        if (auto *r = dynamic_cast<MineSettingRow *>(rows[i]))
            r->setPlace(i == 0, i == rows.size() - 1, i > 0);
        column->addWidget(rows[i]);
    }
    return box;
}

QWidget *HomeMineSubPageV2::_buildUserCard()
{
    const auto &session = SessionContext::instance();
    std::optional<User> user;
    if (session.signedIn() && session.user())
        user = User::fromJson(*session.user());
    const QString name = user && user->name ? user->name->trimmed() : QString();
    _userName = name.isEmpty() ? S::not_login() : name;
    _dayLine.clear();
    if (user) {
        _dayLine = usedForDaysText(user->dayCount());
    }
    // Signed out, or no picture: the initial alone.
    const QString avatar = user ? user->avatar.value_or(QString()).trimmed() : QString();
    auto *cardWidget = new homeminetab::UserCard(_userName, _dayLine, avatar);
    const bool signedIn = user.has_value();
    QPointer<HomeMineSubPageV2> self = this;
    cardWidget->setOnTap([self, signedIn] {
        if (self)
            self->openPage(signedIn ? Routes::kAccountInfo : Routes::kLoginV2);
    });
    return cardWidget;
}

QWidget *HomeMineSubPageV2::_buildManageCard()
{
    auto *box = new homeminetab::Card;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QPointer<HomeMineSubPageV2> self = this;
    const auto buildItem
        = [&](const QString &icon, const QString &label, RouteName page, QVariantMap args = {}) {
              auto *entry = new homeminetab::ManageEntry(QStringLiteral("assets/nav/") + icon, label);
              entry->setOnTap([self, page, args] {
                  if (self)
                      self->openPage(page, args);
              });
              row->addWidget(entry, 1);
          };
    buildItem(QStringLiteral("nav_budget.svg"), S::budget_manage_title(), Routes::kBudgetManage);
    buildItem(QStringLiteral("nav_baoxiao.svg"), S::baoxiao_title_short(), Routes::kBxManage);
    buildItem(QStringLiteral("cate.svg"), S::category_manage(), Routes::kCategoryManage,
        { { QStringLiteral("bookId"), QString::number(BookManager::instance().getCurrentBookId()) },
            { QStringLiteral("tab"), 0 } });
    buildItem(QStringLiteral("tag.svg"), S::tag_manage_title(), Routes::kTagManage);
    return box;
}

QWidget *HomeMineSubPageV2::_buildPlatformsSection()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(8);
    const auto label = [](const QString &text, TextRole role, bool tertiary) {
        auto *l = new QLabel(text);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setFont(currentTheme().font(role));
        const QColor c = tertiary ? tertiaryTextColorV2(currentTheme()) : primaryTextColorV2(currentTheme());
        l->setStyleSheet(QStringLiteral("color: %1;").arg(c.name(QColor::HexArgb)));
        return l;
    };
    column->addWidget(label(S::cross_platform_title(), TextRole::TitleMedium, false));
    column->addWidget(label(S::cross_platform_hint_windows(), TextRole::BodySmall, true));
    QPointer<HomeMineSubPageV2> self = this;
    auto *details = DVBtnV2::secondaryTonal(S::see_details(), [self] {
        if (self)
            self->openPage(Routes::kCrossPlatform);
    });
    details->setObjectName(QStringLiteral("mine_cross_platform_button"));
    column->addWidget(details, 0, Qt::AlignHCenter);
    return box;
}

QString HomeMineSubPageV2::_getThemeName(const QString &themeId)
{
    return AppAppearance::themeName(themeId);
}

void HomeMineSubPageV2::_setTheme(const QString &themeId)
{
    AppAppearance::setTheme(themeId);
}

void HomeMineSubPageV2::_showThemeOption()
{
    const auto choose = [](QString id) {
        return std::function<bool()>([id] {
            _setTheme(id);
            return true;
        });
    };
    QList<std::pair<QString, std::function<bool()>>> rows {
        { S::theme_id_auto(), choose(QString()) },
        { S::theme_id_white(), choose(QStringLiteral("white")) },
        { S::theme_id_dark(), choose(QStringLiteral("dblack")) },
    };
    const QString id = ThemeState::instance().themeId();
    const int current = id == QStringLiteral("white") ? 1 : id == QStringLiteral("dblack") ? 2 : 0;
    fireAndForget(
        homeminetab::openChooser(this, S::title_theme(), QStringLiteral("mine_theme_sheet"), rows, current),
        "mine theme chooser");
}

QList<std::pair<QString, AppLocale>> HomeMineSubPageV2::languageRows()
{
    return AppAppearance::languageRows();
}

bool HomeMineSubPageV2::_setLanguage(const AppLocale &locale)
{
    if (!AppAppearance::setLanguage(locale))
        return false;
    rebuild();
    return true;
}

void HomeMineSubPageV2::_gotoLanguageSettings()
{
    QPointer<HomeMineSubPageV2> self = this;
    QList<std::pair<QString, std::function<bool()>>> rows;
    for (const auto &[text, locale] : languageRows()) {
        const AppLocale l = locale;
        rows.append({ text, [self, l] { return self && self->_setLanguage(l); } });
    }
    fireAndForget(homeminetab::openChooser(this, S::settings_i18n(), QStringLiteral("mine_language_sheet"),
                      rows, AppAppearance::currentLanguageRow(LanguageManager::getCurrentLocaleNoneNull())),
        "mine language chooser");
}

QCoro::Task<> HomeMineSubPageV2::openAssetSettings()
{
    QPointer<HomeMineSubPageV2> self = this;
    co_await NamedRoutes::pushForResult(Routes::kAssetManageSettingV2, {}, this);
    if (!self || self->_showBack)
        co_return;
    if (ContentState *home = homeV2MobileKey())
        home->restorePageAfterAssetSettings();
}

void HomeMineSubPageV2::openPage(RouteName page, QVariantMap args)
{
    NamedRoutes::push(page, args, this);
}
