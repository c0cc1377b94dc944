#include "common/dienste/adresse.h"

#include "common/http.h"

#include <QRegularExpression>
#include <QStringList>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace {

struct UrlLöschen
{
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

QString Teil(CURLU* u, CURLUPart teil, unsigned int flags = 0)
{
    char* wert = nullptr;
    if (curl_url_get(u, teil, &wert, flags) != CURLUE_OK || !wert)
        return QString();
    const QString text = QString::fromUtf8(wert);
    curl_free(wert);
    return text;
}

bool GeheimerName(const QString& parameter)
{
    // Servers decode the name before they look at it ("pass%77ord" is "password"); a name
    // encoded twice is decoded twice, so that no layer of encoding hides it.
    QByteArray roh = parameter.toUtf8();
    for (int runde = 0; runde < 4; ++runde) {
        const QByteArray dekodiert = QByteArray::fromPercentEncoding(roh);
        if (dekodiert == roh)
            break;
        roh = dekodiert;
    }
    const QString name = QString::fromUtf8(roh).trimmed().toLower();
    // Parts that make any name a secret ("apikey", "access_token", "Passwort", "client_secret",
    // "X-Amz-Signature", "authkey") ...
    for (const char* teil : {"key", "token", "passw", "secret", "kennwort", "auth", "signatur", "jwt", "bearer", "session"})
        if (name.contains(QLatin1String(teil)))
            return true;
    // ... and short ones that are secrets only as the whole name ("pw", not "pwx"; "sig", not
    // "sigma"; "sid", not "side"; the "code" of a sign-in, not "encoding").
    for (const char* ganz : {"pw", "pwd", "pass", "sig", "sid", "code"})
        if (name == QLatin1String(ganz))
            return true;
    return false;
}

// The scheme of an address as libcurl reads it when it may guess one: letters, digits,
// "+", "-" and "." up to 40 of them, then ":" and a "/". Answers where the host begins
// (after the slashes), or 0 where there is no such scheme and libcurl takes the whole
// start as the host ("nutzer:pw@host/", also "http:nutzer:pw@host/").
qsizetype HostAnfang(const QByteArray& b)
{
    qsizetype i = 0;
    while (i < 40 && i < b.size() &&
           (std::isalnum(static_cast<unsigned char>(b[i])) || b[i] == '+' || b[i] == '-' || b[i] == '.'))
        ++i;
    if (i == 0 || i + 1 >= b.size() || b[i] != ':' || b[i + 1] != '/')
        return 0;
    qsizetype p = i + 1;
    while (p < b.size() && b[p] == '/')
        ++p;
    return p;
}

// The login of an address, where libcurl finds it when it is given the address as a
// request: its first character and the "@" after it in `url`, and whether it holds a
// password. No login: `anfang` -1.
struct Anmeldung
{
    qsizetype anfang = -1, at = -1;
    bool passwort = false;
};

Anmeldung CurlAnmeldung(const QString& url)
{
    // The same bytes and the same parser options as the request (CURLOPT_URL guesses a
    // missing scheme and takes every scheme).
    const QByteArray b = HttpUrlBytes(url);
    std::unique_ptr<CURLU, UrlLöschen> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, b.constData(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) !=
                  CURLUE_OK)
        return {};
    auto teil = [&](CURLUPart p) -> std::optional<QByteArray> {
        char* wert = nullptr;
        if (curl_url_get(u.get(), p, &wert, 0) != CURLUE_OK || !wert)
            return std::nullopt;
        QByteArray t(wert);
        curl_free(wert);
        return t;
    };
    const auto nutzer = teil(CURLUPART_USER), passwort = teil(CURLUPART_PASSWORD), optionen = teil(CURLUPART_OPTIONS);
    if (!nutzer && !passwort && !optionen)
        return {};
    // libcurl keeps the parts as written: the login is user, ":" password and ";" options,
    // followed by the "@" before the host.
    const qsizetype länge = (nutzer ? nutzer->size() : 0) + (passwort ? passwort->size() + 1 : 0) +
                            (optionen ? optionen->size() + 1 : 0);
    qsizetype anfang = -1;
    for (const qsizetype h : {HostAnfang(b), qsizetype(0)})
        if (h + länge < b.size() && b[h + länge] == '@' && b.indexOf('@', h) == h + länge &&
            (!nutzer || b.mid(h).startsWith(*nutzer))) {
            anfang = h;
            break;
        }
    const qsizetype atBytes = anfang >= 0 ? anfang + länge : b.indexOf('@');
    if (anfang < 0)
        anfang = 0;   // not where it was expected: everything before the "@" counts as the login
    if (atBytes < 0)
        return {};
    // The bytes differ from the text only where a character is percent-encoded, which never
    // happens to the scheme, its slashes or an "@": the login begins at the same place after
    // the blanks trimmed off, and ends at the "@" of the same number.
    qsizetype vorn = 0;
    while (vorn < url.size() && url[vorn].isSpace())
        ++vorn;
    const qsizetype nummer = b.left(atBytes).count('@');
    qsizetype at = vorn - 1;
    for (qsizetype n = 0; n <= nummer; ++n) {
        at = url.indexOf(QLatin1Char('@'), at + 1);
        if (at < 0)
            return {};
    }
    return {vorn + anfang, at, passwort.has_value()};
}

}  // namespace

