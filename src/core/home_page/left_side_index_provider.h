#pragma once

#include <QObject>
#include <QString>

// The navigation keys of the side-navigation home: each names the page the
// right pane shows.
namespace HomeNavKey {
inline const QString bills = QStringLiteral("bills");
inline const QString assets = QStringLiteral("assets");
inline const QString budgets = QStringLiteral("budgets");
inline const QString baoxiao = QStringLiteral("baoxiao");
inline const QString search = QStringLiteral("search");
inline const QString cards = QStringLiteral("cards");
inline const QString installRepeat = QStringLiteral("install_repeat");
inline const QString savingPlan = QStringLiteral("saving_plan");
inline const QString settings = QStringLiteral("settings");
} // namespace HomeNavKey

// The process-wide navigation key of the side-navigation home. It is kept
// in memory only, so every start of the program opens on "bills".
class LeftSideIndexProvider : public QObject {
    Q_OBJECT
public:
    static LeftSideIndexProvider &instance();
    static void resetForTest();

    QString value() const { return _value; }
    // Notifies only a change of the key.
    void set(const QString &key);

signals:
    void changed(const QString &key);

private:
    LeftSideIndexProvider() = default;
    QString _value = HomeNavKey::bills;
};

inline LeftSideIndexProvider &leftSideIndexProvider()
{
    return LeftSideIndexProvider::instance();
}
