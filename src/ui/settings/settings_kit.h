#pragma once

#include "ui/base/base_state.h"
#include "ui/base/dv_tappable.h"
#include "ui/theme/app_theme.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

// The icon of a settings row: "assets/settings/" + name + ".svg", or the
// name itself when it is a full asset path; tinted with the theme's text
// colour at paint time.
class SettingsItemIcon : public QWidget {
public:
    explicit SettingsItemIcon(
        const QString &name, bool fullPath = false, int size = 22, QWidget *parent = nullptr);
    static QString pathOf(const QString &name, bool fullPath);
    QString path() const { return _path; }
    QSize sizeHint() const override { return { _size, _size }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _path;
    int _size;
};

// One choice of a pick-one sheet: its text and, when chosen, a check mark;
// the row darkens while pressed (and, with `markFocus`, while focused).
// Either the text starts the row and the check ends it, or both stand
// centred together.
class SettingsCheckOption : public DVTappable {
public:
    struct Look {
        TextRole font = TextRole::BodyLarge;
        int extraHeight = 28; // added to the font's height
        bool centered = false;
        bool markFocus = true;
        ColorRole text = ColorRole::PrimaryTextV2;
    };
    SettingsCheckOption(const QString &text, bool selected, Look look, QWidget *parent);
    bool selected() const { return _selected; }
    QFont font() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    bool _selected;
    Look _look;
};

// One row of a settings card: a switch, or an entry with a chevron and an
// optional value before it. A tap anywhere on a switch row and a flip of its
// switch do the same.
struct SettingsRow {
    QString id {}; // objectName and semantics identifier of the row
    QString title {};
    QWidget *titleWidget = nullptr; // drawn in place of the title text; the row takes it
    QString subTitle {};
    QString icon {}; // none: no leading icon
    bool iconIsPath = false;
    QWidget *leading = nullptr; // drawn in place of the icon; the row takes it
    bool subTitleSpoken = false; // the accessible name reads the subtitle after the title
    std::optional<bool> switchValue {}; // set: a switch row
    QString trailingText {}; // entry rows: small text before the chevron
    QWidget *trailingExtra = nullptr; // entry rows: drawn before the text
    bool chevron = true;
    bool enabled = true;
    std::function<void()> onTap {};
};

// Hands an address or app link to the link handler (only web addresses
// reach the system browser), not awaited.
void openSettingsLink(const QString &link, const QString &title);

// Rows in one rounded card, with hairlines between them (indented
// `hairlineIndent` from the left); the first row rounds the top corners,
// the last the bottom ones.
QWidget *buildSettingsCard(
    const QList<SettingsRow> &rows, double radius = 8, QWidget *parent = nullptr, int hairlineIndent = 16);

// Gives `page` its outer column holding a frameless scroll area named
// `name`, which the paging keys scroll; the app bar goes in above it.
QScrollArea *buildSettingsScroll(QWidget *page, const QString &name);

// The scrolling column's surface, in the page colour (or `role`).
QWidget *buildSettingsSurface(QWidget *parent = nullptr, ColorRole role = ColorRole::Background);

// Where the reader is in a scrolling column: the focused row and the scroll
// position, taken before anything is rebuilt. `swapIn` puts a new column in
// place of the old one (deleted later) and goes back there: the focus to the
// row of the same name, so a flip from the keyboard keeps its place.
class SettingsColumnPlace {
public:
    explicit SettingsColumnPlace(QScrollArea *scroll);
    void swapIn(QWidget *column);

private:
    QScrollArea *_scroll;
    QString _focusedName;
    int _scrolled = 0;
};

// A settings page: the app bar, then a scrolling column that `fill` builds.
// `rebuild` (coalesced, after the current event) builds the column again and
// gives the focus back to the row that had it, so a flip from the keyboard
// keeps its place.
class SettingsListPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit SettingsListPage(const QString &objectName, QWidget *parent = nullptr);

    void rebuild();
    // Runs the pending rebuild now (tests, and before a picture).
    void rebuildNow();
    QScrollArea *scrollArea() const { return _scroll; }
    QWidget *column() const { return _column; }

protected:
    // Read at every rebuild, so a new language renames the bar.
    virtual QString pageTitle() const = 0;
    virtual void fill(QVBoxLayout *column) = 0;
    // The bar's actions and its title widget (built anew at every rebuild;
    // the bar takes them), and what a tap on the bar does.
    virtual QList<QWidget *> appBarActions() { return {}; }
    virtual QWidget *appBarTitleWidget() { return nullptr; }
    virtual void appBarTapped() { }
    // Builds the first column; subclasses call it at the end of their constructor.
    void start();
    // Before start(): a centred bar title, and the gap between the column's parts.
    void setCenteredTitle(bool centered) { _centeredTitle = centered; }
    void setColumnSpacing(int spacing) { _columnSpacing = spacing; }
    // Rebuilds whenever `source` emits `signal`.
    template<typename Sender, typename Signal> void rebuildOn(Sender *source, Signal signal)
    {
        connect(source, signal, this, [this] { rebuild(); });
    }
    void keyPressEvent(QKeyEvent *e) override;

private:
    void buildAppBar();

    QVBoxLayout *_outer = nullptr;
    QPointer<QWidget> _appBar;
    QScrollArea *_scroll = nullptr;
    QPointer<QWidget> _column;
    bool _pending = false;
    bool _centeredTitle = false;
    int _columnSpacing = 12;
};
