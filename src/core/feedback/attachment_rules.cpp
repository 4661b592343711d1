/*
 * Holds the rules for showing feedback attachments and for describing picked files, as functions
 * without shared state. categorize sorts attachments into groups; its media list then goes to
 * layoutGrid, which spreads the tiles over columns, and to galleryIndex, which turns a tile's
 * position into a position among the full-size images. These three rely on validFileUrl for the
 * same idea of a usable address, so their indexes agree. The remaining functions title reference
 * cards, sort picked paths by extension and shorten error texts.
 */
#include "core/feedback/attachment_rules.h"

#include "generated/l10n/s.h"
#include "services/fabletrove/fabletrove_client.h"

#include <algorithm>
#include <cmath>

namespace AttachmentRules {

std::optional<QString> validFileUrl(const Attachment &a)
{
    if (!a.fileUrl)
        return std::nullopt;
    const QString t = a.fileUrl->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

Groups categorize(const std::vector<Attachment> &attachments)
{
    Groups g;
    for (const Attachment &a : attachments) {
        switch (a.fileType) {
        case FileType::IMG:
        case FileType::VID:
            if (const auto url = validFileUrl(a)) {
                g.media.push_back(a);
                // Videos add no entry, so positions here differ from those in `media`;
                // galleryIndex converts between them and must use the same test.
                if (a.fileType == FileType::IMG)
                    g.originalUrls << FableTroveClient::getImageThumbnailUrl(
                        *url, QStringLiteral("-original.webp"));
            }
            break;
        case FileType::FREF:
        case FileType::CREF:
            g.refs.push_back(a);
            break;
        case FileType::DOC:
        case FileType::TXT:
            g.others.push_back(a);
            break;
        }
    }
    return g;
}

QString aspectKey(const Attachment &a)
{
    const QString url = validFileUrl(a).value_or(QString());
    if (a.fileType == FileType::VID)
        return url;
    return FableTroveClient::getImageThumbnailUrl(url);
}

double shownRatio(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1;
    const double r = double(width) / double(height);
    // The limits themselves are kept: 400 x 100 gives 4, while 800 x 100 gives 8 and is shown as
    // 1.
    return (r > 4 || r < 0.25) ? 1.0 : r;
}

GridLayout layoutGrid(const std::vector<Attachment> &media, int maxColumns, double available,
    const QHash<QString, double> &ratios)
{
    GridLayout out;
    const double maxWidth = maxColumns * kPointsPerColumn;
    // A negative, infinite or NaN width counts as unbounded and gives the full width. With 3
    // columns at most, that is 3 * 128 = 384.
    out.width = (available < 0 || !std::isfinite(available)) ? maxWidth : std::min(available, maxWidth);
    int columns = std::max(1, maxColumns);
    if (available >= 0 && std::isfinite(available))
        columns = std::max(1, std::min(maxColumns, int(std::floor(out.width / kMinColumnWidth))));
    out.columns = columns;
    out.columnItems.assign(size_t(columns), {});
    std::vector<double> heights(size_t(columns), 0.0);
    for (int i = 0; i < int(media.size()); ++i) {
        const Attachment &a = media[size_t(i)];
        // A tile without an address is left out, but the others keep their index into `media`.
        if (!validFileUrl(a))
            continue;
        const double ratio = ratios.value(aspectKey(a), 1.0);
        // Each tile goes to the shortest column, the leftmost on a tie. In two columns, ratios
        // 0.5, 1 and 1 go to columns 0, 1 and 1, as the heights after the first two are 2 and 1.
        const auto lowest = std::min_element(heights.begin(), heights.end());
        const size_t col = size_t(lowest - heights.begin());
        out.columnItems[col].push_back(i);
        // Height is counted in column widths, hence 1 / ratio; a ratio that is not positive counts
        // as a square, which avoids dividing by zero.
        heights[col] += 1.0 / (ratio > 0 ? ratio : 1.0);
    }
    return out;
}

std::optional<int> galleryIndex(const std::vector<Attachment> &media, int index)
{
    if (index < 0 || index >= int(media.size()))
        return std::nullopt;
    const Attachment &a = media[size_t(index)];
    if (a.fileType != FileType::IMG || !validFileUrl(a))
        return std::nullopt;
    // Counts the usable images before this one: for image, video, image, tile 2 gives 1.
    int n = 0;
    for (int i = 0; i < index; ++i)
        if (media[size_t(i)].fileType == FileType::IMG && validFileUrl(media[size_t(i)]))
            ++n;
    return n;
}

// The stored id wins over the id of the attached feedback; an empty string counts as absent in
// both.
static std::optional<QString> referenceId(const Attachment &a)
{
    if (a.referencedId && !a.referencedId->isEmpty())
        return a.referencedId;
    if (a.referencedFeedback && !a.referencedFeedback->id.isEmpty())
        return a.referencedFeedback->id;
    return std::nullopt;
}

QString referenceTitle(const Attachment &a)
{
    const QString kind
        = a.fileType == FileType::CREF ? S::feedback_reference_comment() : S::feedback_reference_feedback();
    const auto id = referenceId(a);
    if (!id)
        return kind + QLatin1Char(' ') + S::feedback_reference_unavailable();
    // Only the first 8 characters are shown; referenceTapId hands on the full id.
    return kind + QStringLiteral(" #") + id->left(8);
}

std::optional<QString> referenceTapId(const Attachment &a)
{
    if (a.fileType != FileType::FREF)
        return std::nullopt;
    return referenceId(a);
}

PickedKind classify(const QString &path)
{
    static const QStringList images = { ".jpg", ".jpeg", ".png", ".gif", ".webp", ".bmp" };
    static const QStringList videos
        = { ".mp4", ".mov", ".avi", ".wmv", ".flv", ".webm", ".mkv", ".m4v", ".3gp", ".ogv", ".m2ts", ".ts" };
    // Only the ending of the path decides, in any letter case; the content is not read. A path
    // that matches neither list is a document.
    const QString p = path.toLower();
    for (const QString &e : images)
        if (p.endsWith(e))
            return PickedKind::image;
    for (const QString &e : videos)
        if (p.endsWith(e))
            return PickedKind::video;
    return PickedKind::document;
}

QString pickedFileName(const QString &path)
{
    // Either separator: a folder name must never reach the service.
    const int slash = int(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))));
    // The later of the two separators counts, so "a\b/c.jpg" gives "c.jpg"; a path without one is
    // returned whole.
    return slash < 0 ? path : path.mid(slash + 1);
}

QString describeError(const QString &errorText)
{
    static const char *prefixes[] = { "Exception: ", "FableTroveException: ", "FableTroveApiException: ",
        "FableTroveConfigException: ", "FableTroveAuthException: " };
    // One prefix at most is removed; a second one behind it stays in the text.
    for (const char *p : prefixes)
        if (errorText.startsWith(QLatin1String(p)))
            return errorText.mid(int(qstrlen(p)));
    return errorText;
}

QString describeError(const std::exception &e)
{
    // Takes toString() instead of what() for the service's own exceptions. The argument must be
    // the caught object by reference, as a sliced copy would fail this cast.
    if (const auto *f = dynamic_cast<const FableTroveException *>(&e))
        return describeError(f->toString());
    return describeError(QString::fromUtf8(e.what()));
}

} // namespace AttachmentRules
