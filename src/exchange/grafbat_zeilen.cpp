/*
 * Builds the text of GRAFBAT headers and records as plain strings, without line ends and without
 * touching a file. Free-text values go through GrafbatWert, or through GrafbatText where the field
 * is quoted; the numbered records mostly rest on GrafbatSatz and GrafbatFolgezeile, which clean
 * what they are given. Field positions carry the meaning, so optional parts are written as empty
 * fields or fixed fillers and the number of commas must not change. The functions keep no state,
 * and the order of the lines is up to the caller.
 */
#include "exchange/grafbat_zeilen.h"

#include "common/zahl.h"

#include <cmath>

// Replaces character by character, so the length stays the same: a CR LF pair becomes two blanks.
QString GrafbatWert(const QString& wert)
{
    QString s = wert;
    for (QChar& c : s)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return s;
}

QString GrafbatText(const QString& wert)
{
    QString s = GrafbatWert(wert);
    s.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Joined as text and not as a decimal number: 1 and 10 give "1.10", which stays distinct from
// "1.1".
QString GrafbatCode(int ebene, int art) { return QString::number(ebene) + QLatin1Char('.') + QString::number(art); }

namespace {

QStringList TitelBlock()
{
    return {QStringLiteral("*"), QStringLiteral("* GRAFBAT - D A T E I  GEOgraf"), QStringLiteral("*")};
}

}  // namespace

QStringList GrafbatKopfGridzeilen(const QString& datum, const QString& zeit, bool stempel)
{
    QStringList z = TitelBlock();
    // `+` binds tighter than `<<`, so each concatenation enters the list as one line.
    z << QStringLiteral("* Textausgabe für Geograf")
      << QStringLiteral("* erstellt am: ") + GrafbatWert(datum) + QStringLiteral(", Uhrzeit: ") + GrafbatWert(zeit)
      << QStringLiteral("*") << QStringLiteral("Typ: GRAFBAT V4");
    z << (stempel ? GrafbatPAR(QStringLiteral("500bk.art"), QStringLiteral("werk.sym"), 500)
                  : GrafbatPAR(QStringLiteral("zvautneu.art"), QStringLiteral("zvautal.sym"), 500));
    return z;
}

QStringList GrafbatKopfNAS(const QString& titel, const QString& datum, const QString& zeit)
{
    QStringList z = TitelBlock();
    // A line break in the title would start a line without the leading "*", which would no longer
    // be read as a comment; hence GrafbatWert.
    z << QStringLiteral("* erstellt mit: ") + GrafbatWert(titel)
      << QStringLiteral("* Erstellung: Datum ") + GrafbatWert(datum) + QStringLiteral(", Uhrzeit ") + GrafbatWert(zeit)
      << QStringLiteral("*") << QStringLiteral("Typ: GRAFBAT V4");
    return z;
}

QStringList GrafbatKopfV2(int ebene, bool kachelTitel)
{
    return {QStringLiteral("*"),
            kachelTitel ? QStringLiteral("* GRAFBAT - D A T E n  GEOgraf") : QStringLiteral("* GRAFBAT - D A T E I  GEOgraf"),
            QStringLiteral("*"),
            QStringLiteral("* erstellt mit Katavo"),
            QStringLiteral("Typ: GRAFBAT V2"),
            QStringLiteral("EB: ") + QString::number(ebene)};
}

QString GrafbatPAR(const QString& artDatei, const QString& symDatei, int zahl)
{
    // The blank stands only before the number: a.art, b.sym and 500 give PAR:
    // "a.art","b.sym","GEOGRAF", 500.
    return QStringLiteral("PAR: ") + GrafbatText(artDatei) + QLatin1Char(',') + GrafbatText(symDatei) +
           QStringLiteral(",\"GEOGRAF\", ") + QString::number(zahl);
}

QString GrafbatBLATT(const QString& artDatei, const QString& symDatei, const QString& insDatei,
                     const QString& mdeDatei, int zahl, bool feld9Leer, const QString& ins2Datei)
{
    // The field chosen by `feld9Leer` is the ninth when counting starts behind "GEOGRAF", the
    // tenth when that is counted too.
    return QStringLiteral("BLATT: \"GEOGRAF\",") + GrafbatText(artDatei) + QLatin1Char(',') + GrafbatText(symDatei) +
           QLatin1Char(',') + GrafbatText(insDatei) + QLatin1Char(',') + GrafbatText(mdeDatei) + QLatin1Char(',') +
           QString::number(zahl) + QStringLiteral(",4,\"\",\"\",") +
           (feld9Leer ? QStringLiteral("\"\"") : QStringLiteral("0")) + QLatin1Char(',') + GrafbatText(ins2Datei);
}

QString GrafbatSYSTEM(const QString& definition) { return QStringLiteral("SYSTEM: ") + GrafbatWert(definition); }

QString GrafbatDDEFPunkt() { return QStringLiteral("DDEF: \"Punkt\",1,ABM[s],PA[s],GST[s],GWT[s],LZK[s],Bem[s]"); }

QString GrafbatDARTPunkt() { return QStringLiteral("DART: 1,Dot,\"0[118,119,123,151,8118,8119,8151]\""); }

QString GrafbatSatz(const QString& art, qint64 nummer, const QStringList& felder)
{
    QString z = art + QString::number(nummer) + QStringLiteral(": ");
    for (qsizetype i = 0; i < felder.size(); ++i) {
        // The comma depends on the position and not on the content, so empty fields keep their
        // place; an empty list leaves only the head, such as "SCH5: ".
        if (i)
            z += QLatin1Char(',');
        z += GrafbatWert(felder[i]);
    }
    return z;
}

QString GrafbatFolgezeile(const QString& art, qint64 nummer, const QString& inhalt)
{
    // GrafbatZeilenklasse accepts a continuation line only with exactly these two blanks in front
    // of the sub-kind.
    return QStringLiteral("  ") + art + QString::number(nummer) + QStringLiteral(": ") + GrafbatWert(inhalt);
}

QString GrafbatLinie(qint64 nummer, qint64 pk1, qint64 pk2, const QString& code, double radius, int seite)
{
    QString z = QStringLiteral("LI") + QString::number(nummer) + QStringLiteral(": PK=") + QString::number(pk1) +
                QStringLiteral(",PK=") + QString::number(pk2) + QLatin1Char(',') + GrafbatWert(code);
    // Both branches end in a record of twelve fields. The arc fills the fourth with the radius and
    // the fifth with the side, where the straight line leaves them empty. A radius of -12.34567 is
    // written as 12.3457, and with a radius a `seite` of 0 gives "-1.000".
    if (radius != 0)
        z += QLatin1Char(',') + ZahlText(RundenKaufmännisch(std::abs(radius), 4)) + QLatin1Char(',') +
             (seite > 0 ? QStringLiteral("1.000") : QStringLiteral("-1.000")) + QStringLiteral(",,0,0,,,,000000");
    else
        z += QStringLiteral(",,,,0,0,,,,000000");
    return z;
}

QString GrafbatTX(qint64 nummer, const QString& text) { return GrafbatFolgezeile(QStringLiteral("TX"), nummer, text); }

QString GrafbatOR(qint64 objekt, const QString& art, qint64 nummer, int rolle)
{
    // The number in the head is that of the object, the one behind "=" that of the element
    // referred to: 7, "LI", 12 and 1 give "  OR7: LI=12,1".
    return GrafbatFolgezeile(QStringLiteral("OR"), objekt,
                             art + QLatin1Char('=') + QString::number(nummer) + QLatin1Char(',') + QString::number(rolle));
}

QString GrafbatObjekt(qint64 nummer, const QString& name, bool blankNachName, const QString& code,
                      const QString& y, const QString& x, const QString& datum)
{
    // The seven commas before "T" leave fields 7 to 12 empty and make "T" the thirteenth.
    return QStringLiteral("OO") + QString::number(nummer) + QStringLiteral(": ") + GrafbatText(name) +
           (blankNachName ? QStringLiteral(" ,") : QStringLiteral(",")) + GrafbatWert(code) + QLatin1Char(',') +
           GrafbatWert(y) + QLatin1Char(',') + GrafbatWert(x) + QStringLiteral(",0,") + GrafbatWert(datum) +
           QStringLiteral(",,,,,,,T");
}

QString GrafbatSchraffur(qint64 nummer, const QString& code, const QString& abstand, const QString& winkel,
                         const QString& typ)
{
    return GrafbatSatz(QStringLiteral("SCH"), nummer, {code, QStringLiteral("0"), abstand, winkel, typ, QStringLiteral("000000")});
}

QString GrafbatPOS(qint64 nummer, const QString& y, const QString& x)
{
    return GrafbatFolgezeile(QStringLiteral("POS"), nummer, y + QLatin1Char(',') + x);
}

QString GrafbatPOSBogen(qint64 nummer, int bogenCode, double radius)
{
    // The entry has the shape of a vertex: code 101 puts "1e+101" in the place of y, and the
    // radius takes the place of x. The sign of the radius is dropped, so it cannot carry a
    // direction.
    return GrafbatFolgezeile(QStringLiteral("POS"), nummer,
                             QStringLiteral("1e+") + QString::number(bogenCode) + QLatin1Char(',') +
                                 ZahlText(RundenKaufmännisch(std::abs(radius), 4)));
}

QString GrafbatRaster(qint64 nummer, const QString& bildDatei, bool sichtbar, double links, double unten,
                      double rechts, double oben, int breite, int höhe, bool feld12Zehn)
{
    QString name = bildDatei;
    // Backslashes are turned first so that one search finds the last separator of either kind.
    // Without a separator lastIndexOf gives -1, and mid(0) keeps the whole name;
    // "C:\Bilder\Plan.TIF" becomes "plan.tif".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).toLower();
    const QString m = QStringLiteral("0.00000000");
    return QStringLiteral("RA") + QString::number(nummer) + QStringLiteral(": ") + GrafbatText(name) +
           QStringLiteral(", 0, ") + (sichtbar ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(", ") +
           ZahlFormat(links, m) + QStringLiteral(", ") + ZahlFormat(unten, m) + QStringLiteral(", ") +
           ZahlFormat(rechts, m) + QStringLiteral(", ") + ZahlFormat(oben, m) + QStringLiteral(", 0.0,") +
           QString::number(breite) + QLatin1Char(',') + QString::number(höhe) + QStringLiteral(",0.0,") +
           (feld12Zehn ? QStringLiteral("10") : QStringLiteral("0")) + QStringLiteral(",0,0,0");
}

QString GrafbatPlotbox(const QString& yLinks, const QString& xLinks, const QString& yRechts,
                       const QString& xRechts, double höhe)
{
    // The corners are taken over as ready text and only cleaned; the height alone is formatted
    // here.
    return QStringLiteral("PB1: 1,99,") + GrafbatWert(yLinks) + QLatin1Char(',') + GrafbatWert(xLinks) +
           QLatin1Char(',') + GrafbatWert(yRechts) + QLatin1Char(',') + GrafbatWert(xRechts) + QLatin1Char(',') +
           ZahlFormat(höhe, QStringLiteral("0.000")) + QStringLiteral(",99");
}

QString GrafbatDA(int satz, const QStringList& werte)
{
    QString z = QStringLiteral("DA: ") + QString::number(satz);
    for (const QString& w : werte)
        z += QLatin1Char(',') + GrafbatText(w);
    return z;
}
