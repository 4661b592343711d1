#pragma once

// Defines the routes of the image views: "image_preview_page" takes
// "images" (a QList<FileItemPtr>) and "index" (int).
void registerImageRoutes();
