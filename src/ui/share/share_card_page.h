#pragma once

#include "core/share/year_card_config.h"
#include "ui/statistics/page/share_card_entry_widget.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class ActivityIndicator;
class QScrollArea;
class QStackedLayout;
class YearCardWidget;

// One year's share card with its four actions: show or hide the totals,
// step through the themes, share the picture, save it as a file.
class ShareCardPage : public QWidget {
    Q_OBJECT
public:
    explicit ShareCardPage(ShareCardParams params, QWidget *parent = nullptr);
    ~ShareCardPage() override;

    enum class View { Loading, Failed, Loaded };
    View view() const { return _view; }
    int dataMode() const { return _dataMode; }
    const YearCardTheme &theme() const { return _theme; }
    const std::optional<YearCardConfig> &config() const { return _config; }
    bool busy() const { return _busy; }
    YearCardWidget *card() const { return _card; }

    void toggleData();
    void toggleStyle();
    QCoro::Task<> onSave();
    QCoro::Task<> onShare();

    // The name a saved card is suggested under, and the name a shared one is written under.
    static QString sharedFileName();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> load();
    void showLoaded();
    void setBusy(bool busy);
    // The card's picture written to `path` in the format its extension names.
    std::optional<QString> capture(const QString &path);
    void track(const QString &type);

    ShareCardParams _params;
    View _view = View::Loading;
    int _dataMode = 1;
    int _themeIndex = 0;
    YearCardTheme _theme;
    std::optional<YearCardConfig> _config;
    bool _busy = false;
    QStackedLayout *_stack = nullptr;
    QWidget *_loadedView = nullptr;
    YearCardWidget *_card = nullptr;
    ActivityIndicator *_busySpinner = nullptr;
};
