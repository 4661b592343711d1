#pragma once

#include "bean/asset.h"
#include "common/records/category.h"
#include "common/records/installment.h"
#include "common/records/tag.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AssetValueRowHolder;
class BillFlagSettingWidget;
class ImagePanelWidget;
class OptionEditItem;
class OptionItem;
class QLabel;
class QVBoxLayout;
class SelectTagsListTile;

// What the three steps share: the numbered step indicator on top and a
// scrolling column of cards on the page background.
class BaseInstallmentSubmitPage : public QWidget {
    Q_OBJECT
public:
    explicit BaseInstallmentSubmitPage(int step, QWidget *parent = nullptr);

    // Display only: the current step in the accent colour.
    static QWidget *buildPageIndicator(int step);

protected:
    void addCard(const QList<QWidget *> &rows);
    void addWidget(QWidget *w);
    void finishColumn();
    void hideKeyboard();
    QVBoxLayout *_cards = nullptr;
};

// Step 1: the plan's name and its credit-card account.
class InstallmentSubmitPage0 : public BaseInstallmentSubmitPage {
    Q_OBJECT
public:
    using OnSave = std::function<void(const QString &name, const Asset &account)>;
    InstallmentSubmitPage0(const Installment &plan, OnSave onSave, QWidget *parent = nullptr);

    void next();
    QCoro::Task<> chooseAccount();
    void setAccount(std::optional<Asset> account);
    OptionEditItem *nameRow() const { return _name; }

private:
    OnSave _onSave;
    OptionEditItem *_name = nullptr;
    QLabel *_accountValue = nullptr;
    std::optional<Asset> _account;
};

// Step 2: the options the plan's bills carry: category, bill flag, remark,
// tags and images.
class InstallmentSubmitPage1 : public BaseInstallmentSubmitPage {
    Q_OBJECT
public:
    struct Choice {
        Category category;
        QString remark;
        std::optional<QStringList> images;
        int billflag = 0;
        std::optional<QList<Tag>> tags;
    };
    using OnSave = std::function<void(const Choice &)>;
    InstallmentSubmitPage1(std::optional<QString> remark, OnSave onSave, QWidget *parent = nullptr);

    void next();
    QCoro::Task<> chooseCategory();
    void setCategory(const Category &category);
    ImagePanelWidget *imagePanel() const { return _panel; }
    OptionEditItem *remarkRow() const { return _remark; }

private:
    void refresh();

    OnSave _onSave;
    OptionEditItem *_remark = nullptr;
    QLabel *_categoryValue = nullptr;
    QLabel *_imagesValue = nullptr;
    BillFlagSettingWidget *_flagRow = nullptr;
    SelectTagsListTile *_tagsRow = nullptr;
    ImagePanelWidget *_panel = nullptr;
    bool _imagesRow = false;
    bool _panelOpen = false;
    std::optional<Category> _category;
    int _billflag = 0;
    std::optional<QList<Tag>> _tags;
};

// Sets up a new instalment plan in three steps on one page: name and
// account, the bills' options, then amounts, dates and split rules, which
// submits. Each step writes into the one plan record; the back action drops
// it.
class InstallmentSubmitPage : public QWidget {
    Q_OBJECT
public:
    explicit InstallmentSubmitPage(QWidget *parent = nullptr);

    int step() const { return _step; }
    const Installment &plan() const { return _plan; }
    QWidget *stepPage() const { return _page; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void showStep(int step);

    int _step = 0;
    Installment _plan;
    QVBoxLayout *_body = nullptr;
    QWidget *_page = nullptr;
};
