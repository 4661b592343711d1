#pragma once

// The feedback forum's pages, the help centre and the local log viewer.
void registerFeedbackRoutes();
