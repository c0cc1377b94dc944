/*
 * Builds the gazetteer's request address, sends it and takes the answer apart by plain text
 * search, without an XML parser. A search runs from a filter text through GazetteerAnfrageAdresse
 * to GazetteerAnfrageSenden; GazetteerHatErgebnis then tests the returned text,
 * GazetteerDokumentAdressen lists the documents it names, and GazetteerDokumentLaden writes one of
 * them to disk. Nothing is kept between calls, and both network functions share the same limits.
 */
#include "services/gazetteer_anfrage.h"

#include "common/einstellungen.h"
#include "common/http.h"
#include "common/text.h"
#include "common/zahl.h"

#include <QFile>

namespace {

// Gazetteer answers are small; a larger one comes from a broken or hostile server.
HttpOptionen GazetteerOptionen()
{
    HttpOptionen o;
    o.verbindenMs = 10000;
    o.gesamtMs = 60000;
    o.maxWeiterleitungen = 5;
    // 64 shifted left by 20 bits is 67,108,864.
    o.maxSpeicherGröße = 64LL << 20;
    return o;
}

}  // namespace

QString GazetteerBasisadresse()
{
    QString b = Einstellung(QStringLiteral("GazetteerBasisadresse")).trimmed();
    // GazetteerPfad begins with "/", so a slash left here would be doubled in the request address.
    // A setting of slashes alone ends up empty and so counts as not set.
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

QString GazetteerOhneAdresseText()
{
    return QStringLiteral("Fehler: [Die Adresse des Gazetteer-Dienstes ist nicht eingestellt] Bitte tragen Sie sie "
                          "in Katavo.dat unter \"GazetteerBasisadresse\" ein!   ");
}

QString GazetteerAnfrageAdresse(const QString& basis, const QString& filter, const QString& typname,
                                const QString& srsName, const QString& maxFeatures)
{
    return basis + GazetteerPfad + QStringLiteral("?Filter=") + UrlWertKodieren(filter) +
           QStringLiteral("&Typename=") + UrlWertKodieren(typname) + QStringLiteral("&srsName=") +
           UrlWertKodieren(srsName) + QStringLiteral("&maxFeatures=") + UrlWertKodieren(maxFeatures);
}

QString GazetteerAdressFilter(const QString& plz, const QString& ort, const QString& str, const QString& nr)
{
    // Each part brings its own leading blank, so postcode 12345 alone gives " PLZ:12345"; four
    // empty fields give an empty filter.
    QString f;
    if (!plz.isEmpty())
        f += QStringLiteral(" PLZ:") + plz;
    if (!ort.isEmpty())
        f += QStringLiteral(" Ort:") + ort;
    if (!str.isEmpty())
        f += QStringLiteral(" Str:") + str;
    if (!nr.isEmpty())
        f += QStringLiteral(" Nr:") + nr;
    return f;
}

QString GazetteerKatasterFilter(const QString& gem, const QString& flur, const QString& flurstück)
{
    // Empty parts keep their commas, so that the position still tells which part is which.
    return gem + QLatin1Char(',') + flur + QLatin1Char(',') + flurstück;
}

QString GazetteerFlurstücksnummer(const QString& txtFlst)
{
    // "000310005" is cut into "00031" and "0005" and gives "31/5"; a text of five characters has
    // an empty denominator part and gives the numerator alone.
    const double n = Val(txtFlst.mid(0, 5));
    const double d = Val(txtFlst.mid(5, 4));
    return d > 0 ? ZahlText(n) + QLatin1Char('/') + ZahlText(d) : ZahlText(n);
}

QString GazetteerFlurstücksnummerAusFKZ(const QString& fkz)
{
    QString t = ZahlText(Val(fkz.mid(9, 5)));
    const double d = Val(fkz.mid(14, 4));
    if (d != 0)
        t += QLatin1Char('/') + ZahlText(d);
    return t;
}

QString GazetteerMaxFeatures(const QString& txtMaxFeature, double faktor)
{
    return ZahlText(Val(txtMaxFeature) * faktor).remove(QLatin1Char(' '));
}

bool GazetteerHatErgebnis(const QString& antwort)
{
    // The empty text of a failed request fails the second test and so counts as no result. A
    // feature must follow the collection tag directly, without a blank or line break between them.
    return !antwort.contains(QLatin1String("<FeatureCollection></FeatureCollection>")) &&
           antwort.contains(QLatin1String("<FeatureCollection><Feature"));
}

QStringList GazetteerDokumentAdressen(const QString& antwort)
{
    static const QString marke = QStringLiteral("SearchResponse url=\"");
    QStringList adressen;
    qsizetype pos = 0;
    while ((pos = antwort.indexOf(marke, pos)) >= 0) {
        pos += marke.size();
        qsizetype ende = antwort.indexOf(QLatin1Char('"'), pos);
        // An address without a closing quotation mark runs to the end of the answer, which also
        // ends the loop.
        if (ende < 0)
            ende = antwort.size();
        QString a = antwort.mid(pos, ende - pos);
        a.remove(QLatin1Char('\t'));
        adressen << TrimZeichen(a, QStringLiteral(" "));
        pos = ende;
    }
    return adressen;
}

QString GazetteerAnfrageSenden(const QString& adresse)
{
    const HttpAntwort a = HttpAnfrage(adresse, QString(), QString(), GazetteerOptionen());
    if (!a.erfolg)
        return QString();
    return HttpTextDekodieren(a.inhalt, a.inhaltsTyp);
}

bool GazetteerDokumentLaden(const QString& adresse, const QString& datei, bool pipeErsetzen)
{
    const HttpAntwort a = HttpAnfrage(adresse, QString(), QString(), GazetteerOptionen());
    // The placeholder overwrites the file's earlier content, so that the loader cannot take the
    // previous document for this one.
    QByteArray inhalt = a.erfolg ? a.inhalt : QByteArrayLiteral("\r\n");
    if (pipeErsetzen)
        inhalt.replace('|', '/');
    // A working file, rewritten for every document: no need to wait for the disk.
    QFile f(datei);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(inhalt) != inhalt.size())
        return false;
    f.close();
    return a.erfolg;
}
