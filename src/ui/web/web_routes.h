#pragma once

// The in-app web page and the QR sign-in page; the WeChat authorisation
// shows its QR page through them.
void registerWebRoutes();
