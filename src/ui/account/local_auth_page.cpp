/*
 * Builds the screen that locks the app and the widget that sets its code. LocalAuthPage reads the
 * lock type from LocalAuthKit, creates the matching panel and passes that panel's true or false
 * result on to its own callback. The code panel gathers digits from taps and the keyboard through
 * the same method, has LocalAuthKit check the full entry, and leaves the count of failures and the
 * wait to LockAttempts. Biometric checks are coroutines, so each looks again whether its panel
 * still exists before touching it. In both code widgets the typed text is the only state behind
 * the marks, which ask for its length when they paint, so a change to it has to be followed by
 * refresh().
 */
#include "ui/account/local_auth_page.h"

#include "account/account_manager.h"
#include "core/async/fire_and_forget.h"
#include "core/auth/local_auth_kit.h"
#include "core/auth/lock_attempts.h"
#include "core/functions.h"
#include "core/l10n/language_provider.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/dv_tappable.h"
#include "ui/base/icon_pixmap_cache.h"
#include "ui/base/ui_base.h"
#include "ui/navigator/named_routes.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/route.h"
#include "ui/theme/theme_palette.h"
#include "ui/theme/theme_state.h"
#include "ui/v2/components/button_v2.h"
#include "ui/v2/components/route_helpers.h"
#include "ui/widget/option_row_styles.h"

#include <QCoro/QCoroTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

const LocalAuthStyle &localAuthStyle()
{
    // Built from the defaults in the struct on the first call; the reference stays valid
    // afterwards, so callers may hold on to it while they lay out or paint.
    static const LocalAuthStyle s;
    return s;
}

