#pragma once

#include "bean/card.h"
#include "core/card/i_card_manage_view.h"
#include "core/presenter/presenter.h"

#include <QList>
#include <optional>
#include <utility>
#include <vector>

// The card list: the local cards first, the server when the list is empty,
// stale (2 hours) or the user asks; type counts and the cards of the chosen
// type; deletion on the server, then locally.
class CardManagePresenterImpl : public Presenter {
public:
    static constexpr const char *kRefreshKey = "last_refresh_cardlist";
    static constexpr qint64 kRefreshMs = 7'200'000;

    explicit CardManagePresenterImpl(ICardManageView *view = nullptr, QObject *parent = nullptr);

    QCoro::Task<> refreshAuto();
    QCoro::Task<> refreshByUser();
    // Sets the type (-1 all) and recomputes the shown cards; the caller redraws.
    void changeType(std::optional<int> type);
    // False when the server refused: the card stays.
    QCoro::Task<bool> deleteCard(Card card);

    void setView(ICardManageView *view) { _view = view; }
    const std::vector<Card> &allCards() const { return _all; }
    const std::vector<Card> &shownCards() const { return _shown; }
    std::optional<int> currentType() const { return _currentType; }
    // Type (-1 for all first) to count, in the order of each type's first
    // card; none before the first list.
    const std::optional<std::vector<std::pair<int, int>>> &typeCounts() const { return _typeCounts; }

private:
    QCoro::Task<> _doRefresh(bool force);
    void _onGetList(std::optional<std::vector<Card>> list, bool afterServer);
    QCoro::Task<> _saveList(std::vector<Card> cards);
    void _filterTypes();
    void _filterList();

    ICardManageView *_view;
    std::optional<std::vector<std::pair<int, int>>> _typeCounts;
    std::vector<Card> _all;
    std::vector<Card> _shown;
    std::optional<int> _currentType = -1;
};
