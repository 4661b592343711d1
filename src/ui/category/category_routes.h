#pragma once

// The category management, create and edit, deletion and ordering pages.
void registerCategoryRoutes();