namespace {
// Shared by setting, typing and drawing a code. The lock panel checks an entry only when it
// reaches exactly this length, so with another value here a code stored at the old length could no
// longer be entered.
constexpr int kCodeLength = 4;
// The pause between building a panel that uses biometrics and its first prompt without a tap.
constexpr int kBioDelayMs = 200;
const QString kFaceIcon = QStringLiteral("assets/icons/ic_face_id.svg");
const QString kDeleteIcon = QStringLiteral("assets/icons/ic_calculator_delete.svg");
const QString kHelpIcon = QStringLiteral("assets/nav/help.svg");
const QString kLockPicture = QStringLiteral("assets/icons/ic_security.svg");
const QString kWarningPicture = QStringLiteral("assets/icons/ic_warning.svg");

QColor withAlpha(QColor c, double alpha)
{
    // Scales the alpha the colour already has instead of replacing it: a theme colour at 0.5 taken
    // with 0.3 ends at 0.15. The colour comes in by value, so the caller's own is unchanged.
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

// A picture of a packaged asset at a height, its width from its own ratio.
class AssetPicture : public QWidget {
public:
    AssetPicture(QString path, int height, QWidget *parent)
        : QWidget(parent)
        , _path(std::move(path))
    {
        setFixedSize(height, height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal dpr = devicePixelRatioF();
        // The image is asked for in device pixels and then told its ratio, which keeps it sharp
        // and still the right size: a 56 unit picture at ratio 1.5 is fetched at 84 by 84 and
        // drawn over 56 by 56.
        QImage img = IconPixmapCache::instance().icon(_path, (QSizeF(size()) * dpr).toSize());
        img.setDevicePixelRatio(dpr);
        p.drawImage(QPointF(0, 0), img);
    }

private:
    QString _path;
};

// The typed places: a filled mark per digit, open circles for the rest.
class CodeMarks : public QWidget {
public:
    // `typed` is called at every paint and no count is stored here, so the owner must call
    // update() when its text changes. `checkMarks` chooses between a ticked disc and a plain dot
    // for a typed place.
    CodeMarks(std::function<int()> typed, int markSize, bool checkMarks, QWidget *parent)
        : QWidget(parent)
        , _typed(std::move(typed))
        , _mark(markSize)
        , _check(checkMarks)
    {
        const int gap = localAuthStyle().markSpacing;
        // Each place has the gap on both sides, so neighbours stand two gaps apart. With a mark of
        // 20 and a gap of 8 that is 4 * 36 = 144 wide, and 24 high, which leaves 2 units above and
        // below the mark.
        setFixedSize(kCodeLength * (_mark + 2 * gap), _mark + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &t = currentTheme();
        const int gap = localAuthStyle().markSpacing;
        const int n = _typed();
        for (int i = 0; i < kCodeLength; ++i) {
            // With a mark of 20 and a gap of 8 the left edges fall at 8, 44, 80 and 116; the last
            // mark ends at 136, which leaves the same 8 on the right as on the left.
            const QRectF box(gap + i * (_mark + 2 * gap), 2, _mark, _mark);
            if (i < n) {
                p.setPen(Qt::NoPen);
                p.setBrush(t.color(_check ? ColorRole::Secondary : ColorRole::MainText));
                p.drawEllipse(box);
                if (_check) {
                    QPen tick(t.color(ColorRole::OnSecondary), 2);
                    tick.setCapStyle(Qt::RoundCap);
                    p.setPen(tick);
                    const double s = _mark;
                    QPainterPath path;
                    // The tick is given in fractions of the mark so that it scales with it. For a
                    // mark of 20 it runs from (5.6, 10.4) down to (8.8, 13.6) and up to (14.4,
                    // 7.2), measured from the corner of the box.
                    path.moveTo(box.left() + s * 0.28, box.top() + s * 0.52);
                    path.lineTo(box.left() + s * 0.44, box.top() + s * 0.68);
                    path.lineTo(box.left() + s * 0.72, box.top() + s * 0.36);
                    p.setBrush(Qt::NoBrush);
                    p.drawPath(path);
                }
            } else {
                p.setPen(QPen(withAlpha(t.color(ColorRole::Hint), _check ? 0.3 : 1.0), 1.5));
                p.setBrush(_check ? Qt::NoBrush : QBrush(withAlpha(t.color(ColorRole::Hint), 0.3)));
                // The pen is 1.5 wide and centred on the path, so the circle is drawn in by half
                // of that; its outer edge then matches the filled marks, which have no outline.
                p.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
            }
        }
    }

private:
    std::function<int()> _typed;
    int _mark;
    bool _check;
};

// A round key of the lock keypad: a digit or an icon inside a thin circle.
class RoundKey : public DVTappable {
public:
    // A key shows either its digit or its icon. The digit wins when it is not empty, so an icon
    // key has to pass an empty one, and that same test decides whether Tab can reach the key.
    RoundKey(const QString &id, const QString &label, QString digit, QString icon,
        std::function<void()> onTap, QWidget *parent)
        : DVTappable(parent)
        , _digit(std::move(digit))
        , _icon(std::move(icon))
    {
        setSemantics(id, label);
        setOnTap(std::move(onTap));
        setFixedSize(localAuthStyle().keySize, localAuthStyle().keySize);
        // The panel takes the digits from the keyboard; only the keys that
        // do something else are reached with Tab.
        setFocusPolicy(_digit.isEmpty() ? Qt::TabFocus : Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const LocalAuthStyle &s = localAuthStyle();
        const AppTheme &t = currentTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn in by a full outline width: half of the stroke lies outside the path, and without
        // the inset the widget's edge would cut it off.
        const QRectF circle
            = QRectF(rect()).adjusted(s.keyOutline, s.keyOutline, -s.keyOutline, -s.keyOutline);
        p.setPen(QPen(withAlpha(t.color(ColorRole::Hint), 0.2), s.keyOutline));
        p.setBrush(isDown() ? withAlpha(t.color(ColorRole::Hint), 0.15) : QColor(Qt::transparent));
        p.drawEllipse(circle);
        const QColor ink = t.text(TextRole::BodyLarge).color;
        if (!_digit.isEmpty()) {
            TextStyle style = textStyleOf(TextRole::BodyLarge, s.digitSize, s.digitWeight);
            p.setFont(style.font());
            p.setPen(ink);
            p.drawText(rect(), Qt::AlignCenter, _digit);
            return;
        }
        const qreal dpr = devicePixelRatioF();
        // The icon is fetched in device pixels and in the text colour, so it matches the digits
        // beside it. Drawing it at (68 - 24) / 2 = 22 from the left and the top centres it in the
        // key.
        const int px = int(std::lround(s.iconSize * dpr));
        QImage img = IconPixmapCache::instance().icon(_icon, QSize(px, px), ink);
        img.setDevicePixelRatio(dpr);
        p.drawImage(QPointF((width() - s.iconSize) / 2.0, (height() - s.iconSize) / 2.0), img);
    }

private:
    QString _digit;
    QString _icon;
};

// A digit of PinCodePanel: a text button in the hint colour.
class PinKey : public DVTappable {
public:
    PinKey(const QString &digit, std::function<void()> onTap, QWidget *parent)
        : DVTappable(parent)
        , _digit(digit)
    {
        setSemantics(QStringLiteral("pin_code_key_") + digit, digit);
        setOnTap(std::move(onTap));
        // Digit keys stay out of the focus order, so a tap leaves the keyboard with the widget
        // around them and typed digits go on counting.
        setFocusPolicy(Qt::NoFocus);
        const TextStyle style = textStyleOf(TextRole::BodyLarge, localAuthStyle().setDigitSize);
        const QFontMetrics m(style.font());
        // The height follows the font, with 12 units above and below the digit, so a larger text
        // size is not clipped.
        setMinimumSize(64, m.height() + 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &t = currentTheme();
        if (isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(t.color(ColorRole::Hint), 0.15));
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 8, 8);
        }
        p.setFont(textStyleOf(TextRole::BodyLarge, localAuthStyle().setDigitSize).font());
        p.setPen(t.color(ColorRole::Hint));
        p.drawText(rect(), Qt::AlignCenter, _digit);
    }

private:
    QString _digit;
};

// The lock screen's gaps for its window: smaller on short or narrow windows.
int keyGapFor(const QWidget *w)
{
    const LocalAuthStyle &s = localAuthStyle();
    const QWidget *top = w ? w->window() : nullptr;
    const QSizeF size = top ? QSizeF(top->size()) : QSizeF(1400, 900);
    // Height is tested before width, so a window that is wide but short, such as 1400 by 600, gets
    // the small gap and the keypad has a better chance to fit. With no widget to ask, a
    // desktop-sized window is assumed.
    if (size.height() < 720)
        return s.keyGapSmall;
    if (Responsive::isDesktop(size))
        return s.keyGapDesktop;
    if (Responsive::isTablet(size))
        return s.keyGapTablet;
    return s.keyGapSmall;
}

// A digit of a key event: its label as a whole number 0..9, or none.
std::optional<QString> digitOf(const QKeyEvent *e)
{
    bool ok = false;
    // Works on the text the key produced and not on its key code, so the number row and the
    // numeric pad are treated alike. "7" gives "7"; a letter, or a key without text, fails the
    // conversion and gives none.
    const int n = e->text().trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 9 || e->text().trimmed().isEmpty())
        return std::nullopt;
    return QString::number(n);
}

} // namespace

// ---- PinCodePanel --------------------------------------------------------

PinCodePanel::PinCodePanel(std::function<void(QString)> onDigit, QWidget *parent)
    : QWidget(parent)
    , _onDigit(std::move(onDigit))
{
    setObjectName(QStringLiteral("pin_code_panel"));
    setMaximumWidth(kMaxWidth);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Counts to 10 so that 0 comes last: d = 10 gives the digit 0 and is put in row 3, column 1,
    // under the 8. The others fill the rows in order, for example d = 6 in row 1, column 2.
    for (int d = 1; d <= 10; ++d) {
        const QString digit = QString::number(d % 10);
        auto *key = new PinKey(
            digit,
            [this, digit] {
                if (_onDigit)
                    _onDigit(digit);
            },
            this);
        grid->addWidget(key, (d - 1) / 3, d == 10 ? 1 : (d - 1) % 3);
    }
}

// ---- LocalAuthCodeSetWidget ------------------------------------------------

LocalAuthCodeSetWidget::LocalAuthCodeSetWidget(std::function<void(QString)> onCodeSet, QWidget *parent)
    : QWidget(parent)
    , _onCodeSet(std::move(onCodeSet))
{
    setObjectName(QStringLiteral("local_auth_code_set"));
    setFocusPolicy(Qt::StrongFocus);
    const LocalAuthStyle &s = localAuthStyle();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _title = themedLabel(QString(), textStyleOf(TextRole::TitleMedium, s.setTitleSize),
        textRoleColor(TextRole::TitleMedium), this);
    _title->setObjectName(QStringLiteral("code_set_title"));
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);
    column->addSpacing(4);
    _error = themedLabel(QString(), textStyleOf(TextRole::BodySmall), roleColor(ColorRole::Error), this);
    _error->setObjectName(QStringLiteral("code_set_error"));
    _error->setAlignment(Qt::AlignCenter);
    // Keeps one line free while there is no warning, so the marks and keys below do not move when
    // it appears.
    _error->setMinimumHeight(_error->fontMetrics().height());
    column->addWidget(_error);
    column->addSpacing(12);
    // The marks follow the entry of the current step. When the fourth digit of the first code
    // moves `_step` to 2 they count the empty second entry, so all the places show open again.
    _marks = new CodeMarks(
        [this] { return int((_step == 1 ? _first : _second).size()); }, s.setMarkSize, false, this);
    column->addWidget(_marks, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    // Centred at its own width: stretched across a wide window the keys
    // would stand far apart.
    auto *keys = new QHBoxLayout;
    // The stretches have factor 0 and the panel 1, so the panel grows first, up to its maximum
    // width, and only what is left over goes to the two sides in equal parts.
    keys->addStretch(0);
    keys->addWidget(new PinCodePanel([this](QString d) { onDigit(d); }, this), 1);
    keys->addStretch(0);
    column->addLayout(keys);
    refresh();
}

// Takes digits from the keypad and from the keyboard. 1234 then 1234 reports "1234"; 1234 then
// 1235 empties the second entry, shows the warning and stays at step 2. The text is appended as it
// comes, so callers must pass exactly one character for the length tests to hold.
void LocalAuthCodeSetWidget::onDigit(const QString &digit)
{
    if (_done)
        return;
    if (_step == 1) {
        if (_first.size() < kCodeLength) {
            _first += digit;
            if (_first.size() == kCodeLength)
                _step = 2;
        }
        refresh();
        return;
    }
    if (_second.size() >= kCodeLength)
        return;
    _second += digit;
    if (_second.size() < kCodeLength) {
        refresh();
        return;
    }
    if (_second == _first) {
        // Set before the callback runs, so a digit that arrives during or after it is dropped and
        // the code cannot be reported twice.
        _done = true;
        refresh();
        if (_onCodeSet)
            _onCodeSet(_first);
        return;
    }
    // The first code and the step are kept, so only the repeat has to be typed again. Nothing in
    // this widget leads back to step 1; a different first code needs a new widget.
    _second.clear();
    _mismatch = true;
    refresh();
}

void LocalAuthCodeSetWidget::keyPressEvent(QKeyEvent *e)
{
    if (const auto d = digitOf(e)) {
        onDigit(*d);
        return;
    }
    // The base class ignores the event, which lets keys that are not digits travel on to the
    // parent widgets.
    QWidget::keyPressEvent(e);
}

void LocalAuthCodeSetWidget::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    QPointer<LocalAuthCodeSetWidget> self = this;
    // Waits for the event loop to come round, so the focus is taken after the show has been dealt
    // with. By then the widget may be hidden again, and a hidden one should not ask for the
    // keyboard.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
    });
}

