// Renders every component of the design kit in its states, light and dark,
// into PNG files: kit_preview OUTPUT_DIR [NAME_PREFIX]
#include "bean/billlist/range_bill_list_day.h"
#include "bill_rows.h"
#include "common/records/record_services.h"
#include "core/database/database.h"
#include "core/l10n/app_locale.h"
#include "core/startup/service_wiring.h"
#include "generated/l10n/s_base.h"
#include "preview_registry.h"
#include "ui/base/animations.h"
#include "ui/billlist/bill_list_delegate.h"
#include "ui/billlist/bill_list_model.h"
#include "ui/theme/dovane_style.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/bill_list_sheets/colors.h"
#include "ui/v2/components/bottom_sheet_v2.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/dialog_v2.h"
#include "ui/v2/components/dv_checkbox_v2.h"
#include "ui/v2/components/input_v2.h"
#include "ui/v2/components/switch_v2.h"
#include "ui/v2/styles/colors_v2.h"
#include "ui/widget/dialog/dv_dialog_react.h"
#include "ui/widget/dialog/simpledialog/simple_dialog_widget.h"
#include "ui/widget/loading_dialog.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

// Turns sample widgets into PNG files, so that a change in the look of the kit can be seen in
// pictures. main() takes a list of named builder functions, wraps the widget each one returns in a
// PageFrame, grabs it and saves the image, once built dark, once built light, and once with the
// light widgets switched to dark. previewShots() and previewBoard() sit outside the anonymous
// namespace because builders in other files use them too. Builders read the current theme while
// they construct, so the theme has to be set before a builder is called.
std::vector<PreviewShot> &previewShots()
{
    // A local static is created on first call, so objects in other files can add shots during
    // their own static initialisation, whose order between files is not defined. A plain global
    // might not be constructed yet at that point.
    static std::vector<PreviewShot> shots;
    return shots;
}

// One sheet of samples in rows, each with a caption.
QWidget *previewBoard(const QList<QPair<QString, QWidget *>> &items, int columns)
{
    auto *w = new QWidget();
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(10);
    // Each item takes two grid rows, the caption above and the widget below. With 2 columns, item
    // 4 (the fifth) has its caption in row 4, column 0 and its widget in row 5. columns must not
    // be 0, as it is the divisor.
    int i = 0;
    for (const auto &[caption, item] : items) {
        auto *label = new QLabel(caption);
        // Names a colour role instead of a fixed colour, because main() switches the theme while a
        // finished board is still alive.
        bindThemePalette(label, { { QPalette::WindowText, roleColor(ColorRole::SecondaryTextV2) } });
        grid->addWidget(label, (i / columns) * 2, i % columns);
        grid->addWidget(item, (i / columns) * 2 + 1, i % columns, Qt::AlignLeft | Qt::AlignTop);
        ++i;
    }
    return w;
}

