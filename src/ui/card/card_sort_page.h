#pragma once

#include "bean/card.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class CardListModel;
class CardSortPresenter;
class QListView;

// Drag the cards into the order the card list shows. The order is stored
// on the server and then locally; a refused order is reported, nothing
// local changes and the page shows the stored order again.
class CardSortPage : public QWidget {
    Q_OBJECT
public:
    // `autoLoad` false leaves the first load to the caller (tests).
    explicit CardSortPage(bool inDialog = false, bool autoLoad = true, QWidget *parent = nullptr);
    ~CardSortPage() override;

    QCoro::Task<> _loadList();
    QCoro::Task<> save();
    // A finished drag from one position to another.
    void moveCard(int from, int to);

    bool changed() const { return _changed; }
    bool saving() const { return _saving; }
    CardListModel *model() const { return _model; }
    QListView *listView() const { return _list; }
    QWidget *saveAction() const { return _saveAction; }

private:
    void updateActions();

    bool _inDialog;
    bool _changed = false;
    bool _saving = false;
    std::vector<Card> _loaded;
    CardListModel *_model;
    CardSortPresenter *_presenter;
    QListView *_list = nullptr;
    QWidget *_saveAction = nullptr;
};
