#pragma once

#include "core/bill/submit_bill_presenter.h"
#include "core/upload/file_item.h"

#include <QList>

#include <optional>

// The entry page keeps its images as the presenter's records and hands them
// to the image panel as shared upload items; these turn one into the other.
namespace EntryImages {

// The panel's items as the presenter's records: uploaded ones by their key,
// the others with their file and upload state.
QList<EntryImage> fromItems(const QList<FileItemPtr> &items);
// The presenter's records as new panel items; none gives none.
std::optional<QList<FileItemPtr>> toItems(const std::optional<QList<EntryImage>> &images);

} // namespace EntryImages