namespace {
QWidget *board(const QList<QPair<QString, QWidget *>> &items, int columns = 2)
{
    return previewBoard(items, columns);
}

QWidget *buttons()
{
    DVBtnV2::PrimaryOptions loading;
    loading.loading = true;
    DVBtnV2::WhiteOptions danger;
    danger.isDanger = true;
    DVBtnV2::WhiteOptions prime;
    prime.isPrime = true;
    DVBtnV2::WhiteOptions square;
    square.pill = false;
    square.size = 33;
    QLinearGradient g(0, 0, 1, 0);
    g.setColorAt(0, QColor::fromRgba(0xFF2E98FF));
    g.setColorAt(1, QColor::fromRgba(0xFF7B61FF));
    DVBtnV2::GreatOptions great;
    great.bgGradient = g;
    great.borderRadius = 20;
    // A callable that does nothing still counts as a handler. The disabled sample passes {}
    // instead, and that empty callback is its only difference from the plain primary button.
    auto noop = [] {};
    return board({
        { "primary", DVBtnV2::primary("Save", noop) },
        { "primary disabled", DVBtnV2::primary("Save", {}) },
        { "primary loading", DVBtnV2::primary("Save", noop, loading) },
        { "primaryOutline", DVBtnV2::primaryOutline("Outline", noop) },
        { "primaryGreat gradient r20", DVBtnV2::primaryGreat("Start now", noop, great) },
        { "secondaryTonal", DVBtnV2::secondaryTonal("Tonal", noop) },
        { "secondaryWhite", DVBtnV2::secondaryWhite("Cancel", noop) },
        { "secondaryWhite prime", DVBtnV2::secondaryWhite("Confirm", noop, prime) },
        { "secondaryWhite danger", DVBtnV2::secondaryWhite("Delete", noop, danger) },
        { "secondaryWhite h33 radius 12", DVBtnV2::secondaryWhite("Square", noop, square) },
        { "danger", DVBtnV2::danger("Delete", noop) },
        { "dialog", DVBtnV2::dialog("OK", noop) },
        { "label h28", DVButtonV2::label("h28", noop, DVButtonV2Size::h28) },
        { "label h48", DVButtonV2::label("h48", noop, DVButtonV2Size::h48) },
    });
}

QWidget *controls()
{
    // The counter sample is captioned 3/12 although its text has five characters, two of them
    // leading spaces. Keep those spaces: without them the picture could not tell a trimmed count
    // from a raw one.
    auto input = [](QString text, std::optional<int> max, bool counter, QString placeholder) {
        DVInputV2Options o;
        o.controller = new TextEditingController(text);
        o.maxLength = max;
        o.showCounter = counter;
        o.placeholder = placeholder;
        auto *w = new DVInputV2(o);
        // The controller is created before the field that uses it, so it gets its parent only
        // here. From then on it is deleted together with the field.
        o.controller->setParent(w);
        w->setFixedWidth(260);
        return w;
    };
    auto box = [](bool v) {
        DVCheckBoxV2::Options o;
        o.value = v;
        o.size = 18;
        o.onChanged = [](bool) {};
        return new DVCheckBoxV2(o);
    };
    return board({
        { "input placeholder", input("", std::nullopt, false, "Account name") },
        { "input counter 3/12", input("  abc", 12, true, "") },
        { "check box on", box(true) },
        { "check box off", box(false) },
        { "switch on", new DVSwitchV2(true, [](bool) {}) },
        { "switch off", new DVSwitchV2(false, [](bool) {}) },
        { "switch disabled", new DVSwitchV2(true) },
    });
}

// Gives one of two variants: a short title with two header buttons, or a long title with a
// subtitle and no buttons. The shot list takes builders without arguments, so main() wraps each
// variant in a lambda.
QWidget *sheet(bool withActions)
{
    auto *body = new QLabel("Body card content\nsecond line");
    body->setContentsMargins(16, 16, 16, 16);
    DVBottomSheetV2::Options o;
    o.title = withActions ? "Select Date" : "A rather long sheet title that has to shrink to fit the header";
    if (!withActions)
        o.subtitle = "Subtitle in the hint colour";
    o.child = body;
    if (withActions)
        o.headerActions = { DVBtnV2::secondaryWhite("Cancel", [] {}),
            DVBtnV2::secondaryWhite(
                "Confirm", [] {},
                [] {
                    // The lambda is called on the spot, which lets options with one changed field
                    // be passed inside the initialiser list.
                    DVBtnV2::WhiteOptions p;
                    p.isPrime = true;
                    return p;
                }()) };
    return new DVBottomSheetV2(o);
}

QWidget *dialogs()
{
    DVDialogV2TextOptions two;
    two.withCancel = true;
    // Copied after withCancel is set, so the danger dialog also has two buttons.
    DVDialogV2TextOptions danger = two;
    danger.isDanger = true;
    DVDialogReact::Options react;
    react.message = "Delete this instalment plan?";
    // Resolved to a colour at build time, from the theme that is on at that moment.
    react.actionColor = currentTheme().color(ColorRole::Error);
    // The width is fixed first, then the height that goes with it. heightForWidth() returns -1 for
    // a widget whose height does not depend on its width, and in that case the size hint supplies
    // the height.
    auto fixed = [](QWidget *w, int width) {
        w->setFixedWidth(width);
        w->setFixedHeight(w->heightForWidth(width) > 0 ? w->heightForWidth(width) : w->sizeHint().height());
        return w;
    };
    QList<DVSimpleDialogOption *> options { new DVSimpleDialogOption(
                                                "Edit", [] {}, true),
        new DVSimpleDialogOption(
            "Delete", [] {}, true,
            [] {
                TextStyle s = currentTheme().text(TextRole::BodyMedium);
                s.color = currentTheme().color(ColorRole::Error);
                return s;
            }()) };
    auto *simple = buildSimpleOptionDialog("Tag", options);
    simple->setFixedWidth(280);
    // The dialogs are placed in the grid as child widgets and not opened, so nothing waits for an
    // answer and they all fit in one picture.
    return board({
        { "text, one button (Close)", fixed(DVDialogV2::text("Short notice", "Tips"), 340) },
        { "text, two buttons",
            fixed(DVDialogV2::text("A longer message that reads from the start of the line.", "Confirm", two),
                340) },
        { "text, danger", fixed(DVDialogV2::text("Delete the bill?", "Warning", danger), 340) },
        { "confirm dialog (first generation)",
            [&] {
                auto *d = new DVDialogReact(react);
                d->setFixedSize(340, d->sizeHint().height());
                return d;
            }() },
        { "simple option dialog", simple },
        { "loading dialog",
            [] {
                auto *l = new LoadingDialog(true);
                l->setFixedSize(100, 100);
                return l;
            }() },
    });
}

// The page behind the samples, in the page colour of whichever theme is on.
class PageFrame : public QWidget {
protected:
    // Looks the colour up on each paint and keeps no copy, so a frame built in the light theme
    // comes out dark when it is grabbed again after the switch.
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), pageBgColorV2(currentTheme()));
    }
};

