#pragma once

class Route;

#include "bean/asset.h"
#include "core/routes/route_names.h"
#include "ui/v2/components/input_v2.h"
#include "ui/widget/dv_option_edittext.h"
#include "ui/widget/dv_option_item.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class ProcessButton;
class DVSwitchWidget;

// The frame of the account and debt forms: an app bar with the title, the
// rows in a scrolling column and the save button under them.
class AssetFormFrame : public QWidget {
    Q_OBJECT
public:
    AssetFormFrame(const QString &title, const QString &identifier, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return _title; }
    void addRow(QWidget *row);
    // A gap between cards of rows.
    void addGap();
    // The save button, last in the column.
    ProcessButton *addSaveButton(
        const QString &text, std::function<void()> onPressed, const QString &identifier);
    // Rows and gaps are rebuilt by some forms when their kind changes or a
    // read arrives; the field being typed in keeps the focus and caret.
    void clearRows();
    QScrollArea *scrollArea() const { return _scroll; }
    // Enter or Return that no field took presses the save button; forms whose
    // Return moves to the next field leave it off.
    void setSavesOnEnter(bool on) { _savesOnEnter = on; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QString _title;
    QPointer<ProcessButton> _saveButton;
    bool _savesOnEnter = false;
    QLabel *_titleLabel = nullptr;
    QScrollArea *_scroll = nullptr;
    QVBoxLayout *_column = nullptr;
    // The text field that had the focus when the rows went, until its new
    // row comes: its name and caret.
    QString _refocusField;
    int _refocusCaret = 0;
};

// A tappable row whose value text sits on the right, before an arrow; the
// value is drawn in the hint colour while it is a placeholder.
struct AssetValueRow {
    OptionItem *row = nullptr;
    QLabel *value = nullptr;
    QWidget *arrow = nullptr;
    // With a clear action: shown instead of the arrow while a value is set.
    QWidget *clear = nullptr;
    void set(const QString &text, bool placeholder = false) const;
};
AssetValueRow makeAssetValueRow(const QString &title, const QString &subTitle, const QString &identifier,
    std::function<void()> onTap, QWidget *extraTrailing = nullptr, std::function<void()> onClear = {});

// A row with a switch on the right; a tap on the row flips it.
struct AssetSwitchRow {
    OptionItem *row = nullptr;
    DVSwitchWidget *toggle = nullptr;
};
AssetSwitchRow makeAssetSwitchRow(const QString &title, const QString &subTitle, const QString &identifier,
    bool value, std::function<void(bool)> onChanged);

// A text row with its own controller.
OptionEditItem *makeAssetEditRow(const QString &title, TextEditingController *controller,
    const QString &identifier, OptionEditItemOptions options = {});

// The account chooser in a sheet: the tapped account (or none for "No
// Account"), or nothing when the sheet was closed without a choice.
QCoro::Task<std::optional<std::optional<Asset>>> chooseAssetInSheet(QWidget *context, QString title,
    bool canChooseNull, qint64 chosenId, int assetType = -1, QSet<qint64> excludeIds = {});
// The book chooser in a sheet: the tapped book's id.
QCoro::Task<std::optional<qint64>> chooseBookInSheet(QWidget *context, qint64 currentBookId);
// Opens `form` as a dialog on desktop widths, else as a page.
void showAssetForm(QWidget *context, QWidget *form, const QString &routeName);
// The same, awaited: ends once the form's route has closed, however it was left.
QCoro::Task<> showAssetFormUntilClosed(QWidget *context, QWidget *form, QString routeName);
// The same for the form the route table builds under `routeName`, so it
// takes a new language: `args` gain "desktop".
void showAssetFormRoute(QWidget *context, RouteName routeName, QVariantMap args);
// The route of `form`, not yet pushed: a dialog when `desktop`, else a page.
Route *assetFormRoute(QWidget *form, const QString &routeName, bool desktop);
// The form's way out: its route closes.
void closeAssetForm(QWidget *form);
