/*
 * Builds the bill display settings page: an example bill row in one card and three switch rows in
 * another. The constructor puts an app bar above a scroll area and fills the scroll body with both
 * cards. Tapping a row or its switch calls one of the toggle methods, which hands over to
 * BillDisplaySwitches and leaves the widgets alone. The switch rows catch up when a SwitchProvider
 * emits changed and refreshRows reads all the values again. The cards and hairlines take their
 * colours from the current theme while painting.
 */
#include "ui/billdisplay/bill_show_setting_page.h"

#include "bean/resource_hosts.h"
#include "common/time/clock.h"
#include "core/bill/bill_display_settings.h"
#include "core/session/session_context.h"
#include "generated/l10n/s/bill.h"
#include "ui/base/ui_base.h"
#include "ui/billlist/bill_item_widget.h"
#include "ui/navigator/named_routes.h"
#include "ui/settings/settings_kit.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/appbar/dv_app_bar.h"
#include "ui/widget/dv_switch_widget.h"
#include "ui/widget/listtile/dv_listtile.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A rounded card in the theme's card colour, read at paint time.
class CardFrame : public QWidget {
public:
    CardFrame(double radius, QWidget *parent = nullptr)
        : QWidget(parent)
        , _radius(radius)
    {
        // The colour is looked up in paintEvent, so a repaint is all a theme change needs.
        // QWidget::update has several overloads, and qOverload<> picks the one without arguments.
        connect(&ThemeState::instance(), &ThemeState::themeChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(currentTheme().color(ColorRole::Card));
        p.drawRoundedRect(QRectF(rect()), _radius, _radius);
    }

private:
    double _radius;
};

// A hairline in the theme's divider colour.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        // The widget is one logical pixel high, but paintEvent fills only the upper 0.5. At a
        // device pixel ratio of 2 that is exactly one physical pixel; the rest stays unpainted and
        // shows the card behind.
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRectF(0, 0, width(), 0.5), currentTheme().color(ColorRole::Divider));
    }
};

// Fills in a category by hand, so the example needs no stored data. The icon is given as a
// relative path and goes through ResourceHosts::resUrl; bookId is fixed at -1.
Category demoCategory(
    qint64 id, const QString &name, int level, qint64 parentId, int sort, const QString &icon)
{
    Category c(0);
    c.id = id;
    c.name = name;
    c.level = level;
    c.parentId = parentId;
    c.sort = sort;
    c.bookId = -1;
    c.icon = ResourceHosts::resUrl(icon);
    return c;
}
} // namespace

// The ids have to agree with each other: cateid repeats the id of the category (113582389), and
// that category's parentId is the id of parentCategory (11849187). Change one and its partner must
// change too. The time is read on each call, so the example is always dated at the moment the page
// is built.
Bill BillShowSettingPage::initDemoItem()
{
    Bill b;
    b.userid = SessionContext::instance().loginUserId();
    b.type = Bill::Spend;
    b.money = 12.0;
    b.remark = QStringLiteral("今天吃豆浆油条");
    b.category = demoCategory(
        113582389, QStringLiteral("早餐"), 2, 11849187, 502, QStringLiteral("category/breakfast.png"));
    b.cateid = 113582389;
    b.parentCategory
        = demoCategory(11849187, QStringLiteral("三餐"), 1, -1, 0, QStringLiteral("category/meals.png"));
    b.time = Clock::instance().nowSeconds();
    b.status = Bill::StatusSynced;
    return b;
}

