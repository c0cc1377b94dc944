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
    const QString name = parameter.toLower();
    return name.contains(QLatin1String("key")) || name.contains(QLatin1String("token")) ||
           name.contains(QLatin1String("passw")) || name == QLatin1String("pwd") || name == QLatin1String("pass") ||
           name.contains(QLatin1String("secret"));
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
    const QString host = Teil(u.get(), CURLUPART_HOST).toLower();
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
    const qsizetype schema = u.indexOf(QStringLiteral("://"));
    if (schema >= 0) {
        const qsizetype start = schema + 3;
        qsizetype ende = u.size();
        for (QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
            const qsizetype p = u.indexOf(c, start);
            if (p >= 0 && p < ende)
                ende = p;
        }
        const qsizetype at = u.lastIndexOf(QLatin1Char('@'), ende - 1);
        if (at >= start) {
            const bool mitPasswort = u.mid(start, at - start).contains(QLatin1Char(':'));
            u = u.left(start) + (mitPasswort ? QStringLiteral("***:***") : QStringLiteral("***")) + u.mid(at);
        }
    }
    const qsizetype frage = u.indexOf(QLatin1Char('?'));
    if (frage < 0)
        return u;
    QStringList teile = u.mid(frage + 1).split(QLatin1Char('&'));
    for (QString& t : teile) {
        const qsizetype gleich = t.indexOf(QLatin1Char('='));
        if (gleich >= 0 && GeheimerName(t.left(gleich)))
            t = t.left(gleich + 1) + QStringLiteral("***");
    }
    return u.left(frage + 1) + teile.join(QLatin1Char('&'));
}

QString AdressenMaskieren(const QString& text)
{
    // An address ends at a blank, a line end, a quote or an angle bracket.
    static const QRegularExpression adresse(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^\\s\"'<>]+"));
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
