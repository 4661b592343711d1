#pragma once

// The chooser sheets other pages open by name, and the book switch of the
// category chooser.
void registerChooserRoutes();
