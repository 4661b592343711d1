/*
 * Turns a template into spans, the spans into HTML, and the HTML into a clickable label. The
 * placeholder key ties the steps together: it looks up text and style, becomes the link target in
 * toHtml(), and comes back from the label on a click to find the action.
 */
#include "ui/widget/text/rich/rich_text_builder.h"

#include "core/utils/rich_text_template.h"
#include "ui/theme/theme_state.h"

std::vector<RichTextSpan> RichTextBuilder::spans(
    const TapActions &tapActions, const Styles &styles, const QString &templateText, const Texts &texts)
{
    std::vector<RichTextSpan> out;
    for (const RichTextPart &part : parseRichTextTemplate(templateText)) {
        if (!part.placeholder) {
            out.push_back({ part.text, std::nullopt, QString() });
            continue;
        }
        RichTextSpan span;
        // A missing key yields an empty text, and the span is still added.
        span.text = texts.value(part.text);
        if (styles.contains(part.text))
            span.style = styles.value(part.text);
        if (tapActions.contains(part.text))
            span.tapKey = part.text;
        out.push_back(std::move(span));
    }
    return out;
}

namespace {
// Leaves out an unset weight or colour, so the span inherits it from the one around it.
QString cssOf(const TextStyle &s)
{
    QString css = QStringLiteral("font-size:%1px;").arg(s.size);
    if (s.weight > 0)
        css += QStringLiteral("font-weight:%1;").arg(s.weight);
    if (s.color.isValid())
        css += QStringLiteral("color:%1;").arg(s.color.name());
    return css;
}
} // namespace

QString RichTextBuilder::toHtml(const std::vector<RichTextSpan> &spans, const AppTheme &theme)
{
    TextStyle root = theme.text(TextRole::BodyMedium);
    root.size = 14;
    QString html = QStringLiteral("<span style=\"%1\">").arg(cssOf(root));
    for (const RichTextSpan &span : spans) {
        // Escaping makes texts show literally: "a<b" becomes "a&lt;b" and cannot open a tag.
        QString body = span.text.toHtmlEscaped();
        // Both values go into one arg() call, so a "%1" within the text is not taken for a marker.
        if (span.style)
            body = QStringLiteral("<span style=\"%1\">%2</span>").arg(cssOf(*span.style), body);
        if (!span.tapKey.isEmpty())
            body = QStringLiteral("<a href=\"%1\" style=\"text-decoration:none;color:inherit;\">%2</a>")
                       .arg(span.tapKey.toHtmlEscaped(), body);
        html += body;
    }
    html += QStringLiteral("</span>");
    return html;
}

QLabel *RichTextBuilder::build(
    TapActions tapActions, Styles styles, const QString &templateText, Texts texts, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setFont(TextStyle { 14, 400, {} }.font());
    // The spans are built once; a theme change only renders them again, with a new root style.
    const std::vector<RichTextSpan> built = spans(tapActions, styles, templateText, texts);
    auto show = [label, built] { label->setText(toHtml(built, currentTheme())); };
    show();
    // With the label as context, both connections end when it is destroyed.
    QObject::connect(&ThemeState::instance(), &ThemeState::themeChanged, label, show);
    QObject::connect(label, &QLabel::linkActivated, label, [tapActions](const QString &key) {
        // A key may be present with an empty function, which must not be called.
        if (const auto it = tapActions.constFind(key); it != tapActions.constEnd() && *it)
            (*it)();
    });
    return label;
}