void LocalAuthCodeSetWidget::refresh()
{
    _title->setText(_step == 1 ? S::security_code_step_1() : S::security_code_step_2());
    _error->setText(_mismatch ? S::security_code_step_error() : QString());
    // Only a repaint is needed, since the marks ask for the count themselves.
    _marks->update();
}

// ---- AuthPanelCode ---------------------------------------------------------

AuthPanelCode::AuthPanelCode(bool bioEnabled, std::function<void(bool)> onAuthResult, QWidget *parent)
    : QWidget(parent)
    , _bioEnabled(bioEnabled)
    , _onAuthResult(std::move(onAuthResult))
{
    setObjectName(QStringLiteral("auth_panel_code"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(S::security_code_title());
    const LocalAuthStyle &s = localAuthStyle();
    const int gap = keyGapFor(parent);
    // The space around the keypad follows the gap between its keys: where the window gets the
    // small gap, the picture and the pad move closer to save height.
    const bool roomy = gap > s.keyGapSmall;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new AssetPicture(kLockPicture, s.lockPictureHeight, this), 0, Qt::AlignHCenter);
    column->addSpacing(roomy ? 50 : 24);
    // The colour function reads `_titleIsError` when it is called, so a colour worked out anew, as
    // for another theme, keeps an error in the error colour.
    _title = themedLabel(
        QString(), textStyleOf(TextRole::BodyMedium, s.titleSize),
        [this](const AppTheme &t) {
            return _titleIsError ? t.color(ColorRole::Error) : t.text(TextRole::BodyMedium).color;
        },
        this);
    _title->setObjectName(QStringLiteral("auth_code_title"));
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);
    column->addSpacing(24);
    _marks = new CodeMarks([this] { return int(_entry.size()); }, s.markSize, true, this);
    _marks->setObjectName(QStringLiteral("auth_code_marks"));
    column->addWidget(_marks, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    auto *pad = new QGridLayout;
    pad->setHorizontalSpacing(gap);
    pad->setVerticalSpacing(gap);
    for (int d = 1; d <= 9; ++d) {
        const QString digit = QString::number(d);
        pad->addWidget(new RoundKey(
                           QStringLiteral("auth_code_key_") + digit, digit, digit, QString(),
                           [this, digit] { onTapNumber(digit); }, this),
            (d - 1) / 3, (d - 1) % 3);
    }
    // The bottom left place holds one key only. With biometrics it is the retry, and help moves to
    // the link under the pad; without them it is help itself.
    if (_bioEnabled)
        pad->addWidget(new RoundKey(
                           QStringLiteral("auth_code_key_face"), S::auth_bio_retry(), QString(), kFaceIcon,
                           [this] { fireAndForget(checkBioAuth(), "lock biometrics"); }, this),
            3, 0);
    else
        pad->addWidget(new RoundKey(
                           QStringLiteral("auth_code_key_help"), S::auth_failed(), QString(), kHelpIcon,
                           [this] { openHelp(); }, this),
            3, 0);
    pad->addWidget(new RoundKey(
                       QStringLiteral("auth_code_key_0"), QStringLiteral("0"), QStringLiteral("0"), QString(),
                       [this] { onTapNumber(QStringLiteral("0")); }, this),
        3, 1);
    pad->addWidget(new RoundKey(
                       QStringLiteral("auth_code_key_delete"), S::common_delete(), QString(), kDeleteIcon,
                       [this] { onDelete(); }, this),
        3, 2);
    column->addLayout(pad);
    column->setAlignment(pad, Qt::AlignHCenter);
    column->addSpacing(roomy ? 50 : 20);

    if (_bioEnabled) {
        auto *link = new DVTappable(this);
        link->setSemantics(QStringLiteral("auth_code_unable"), S::auth_failed());
        auto *text = themedLabel(QString(), textStyleOf(TextRole::BodyMedium, s.titleSize),
            textRoleColor(TextRole::BodyMedium), link);
        text->setTextFormat(Qt::RichText);
        // Stays null without biometrics, which refresh() allows for. The text is left empty here
        // because refresh() fills it, and does so again after a change of language.
        _link = text;
        // Lets clicks pass through the text to the tappable that holds it; the label would
        // otherwise be the widget under the pointer.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *l = new QHBoxLayout(link);
        l->setContentsMargins(8, 4, 8, 4);
        l->addWidget(text);
        link->setOnTap([this] { openHelp(); });
        link->setFocusPolicy(Qt::TabFocus);
        column->addWidget(link, 0, Qt::AlignHCenter);
    } else {
        // Takes the height the link would have, one text line plus its margins of 4 above and
        // below, so the panel is laid out alike with and without biometrics.
        auto *empty = new QLabel(this);
        empty->setFixedHeight(_title->fontMetrics().height() + 8);
        column->addWidget(empty);
    }
    column->addSpacing(16);

    // A new interface language renames the panel at once.
    connect(&LanguageProvider::instance(), &LanguageProvider::changed, this, [this] { refresh(); });
    _waitTicker.setInterval(1000);
    connect(&_waitTicker, &QTimer::timeout, this, [this] { refresh(); });
    // Has to come after the labels and marks exist. It also picks up a wait that was already
    // running when the panel was built: the countdown shows at once and the ticker starts.
    refresh();
    if (_bioEnabled) {
        QPointer<AuthPanelCode> self = this;
        // Prompts without a tap, once the panel has had a moment to appear. The retry key runs the
        // same check again later.
        QTimer::singleShot(kBioDelayMs, this, [self] {
            if (self)
                fireAndForget(self->checkBioAuth(), "lock biometrics");
        });
    }
}

int AuthPanelCode::waitSeconds() const
{
    const qint64 ms = LockAttempts::remainingMs();
    // Rounds up: 1 ms and 1000 ms both give 1, 1001 ms gives 2, and only 0 gives 0. The countdown
    // therefore never shows 0 while digits are still refused.
    return int((ms + 999) / 1000);
}

QString AuthPanelCode::titleText() const
{
    return _title->text();
}

// Brings the title, link, marks and ticker in line with the state, and may be called at any time
// after construction. A running wait goes before the message of a wrong code, and both use the
// error colour.
void AuthPanelCode::refresh()
{
    const int wait = waitSeconds();
    QString text;
    bool error = _failed;
    if (wait > 0) {
        text = S::security_code_wait(wait);
        error = true;
    } else {
        text = _failed ? S::security_code_verify_failed() : S::security_code_title();
    }
    _title->setText(text);
    if (_link)
        _link->setText(QStringLiteral("<u>%1</u>").arg(S::auth_failed().toHtmlEscaped()));
    // The flag serves later calls of the colour function; setting it recolours nothing by itself,
    // so the palette is changed here as well.
    _titleIsError = error;
    QPalette pal = _title->palette();
    pal.setColor(QPalette::WindowText,
        error ? currentTheme().color(ColorRole::Error) : currentTheme().text(TextRole::BodyMedium).color);
    _title->setPalette(pal);
    _marks->update();
    // The ticker runs only while there is a wait. Its timeout calls this method, so the tick that
    // finds 0 seconds left puts the normal title back and stops the timer.
    if (wait > 0 && !_waitTicker.isActive())
        _waitTicker.start();
    else if (wait == 0 && _waitTicker.isActive())
        _waitTicker.stop();
}

// The fourth digit triggers the check; there is no confirm key. A right code leaves the entry
// full, so the first test drops whatever is typed while the lock goes away.
void AuthPanelCode::onTapNumber(const QString &digit)
{
    if (_entry.size() >= kCodeLength)
        return;
    // While the panel waits after wrong codes it takes nothing.
    if (LockAttempts::remainingMs() > 0) {
        // Brings the countdown up to date at once instead of at the next tick.
        refresh();
        return;
    }
    _entry += digit;
    if (_entry.size() < kCodeLength) {
        refresh();
        return;
    }
    if (LocalAuthKit::verifySecurityCode(_entry)) {
        // The failures are cleared before the result is reported, so the next lock starts with a
        // fresh count.
        LockAttempts::reset();
        refresh();
        if (_onAuthResult)
            _onAuthResult(true);
        return;
    }
    // Recorded before refresh(), which reads the remaining wait: if this failure starts one, the
    // countdown shows straight away and not only after the next key.
    LockAttempts::recordFailure();
    _entry.clear();
    _failed = true;
    refresh();
}

void AuthPanelCode::onDelete()
{
    if (_entry.isEmpty())
        return;
    _entry.chop(1);
    refresh();
}

void AuthPanelCode::keyPressEvent(QKeyEvent *e)
{
    // Presses and the repeats of a held key count; releases never reach here.
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
        onDelete();
        return;
    }
    if (const auto d = digitOf(e)) {
        onTapNumber(*d);
        return;
    }
    QWidget::keyPressEvent(e);
}

