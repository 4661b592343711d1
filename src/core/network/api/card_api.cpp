/*
 * Sends the requests for the user's cards, with the card to save passed through as ready JSON.
 * Besides submit, deleting also returns a card.
 */
#include "core/network/api/card_api.h"

#include "core/network/api/request_fields.h"

QCoro::Task<APIResult<QList<Card>>> CardAPI::list(QString uid) const
{
    return userRequest("usercard", "mycards", uid).post(_CardListParser());
}

QCoro::Task<APIResult<Card>> CardAPI::submit(QString uid, Json card) const
{
    return userRequest("usercard", "submit", uid).value(card).post(_CardParser());
}

QCoro::Task<APIResult<Card>> CardAPI::deleteCard(QString uid, qint64 cardId) const
{
    // The reply is read with _CardParser, unlike the account, group and book deletions, which
    // expect an empty one.
    return userRequest("usercard", "delete", uid).dataId(cardId).post(_CardParser());
}

QCoro::Task<APIResult<EmptyValue>> CardAPI::reorder(QString uid, QList<qint64> cardIds) const
{
    return userRequest("usercard", "reorder", uid).value(idArray(cardIds)).post(EmptyParser());
}
