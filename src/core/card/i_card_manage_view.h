#pragma once

// What the card list is told by its presenter.
class ICardManageView {
public:
    virtual ~ICardManageView() = default;
    // afterServer: the call follows a server call, successful or not.
    virtual void onGetList(bool afterServer) = 0;
    virtual bool isEmptyList() const = 0;
    virtual void onDelete() = 0;
};