void AuthPanelCode::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    QPointer<AuthPanelCode> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->setFocus(Qt::OtherFocusReason);
    });
}

void AuthPanelCode::openHelp()
{
    LocalAuthErrorSheet::open(this);
}

// Reports true only for a result of 1; everything else counts as not unlocked, and -1 also shows a
// message. LockAttempts is not touched, so a failed biometric check adds no wait and a passed one
// does not clear the count of wrong codes.
QCoro::Task<> AuthPanelCode::checkBioAuth()
{
    if (!_bioEnabled)
        co_return;
    QPointer<AuthPanelCode> self = this;
    auto check = LocalAuthKit::showBioAuth();
    const int result = co_await std::move(check);
    // The panel can be destroyed while the check is pending. Without this test the lines below
    // would read members of a deleted object.
    if (!self)
        co_return;
    if (result == -1)
        toast(S::bio_verify_failed(), true, 2000, int(Qt::AlignBottom | Qt::AlignHCenter));
    if (_onAuthResult)
        _onAuthResult(result == 1);
}

// ---- AuthPanelBio ----------------------------------------------------------

AuthPanelBio::AuthPanelBio(std::function<void(bool)> onAuthResult, QWidget *parent)
    : QWidget(parent)
    , _onAuthResult(std::move(onAuthResult))
{
    setObjectName(QStringLiteral("auth_panel_bio"));
    const LocalAuthStyle &s = localAuthStyle();
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch(1);
    auto *tips = themedLabel(S::auth_failed_tips(), textStyleOf(TextRole::BodyMedium, s.titleSize),
        textRoleColor(TextRole::BodyMedium), this);
    tips->setAlignment(Qt::AlignCenter);
    tips->setWordWrap(true);
    column->addWidget(tips);
    column->addSpacing(24);
    QPointer<AuthPanelBio> self = this;
    auto *retry = DVBtnV2::secondaryTonal(S::auth_bio_retry(), [self] {
        if (self)
            fireAndForget(self->checkBioAuth(), "lock biometrics");
    });
    retry->setObjectName(QStringLiteral("auth_bio_retry"));
    column->addWidget(retry, 0, Qt::AlignHCenter);
    auto *unable = DVBtnV2::secondaryTonal(S::auth_failed(), [self] {
        if (self)
            LocalAuthErrorSheet::open(self);
    });
    unable->setObjectName(QStringLiteral("auth_bio_unable"));
    column->addWidget(unable, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Unlike the code panel this one prompts only if it is visible when the delay ends; otherwise
    // the retry button is the way to start.
    QTimer::singleShot(kBioDelayMs, this, [self] {
        if (self && self->isVisible())
            fireAndForget(self->checkBioAuth(), "lock biometrics");
    });
}

// Same results as in AuthPanelCode: 1 unlocks, -1 also shows a message, here at the top of the
// window. The retry button can call it again after a refusal.
QCoro::Task<> AuthPanelBio::checkBioAuth()
{
    QPointer<AuthPanelBio> self = this;
    auto check = LocalAuthKit::showBioAuth();
    const int result = co_await std::move(check);
    if (!self)
        co_return;
    if (result == -1)
        toast(S::bio_verify_failed(), true, 2000, int(Qt::AlignTop | Qt::AlignHCenter));
    if (_onAuthResult)
        _onAuthResult(result == 1);
}

// ---- LocalAuthErrorSheet ---------------------------------------------------

LocalAuthErrorSheet::LocalAuthErrorSheet(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("local_auth_error_sheet"));
    const LocalAuthStyle &s = localAuthStyle();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 24);
    column->setSpacing(0);
    column->addSpacing(24);
    column->addWidget(new AssetPicture(kWarningPicture, s.warningPictureHeight, this), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto *guide = themedLabel(
        S::auth_failed_guide(), textStyleOf(TextRole::BodySmall), textRoleColor(TextRole::BodyMedium), this);
    guide->setObjectName(QStringLiteral("auth_failed_guide"));
    guide->setWordWrap(true);
    guide->setAlignment(Qt::AlignCenter);
    column->addWidget(guide);
    column->addSpacing(24);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    QPointer<LocalAuthErrorSheet> self = this;
    auto *close = DVBtnV2::primaryOutline(S::common_close(), [self] {
        if (self)
            closeRouteOf(self);
    });
    close->setObjectName(QStringLiteral("auth_error_close"));
    auto *logout = DVBtnV2::primary(S::logout(), [self] {
        if (self)
            fireAndForget(self->clearAndLogOut(), "lock sign-out");
    });
    logout->setObjectName(QStringLiteral("auth_error_logout"));
    row->addWidget(close, 1);
    row->addWidget(logout, 1);
    column->addLayout(row);
}

