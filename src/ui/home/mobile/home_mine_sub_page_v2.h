#pragma once

#include "core/l10n/app_locale.h"
#include "core/routes/route_names.h"
#include "ui/base/base_state.h"
#include "ui/base/dv_tappable.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

// One row of the mine tab's cards: icon, title, an optional trailing text
// and the arrow; the whole row is one button.
class MineSettingRow : public DVTappable {
    Q_OBJECT
public:
    struct Fields {
        QString icon; // a packaged image path
        QString title;
        QString trailingText;
        bool showTopDivider = false;
        bool isTop = false;
        bool isBtm = false;
        std::optional<QString> semanticsLabel;
        bool includeTrailingInSemantics = false;
        QString semanticsIdentifier;
    };
    MineSettingRow(Fields fields, std::function<void()> action, QWidget *parent = nullptr);

    const Fields &fields() const { return _f; }
    void setPlace(bool isTop, bool isBtm, bool showTopDivider);
    // The title, then "，" and the trailing text when it is to be read out.
    static QString spokenLabel(const Fields &fields);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Fields _f;
};

// The "mine" tab of the narrow home, or the page the bill tab pushes when
// the tab bar has none: the user card, the management entries, the cards
// of settings rows and the cross-platform section. It holds nothing: every
// card is made again from the current facts on each rebuild.
class HomeMineSubPageV2 : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit HomeMineSubPageV2(bool showBack, QWidget *parent = nullptr);
    ~HomeMineSubPageV2() override;

    bool showBack() const { return _showBack; }
    void rebuild();

    // "dblack" Dark, "white" Light, anything else System.
    static QString _getThemeName(const QString &themeId);
    // Stores the theme ("" removes the choice) and applies it.
    static void _setTheme(const QString &themeId);
    // The language rows' locales, in their order.
    static QList<std::pair<QString, AppLocale>> languageRows();
    // True when the locale was taken; false shows "Not Supported".
    bool _setLanguage(const AppLocale &locale);
    void _showThemeOption();
    void _gotoLanguageSettings();
    QCoro::Task<> openAssetSettings();

    // The user card's lines as shown.
    QString userName() const { return _userName; }
    QString dayLine() const { return _dayLine; }

protected:
    EventMap initEventBus() override;

private:
    QWidget *_buildUserCard();
    QWidget *_buildManageCard();
    QWidget *card(const QList<QWidget *> &rows);
    QWidget *_buildPlatformsSection();
    void openPage(RouteName page, QVariantMap args = {});

    bool _showBack;
    QWidget *_appBarSlot = nullptr;
    QWidget *_appBar = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_column = nullptr;
    QVBoxLayout *_columnLayout = nullptr;
    QString _userName;
    QString _dayLine;
};
