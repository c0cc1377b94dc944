#pragma once
// Service addresses as a login and a log see them: the origin a login belongs to, and the
// form in which an address may be written to a protocol or shown in a message.
#include <QString>

// The origin of an address: scheme, host and port as libcurl connects to them, in the form
// "https://host:443" (scheme and host in small letters, the default port filled in; an IPv6
// zone stays part of the host, "http://[fe80::1%25eth0]:80"). Empty
// for an address that is no http or https URL or that has no host.
QString AdresseUrsprung(const QString& url);

// True when both addresses have an origin and it is the same: a login given for
// `dienstUrl` may go to `url`.
bool GleicherUrsprung(const QString& dienstUrl, const QString& url);

// An address for protocols and messages: the user and the password written into the
// address become "***" ("http://***:***@host/", also "//***:***@host/" without a scheme),
// and so do the values of the parameters after "?" or "#" (separated by "&" or ";") whose
// name holds "key", "token", "passw", "secret", "kennwort", "auth" or "signatur", or is
// "pw", "pwd", "pass" or "sig" (any case).
QString AdresseMaskieren(const QString& url);

// A text that may hold addresses (a protocol line, a message): every address in it masked
// as above.
QString AdressenMaskieren(const QString& text);
