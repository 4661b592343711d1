#pragma once

// Defines the labs page, the image-upload log and its detail page and the
// cross-platform page by name, and lets the bill-image panel open a trace.
void registerLabsRoutes();