QWidget *billList()
{
    // A fixed date keeps the fixture the same from run to run. Counted back from noon on 2 March,
    // 3600 and 7200 seconds stay on that day (11:00 and 10:00), while 86400 and 90000 land on 1
    // March (12:00 and 11:00), so the list covers two days.
    const qint64 noon = QDateTime(QDate(2024, 3, 2), QTime(12, 0)).toSecsSinceEpoch();
    const auto bill = [](qint64 id, int type, double money, qint64 time, const char *remark) {
        return rowBill(id, type, money, time, QString::fromUtf8(remark));
    };
    QList<Bill> bills { bill(1, Bill::Spend, 32.5, noon, "Lunch with the team"),
        bill(2, Bill::Income, 8800, noon - 3600, ""), bill(3, Bill::Transfer, 500, noon - 7200, ""),
        bill(4, Bill::Spend, 12, noon - 86400, "Taxi"),
        bill(5, Bill::Baoxiao, 230, noon - 90000, "Hotel, to claim back") };
    auto *view = new QListView();
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A Qt view does not take ownership of its model or its delegate. Both get the view as parent,
    // so deleting the view deletes them as well.
    auto *model = new BillListModel(std::make_unique<RangeBillListDay>(false), view);
    model->refresh(bills);
    view->setModel(model);
    view->setItemDelegate(new BillListDelegate(view));
    view->setFixedSize(380, 420);
    return view;
}

// Pending events run first, so that layout requests and zero-delay timers started by a builder
// take effect before the picture is taken.
QImage grabImage(QWidget *frame)
{
    QApplication::processEvents();
    return frame->grab().toImage();
}

// A failed write is printed and returned but does not stop the run. The .png suffix also selects
// the image format.
bool save(const QString &dir, const QString &name, const QImage &img)
{
    const QString path = QDir(dir).filePath(name + ".png");
    const bool ok = img.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The layout makes the sample a child of the frame, so the caller owns the frame and frees both by
// deleting it. A default QSize is invalid (-1 by -1), and the frame then takes its own size hint.
QWidget *framed(QWidget *w, QSize size)
{
    auto *frame = new PageFrame();
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(w);
    frame->resize(size.isValid() ? size : frame->sizeHint());
    frame->show();
    return frame;
}

// Pixels that differ between two pictures of the same size.
int differing(const QImage &a, const QImage &b)
{
    // Pictures of unequal size cannot be compared point by point, so the whole area of the first
    // counts as different: 420 by 260 gives 109200.
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}
} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin in the constructor. A value
    // already set in the environment is kept; otherwise no display is needed.
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kit-preview");
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dir));
        return 1;
    }
    // If the font file is absent, the call returns -1 and the run goes on with the fonts Qt finds
    // by itself.
    QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"));
    // Each picture is a single still, so a transition that was still running would be caught
    // halfway.
    Animations::setInstant(true);
    DovaneStyle::install();
    // Bill titles read the record texts, as in the app.
    S::load(AppLocale::of(QStringLiteral("zh"), QStringLiteral("CN")));
    RecordServices::instance().text = [](const QString &key) { return ServiceWiring::messageText(key); };
    // Name, builder and frame size; {} leaves the size to the widget's hint. A builder runs twice,
    // once per theme, and must return a new widget each time because the frame deletes it.
    std::vector<PreviewShot> shots = {
        { "buttons", buttons, {} },
        { "controls", controls, {} },
        { "sheet_close_subtitle", [] { return sheet(false); }, { 420, 260 } },
        { "sheet_header_actions", [] { return sheet(true); }, { 420, 260 } },
        { "dialogs", dialogs, {} },
        { "bill_list", billList, {} },
    };
    shots.insert(shots.end(), previewShots().begin(), previewShots().end());
    bool ok = true;
    ThemeState &theme = ThemeState::instance();
    // An optional second argument renders only the pictures whose name starts with it.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const auto &s : shots) {
        const QString name = QString::fromLatin1(s.name);
        // Without the argument every name passes. With "sheet" only the names starting with that
        // word are drawn, so "list_sheets" is left out.
        if (!name.startsWith(only))
            continue;
        // Built and shown in each theme.
        theme.setThemeId(kThemeIdDark);
        std::unique_ptr<QWidget> dark(framed(s.build(), s.size));
        const QImage darkBuilt = grabImage(dark.get());
        // save() stands to the left of &&, so it still runs after an earlier failure; the other
        // way round, one failed file would suppress all later ones.
        ok = save(dir, name + "_dark", darkBuilt) && ok;
        // The dark widgets go before the theme changes, so they do not take part in the switch.
        // Only their image is kept for the comparison below.
        dark.reset();
        theme.setThemeId(kThemeIdLight);
        std::unique_ptr<QWidget> frame(framed(s.build(), s.size));
        ok = save(dir, name + "_light", grabImage(frame.get())) && ok;
        // The same widgets after a switch in the middle of the preview must
        // look as if they were built in the new theme.
        theme.setThemeId(kThemeIdDark);
        const QImage switched = grabImage(frame.get());
        ok = save(dir, name + "_switched_to_dark", switched) && ok;
        // The count is printed for the reader and has no effect on the exit code, which reports
        // failed writes only.
        const int diff = differing(switched, darkBuilt);
        std::printf("%s after the switch: %d pixels differ from the dark build\n", s.name, diff);
    }
    // Close the database while Qt is still up, as the app does.
    DBProvider::shutdown();
    return ok ? 0 : 1;
}
