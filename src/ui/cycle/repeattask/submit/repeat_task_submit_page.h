#pragma once

#include "core/cycle/repeattask/repeat_task_form.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class BillFlagSettingWidget;
class DVButtonV2;
class ImagePanelWidget;
class OptionItem;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SelectTagsListTile;
class TextEditingController;

// Creates a repeat task or changes one: the schedule (start, rule, end),
// the book and type with its category, the accounts and the amount, and the
// bill's time, remark, tags, mark and images. The server makes the bills;
// Save, Suspend or Continue, and Delete are server operations. The page
// works on its own copy: the task it was opened with changes only when the
// server accepted.
class RepeatTaskSubmitPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInitLoadDelayMs = 250;

    explicit RepeatTaskSubmitPage(std::optional<RepeatTask> task = std::nullopt, QWidget *parent = nullptr);
    ~RepeatTaskSubmitPage() override;

    const RepeatTaskForm &form() const { return _form; }
    bool isEdit() const { return _task.has_value(); }
    bool saving() const { return _saving; }
    bool toggling() const { return _toggling; }
    bool initLoaded() const { return _initLoaded; }

    // Save: the checks in order, then the server.
    void _onSave();
    QCoro::Task<> _doSave(RepeatTask record);
    QCoro::Task<> _startToggle();
    QCoro::Task<> _toggle();
    QCoro::Task<> _startDelete();
    QCoro::Task<> _doDelete();

    QCoro::Task<> _showDatePicker();
    QCoro::Task<> _showRepeatPicker();
    QCoro::Task<> _showRepeatEnd();
    QCoro::Task<> _showRepeatEndDatePicker();
    QCoro::Task<> _showRepeatEndCountDialog();
    QCoro::Task<> _showBookPicker();
    QCoro::Task<> _showTypePicker();
    QCoro::Task<> _showCategoryPicker(int categoryType);
    QCoro::Task<> showAssetPicker(bool main);
    QCoro::Task<> _showTimePicker();
    void _showMoneyDialog();
    void _toggleImagePanel();

    // The run count typed in the end dialog, as the page takes it.
    void applyEndCount(const QString &text);
    void setRule(const QString &type, const std::optional<QStringList> &values);
    void setType(int type);
    void setAmount(double total, double fee);
    // The other account of a row is never chosen for it.
    void setAccount(bool main, std::optional<Asset> account);

    QString showMoney(double amount) const;
    ImagePanelWidget *imagePanel() const { return _panel; }
    DVButtonV2 *saveButton() const { return _save; }
    DVButtonV2 *toggleButton() const { return _toggleButton; }
    QLabel *valueOf(const QString &row) const;
    QLabel *moneyHint() const { return _moneyHint; }

private:
    QCoro::Task<> _loadInitData();
    void refresh();
    void hideKeyboard();
    void addCard(const QList<QWidget *> &rows);
    void finishClose();
    void rebuildToggle();

    std::optional<RepeatTask> _task;
    RepeatTaskForm _form;
    bool _timeRowShown = false;
    bool _panelOpen = false;
    bool _saving = false;
    bool _toggling = false;
    bool _initLoaded = false;
    TextEditingController *_remarkText;
    QVBoxLayout *_cards = nullptr;
    OptionItem *_targetRow = nullptr;
    OptionItem *_mainRow = nullptr;
    OptionItem *_endRow = nullptr;
    QLabel *_moneyHint = nullptr;
    SelectTagsListTile *_tagsRow = nullptr;
    BillFlagSettingWidget *_flagRow = nullptr;
    OptionItem *_imagesRow = nullptr;
    ImagePanelWidget *_panel = nullptr;
    DVButtonV2 *_save = nullptr;
    DVButtonV2 *_toggleButton = nullptr;
    QHBoxLayout *_buttons = nullptr;
};