BillShowSettingPage::BillShowSettingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bill_show_setting_page"));
    _demoItem = initDemoItem();
    initState();

    QScrollArea *scroll = buildSettingsScroll(this, QStringLiteral("bill_show_setting_scroll"));
    DVAppBarOptions bar;
    bar.title = S::bill_show_effect_title();
    bar.withDivider = true;
    bar.centerTitle = false;
    bar.scrollArea = scroll;
    // The page sets no layout of its own, so the cast relies on buildSettingsScroll having
    // installed a QVBoxLayout on it. Index 0 puts the bar above the scroll area.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, DVAppBar::build(bar, this));

    QWidget *body = buildSettingsSurface();
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(12, 12, 12, 12);
    content->setSpacing(12);
    // The body already has its layout here, which QScrollArea requires: a layout installed after
    // setWidget would leave the body invisible. The scroll area owns the body from now on, and the
    // cards added below still appear through that layout.
    scroll->setWidget(body);

    // The example card.
    auto *exampleCard = new CardFrame(12, body);
    auto *exampleColumn = new QVBoxLayout(exampleCard);
    exampleColumn->setContentsMargins(0, 12, 0, 4);
    exampleColumn->setSpacing(8);
    auto *caption = themedLabel(S::bill_example(), textStyleOf(TextRole::TitleMedium),
        textRoleColor(TextRole::BodySmall), exampleCard);
    caption->setObjectName(QStringLiteral("bill_example_title"));
    caption->setContentsMargins(16, 0, 16, 0);
    exampleColumn->addWidget(caption);
    exampleColumn->addWidget(new Hairline(exampleCard));
    BillItemOptions o;
    o.showDate = false;
    o.isChecked = false;
    o.canClick = false;
    o.withDivider = false;
    o.fullDate = false;
    o.withPrefixDot = true;
    o.actions = false;
    o.backgroundColor = QColor(Qt::transparent);
    _example = new BillItemWidget(0, _demoItem, o, exampleCard);
    _example->setObjectName(QStringLiteral("bill_show_example_row"));
    // Mouse events pass through the example to the widgets behind it, so it can't be pressed
    // whatever the row itself handles.
    _example->setAttribute(Qt::WA_TransparentForMouseEvents);
    exampleColumn->addWidget(_example);
    content->addWidget(exampleCard);

    // The options card.
    auto &switches = HomeSwitchProviders::instance();
    // _rows, toggles and ids are matched by index, so a new switch needs an entry at the same
    // position in all three. Tile and toggle stay null until the loop below creates them.
    _rows = {
        { &switches.billShowIconSwitchProvider, S::bill_show_category_icon() },
        { &switches.billFullCategorySwitchProvider, S::bill_full_category() },
        { &switches.billRemarkFirstSwitchProvider, S::bill_remark_first() },
    };
    const std::function<void()> toggles[] = {
        [this] { toggleBillShowIcon(); },
        [this] { toggleBillFullCategory(); },
        [this] { toggleBillRemarkFirst(); },
    };
    const char *ids[] = { "bill_show_category_icon", "bill_full_category", "bill_remark_first" };
    auto *options = new CardFrame(8, body);
    auto *optionColumn = new QVBoxLayout(options);
    optionColumn->setContentsMargins(0, 0, 0, 0);
    optionColumn->setSpacing(0);
    for (size_t i = 0; i < _rows.size(); ++i) {
        Row &row = _rows[i];
        // The watch is kept in _watches, so it lasts as long as the page does.
        _watches.push_back(row.provider->watch());
        // Copied because toggles is local to the constructor, while the switch and the tile keep
        // the function for later taps. The switch ignores the bool it is given, so both ways of
        // tapping do the same thing.
        const std::function<void()> toggle = toggles[i];
        row.toggle = new ExcludeSemanticsSwitch(
            row.provider->value(), [toggle](bool) { toggle(); }, QString(), options);
        DVListTileOptions tileOptions;
        // With three rows, i = 0 takes the first shape, i = 2 the second, and i = 1 keeps the
        // default CornerRadii.
        tileOptions.shape = i == 0  ? buildRoundCorner(false, true)
            : i + 1 == _rows.size() ? buildRoundCorner(true)
                                    : CornerRadii {};
        tileOptions.onTap = toggle;
        tileOptions.semanticsIdentifier = QString::fromLatin1(ids[i]);
        row.tile = new DVListTile(row.text, row.toggle, tileOptions, options);
        if (i > 0)
            optionColumn->addWidget(new Hairline(options));
        optionColumn->addWidget(row.tile);
        connect(row.provider, &SwitchProvider::changed, this, &BillShowSettingPage::refreshRows);
    }
    content->addWidget(options);
    content->addStretch(1);
    // Needed once by hand: the accessible names are set only in refreshRows, and no changed signal
    // has to arrive before the page is shown.
    refreshRows();
}

BillShowSettingPage::~BillShowSettingPage() = default;

// Updates every row whichever provider changed. The accessible name contains the on or off state
// as well as the text, so it has to be rebuilt together with the switch.
void BillShowSettingPage::refreshRows()
{
    for (Row &row : _rows) {
        const bool on = row.provider->value();
        row.toggle->setValue(on);
        row.tile->setAccessibleName(buildSemanticsSwitchText(row.text, on));
    }
}

void BillShowSettingPage::toggleBillShowIcon()
{
    BillDisplaySwitches::toggleBillShowIcon();
}

void BillShowSettingPage::toggleBillFullCategory()
{
    BillDisplaySwitches::toggleBillFullCategory();
}

void BillShowSettingPage::toggleBillRemarkFirst()
{
    BillDisplaySwitches::toggleBillRemarkFirst();
}

void registerBillDisplayRoutes()
{
    // Each opening of the route builds a fresh page; the route arguments are ignored.
    NamedRoutes::define(Routes::kBillShowSetting,
        [](const QVariantMap &) { return pageRoute(Routes::kBillShowSetting, new BillShowSettingPage()); });
}
