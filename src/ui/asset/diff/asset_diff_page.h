#pragma once

#include "bean/book.h"
#include "common/records/category.h"
#include "core/asset/asset_form.h"
#include "ui/asset/submit/asset_form_kit.h"

#include <functional>

class AssetFormImageRow;
class QLabel;

// The dismissible explanation at the top of the adjustment page.
class AssetDiffHintWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetDiffHintWidget(std::function<void()> onClose, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// Whether a balance change is booked as an adjustment bill. "Generate"
// hands back the bill's description, a confirmed "Do not generate" hands
// back none; leaving the page hands back nothing at all.
class AssetDiffPage : public AssetFormFrame {
    Q_OBJECT
public:
    using Callback = std::function<void(std::optional<AssetDiffParams>)>;

    AssetDiffPage(double newMoney, double oldMoney, Callback callback, QWidget *parent = nullptr);

    static void show(QWidget *context, Callback callback, double newMoney, double oldMoney);
    // The same, awaited: none when the page was left without an answer.
    static QCoro::Task<std::optional<std::optional<AssetDiffParams>>> ask(
        QWidget *context, double newMoney, double oldMoney);
    // User-scoped key of the last category of an adjustment of that type.
    static QString lastCategoryKey(int billType);

    int billType() const { return _type; }
    int flags() const { return _flags; }
    QString remarkText() const { return _remark->text(); }
    std::optional<Category> category() const { return _category; }
    void setCategory(std::optional<Category> category, std::optional<Book> book);
    // The flag dialog's answer: whether the row stays and the bits.
    void setFlag(bool shown, int flags);
    bool flagShown() const { return _flagShown; }
    AssetFormImageRow *images() const { return _images; }
    void generate();
    void confirmNotGenerate();

private:
    QCoro::Task<> loadDefaultCategory();
    QCoro::Task<> chooseCategory();
    QCoro::Task<> chooseFlag();
    QCoro::Task<> askNotGenerate();
    void refreshValues();

    double _new;
    double _old;
    int _type;
    int _flags = 0;
    bool _flagShown = true;
    AssetFormImageRow *_images = nullptr;
    std::optional<Category> _category;
    std::optional<Book> _book;
    Callback _callback;
    QPointer<TextEditingController> _remark;
    AssetValueRow _categoryRow;
    AssetValueRow _flagRow;
};
