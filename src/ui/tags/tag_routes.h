#pragma once

// The tag management page and the tag and tag-group ordering pages.
void registerTagRoutes();
