/*
 * Measures one feedback card or one comment row, paints it and finds what lies under a tap.
 * forFeedback and forComment fill a layout for a given width: they place the header, then call
 * layoutBody for text and attachments, and end with the total height. The rectangles they store
 * have the item's own top left corner as origin, so paint shifts them by an offset and hitAt
 * compares them with a point in item coordinates. Image ratios and decoded thumbnails are shared
 * by all layouts, and a layout has to be built again to pick up a new ratio.
 */
#include "ui/feedback/feedback_item_layout.h"

#include "core/feedback/comment_floors.h"
#include "core/feedback/feedback_input_rules.h"
#include "core/image/image_format.h"
#include "core/image/network_image_cache.h"
#include "core/utils/date_format_utils.h"
#include "generated/l10n/s.h"
#include "services/fabletrove/fabletrove_client.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTextLine>

namespace {

// Padding counts on both sides, so a badge is 14 wider and 6 taller than its text. In layoutBadges
// the gap serves both between badges and between their rows.
constexpr int kBadgePadX = 7;
constexpr int kBadgePadY = 3;
constexpr int kBadgeGap = 7;

// Width divided by height, per image. noteImageReady stores under the address it is given and
// layoutBody looks up AttachmentRules::aspectKey, so a ratio is found only where the two strings
// are equal. Neither this map nor the one in thumbnail has a lock, so their users must stay on one
// thread.
QHash<QString, double> &ratios()
{
    static QHash<QString, double> r;
    return r;
}

// Thumbnails decoded once per address and size.
QImage thumbnail(const QString &url, QSize size)
{
    static QHash<QString, QImage> decoded;
    // The size belongs in the key because the stored picture is already scaled and cropped to it.
    const QString key = url + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
    const auto it = decoded.constFind(key);
    if (it != decoded.constEnd())
        return *it;
    auto &cache = NetworkImageCache::instance();
    const auto bytes = cache.cached(url);
    // A miss starts a fetch at most and returns a null image. Callers draw a placeholder for it
    // and get the picture in a later paint.
    if (!bytes) {
        if (NetworkImageCache::isFetchable(url))
            cache.request(url);
        return {};
    }
    QImage img = ImageFormat::decode(*bytes);
    if (img.isNull())
        return {};
    // Fills the size and crops the overhang equally on both sides. A 400 by 200 picture for a 100
    // by 100 tile becomes 200 by 100, then loses 50 on the left and 50 on the right.
    img = img.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    img = img.copy(
        (img.width() - size.width()) / 2, (img.height() - size.height()) / 2, size.width(), size.height());
    // Bounds memory by dropping the whole map once it holds 401 entries. Thumbnails still needed
    // are decoded again from the network cache.
    if (decoded.size() > 400)
        decoded.clear();
    decoded.insert(key, img);
    return img;
}

QString authorName(const Author &a)
{
    return a.username && !a.username->isEmpty() ? *a.username : S::feedback_anonymous();
}

// Draws the picture if it is at hand, otherwise the first letter of the name in upper case, or "L"
// without a name. The save and restore keep the rounded clip from cutting off what is painted
// next.
void paintAvatar(
    QPainter &p, const QRect &r, double radius, double letterSize, const Author &a, const FeedbackV2Style &s)
{
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    p.save();
    p.setClipPath(clip);
    p.fillRect(r, s.avatarBg);
    QImage img;
    if (a.avatar && !a.avatar->isEmpty())
        img = thumbnail(*a.avatar, r.size());
    if (!img.isNull()) {
        p.drawImage(r, img);
    } else {
        const QString name = a.username.value_or(QString());
        const QString letter = name.isEmpty() ? QStringLiteral("L") : name.left(1).toUpper();
        p.setPen(s.muted);
        p.setFont(FeedbackV2Style::font(letterSize, 600));
        p.drawText(r, Qt::AlignCenter, letter);
    }
    p.restore();
}

QTextCharFormat spanFormat(const LinkMatch &m, const FeedbackV2Style &s)
{
    QTextCharFormat f;
    f.setForeground(m.kind == LinkMatch::Kind::hashtag ? s.hashtag : s.accent);
    f.setFontUnderline(m.kind == LinkMatch::Kind::special || m.kind == LinkMatch::Kind::url);
    return f;
}

} // namespace

