#pragma once

#include "bean/card.h"

#include "core/network/common_request.h"
#include "core/network/parser/list_parsers.h"
#include "core/network/parser/result_parsers.h"
#include "core/network/parser/value_parsers.h"

// None when there is no data.
class _CardParser : public RecordParser<Card> {
public:
    _CardParser()
        : RecordParser<Card>(false, "_CardParser")
    {
    }
};
class _CardListParser : public RecordListParser<Card> { };

// The user's bank cards.
class CardAPI {
public:
    QCoro::Task<APIResult<QList<Card>>> list(QString uid) const;
    // card: the card's JSON form.
    QCoro::Task<APIResult<Card>> submit(QString uid, Json card) const;
    // `delete` of the server; the reply's data reads as a card.
    QCoro::Task<APIResult<Card>> deleteCard(QString uid, qint64 cardId) const;
    QCoro::Task<APIResult<EmptyValue>> reorder(QString uid, QList<qint64> cardIds) const;
};
