/*
 * Builds a vertically centred column of picture, title and hint, each present only when the
 * options ask for it. The constructor creates the image without a URL, and applyTheme then sets
 * the picture, first at the end of construction and again on each theme change.
 */
#include "ui/common/empty/empty_list_hint_widget.h"

#include "generated/l10n/s.h"
#include "ui/theme/theme_state.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/option_row_styles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr double kV2IconWidth = 144;
constexpr double kIconHeight = 128;
constexpr int kIconGap = 16;
constexpr int kTitleGap = 4;
constexpr QMargins kBoxPadding { 24, 32, 24, 32 };
constexpr int kV2SideMargin = 10;
} // namespace

QString EmptyListHintWidget::pictureFor(bool isV2, bool dark)
{
    // The first form has one picture for both themes, so `forceDark` has an effect only together
    // with `isV2`.
    if (!isV2)
        return QStringLiteral("assets/icons/ic_empty_list.svg");
    return dark ? QStringLiteral("assets/icons/blank_dark.png")
                : QStringLiteral("assets/icons/book_blank.png");
}

EmptyListHintWidget::EmptyListHintWidget(EmptyListHintOptions options, QWidget *parent)
    : QWidget(parent)
    , _o(std::move(options))
{
    // Only a missing text counts here: a title that is set but empty still keeps the default hint
    // away.
    if (!_o.title && !_o.hint)
        _o.hint = S::common_no_data();
    const QMargins outer = _o.isV2 ? QMargins(kV2SideMargin, 0, kV2SideMargin, 0) : QMargins();
    auto *column = new QVBoxLayout(this);
    // The margins add up: the second form gets 24 + 10 = 34 at each side, the first 24, and both
    // 32 above and below.
    column->setContentsMargins(kBoxPadding + outer);
    column->setSpacing(0);
    column->addStretch(1);
    const Qt::Alignment centre = Qt::AlignHCenter;
    if (_o.showIcon) {
        // One side is fixed and the other left open: `iconSize` is the width in the second form
        // and the height in the first.
        if (_o.isV2)
            _image = new NetworkImageWrapper(
                QString(), _o.iconSize.value_or(kV2IconWidth), std::nullopt, BoxFit::contain, this);
        else
            _image = new NetworkImageWrapper(
                QString(), std::nullopt, _o.iconSize.value_or(kIconHeight), BoxFit::contain, this);
        column->addWidget(_image, 0, centre);
        column->addSpacing(kIconGap);
    }
    if (_o.title) {
        _title = themedLabel(*_o.title, textStyleOf(TextRole::BodyMedium, std::nullopt, 700),
            textRoleColor(TextRole::BodyMedium), this);
        _title->setAlignment(Qt::AlignCenter);
        column->addWidget(_title, 0, centre);
        column->addSpacing(kTitleGap);
    }
    if (_o.hint) {
        // Smaller under a title; at the inherited size alone.
        const TextStyle style
            = _o.title ? textStyleOf(TextRole::BodySmall) : textStyleOf(TextRole::BodyMedium);
        _hint = themedLabel(*_o.hint, style, roleColor(ColorRole::Hint), this);
        _hint->setAlignment(Qt::AlignCenter);
        _hint->setWordWrap(true);
        column->addWidget(_hint, 0, centre);
    }
    column->addStretch(1);
    if (!_o.semanticsLabel.isEmpty()) {
        setAccessibleName(_o.semanticsLabel);
        // The texts are read as the one label, not again on their own.
        for (QLabel *l : { _title, _hint })
            if (l)
                l->setAccessibleName(_o.semanticsLabel);
    }
    // Has to run after the image is created, as this call gives it its first picture.
    applyTheme();
    connect(&ThemeState::instance(), &ThemeState::themeChanged, this, &EmptyListHintWidget::applyTheme);
}

QString EmptyListHintWidget::picture() const
{
    return pictureFor(_o.isV2, _o.forceDark || currentTheme().isDark());
}

QString EmptyListHintWidget::hintText() const
{
    return _hint ? _hint->text() : QString();
}

void EmptyListHintWidget::applyTheme()
{
    // The URL is set only when it differs, so a theme change that keeps the same picture does not
    // set it again.
    if (_image && _image->url() != picture())
        _image->setUrl(picture());
}
