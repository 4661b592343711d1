#pragma once

#include "services/fabletrove/fabletrove_models.h"

#include <QHash>
#include <QString>
#include <exception>
#include <optional>
#include <vector>

// How a feedback item's attachments are grouped and laid out, and how the
// pickers classify and describe files.
namespace AttachmentRules {
// The attachment's address trimmed; none when absent or blank.
std::optional<QString> validFileUrl(const Attachment &a);

struct Groups {
    std::vector<Attachment> media; // images and videos with an address
    std::vector<Attachment> refs; // referenced feedback or comments
    std::vector<Attachment> others; // documents and text files
    QStringList originalUrls; // full-size address per image of `media`, same order
};
Groups categorize(const std::vector<Attachment> &attachments);

// The key a tile's aspect ratio is kept under: an image's thumbnail address,
// a video's own address.
QString aspectKey(const Attachment &a);
// Width over height as shown: extreme shapes show as squares.
double shownRatio(int width, int height);

struct GridLayout {
    double width = 0;
    int columns = 1;
    std::vector<std::vector<int>> columnItems; // indexes into the attachments
};
constexpr double kTileSpacing = 8;
constexpr double kMinColumnWidth = 112;
constexpr double kPointsPerColumn = 128;
// `available` < 0 means unbounded.
GridLayout layoutGrid(const std::vector<Attachment> &media, int maxColumns, double available,
    const QHash<QString, double> &ratios);

// Index of media tile `index` among the full-size image addresses; none for
// a video or a tile without an address.
std::optional<int> galleryIndex(const std::vector<Attachment> &media, int index);

// The title of a reference card, and the id a tap hands on (FREF only).
QString referenceTitle(const Attachment &a);
std::optional<QString> referenceTapId(const Attachment &a);

enum class PickedKind { image, video, document };
PickedKind classify(const QString &path);
// The name an upload is listed under: what follows the last separator.
QString pickedFileName(const QString &path);

// The short text a picker shows after "Upload failed: ".
QString describeError(const QString &errorText);
QString describeError(const std::exception &e);
} // namespace AttachmentRules
