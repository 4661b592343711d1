#pragma once

#include "core/card/card_manage_presenter_impl.h"
#include "ui/base/base_state.h"

#include <QWidget>

class CardListModel;
class DVRefreshAppBarButton;
class DVRefreshIndicator;
class QHBoxLayout;
class QLabel;
class QListView;
class QStackedLayout;

// The card wallet: the user's bank cards, passbooks and brokerage accounts
// with type tabs, copy, edit, delete, sort and the usage guide.
class CardManage : public QWidget, public BaseState, public ICardManageView {
    Q_OBJECT
public:
    static constexpr int kSortGuideDelayMs = 800;

    // `autoLoad` false leaves the first load to the caller (tests).
    explicit CardManage(bool autoLoad = true, QWidget *parent = nullptr);
    ~CardManage() override;

    void onGetList(bool afterServer) override;
    bool isEmptyList() const override;
    void onDelete() override;

    CardManagePresenterImpl *presenter() const { return _presenter; }
    QListView *listView() const { return _list; }
    CardListModel *model() const { return _model; }
    QWidget *typeTabs() const { return _tabs; }
    DVRefreshAppBarButton *refreshButton() const { return _refresh; }
    bool loaded() const { return _loaded; }

    // The options of one card, and of the page.
    void showOptionSheet(const Card &card);
    void showPageOptions();
    void onShare(const Card &card, bool full);
    QCoro::Task<> _showDeleteConfirmDialog(Card card);
    void openEditor(std::optional<Card> card);
    void openSort();
    static void _gotoUserGuide();

protected:
    EventMap initEventBus() override;

private:
    void rebuild();
    void rebuildTabs();
    QCoro::Task<> _showSortGuideIfNeeded();

    CardManagePresenterImpl *_presenter;
    CardListModel *_model;
    QStackedLayout *_stack = nullptr;
    QStackedLayout *_bodyStack = nullptr;
    QListView *_list = nullptr;
    QWidget *_tabs = nullptr;
    QHBoxLayout *_tabsLayout = nullptr;
    DVRefreshAppBarButton *_refresh = nullptr;
    DVRefreshIndicator *_pull = nullptr;
    bool _loaded = false;
    bool _guideScheduled = false;
};
