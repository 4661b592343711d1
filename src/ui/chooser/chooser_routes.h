#pragma once

// The chooser sheets other pages open by name (the category chooser's book
// switch among them).
void registerChooserRoutes();
