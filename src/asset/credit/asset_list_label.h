#pragma once

#include <QColor>
#include <QMargins>
#include <QString>

#include <optional>

// The small coloured labels beside an account's name: finished, hidden, not
// counted in the totals, sharing a credit limit. Their text and colour are
// fixed by the kind; the list painters draw them from this description.
class AssetListLabel {
public:
    // The book kinds are the labels of book rows and member rows.
    enum class Kind { Finished, Hidden, NotInCount, SharedLimit, BookInitial, BookShared, BookOwner };

    Kind kind = Kind::Hidden;
    std::optional<QMargins> insets;
    bool filled = false;

    static AssetListLabel finished() { return of(Kind::Finished); }
    static AssetListLabel hidden() { return of(Kind::Hidden); }
    static AssetListLabel notInCount() { return of(Kind::NotInCount); }
    static AssetListLabel sharedLimit() { return of(Kind::SharedLimit); }

    static AssetListLabel of(Kind kind)
    {
        AssetListLabel label;
        label.kind = kind;
        return label;
    }

    QString text() const;
    // The kind's own colour; none where the theme's hint colour is used.
    std::optional<QColor> fixedColor() const;
    // Outer space around the label: 4 on the right unless given.
    QMargins margins() const { return insets.value_or(QMargins(0, 0, 4, 0)); }

    struct Colors {
        QColor text;
        QColor background;
    };
    // Filled: white on the colour; otherwise the colour on itself at 12 %
    // (light) or 35 % (dark) opacity.
    Colors colors(const QColor &hint, bool dark) const;

    static constexpr double kFontSize = 10;
};
