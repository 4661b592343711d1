#pragma once

#include "bean/currency.h"
#include "ui/currency/currency_list_model.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/sheet/listsheet/dovane_list_sheet.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CurrencyManagePresenterImpl;

// A list sheet of currencies on the shared base that reports the tapped
// one. Shown, it loads its local list and then, when the refresh limit has
// passed, the server's; each is shown as it arrives (an older load never
// replaces a newer one). Closing is the choose callback's job, never the
// sheet's. Arrow keys move the current row, Enter or Space chooses it.
class CurrencyListSheet : public AbsListSheetWidget<Currency> {
    Q_OBJECT
public:
    using ChooseCallback = std::function<void(const Currency &)>;

    ~CurrencyListSheet() override;

    // The shown rows with their rates (what each row paints).
    CurrencyListModel *model() const { return _model; }
    bool emptyHintShown();
    // Runs the whole load sequence again.
    QCoro::Task<> reload();
    // Where row `row` is drawn in the list's viewport.
    QRect rowRect(int row);

    QSize sizeHint() const override { return { 420, 560 }; }

signals:
    // A load ended (tests wait for it).
    void loaded();

protected:
    CurrencyListSheet(QString title, ChooseCallback onChoose, CurrencyListModel::Kind kind,
        QString semanticsIdentifier, QWidget *parent);

    virtual QCoro::Task<std::optional<std::vector<Currency>>> listFromDB() = 0;
    virtual QCoro::Task<std::optional<std::vector<Currency>>> listFromAPI() = 0;
    // Runs on every list before it is shown (the selected sheet builds its rates).
    virtual QCoro::Task<> prepareRows(std::vector<Currency> rows);
    // Title actions: a text and what it does (added before the sheet shows).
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
        co_await showOverlay(context, OverlayKind::Sheet, sheet, sheetOverlayOptions(route));
        co_return *picked;
    }
    static OverlayOptions sheetOverlayOptions(const QString &route);

    // The list-sheet base.
    QCoro::Task<std::optional<QList<Currency>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Currency>> local) override;
    QCoro::Task<std::optional<QList<Currency>>> loadFromAPI() override;
    void onGetData(std::optional<QList<Currency>> list) override;
    QList<ActionItem> buildActions() override;
    int itemHeight(int index, int width) const override;
    void paintItem(QPainter &p, const QRect &rect, int index) const override;
    QString itemLabel(int index) const override;
    void onItemTapped(int index) override;
    void startLoading() override;

private:
    QCoro::Task<std::optional<QList<Currency>>> prepared(std::optional<std::vector<Currency>> rows);

    ChooseCallback _onChoose;
    CurrencyManagePresenterImpl *_presenter;
    CurrencyListModel *_model;
    QList<ActionItem> _actions;
};