// Reads the size through the image reader instead of decoding the whole picture. Bytes that are
// not cached, or that give no valid size, leave an earlier ratio as it was.
void FeedbackItemLayout::noteImageReady(const QString &url)
{
    const auto bytes = NetworkImageCache::instance().cached(url);
    if (!bytes)
        return;
    QBuffer buf;
    buf.setData(*bytes);
    QImageReader reader(&buf);
    // Must come before the size is asked for, since the reader needs its format by then.
    ImageFormat::useFormatOfContent(reader);
    const QSize size = reader.size();
    if (size.isValid())
        ratios().insert(url, AttachmentRules::shownRatio(size.width(), size.height()));
}

// Stacks text, media tiles, reference rows and file rows from top downwards. _content, _groups and
// _style must be set first. It sets _height only when there are attachments, so callers take the
// larger of _height and the bottom of the text.
void FeedbackItemLayout::layoutBody(int left, int top, int width, const QFont &font, const QColor &color,
    std::optional<int> maxLines, int maxColumns)
{
    Q_UNUSED(color);
    _links = findAllMatches(_content);
    _text = QSharedPointer<QTextLayout>::create(_content, font);
    QList<QTextLayout::FormatRange> formats;
    // A match ends before m.end while a format range wants a length: a match from 5 to 12 gives 7.
    for (const LinkMatch &m : _links)
        formats.append({ m.start, m.end - m.start, spanFormat(m, _style) });
    _text->setFormats(formats);
    QTextOption opt;
    // Breaks at words where possible, but also inside a long address that would otherwise run out
    // of the column.
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _text->setTextOption(opt);
    _text->beginLayout();
    double y = 0;
    _shownLines = 0;
    for (;;) {
        QTextLine line = _text->createLine();
        if (!line.isValid())
            break;
        // The limit is tested after a further line has been created, as only that proves there is
        // more text. With a limit of 3, a text of exactly 3 lines gets an invalid fourth line and
        // leaves the loop without being marked as elided.
        if (maxLines && _shownLines == *maxLines) {
            _elided = true;
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++_shownLines;
    }
    _text->endLayout();
    // Line positions start at 0,0 and are relative to this origin, so painting and hit testing
    // both have to apply it. The text height is rounded up so that attachments start below the
    // last line.
    _textOrigin = QPoint(left, top);
    int cursor = top + int(std::ceil(y));

    if (_groups.media.empty() && _groups.refs.empty() && _groups.others.empty())
        return;
    // Two columns is what forFeedback passes, so this gives cards a wider gap than comments, which
    // pass 6.
    cursor += maxColumns == 2 ? 11 : 8;
    bool any = false;
    if (!_groups.media.empty()) {
        QHash<QString, double> known;
        for (const Attachment &a : _groups.media) {
            const QString key = AttachmentRules::aspectKey(a);
            // Videos always get square tiles. An image whose size has not been noted yet is left
            // out of the map and falls back to 1.0 below, so its tile may change shape in a later
            // layout.
            if (a.fileType == FileType::VID)
                known.insert(key, 1.0);
            else if (ratios().contains(key))
                known.insert(key, ratios().value(key));
        }
        const auto grid = AttachmentRules::layoutGrid(_groups.media, maxColumns, width, known);
        const double colWidth = grid.width / grid.columns;
        // Sized up front because the grid is walked column by column while each rectangle is
        // stored at its attachment's own index. Painting and hit testing rely on that match with
        // _groups.media.
        _mediaRects.assign(_groups.media.size(), QRect());
        int bottom = cursor;
        for (int c = 0; c < grid.columns; ++c) {
            double y2 = cursor;
            for (int i : grid.columnItems[size_t(c)]) {
                const double ratio = known.value(AttachmentRules::aspectKey(_groups.media[size_t(i)]), 1.0);
                const double w = colWidth - AttachmentRules::kTileSpacing;
                // The ratio is width over height, so a tile 120 wide with ratio 1.5 is 80 high.
                const double h = w / ratio;
                _mediaRects[size_t(i)] = QRect(int(left + c * colWidth), int(y2), int(w), int(h));
                y2 += h + AttachmentRules::kTileSpacing;
            }
            // The tallest column decides where the next section starts.
            bottom = std::max(bottom, int(y2));
        }
        cursor = bottom;
        any = true;
    }
    if (!_groups.refs.empty()) {
        if (any)
            cursor += 8;
        for (size_t i = 0; i < _groups.refs.size(); ++i) {
            // Rows are at most 420 wide and 60 apart: 52 for the row and 8 below it.
            _refRects.push_back(QRect(left, cursor, std::min(width, 420), 52));
            cursor += 52 + 8;
        }
        any = true;
    }
    if (!_groups.others.empty()) {
        if (any)
            cursor += 8;
        for (size_t i = 0; i < _groups.others.size(); ++i) {
            _fileRects.push_back(QRect(left, cursor, width, 24));
            cursor += 24 + 8;
        }
    }
    _height = cursor;
}

// Places badges from left to right, wraps them into rows and returns the bottom of the last row,
// or top when there are none. _badgeRects gets one entry per badge in the same order, which
// paintBadges depends on.
int FeedbackItemLayout::layoutBadges(int left, int top, int width)
{
    const QFontMetrics fm(_style.badgeFont());
    const QFontMetrics tm(_style.timeFont());
    int x = left;
    int y = top;
    const int h = fm.height() + 2 * kBadgePadY;
    for (const Badge &b : _badges) {
        const int w
            = b.plain ? tm.horizontalAdvance(b.label) + 2 : fm.horizontalAdvance(b.label) + 2 * kBadgePadX;
        // A badge already at the left edge is not wrapped, or one wider than the row would leave
        // an empty row above it. With width 100, badges of 60 and 50 do not share a row: the
        // second would start at 67 and end at 117.
        if (x > left && x + w > left + width) {
            x = left;
            y += h + kBadgeGap;
        }
        _badgeRects.push_back(QRect(x, y, w, h));
        x += w + kBadgeGap;
    }
    return _badges.empty() ? top : y + h;
}

// Builds the card from top to bottom, each part starting where the one before ended. Without
// maxLines the whole text is laid out.
FeedbackItemLayout FeedbackItemLayout::forFeedback(const Feedback &f, int width, std::optional<int> maxLines)
{
    FeedbackItemLayout l;
    l._style = FeedbackV2Style::current();
    l._radius = FeedbackV2Style::cardRadius;
    l._author = f.author;
    const int pad = 14;
    // Keeps a usable column in very narrow views: a width of 300 leaves 272, while a width of 50
    // gives 40 instead of 22.
    const int inner = std::max(40, width - 2 * pad);
    l._frame = QRect(0, 0, width, 0);
    l._avatar = QRect(pad, pad, 22, 22);
    l._avatarRadius = 8;
    l._avatarLetterSize = 10;
    l._headerText = authorName(f.author);
    l._headerFont = l._style.authorFont();
    // The leading spaces set the time apart from the name, since paint draws it directly after the
    // name on the same line.
    l._timeText = QStringLiteral("  ") + DateFormatUtils::formatTimeAgo(f.createdAt);
    l._timeFont = l._style.timeFont();
    // The 29 is the avatar's 22 plus a gap of 7. The row is as high as the avatar, so centred text
    // lines up with it.
    l._headerRect = QRect(pad + 29, pad, inner - 29, 22);
    l._content = f.content;
    l._groups = AttachmentRules::categorize(f.attachments.value_or(std::vector<Attachment>()));
    l.layoutBody(pad, pad + 22 + 9, inner, l._style.contentFont(), l._style.text, maxLines, 2);
    // With attachments _height is the lower of the two, without them the text bottom is.
    int cursor = std::max(l._height, l._textOrigin.y() + int(std::ceil(l._text->boundingRect().height())));
    if (f.pinned)
        l._badges.push_back({ S::feedback_pinned(), l._style.accent });
    if (f.mark && f.mark->isAdmin.value_or(0) == 1)
        l._badges.push_back({ S::feedback_is_admin(), l._style.accent });
    if (f.type)
        l._badges.push_back({ FeedbackInputRules::typeText(*f.type), l._style.typeColor(*f.type) });
    if (f.mark && f.mark->isAdminReply.value_or(0) == 1)
        l._badges.push_back({ S::feedback_is_admin_reply(), l._style.muted });
    if (f.clientInfo && !f.clientInfo->appType.isEmpty()) {
        const QString t = f.clientInfo->appType;
        // Only the label is shortened; the colour is looked up with the full type.
        l._badges.push_back(
            { t == QLatin1String("ANDROID") ? QStringLiteral("AND") : t, l._style.appTypeColor(t) });
    }
    // The last field marks the badge as plain, so it is measured and painted as bare text without
    // a pill.
    if (f.commentCount > 0)
        l._badges.push_back(
            { QString::number(f.commentCount) + S::feedback_comment_count(), l._style.muted, true });
    // The 10 is kept even if there are no badges, as layoutBadges then returns the top it was
    // given.
    cursor = l.layoutBadges(pad, cursor + 10, inner);
    l._height = cursor + pad;
    // The frame was created with height 0 because its height is known only now.
    l._frame.setHeight(l._height);
    return l;
}

// Builds a main comment or an indented, smaller reply with the same steps. Unlike a card it has
// the time on a line of its own and its badges beside the name, and its text is never cut.
FeedbackItemLayout FeedbackItemLayout::forComment(
    const Comment &c, const QString &feedbackAuthorId, int width)
{
    FeedbackItemLayout l;
    l._style = FeedbackV2Style::current();
    l._reply = !CommentFloors::isMain(c);
    // The last reply keeps 8 below it instead of 3, which sets it apart from what follows.
    const QMargins outer = l._reply ? QMargins(42, 3, 12, c.isLastReply ? 8 : 3) : QMargins(12, 8, 12, 3);
    const int padX = l._reply ? 10 : 11;
    const int padY = l._reply ? 9 : 10;
    const int avatar = l._reply ? 18 : 22;
    l._radius = l._reply ? FeedbackV2Style::replyRadius : FeedbackV2Style::mainCommentRadius;
    l._avatarRadius = l._reply ? 7 : 8;
    l._avatarLetterSize = l._reply ? 8 : 9.5;
    l._author = c.author;
    const int frameW = std::max(80, width - outer.left() - outer.right());
    const int left = outer.left() + padX;
    const int top = outer.top() + padY;
    l._avatar = QRect(left, top, avatar, avatar);
    const int colLeft = left + avatar + (l._reply ? 7 : 8);
    // The column ends at the frame's inner padding. At width 400 a main comment has a frame of 376
    // from 12 to 388, and its text starts at 53 and is 324 wide, ending at 377. A reply's text
    // starts at 77 and is 301 wide.
    const int colWidth = std::max(40, outer.left() + frameW - padX - colLeft);
    l._headerText = authorName(c.author);
    l._headerFont = l._style.authorFont();
    // The author line's badges follow the name.
    if (c.pinned)
        l._headerBadges.push_back({ S::feedback_pinned(), l._style.accent });
    if (c.mark && c.mark->isAdmin.value_or(0) == 1)
        l._headerBadges.push_back({ S::feedback_is_admin(), l._style.accent });
    // Without the check for empty, a comment with no author id would be marked as the author's
    // whenever the feedback's author id is unknown.
    if (!feedbackAuthorId.isEmpty() && c.author.id == feedbackAuthorId)
        l._headerBadges.push_back({ S::feedback_is_author(), l._style.muted });
    const QFontMetrics am(l._headerFont);
    const QFontMetrics bm(l._style.badgeFont());
    int x = colLeft + am.horizontalAdvance(l._headerText) + 6;
    const int rowH = std::max(am.height(), bm.height() + 2 * kBadgePadY);
    l._headerRect = QRect(colLeft, top, colWidth, rowH);
    int y = top;
    for (const Badge &b : l._headerBadges) {
        const int w = bm.horizontalAdvance(b.label) + 2 * kBadgePadX;
        // A badge that would cross the column's right edge moves to a new row below the name. y
        // keeps the last row used, so the time line starts under it.
        if (x + w > colLeft + colWidth) {
            x = colLeft;
            y += rowH + 4;
        }
        l._headerBadgeRects.push_back(QRect(x, y, w, bm.height() + 2 * kBadgePadY));
        x += w + 6;
    }
    int cursor = y + rowH;
    l._timeFont = l._style.timeFont(l._reply ? 10 : 10.5);
    l._timeText = DateFormatUtils::formatTimeAgo(c.createdAt);
    const QFontMetrics tm(l._timeFont);
    l._timeRect = QRect(colLeft, cursor, colWidth, tm.height());
    cursor += tm.height() + 4;
    l._content = CommentFloors::displayContent(c);
    l._groups = AttachmentRules::categorize(c.attachments.value_or(std::vector<Attachment>()));
    l.layoutBody(colLeft, cursor, colWidth, l._reply ? l._style.replyFont() : l._style.commentFont(),
        l._style.text, std::nullopt, 6);
    cursor = std::max(l._height, l._textOrigin.y() + int(std::ceil(l._text->boundingRect().height())));
    // Replies never show a count. For a main comment replyCount is preferred, and the number of
    // loaded replies stands in when it is 0: with 0 and 2 the line says 2.
    if (!l._reply && (c.replyCount > 0 || c.loadedReplyCount > 0)) {
        l._replyCount = QString::number(c.replyCount > 0 ? c.replyCount : c.loadedReplyCount)
            + S::feedback_comment_count();
        cursor += 8;
        const QFontMetrics rm(l._style.timeFont());
        l._replyCountRect = QRect(colLeft, cursor, colWidth, rm.height());
        cursor += rm.height();
    }
    // A short comment still encloses its avatar. The outer margins count in _height but lie
    // outside _frame, which leaves the gaps between stacked rows.
    const int frameBottom = std::max(cursor, top + avatar) + padY;
    l._frame = QRect(outer.left(), outer.top(), frameW, frameBottom - outer.top());
    l._height = frameBottom + outer.bottom();
    return l;
}

// Draws from the stored geometry without measuring the layout again; o is where the item's top
// left corner goes. The frame comes first because its fill would cover the rest.
void FeedbackItemLayout::paint(QPainter &p, QPoint o) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1 wide outline on whole pixels and keeps it inside the frame.
    const QRectF frame = QRectF(_frame.translated(o)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(_style.hairline, 1));
    p.setBrush(_style.cardBg);
    p.drawRoundedRect(frame, _radius, _radius);

    paintAvatar(p, _avatar.translated(o), _avatarRadius, _avatarLetterSize, _author, _style);
    const QRect header = _headerRect.translated(o);
    p.setFont(_headerFont);
    p.setPen(_style.text);
    const QFontMetrics am(_headerFont);
    // Only forComment sets _timeRect, so a null one means a card.
    if (_timeRect.isNull()) {
        // Card: name and time share one line that ends with an ellipsis.
        const QString name = am.elidedText(_headerText, Qt::ElideRight, header.width());
        p.drawText(header, Qt::AlignVCenter | Qt::AlignLeft, name);
        // The time gets what the name leaves: in a header 200 wide, a name of 60 leaves 140. The
        // width is taken from the elided name, so a long name can push the time out entirely.
        const int used = am.horizontalAdvance(name);
        p.setFont(_timeFont);
        p.setPen(_style.muted);
        const QFontMetrics tm(_timeFont);
        p.drawText(header.adjusted(used, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
            tm.elidedText(_timeText, Qt::ElideRight, std::max(0, header.width() - used)));
    } else {
        p.drawText(QRect(header.topLeft(), QSize(header.width(), header.height())),
            Qt::AlignLeft | Qt::AlignVCenter, _headerText);
        for (size_t i = 0; i < _headerBadges.size(); ++i) {
            const Badge &b = _headerBadges[i];
            const QRectF r = QRectF(_headerBadgeRects[i].translated(o));
            p.setPen(QPen(FeedbackV2Style::withAlpha(b.color, 0.16), 0.7));
            p.setBrush(FeedbackV2Style::withAlpha(b.color, 0.07));
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
            p.setPen(b.color);
            p.setFont(_style.badgeFont());
            p.drawText(r, Qt::AlignCenter, b.label);
        }
        p.setFont(_timeFont);
        p.setPen(_style.muted);
        p.drawText(_timeRect.translated(o), Qt::AlignLeft | Qt::AlignVCenter, _timeText);
    }

    // Text outside the link spans has no colour of its own and takes this pen, which the header
    // has changed.
    p.setPen(_style.text);
    if (_text) {
        for (int i = 0; i < _text->lineCount(); ++i) {
            const QTextLine line = _text->lineAt(i);
            // This line is drawn as one plain string from its start to the end of the content,
            // with line breaks folded into spaces, then cut to the width. Link colours do not
            // apply to it. Stopping here also skips the extra line that layoutBody created to
            // detect the overflow.
            if (_elided && i == _shownLines - 1) {
                // The last shown line ends with an ellipsis.
                const QFontMetrics fm(_text->font());
                const QString rest = _content.mid(line.textStart());
                p.setFont(_text->font());
                p.drawText(QPointF(_textOrigin + o) + QPointF(0, line.y() + line.ascent()),
                    fm.elidedText(rest.simplified(), Qt::ElideRight, int(line.width())));
                break;
            }
            line.draw(&p, _textOrigin + o);
        }
    }
    paintAttachments(p, o);
    paintBadges(p, o);
    if (!_replyCount.isEmpty()) {
        p.setFont(FeedbackV2Style::font(11, 500));
        p.setPen(_style.muted);
        p.drawText(_replyCountRect.translated(o), Qt::AlignLeft | Qt::AlignVCenter, _replyCount);
    }
    p.restore();
}

void FeedbackItemLayout::paintBadges(QPainter &p, QPoint o) const
{
    for (size_t i = 0; i < _badges.size(); ++i) {
        const Badge &b = _badges[i];
        const QRectF r = QRectF(_badgeRects[i].translated(o));
        // Plain badges have no pill, so only a small inset of 2 sets off their text.
        if (b.plain) {
            p.setFont(FeedbackV2Style::font(11, 500));
            p.setPen(_style.muted);
            p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, b.label);
            continue;
        }
        p.setPen(QPen(FeedbackV2Style::withAlpha(b.color, 0.16), 0.7));
        p.setBrush(FeedbackV2Style::withAlpha(b.color, 0.07));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(b.color);
        p.setFont(_style.badgeFont());
        p.drawText(r, Qt::AlignCenter, b.label);
    }
}

