#pragma once

#include "bean/currency.h"
#include "ui/base/base_state.h"
#include "ui/currency/currency_list_model.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/v2/components/route_helpers.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CurrencyListView;
class CurrencyManagePresenterImpl;
class QLabel;
class QStackedLayout;

// A title row and a list of currencies that reports the tapped one. Shown,
// it loads its local list and then, when the refresh limit has passed, the
// server's; each is shown as it arrives. Loads that overlap carry a counter,
// so only the newest one's lists are shown. Closing is the choose callback's
// job, never the sheet's.
class CurrencyListSheet : public QWidget, public BaseState {
    Q_OBJECT
public:
    using ChooseCallback = std::function<void(const Currency &)>;

    ~CurrencyListSheet() override;

    CurrencyListModel *model() const { return _model; }
    CurrencyListView *listView() const { return _list; }
    bool emptyHintShown() const;
    // Runs the whole load sequence again.
    QCoro::Task<> reload();

    QSize sizeHint() const override { return { 420, 560 }; }

signals:
    // A load ended (tests wait for it).
    void loaded();

protected:
    CurrencyListSheet(QString title, ChooseCallback onChoose, CurrencyListModel::Kind kind,
        QString semanticsIdentifier, QWidget *parent);

    virtual QCoro::Task<std::optional<std::vector<Currency>>> loadFromDB() = 0;
    virtual QCoro::Task<std::optional<std::vector<Currency>>> loadFromAPI() = 0;
    // Replaces the rows; none leaves them.
    virtual QCoro::Task<> onGetData(std::optional<std::vector<Currency>> list);
    // Title actions: a text and what it does.
    void addTitleAction(const QString &text, const QString &semanticsIdentifier, std::function<void()> onTap);

    CurrencyManagePresenterImpl *presenter() const { return _presenter; }

    // Opens a sheet over `context` and waits: the tapped currency (the sheet
    // closed by its callback), or none when it was dismissed.
    template<typename Sheet>
    static QCoro::Task<std::optional<Currency>> pickWith(QWidget *context, QString title, QString route)
    {
        auto picked = std::make_shared<std::optional<Currency>>();
        auto held = std::make_shared<QPointer<Sheet>>();
        auto *sheet = new Sheet(title, [picked, held](const Currency &c) {
            *picked = c;
            if (*held)
                closeRouteOf(*held, c.symbol);
        });
        *held = sheet;
        co_await showOverlay(context, OverlayKind::Sheet, sheet, overlayOptions(route));
        co_return *picked;
    }
    static OverlayOptions overlayOptions(const QString &route);

    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void showRows(std::vector<Currency> rows);

    ChooseCallback _onChoose;
    CurrencyManagePresenterImpl *_presenter;
    CurrencyListModel *_model;
    CurrencyListView *_list;
    QLabel *_empty;
    QStackedLayout *_stack;
    QWidget *_actions;
    quint64 _loadSerial = 0;
    bool _started = false;
};
