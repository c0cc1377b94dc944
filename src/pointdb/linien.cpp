/*
 * Turns a text file of survey lines into rows of six texts, closes rings and writes the rows back.
 * Coordinates remain texts from reading to saving, so their digits are not reformatted on the way.
 * LinienLesen and LinienSpeichern report through LinienErgebnis and leave showing the message to
 * the caller. RingSchließen uses LinienGeschlossen, so table and check box follow the same test.
 */
#include "pointdb/linien.h"

#include "common/atomar.h"
#include "common/codepage.h"
#include "common/text.h"
#include "common/zahl.h"
#include "common/zitat.h"
#include "pointdb/punktdb.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Feld(const QString& z, int n) { return TextFeld(z, n, QStringLiteral(" ")); }

LinienErgebnis Abbruch(const QString& text)
{
    LinienErgebnis e;
    e.ok = false;
    e.titel = QStringLiteral("Veltrano");
    e.meldung = text;
    return e;
}

}  // namespace

LinienErgebnis LinienLesen(const QString& datei, std::vector<LinienZeile>* zeilen)
{
    zeilen->clear();
    LinienErgebnis e;
    int n = 0;
    QString fehler;
    const bool gelesen = TextdateiLesen(datei, [&](const QString& roh) {
        // Fields are split at single blanks, so runs of blanks are reduced first; otherwise they
        // would shift the field numbers.
        const QString z = MehrfachLeerzeichenEntfernen(roh).trimmed();
        if (z.isEmpty())
            return true;
        // Blank lines are not counted, so the number in the message is that of the record.
        ++n;
        const QString y = Feld(z, 3);
        switch (ZonenPrüfung(y)) {
        case 1:
            e = Abbruch(QStringLiteral("Das Meridiankennzeichen der Y-Koordinate fehlt!\n"
                                       "Es können nur ETRS89 Koordinaten eingelesen werden!   \nAbbruch!   "));
            return false;
        case 2:
            e = Abbruch(QStringLiteral("Es können nur ETRS89 Koordinaten eingelesen werden!   \nAbbruch!   "));
            return false;
        case -1:
            e = Abbruch(QStringLiteral("Zeile %1 enthält keine Y-Koordinate: %2\nAbbruch!   ").arg(n).arg(z));
            return false;
        default:
            break;
        }
        LinienZeile r;
        // The sixth field alone decides: in "7 3 Y X 2" the 7, 3 and 2 are dropped for the
        // defaults.
        if (Feld(z, 6).isEmpty())
            r = {QStringLiteral("1"), QStringLiteral("0"), y, Feld(z, 4), QStringLiteral("1"), QStringLiteral("0")};
        else
            r = {Feld(z, 1), Feld(z, 2), y, Feld(z, 4), Feld(z, 5), Feld(z, 6)};
        zeilen->push_back(r);
        return true;
    }, &fehler);
    if (!gelesen) {
        e.ok = false;
        e.titel = QStringLiteral("Katavo");
        e.meldung = fehler;
    }
    return e;
}

bool LinienGeschlossen(const std::vector<LinienZeile>& zeilen)
{
    // Texts are compared, so "5.0" and "5.00" do not close a ring. A single row counts as closed.
    return !zeilen.empty() && zeilen.back().y == zeilen.front().y && zeilen.back().x == zeilen.front().x;
}

bool RingSchließen(std::vector<LinienZeile>& zeilen, bool angehakt)
{
    if (zeilen.empty())
        return false;
    // A closed ring answers true even after unticking; no row is removed.
    if (LinienGeschlossen(zeilen))
        return true;
    if (angehakt)
        zeilen.push_back(zeilen.front());
    return angehakt;
}

QString RingBeschriftung(bool geschlossen)
{
    return geschlossen ? QStringLiteral("Umring geschlossen") : QStringLiteral("Umring schließen");
}

QString LinienBreite(const QString& text)
{
    return ZahlText(Val(text));
}

QString LinienDateiName(const QString& qgisDatei)
{
    if (qgisDatei.trimmed().isEmpty())
        return QString();
    const QFileInfo fi(qgisDatei);
    QString name = fi.fileName();
    const int punkt = name.indexOf(QLatin1Char('.'));
    if (punkt >= 0)
        name = name.left(punkt);
    return fi.dir().filePath(name + QStringLiteral(".linie"));
}

LinienErgebnis LinienSpeichern(const QString& ziel, const std::vector<LinienZeile>& zeilen)
{
    QByteArray aus;
    for (const LinienZeile& r : zeilen) {
        NachAnsiAnhängen(QStringList{r.linie, r.farbe, r.y, r.x, r.breite, r.style}.join(QLatin1Char(' ')), aus);
        aus += "\r\n";
    }
    AtomarDatei f(ziel);
    LinienErgebnis e;
    e.titel = QStringLiteral("Speichern");
    // The conditions run from left to right, so commit is reached only after every byte was
    // written.
    if (ziel.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(aus) != aus.size() || !f.commit()) {
        e.ok = false;
        e.meldung = QStringLiteral("Datei %1 konnte nicht gespeichert werden!   ").arg(PfadText(ziel));
        return e;
    }
    e.meldung = QStringLiteral("Datei %1 gespeichert!   ").arg(PfadText(ziel));
    return e;
}