// Walks the three lists of rectangles, each of which runs parallel to its list in _groups.
void FeedbackItemLayout::paintAttachments(QPainter &p, QPoint o) const
{
    for (size_t i = 0; i < _mediaRects.size(); ++i) {
        const QRect r = _mediaRects[i].translated(o);
        // Covers tiles too small to draw and slots that the grid never filled.
        if (r.isEmpty())
            continue;
        const Attachment &a = _groups.media[i];
        QPainterPath clip;
        clip.addRoundedRect(r, FeedbackV2Style::tileRadius, FeedbackV2Style::tileRadius);
        p.save();
        p.setClipPath(clip);
        if (a.fileType == FileType::VID) {
            p.fillRect(r, _style.videoTileBg);
            const QRect disc(r.center() - QPoint(24, 24), QSize(48, 48));
            p.setPen(Qt::NoPen);
            p.setBrush(_style.playDiscBg);
            p.drawEllipse(disc);
            QPolygonF play;
            // The triangle reaches 9 to the right but only 6 to the left, because a shape that
            // narrows to a point looks off centre when its box is centred.
            play << QPointF(disc.center().x() - 6, disc.center().y() - 8)
                 << QPointF(disc.center().x() - 6, disc.center().y() + 8)
                 << QPointF(disc.center().x() + 9, disc.center().y());
            p.setBrush(_style.onMedia);
            p.drawPolygon(play);
        } else {
            // Each attachment in the media group that is not a video must have a valid address,
            // since the result is used directly.
            const QString thumb = FableTroveClient::getImageThumbnailUrl(*AttachmentRules::validFileUrl(a));
            const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
            // Asks for device pixels to stay sharp: a tile of 100 by 80 at ratio 2 needs a 200 by
            // 160 thumbnail. Until it arrives the tile shows the plain field colour.
            const QImage img = thumbnail(thumb, (QSizeF(r.size()) * dpr).toSize());
            p.fillRect(r, _style.fieldBg);
            if (!img.isNull())
                p.drawImage(r, img);
        }
        p.restore();
    }
    for (size_t i = 0; i < _refRects.size(); ++i) {
        const QRectF r = QRectF(_refRects[i].translated(o)).adjusted(0.5, 0.5, -0.5, -0.5);
        const Attachment &a = _groups.refs[i];
        p.setPen(QPen(_style.hairline, 1));
        p.setBrush(_style.fieldBg);
        p.drawRoundedRect(r, 16, 16);
        const QRectF box(r.left() + 11, r.top() + 10, 32, 32);
        p.setPen(QPen(FeedbackV2Style::withAlpha(_style.accent, 0.12), 1));
        p.setBrush(FeedbackV2Style::withAlpha(_style.accent, 0.09));
        p.drawRoundedRect(box, 12, 12);
        p.setPen(QPen(_style.accent, 1.6));
        p.setBrush(Qt::NoBrush);
        const QPointF c = box.center();
        if (a.fileType == FileType::CREF) {
            p.drawRoundedRect(QRectF(c.x() - 7, c.y() - 6, 14, 10), 3, 3);
        } else {
            p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
            p.drawLine(c + QPointF(0, -5), c + QPointF(5, -5));
            p.drawLine(c + QPointF(5, -5), c + QPointF(5, 0));
        }
        p.setFont(FeedbackV2Style::font(13, 600));
        p.setPen(_style.text);
        // The title starts 55 from the left edge, which is 11 plus the 32 box plus 12. Taking 67
        // off the width leaves 12 free on the right.
        p.drawText(QRectF(box.right() + 12, r.top(), r.width() - 67, r.height()),
            Qt::AlignVCenter | Qt::AlignLeft, AttachmentRules::referenceTitle(a));
    }
    for (size_t i = 0; i < _fileRects.size(); ++i) {
        const QRect r = _fileRects[i].translated(o);
        p.setPen(QPen(_style.muted, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(r.left() + 5, r.top() + 3, 14, 18));
        QFont f = FeedbackV2Style::font(13, 400);
        f.setUnderline(true);
        p.setFont(f);
        p.setPen(_style.accent);
        const QFontMetrics fm(f);
        // The name starts 32 in, clear of the file outline, and is shortened to the width that
        // remains.
        p.drawText(r.adjusted(32, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
            fm.elidedText(_groups.others[i].fileName, Qt::ElideRight, r.width() - 32));
    }
}

// Expects a point in item coordinates, without the offset given to paint. Links are tried first,
// then media, then references; elsewhere the default hit is returned. The index refers to _links,
// _groups.media or _groups.refs, depending on the kind.
FeedbackHit FeedbackItemLayout::hitAt(QPoint at) const
{
    FeedbackHit hit;
    if (_text) {
        const QPointF local = QPointF(at - _textOrigin);
        for (int i = 0; i < _text->lineCount(); ++i) {
            const QTextLine line = _text->lineAt(i);
            if (local.y() < line.y() || local.y() >= line.y() + line.height())
                continue;
            // Blank space to the right of a short line must not count as its last link. The break
            // leaves only the text search, so attachments are still tried.
            if (local.x() < 0 || local.x() > line.naturalTextWidth())
                break;
            // Asks for the character under the point, not the nearest gap between characters.
            // Otherwise the right half of a link's last letter would give its end, which lies
            // outside the link.
            const int pos = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
            for (int m = 0; m < int(_links.size()); ++m)
                if (_links[size_t(m)].tappable() && pos >= _links[size_t(m)].start
                    && pos < _links[size_t(m)].end)
                    return { FeedbackHit::Kind::link, m, {} };
            break;
        }
    }
    for (int i = 0; i < int(_mediaRects.size()); ++i)
        if (_mediaRects[size_t(i)].contains(at))
            return { FeedbackHit::Kind::media, i, {} };
    for (size_t i = 0; i < _refRects.size(); ++i)
        if (_refRects[i].contains(at)) {
            // A reference with no id to open still reports a hit, only with an empty id, so the
            // caller can tell it from a tap on nothing.
            if (const auto id = AttachmentRules::referenceTapId(_groups.refs[i]))
                return { FeedbackHit::Kind::reference, int(i), *id };
            return { FeedbackHit::Kind::reference, int(i), {} };
        }
    return hit;
}
