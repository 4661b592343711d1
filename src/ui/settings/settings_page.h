#pragma once

#include "core/home_page/home_switch_providers.h"
#include "core/routes/route_names.h"
#include "ui/settings/settings_kit.h"

#include <memory>
#include <vector>

class SettingsPage;

// The settings list: cards of switch, choice and entry rows. On the desktop
// layout (`isPC`) the entries that support it open in the right pane of the
// settings screen instead of being pushed. The list is built 250 ms after it
// starts; until then only its title shows.
class SettingsPageContent : public SettingsListPage {
    Q_OBJECT
public:
    static constexpr int kStartDelayMs = 250;

    explicit SettingsPageContent(
        bool isPC, std::function<void(QString)> setIndex = {}, QWidget *parent = nullptr);

    bool loaded() const { return _loaded; }
    bool isPC() const { return _isPC; }
    void setPC(bool isPC);

    // The row actions, by row.
    void openEntry(const QString &index, RouteName route, const QVariantMap &args = {});
    void showMoneyColorOptions();
    QCoro::Task<> openSecuritySheet();
    static QString deviceText(QWidget *window);

protected:
    QString pageTitle() const override;
    void fill(QVBoxLayout *column) override;
    EventMap initEventBus() override;

private:
    void watchSources();

    bool _isPC;
    std::function<void(QString)> _setIndex;
    bool _loaded = false;
    QString _version;
    bool _versionPending = false;
    std::vector<std::unique_ptr<SwitchProvider::Watch>> _watches;
};

// The settings screen: the list alone, or on desktop widths the list (two
// fifths) and, once an entry chose one, its page in a right pane (three
// fifths). The pane's choice lives as long as the screen.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    // The route name each right-pane index opens; an unknown one opens the
    // cross-platform page.
    static RouteName rightRouteFor(const QString &index);

    SettingsPageContent *content() const { return _content; }
    QString index() const { return _index; }
    QWidget *rightPane() const { return _right; }
    void setIndex(const QString &index);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    // Esc closes the right pane first, as its entry's page would close.
    void keyPressEvent(QKeyEvent *e) override;

private:
    void followWidth();
    bool desktopWidth() const;

    SettingsPageContent *_content;
    QPointer<QWidget> _right;
    QString _index;
};
