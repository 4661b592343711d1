#pragma once

#include <QString>

// A server of the user's own (dovane-server) in place of the built-in
// hosts: requests, uploads, stored images, configuration files, resources
// and usage events all go to its one address.
namespace OwnServer {
// What is wrong with an address typed for the server.
enum class Refusal {
    None,
    NotAddress, // no scheme, no host, or more than a server's address
    Scheme, // neither https nor http; `detail` is the scheme
    Port, // not a number from 1 to 65535; `detail` is what was typed
    PlainHttp, // http beyond this machine; `detail` is the host
};
struct AddressCheck {
    Refusal refusal = Refusal::None;
    QString detail;
};
// https to any host, or plain http only to this machine (127.0.0.0/8,
// localhost, ::1): elsewhere the token would cross the network in the clear.
AddressCheck examine(const QString &url);
// The same as a yes or no, with an English reason when refused.
bool acceptable(const QString &url, QString *why = nullptr);
// Points every host at the server; false (and nothing changed) when the
// address is refused.
bool apply(const QString &url, QString *why = nullptr);
// The address in use, empty for the built-in hosts.
QString current();
// Whether sign-in by WeChat, QQ or Weibo is offered: only by the built-in
// hosts, since dovane-server refuses the social kits.
bool socialSignIn();
// The sign-in page's choice, kept for later starts and applied at once; an
// empty address forgets it (the built-in hosts come back with the next start).
bool choose(const QString &url, QString *why = nullptr);
// Forgets the kept choice and points every host back at the built-in ones
// at once (the location choice replaced the own server).
void forget();
// The kept choice (empty when none).
QString chosen();
// At start, once the settings store is open: applies the kept choice unless
// the command line already named a server.
void restoreChoice();
// Back to the built-in hosts (tests).
void resetForTest();
} // namespace OwnServer
