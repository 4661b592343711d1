#pragma once

#include "bean/card.h"
#include "core/presenter/presenter.h"

// What the card editor is told when its save ended.
class SubmitCardView {
public:
    virtual ~SubmitCardView() = default;
    virtual void onSubmitFinished(bool success) = 0;
};

// Sends a card to the server and stores the server's copy locally; "card.submit"
// follows only when that local write succeeded.
class SubmitCardPresenterImpl : public Presenter {
public:
    explicit SubmitCardPresenterImpl(SubmitCardView *view = nullptr, QObject *parent = nullptr);

    QCoro::Task<> startSubmit(Card card);

private:
    SubmitCardView *_view;
};

// Stores the order of the cards on the server, then locally. A refused
// order writes nothing: the caller keeps its previous order.
class CardSortPresenter : public Presenter {
public:
    using Presenter::Presenter;

    // True when the server took the order and it was stored locally (each
    // card's sort its index) and announced.
    QCoro::Task<bool> save(std::vector<Card> cards);
};
