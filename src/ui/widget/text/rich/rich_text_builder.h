#pragma once

#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One span of built rich text.
struct RichTextSpan {
    QString text;
    std::optional<TextStyle> style;
    // The tap action's key, empty when the span has none.
    QString tapKey;
};

// Rich text from a template with placeholders "$[key]": each placeholder
// shows texts[key] (nothing when missing) in styles[key], tappable when tap
// actions has the key; the rest is plain text in the medium body style at 14.
class RichTextBuilder {
public:
    using TapActions = QMap<QString, std::function<void()>>;
    using Styles = QMap<QString, TextStyle>;
    using Texts = QMap<QString, QString>;

    static std::vector<RichTextSpan> spans(
        const TapActions &tapActions, const Styles &styles, const QString &templateText, const Texts &texts);
    static QString toHtml(const std::vector<RichTextSpan> &spans, const AppTheme &theme);
    // A label that shows the text, follows theme changes and runs a span's
    // action when it is clicked (with the click cursor over it).
    static QLabel *build(TapActions tapActions, Styles styles, const QString &templateText, Texts texts,
        QWidget *parent = nullptr);
};
