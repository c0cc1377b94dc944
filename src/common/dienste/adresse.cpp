#include "common/dienste/adresse.h"

#include "common/http.h"

#include <QRegularExpression>
#include <QStringList>

#include <curl/curl.h>

#include <memory>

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
    for (const char* teil : {"key", "token", "passw", "secret", "kennwort", "auth", "signatur"})
        if (name.contains(QLatin1String(teil)))
            return true;
    // ... and short ones that are secrets only as the whole name ("pw", not "pwx"; "sig", not
    // "sigma").
    for (const char* ganz : {"pw", "pwd", "pass", "sig"})
        if (name == QLatin1String(ganz))
            return true;
    return false;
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
    // The login part follows the scheme's ":" and its slashes (libcurl takes one to three:
    // "http:/user:pw@host" logs in as well), or the "//" of an address without scheme.
    static const QRegularExpression schemaMuster(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*:/+"));
    qsizetype start = -1;
    if (u.startsWith(QLatin1String("//"))) {
        start = 2;
    } else {
        const QRegularExpressionMatch schema = schemaMuster.match(u);
        if (schema.hasMatch())
            start = schema.capturedEnd();
    }
    qsizetype ende = u.size();
    if (start >= 0) {
        for (QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
            const qsizetype p = u.indexOf(c, start);
            if (p >= 0 && p < ende)
                ende = p;
        }
        const qsizetype at = u.lastIndexOf(QLatin1Char('@'), ende - 1);
        if (at >= start) {
            const bool mitPasswort = u.mid(start, at - start).contains(QLatin1Char(':'));
            const QString ersatz = mitPasswort ? QStringLiteral("***:***") : QStringLiteral("***");
            u = u.left(start) + ersatz + u.mid(at);
            ende += ersatz.size() - (at - start);
        }
    } else {
        ende = 0;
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
