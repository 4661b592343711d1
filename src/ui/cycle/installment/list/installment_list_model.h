#pragma once

#include "common/records/installment.h"
#include "ui/cycle/common/cycle_card_list.h"

#include <QDate>

#include <vector>

// The texts of one plan card, made once per delivered list.
struct InstallmentCard {
    enum class Status { Running, Done, Error, Other };

    QString title; // "Phone-iPhone", or the name alone
    QString account; // the server's account text
    Status status = Status::Other;
    QString statusText;
    QString money; // remaining principal
    QString fee; // remaining interest
    QString pay; // their sum
    QString startLine;
    QString nextLine; // empty unless the plan runs
    QString periods; // "3/12"
    QString debtNote; // empty without a note

    static InstallmentCard of(const Installment &plan, const QDateTime &now);
};

// The plans as cards, and one last row with the tips.
class InstallmentListModel : public CycleCardListModel {
    Q_OBJECT
public:
    explicit InstallmentListModel(QObject *parent = nullptr);

    void setPlans(std::vector<Installment> plans);
    int planCount() const { return int(_plans.size()); }
    const Installment &planAt(int row) const { return _plans.at(size_t(row)); }
    const InstallmentCard &cardAt(int row) const { return _cards.at(size_t(row)); }

protected:
    int cardCount() const override { return planCount(); }
    QString tipsText() const override;
    QString cardText(int row) const override;

private:
    std::vector<Installment> _plans;
    std::vector<InstallmentCard> _cards;
};

// Paints a plan's card from the model's texts.
class InstallmentItemDelegate : public CycleCardDelegate {
    Q_OBJECT
public:
    explicit InstallmentItemDelegate(QObject *parent = nullptr);

    // The debt note's line inside a card, empty when it has none.
    static QRect noteRect(const QRect &card, const InstallmentCard &c);
    static int cardHeight(const InstallmentCard &c);
    static QString tipsText();

protected:
    QString tips() const override { return tipsText(); }
    int cardHeight(const QModelIndex &index) const override;
    void paintCard(QPainter *p, const QModelIndex &index, const QRect &card) const override;
};
