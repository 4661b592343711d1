#pragma once

#include "ui/base/dv_tappable.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

#include <functional>

class ActivityIndicator;
class QLineEdit;

// The "Add tag "name"" row under the search field.
class TagSearchAddRow : public DVTappable {
public:
    explicit TagSearchAddRow(QWidget *parent = nullptr);
    void setName(const QString &name);
    QString label() const;
    QSize sizeHint() const override { return { 320, 40 }; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _name;
};

// The search row of the tag selection sheet: a field for a name (at most
// 12 characters) whose trimmed text is searched for once it has stayed the
// same for 200 ms, and, when allowed, a row that creates a tag of that name.
class TagSearchWidget : public QWidget {
public:
    using Submit = std::function<QCoro::Task<>(QString name)>;

    TagSearchWidget(
        bool canAdd, std::function<void(QString)> onSearch, Submit onSubmit, QWidget *parent = nullptr);

    void setCanAdd(bool canAdd);
    QString text() const;
    QString trimmedText() const { return text().trimmed(); }
    bool busy() const { return _busy; }
    QLineEdit *field() const { return _field; }
    TagSearchAddRow *addRow() const { return _add; }

    static constexpr int kMaxLength = 12;
    static constexpr int kSearchDelayMs = 200;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _startSearch();
    QCoro::Task<> _submitTag();
    void updateAddRow();

    bool _canAdd;
    bool _busy = false;
    QString _noted;
    QTimer _debounce;
    std::function<void(QString)> _onSearch;
    Submit _onSubmit;
    QLineEdit *_field = nullptr;
    ActivityIndicator *_spinner = nullptr;
    TagSearchAddRow *_add = nullptr;
};
