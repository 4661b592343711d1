#pragma once

#include "core/configkit/mate_apps_api.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// The two colour sets of the companion-apps sheet.
struct VoraZuraPalette {
    QColor title;
    QColor subtitle;
    QColor accent;
    QColor backgroundTop;
    QColor backgroundBottom;
    QColor card;
    QColor button;
    QColor buttonText;
    static VoraZuraPalette of(bool dark);
};

// The maker's other apps as the server lists them; a tap opens an app's
// store or web page, and the list can be hidden for good. Offered only on
// HarmonyOS: elsewhere `show` returns at once.
class VoraZuraBottomSheet : public QWidget {
    Q_OBJECT
public:
    VoraZuraBottomSheet(QString source, std::function<void()> onDisable, QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, std::function<void()> onDisable);
    static QString _currentPlatform();

    // Loads the list, then closes the sheet with a toast or shows it.
    QCoro::Task<> _loadData();
    QCoro::Task<> _onTapMateApp(MateApp app);
    QCoro::Task<> _onDisableVoraZura();
    bool loaded() const { return _data.has_value(); }

    // The fallback tile's style for the card at `index`: one of six.
    static int fallbackStyle(int index) { return index % 6; }
    static QString fallbackLetter(const QString &name);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void showList();

    QString _source;
    std::function<void()> _onDisable;
    std::optional<VoraZuraData> _data;
    QVBoxLayout *_column = nullptr;
    QWidget *_body = nullptr;
};
