#pragma once

#include "asset/credit/asset_list_label.h"

#include <QAbstractListModel>
#include <QDate>
#include <QHash>
#include <QMetaType>
#include <QPointer>
#include <QVariantAnimation>

#include <memory>
#include <optional>

class AssetStat;
struct AssetItem;
class Asset;

// The grace-period line of the credit header: the card with the longest
// current period, or no name and "--" when no card is shown.
struct GraceEntryLine {
    QString cardName;
    QString daysText;
};

// One action behind an account row, revealed by sliding the row.
struct AssetSlideAction {
    enum Kind { Edit, Delete, Hide, Sort };
    Kind kind = Edit;
    QString text;
    QString identifier;
};

// What one position of the account list shows, read in one go by the
// delegate.
struct AssetListRow {
    enum Kind { TopHeader, BalanceSheetCard, DebtLoanCard, GroupHeader, Account, Footer };
    // The cards on top are widgets of their own, placed over their position.
    bool isCard() const { return kind == TopHeader || kind == BalanceSheetCard || kind == DebtLoanCard; }
    Kind kind = Account;
    int itemIndex = -1; // in the statistics' rows; -1 for the cards and the footer
    QString identifier;
    QString a11yLabel;

    // Headers.
    QString title;
    QString totalText; // empty while rates are converted
    bool folded = false;
    std::optional<GraceEntryLine> grace; // credit header with extra lines
    QString installmentText; // empty: no instalment line

    // Accounts.
    qint64 assetId = -1;
    bool isCredit = false;
    QString iconPath;
    QString name;
    QString moneyText; // empty while masked
    bool masked = false;
    QList<AssetListLabel> labels;
    bool lastInGroup = false;
    bool topDivider = true;
    // Credit cards.
    QString payDateText;
    bool payDateUrgent = false; // 1 to 3 days: the expense colour
    bool hasLimit = false;
    double share = 0; // of the limit still available, 0..1
    bool overdrawn = false; // nothing available: a full bar in the expense colour
    QString availableText; // "Available:" and the amount, or empty
    int status = 0;
    // Sliding: the actions on the trailing side and the share of the row's
    // width they take while open.
    QList<AssetSlideAction> slideActions;
    bool slideOpen = false;
    double slideRatio = 0.5;
    // How far the row is drawn open, 0..1; it follows slideOpen in a short
    // animation.
    double slideProgress = 0;
    int slideFocus = -1; // the action the keyboard is on, or -1

    // Footer.
    bool empty = false; // no rows at all: the closing guide
};
Q_DECLARE_METATYPE(AssetListRow)

// The positions of the account list over one statistics object: the totals
// header and the debt and loan card (drawn by their own widgets), the
// headers and account rows that are shown, and the footer.
class AssetListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { RowRole = Qt::UserRole + 1, IdentifierRole, KindRole, ItemIndexRole };

    explicit AssetListModel(QObject *parent = nullptr);

    // The statistics stay the page's; call rebuild after every change.
    void setStat(const AssetStat *stat) { _stat = stat; }
    void setAmountVisible(bool visible) { _amountVisible = visible; }
    // Off on the hidden-accounts page, where every row would say so.
    void setShowHideLabel(bool on) { _showHideLabel = on; }
    bool showHideLabel() const { return _showHideLabel; }
    // The grace-period line when a card has its period enabled.
    void setGraceEntry(std::optional<GraceEntryLine> grace) { _grace = std::move(grace); }
    void setToday(QDate today) { _today = today; }
    // Which row actions the rows offer (none: rows cannot be slid) and the
    // share of a row they take: 0.5 in wide windows, else 0.7 (0.85 for a
    // hidden account).
    void setSlideActions(QList<AssetSlideAction::Kind> kinds) { _slideKinds = std::move(kinds); }
    void setNarrow(bool narrow) { _narrow = narrow; }
    // Without the totals header and the two cards (the hidden accounts page).
    void setWithCards(bool withCards) { _withCards = withCards; }
    void rebuild();

    // At most one row is open; opening one closes the other. Only account
    // rows with actions open.
    bool openSlide(int row);
    void closeSlide();
    int openSlideRow() const { return _openSlide; }
    void setSlideFocus(int action);
    static QList<AssetSlideAction> slideActionsFor(const QList<AssetSlideAction::Kind> &kinds, int status);

    const AssetListRow &rowAt(int row) const { return _rows.at(row); }
    int rowOf(const QString &identifier) const;
    // The account of an account row; none for any other row.
    std::shared_ptr<Asset> accountAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The rule of the credit row's repayment hint, for the current month.
    static QString payDateText(const Asset &card, const QDate &today, bool *urgent = nullptr);

private:
    AssetListRow headerRow(const AssetItem &item, int index) const;
    AssetListRow accountRow(const AssetItem &item, int index, bool afterExtraHeader) const;
    bool hasExtraLines(const AssetItem &header) const;

    const AssetStat *_stat = nullptr;
    bool _amountVisible = true;
    bool _showHideLabel = true;
    std::optional<GraceEntryLine> _grace;
    QDate _today;
    QList<AssetListRow> _rows;
    QList<AssetSlideAction::Kind> _slideKinds;
    bool _narrow = false;
    bool _withCards = true;
    int _openSlide = -1;
    // Rows whose drawn offset is still on its way, each with its animation.
    QHash<int, QPointer<QVariantAnimation>> _slideAnims;

    void animateSlide(int row, double to);
};
