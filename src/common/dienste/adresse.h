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

// An address for protocols and messages: the login written into the address becomes "***"
// ("***:***" with a password) wherever libcurl finds one when the address is requested, also
// where it guesses the scheme ("nutzer:pw@host/" and "http:nutzer:pw@host/" log in as
// well), and where a reader sees one in an address libcurl refuses ("http://u:pw@host:x/",
// "//u:pw@host/"); and so do the values of the parameters after "?" or "#" (separated by
// "&", ";" or a further "?") whose name holds "key", "token", "passw", "secret", "kennwort",
// "auth", "signatur", "jwt", "bearer" or "session", or is "pw", "pwd", "pass", "sig", "sid"
// or "code" (any case, also percent-encoded).
QString AdresseMaskieren(const QString& url);

// A text that may hold addresses (a protocol line, a message): every address in it masked
// as above.
QString AdressenMaskieren(const QString& text);
