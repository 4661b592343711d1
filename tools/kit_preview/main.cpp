// Renders every component of the design kit in its states, light and dark,
// into PNG files: kit_preview OUTPUT_DIR
#include "ui/base/animations.h"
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
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {
struct Shot {
    const char *name;
    std::function<QWidget *()> build;
    QSize size;
};

// One sheet of samples in rows, each with a caption.
QWidget *board(const QList<QPair<QString, QWidget *>> &items, int columns = 2)
{
    auto *w = new QWidget();
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(10);
    int i = 0;
    for (const auto &[caption, item] : items) {
        auto *label = new QLabel(caption);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, secondaryTextColorV2(currentTheme()));
        label->setPalette(pal);
        grid->addWidget(label, (i / columns) * 2, i % columns);
        grid->addWidget(item, (i / columns) * 2 + 1, i % columns, Qt::AlignLeft | Qt::AlignTop);
        ++i;
    }
    return w;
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
    auto noop = [] {};
    return board({
        {"primary", DVBtnV2::primary("Save", noop)},
        {"primary disabled", DVBtnV2::primary("Save", {})},
        {"primary loading", DVBtnV2::primary("Save", noop, loading)},
        {"primaryOutline", DVBtnV2::primaryOutline("Outline", noop)},
        {"primaryGreat gradient r20", DVBtnV2::primaryGreat("Start now", noop, great)},
        {"secondaryTonal", DVBtnV2::secondaryTonal("Tonal", noop)},
        {"secondaryWhite", DVBtnV2::secondaryWhite("Cancel", noop)},
        {"secondaryWhite prime", DVBtnV2::secondaryWhite("Confirm", noop, prime)},
        {"secondaryWhite danger", DVBtnV2::secondaryWhite("Delete", noop, danger)},
        {"secondaryWhite h33 radius 12", DVBtnV2::secondaryWhite("Square", noop, square)},
        {"danger", DVBtnV2::danger("Delete", noop)},
        {"dialog", DVBtnV2::dialog("OK", noop)},
        {"label h28", DVButtonV2::label("h28", noop, DVButtonV2Size::h28)},
        {"label h48", DVButtonV2::label("h48", noop, DVButtonV2Size::h48)},
    });
}

QWidget *controls()
{
    auto input = [](QString text, std::optional<int> max, bool counter, QString placeholder) {
        DVInputV2Options o;
        o.controller = new TextEditingController(text);
        o.maxLength = max;
        o.showCounter = counter;
        o.placeholder = placeholder;
        auto *w = new DVInputV2(o);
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
        {"input placeholder", input("", std::nullopt, false, "Account name")},
        {"input counter 3/12", input("  abc", 12, true, "")},
        {"check box on", box(true)},
        {"check box off", box(false)},
        {"switch on", new DVSwitchV2(true, [](bool) {})},
        {"switch off", new DVSwitchV2(false, [](bool) {})},
        {"switch disabled", new DVSwitchV2(true)},
    });
}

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
        o.headerActions = {DVBtnV2::secondaryWhite("Cancel", [] {}), DVBtnV2::secondaryWhite("Confirm", [] {},
                                                                                           [] {
                                                                                               DVBtnV2::WhiteOptions p;
                                                                                               p.isPrime = true;
                                                                                               return p;
                                                                                           }())};
    return new DVBottomSheetV2(o);
}

QWidget *dialogs()
{
    DVDialogV2TextOptions two;
    two.withCancel = true;
    DVDialogV2TextOptions danger = two;
    danger.isDanger = true;
    DVDialogReact::Options react;
    react.message = "Delete this instalment plan?";
    react.actionColor = currentTheme().color(ColorRole::Error);
    auto fixed = [](QWidget *w, int width) {
        w->setFixedWidth(width);
        w->setFixedHeight(w->heightForWidth(width) > 0 ? w->heightForWidth(width) : w->sizeHint().height());
        return w;
    };
    QList<DVSimpleDialogOption *> options{new DVSimpleDialogOption("Edit", [] {}, true),
                                          new DVSimpleDialogOption("Delete", [] {}, true, [] {
                                              TextStyle s = currentTheme().text(TextRole::BodyMedium);
                                              s.color = currentTheme().color(ColorRole::Error);
                                              return s;
                                          }())};
    auto *simple = buildSimpleOptionDialog("Tag", options);
    simple->setFixedWidth(280);
    return board({
        {"text, one button (Close)", fixed(DVDialogV2::text("Short notice", "Tips"), 340)},
        {"text, two buttons", fixed(DVDialogV2::text("A longer message that reads from the start of the line.",
                                                     "Confirm", two), 340)},
        {"text, danger", fixed(DVDialogV2::text("Delete the bill?", "Warning", danger), 340)},
        {"confirm dialog (first generation)", [&] {
             auto *d = new DVDialogReact(react);
             d->setFixedSize(340, d->sizeHint().height());
             return d;
         }()},
        {"simple option dialog", simple},
        {"loading dialog", [] {
             auto *l = new LoadingDialog(true);
             l->setFixedSize(100, 100);
             return l;
         }()},
    });
}

bool render(const QString &dir, const QString &name, QWidget *w, QSize size)
{
    auto *frame = new QWidget();
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, pageBgColorV2(currentTheme()));
    frame->setPalette(pal);
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(w);
    frame->resize(size.isValid() ? size : frame->sizeHint());
    frame->show();
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(name + ".png");
    const bool ok = frame->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    delete frame;
    return ok;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kit-preview");
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dir));
        return 1;
    }
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"));
    Animations::setInstant(true);
    const Shot shots[] = {
        {"buttons", buttons, {}},
        {"controls", controls, {}},
        {"sheet_close_subtitle", [] { return sheet(false); }, {420, 260}},
        {"sheet_header_actions", [] { return sheet(true); }, {420, 260}},
        {"dialogs", dialogs, {}},
    };
    bool ok = true;
    for (const auto &[id, suffix] : {std::pair{kThemeIdLight, "light"}, std::pair{kThemeIdDark, "dark"}}) {
        ThemeState::instance().setThemeId(id);
        for (const auto &s : shots)
            ok = render(dir, QString::fromLatin1(s.name) + "_" + suffix, s.build(), s.size) && ok;
    }
    return ok ? 0 : 1;
}
