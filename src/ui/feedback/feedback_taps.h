#pragma once

#include "core/feedback/link_patterns.h"
#include "services/fabletrove/fabletrove_models.h"

#include <QString>
#include <vector>

class QWidget;

// What a tap on a highlighted piece or an attachment of a feedback text does.
namespace FeedbackTaps {
// Copy, or open in the matching application, after a small option dialog.
void openLinkOptions(QWidget *context, const LinkMatch &link);
// An image opens the full-size gallery at its place among the images; a
// video opens outside the app.
void openMedia(QWidget *context, const std::vector<Attachment> &media, int index);
// The detail page of another feedback item, always as a page.
void openFeedback(QWidget *context, const QString &id);
} // namespace FeedbackTaps