QString AdresseUrsprung(const QString& url)
{
    // Parsed by the same parser, from the same bytes, as the request itself: what counts is
    // the host the connection goes to, not the one a reader of the text would guess.
    std::unique_ptr<CURLU, UrlLöschen> u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, HttpUrlBytes(url).constData(), 0) != CURLUE_OK)
        return QString();
    const QString schema = Teil(u.get(), CURLUPART_SCHEME).toLower();
    if (schema != QLatin1String("http") && schema != QLatin1String("https"))
        return QString();
    QString host = Teil(u.get(), CURLUPART_HOST).toLower();
    // An IPv6 link-local address is another host on every interface: the zone counts.
    const QString zone = Teil(u.get(), CURLUPART_ZONEID);
    if (!zone.isEmpty() && host.endsWith(QLatin1Char(']')))
        host.insert(host.size() - 1, QStringLiteral("%25") + zone);
    const QString port = Teil(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (host.isEmpty() || port.isEmpty())
        return QString();
    return schema + QStringLiteral("://") + host + QLatin1Char(':') + port;
}

bool GleicherUrsprung(const QString& dienstUrl, const QString& url)
{
    const QString a = AdresseUrsprung(dienstUrl);
    return !a.isEmpty() && a == AdresseUrsprung(url);
}

QString AdresseMaskieren(const QString& url)
{
    QString u = url;
    // The login where libcurl finds it ...
    qsizetype ende = 0;   // the end of the login masked, where the parameters are looked for
    if (const Anmeldung a = CurlAnmeldung(u); a.anfang >= 0) {
        const QString ersatz = a.passwort ? QStringLiteral("***:***") : QStringLiteral("***");
        u = u.left(a.anfang) + ersatz + u.mid(a.at);
        ende = a.anfang + ersatz.size();
    }
    // ... and where a reader of the address sees one, also in an address libcurl refuses (a
    // bad port, no host) that still goes to a protocol: after the scheme's ":" and its
    // slashes (libcurl takes one to three), or after the "//" of an address without scheme.
    static const QRegularExpression schemaMuster(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*:/+"));
    qsizetype vorn = 0;
    while (vorn < u.size() && u[vorn].isSpace())
        ++vorn;
    qsizetype start = -1;
    if (QStringView(u).mid(vorn).startsWith(QLatin1String("//"))) {
        start = vorn + 2;
    } else {
        const QRegularExpressionMatch schema =
            schemaMuster.match(u, vorn, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (schema.hasMatch())
            start = schema.capturedEnd();
    }
    if (start >= 0) {
        qsizetype bis = u.size();
        for (QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
            const qsizetype p = u.indexOf(c, start);
            if (p >= 0 && p < bis)
                bis = p;
        }
        const qsizetype at = u.lastIndexOf(QLatin1Char('@'), bis - 1);
        if (at >= start) {
            const bool mitPasswort = u.mid(start, at - start).contains(QLatin1Char(':'));
            const QString ersatz = mitPasswort ? QStringLiteral("***:***") : QStringLiteral("***");
            u = u.left(start) + ersatz + u.mid(at);
            ende = std::max(ende, start + ersatz.size());
        }
    }
    // Parameters follow "?" and, for pages and sign-in answers, "#"; they are separated by
    // "&" or ";", and by a further "?" ("a=1?token=t"), where some servers start reading
    // parameters anew.
    qsizetype p = -1;
    for (QChar c : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype q = u.indexOf(c, ende);
        if (q >= 0 && (p < 0 || q < p))
            p = q;
    }
    if (p < 0)
        return u;
    QString aus = u.left(p + 1);
    qsizetype i = p + 1;
    while (i <= u.size()) {
        qsizetype j = i;
        while (j < u.size() && u[j] != QLatin1Char('&') && u[j] != QLatin1Char(';') && u[j] != QLatin1Char('#') &&
               u[j] != QLatin1Char('?'))
            ++j;
        const QString teil = u.mid(i, j - i);
        const qsizetype gleich = teil.indexOf(QLatin1Char('='));
        aus += gleich >= 0 && GeheimerName(teil.left(gleich)) ? teil.left(gleich + 1) + QStringLiteral("***") : teil;
        if (j < u.size())
            aus += u[j];
        i = j + 1;
    }
    return aus;
}

QString AdressenMaskieren(const QString& text)
{
    // An address ends at a blank, a line end, a quote or an angle bracket.
    // An address without scheme starts with "//" after a blank or at the start.
    static const QRegularExpression adresse(
        QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*:/+[^\\s\"'<>]+|(?<![^\\s\"'<>=(])//[^\\s\"'<>/][^\\s\"'<>]*"));
    QString aus;
    qsizetype bis = 0;
    auto it = adresse.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        aus += text.mid(bis, m.capturedStart() - bis) + AdresseMaskieren(m.captured());
        bis = m.capturedEnd();
    }
    return aus + text.mid(bis);
}