// Switches the lock off, waits for that to be saved, clears the failed attempts and then signs
// out. These steps do not use the sheet, so they run to the end even if it is closed during the
// save; only closing the route needs it to be there still.
QCoro::Task<> LocalAuthErrorSheet::clearAndLogOut()
{
    QPointer<LocalAuthErrorSheet> self = this;
    auto save = LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE);
    co_await std::move(save);
    LockAttempts::reset();
    AccountManager::instance().onLogout();
    if (self)
        closeRouteOf(self);
}

void LocalAuthErrorSheet::open(QWidget *from)
{
    SheetOptions o;
    o.routeName = QStringLiteral("LocalAuthErrorSheet");
    fireAndForget(showSheet(from, new LocalAuthErrorSheet(), o), "lock help sheet");
}

// ---- LocalAuthPage ---------------------------------------------------------

// The page's surface: opaque, so nothing of the books shows through, then the panel.
class LocalAuthPage::Body : public QWidget {
public:
    Body() { setObjectName(QStringLiteral("local_auth_body")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), currentTheme().color(ColorRole::Card));
    }
};

LocalAuthPage::LocalAuthPage(std::function<void(bool)> onAuthResult, QWidget *parent)
    : QWidget(parent)
    , _onAuthResult(std::move(onAuthResult))
{
    setObjectName(QStringLiteral("local_auth_page"));
    // The body fills its whole area in the card colour, so Qt need not clear the background first.
    setAttribute(Qt::WA_NoSystemBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _navigator = new Navigator(this);
    _navigator->setObjectName(QStringLiteral("local_auth_navigator"));
    outer->addWidget(_navigator);
    auto *body = new Body();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<LocalAuthPage> self = this;
    // Both kinds of panel get this same callback. The guarded pointer covers a result that comes
    // when the page is already gone, and an empty page callback is passed over.
    auto forward = [self](bool ok) {
        if (self && self->_onAuthResult)
            self->_onAuthResult(ok);
    };
    // Type 1 is biometrics alone, 2 the code alone and 3 the code with biometrics. Any other value
    // gets an empty widget, so `_panel` is set for the layout and the focus proxy below.
    switch (LocalAuthKit::securityType()) {
    case 1:
        _panel = new AuthPanelBio(forward, body);
        break;
    case 2:
    case 3:
        _panel = new AuthPanelCode(LocalAuthKit::securityType() == 3, forward, body);
        break;
    default:
        _panel = new QWidget(body);
        break;
    }
    column->addWidget(_panel);
    // Whoever focuses the lock (the window activated again) hands its keys to the panel.
    setFocusProxy(_panel);
    _navigator->push(pageRoute(QString::fromLatin1(kRouteName), body));
}

// Showing the page moves the keyboard from whatever had it beneath to the panel, so a code can be
// typed without a click.
void LocalAuthPage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (_panel)
        _panel->setFocus(Qt::OtherFocusReason);
}

