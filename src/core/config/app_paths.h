#pragma once

#include <QString>

// Where the application keeps its files. DOVANE_DATA_DIR overrides the
// platform's application-support directory, so tests and screenshots never
// touch a user's real data.
class AppPaths {
public:
    // Created on first use.
    static QString dataDir();
    static QString documentsDir();
    static QString tempDir();
};