// Keys that the panel ignores climb through its parents and arrive here; accepting them ends the
// climb.
void LocalAuthPage::keyPressEvent(QKeyEvent *e)
{
    // Nothing typed on the lock screen reaches the pages beneath it.
    e->accept();
}

bool LocalAuthPage::focusNextPrevChild(bool next)
{
    // Tab goes round the controls of the lock (or of its open help sheet)
    // and never reaches the window beneath.
    QWidget *scope = _navigator && _navigator->top() ? static_cast<QWidget *>(_navigator->top()) : this;
    QList<QWidget *> chain;
    // Qt's focus chain is a ring through the whole window, so the walk ends when it is back at the
    // start and keeps only what lies inside the scope and can take Tab now. The round digit keys
    // refuse focus and drop out here.
    for (QWidget *w = scope->nextInFocusChain(); w && w != scope; w = w->nextInFocusChain())
        if (scope->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            chain.append(w);
    if (chain.isEmpty()) {
        if (_panel)
            _panel->setFocus(Qt::TabFocusReason);
        // True tells Qt that the move is done. With false it would go on looking for a target in
        // the parent widgets.
        return true;
    }
    const qsizetype at = chain.indexOf(focusWidget());
    const qsizetype n = chain.size();
    // Wraps at both ends. With 4 controls, forward from 3 gives (3 + 1) % 4 = 0 and back from 0
    // gives (0 + 3) % 4 = 3; adding n - 1 steps back without a negative remainder. If the focus is
    // outside the list, it enters at the first control, or at the last when going back.
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
