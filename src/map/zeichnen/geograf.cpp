/*
 * Draws the lines, point symbols and texts of a Geograf database onto the map picture, in that
 * order, so that symbols cover line ends and texts lie on top. Stored coordinates are first tested
 * against the map extent, then multiplied by the factor `f` and converted to picture coordinates.
 * The scale decides line width, symbol radii, font size and whether texts appear at all. A
 * database error or an unreadable number ends the drawing with a message; the pen is reset and the
 * database closed in either case.
 */
#include "map/zeichnen/geograf.h"

#include <cmath>
#include <stdexcept>

#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zahl.h"
#include "database/dao.h"
#include "geometry/bildkoord.h"
#include "geometry/bogen.h"
#include "map/kartenzustand.h"

namespace {

// Colours are packed with red in the lowest byte, then green, then blue: 16711680 is 255 * 65536,
// thus pure blue.
constexpr std::uint32_t Grün = 65280;
constexpr std::uint32_t Blau = 16711680;
constexpr std::uint32_t Braun = 149 + 127 * 256 + 102 * 65536;
constexpr std::uint32_t Weiß = 16777215;
constexpr std::uint32_t Schwarz = 0;

// A stored value that must be a number; an empty one is `leer`.
double Zahlwert(const Wert& w, const char* feld, std::optional<double> leer = std::nullopt)
{
    // An empty field without a `leer` value throws just as text that is no number does, and the
    // exception ends the whole drawing, not just the row. The conversion expects a decimal point;
    // a comma makes the value unreadable.
    const QString t = w.Text().trimmed();
    if (t.isEmpty()) {
        if (leer)
            return *leer;
        throw std::invalid_argument(std::string("Feld ") + feld + " ist leer");
    }
    bool ok = false;
    const double z = t.toDouble(&ok);
    if (!ok)
        throw std::invalid_argument(std::string("Typen unverträglich (") + feld + ": " + t.toStdString() + ")");
    return z;
}

// The extent is kept without zone digits; stored eastings carry them.
double OhneZone(double rechtswert) { return rechtswert >= 1e6 ? std::fmod(rechtswert, 1e6) : rechtswert; }

// Map extent in ground units, taken from the shared map state.
struct Ausdehnung
{
    double west, süd, ost, nord;
    // Outside towards south-west or north-east of the picture (both points).
    bool Außerhalb(double e1, double n1, double e2, double n2) const
    {
        // An easting of 32456789 is compared as 456789; smaller values stay as they are.
        e1 = OhneZone(e1);
        e2 = OhneZone(e2);
        // Deliberately coarse: a line is dropped only when both ends lie beyond the same corner on
        // both axes. One that lies west of the picture but level with it is still drawn. Points
        // are tested by passing them twice.
        return (e1 < west && n1 < süd && e2 < west && n2 < süd) || (e1 > ost && n1 > nord && e2 > ost && n2 > nord);
    }
};

void Stil(Zeichenbild& b, std::uint32_t farbe, int breite)
{
    b.ForeColor = farbe;
    b.DrawWidth = breite;
    b.DrawStyle = 0;
}

}  // namespace

// Drops leading zeros on both sides of the point: "0001.0233" becomes "1.233", so one comparison
// covers the spellings.
QString GeografCodeNormiert(const QString& code)
{
    const QString p = QStringLiteral(".");
    return ZahlText(Val(TextFeld(code, 1, p))) + p + ZahlText(Val(TextFeld(code, 2, p)));
}

// Scale 1000 gives width 3, 1001 gives 2, 3001 gives 1. A scale of 0 or less also gives 1.
int GeografLinienbreite1233(double s) { return s > 3000 ? 1 : s > 1000 ? 2 : s > 0 ? 3 : 1; }

int GeografSchriftgröße1233(double s) { return s > 6000 ? 5 : s > 3000 ? 7 : s > 1000 ? 8 : 9; }

// The first radius is the white disc of ordinary symbols; the second and third are the outer and
// inner circle of the 118 codes.
GeografRadien GeografSymbolradien(double s)
{
    if (s > 3000)
        return {2, 2, 0};
    if (s > 0)
        return {3, 4, 2};
    return {2, 0, 0};
}

void GeografZeichnen(Zeichenbild& bild, const QString& dbPfad, double f, double, double, const QString& mitText,
                     const GeografOptionen& o)
{
    Sanduhr sanduhr;
    // Declared outside the try block so that it can still be closed after an error.
    Datenbank db;
    try {
        db = Datenbank::Öffnen(dbPfad, true);
        Datensatz li = Datensatz::Tabelle(db, QStringLiteral("GGLI"));
        Datensatz te = Datensatz::Tabelle(db, QStringLiteral("GGTE"));
        Datensatz pk = Datensatz::Tabelle(db, QStringLiteral("GGPK"));

        // The number behind the colon: "1:5000" gives 5000.
        const double s = Val(TextFeld(o.MapAnzMaßstab, 2, QStringLiteral(":")));
        const Ausdehnung a{Val(MapXMin), Val(MapYMin), Val(MapXMax), Val(MapYMax)};
        // Both take unscaled ground coordinates; the factor is applied here and must not be
        // applied before.
        const auto X = [f](double e) { return KoordinateZuBildX(e * f); };
        const auto Y = [f](double n) { return KoordinateZuBildY(n * f); };
        const int breite1233 = GeografLinienbreite1233(s);

        // Ends with the try block, also when a row throws, and therefore before the pen is reset
        // at the bottom.
        Zeichenbild::Malsitzung sitzung(bild);
        bild.FillStyle = Zeichenbild::FüllungTransparent;
        for (; !li.AmEnde(); li.Nächster()) {
            // A point number of -1 at either end marks a line that is not drawn.
            if (li.Feld(QStringLiteral("PK1")).Text().trimmed() == QLatin1String("-1") ||
                li.Feld(QStringLiteral("PK2")).Text().trimmed() == QLatin1String("-1"))
                continue;
            // In these tables y is the easting and x the northing. The values are tested for
            // emptiness first, so a line lacking a coordinate is skipped, whereas Zahlwert would
            // throw.
            const Wert w1 = li.Feld(QStringLiteral("PK1y")), w2 = li.Feld(QStringLiteral("PK1x"));
            const Wert w3 = li.Feld(QStringLiteral("PK2y")), w4 = li.Feld(QStringLiteral("PK2x"));
            if (w1.Text().trimmed().isEmpty() || w2.Text().trimmed().isEmpty() || w3.Text().trimmed().isEmpty() ||
                w4.Text().trimmed().isEmpty())
                continue;
            const double e1 = Zahlwert(w1, "PK1y"), n1 = Zahlwert(w2, "PK1x");
            const double e2 = Zahlwert(w3, "PK2y"), n2 = Zahlwert(w4, "PK2x");
            if (a.Außerhalb(e1, n1, e2, n2))
                continue;
            const QString code = li.Feld(QStringLiteral("EbeneArt")).Text();
            // Codes with a point are matched in normalised form, those without one by their
            // trimmed text.
            const QString norm = GeografCodeNormiert(code), trim = TrimZeichen(code);
            const double x1 = X(e1), y1 = Y(n1), x2 = X(e2), y2 = Y(n2);
            bild.FillStyle = Zeichenbild::FüllungTransparent;
            if (norm == QLatin1String("1.233") || trim == QLatin1String("233")) {
                Stil(bild, Grün, breite1233);
                bild.Line(x1, y1, x2, y2);
            } else if (norm == QLatin1String("11.1013") || trim == QLatin1String("1013")) {
                Stil(bild, Braun, 1);
                bild.Line(x1, y1, x2, y2);
            } else if (norm == QLatin1String("0.1") || trim == QLatin1String("1")) {
                Stil(bild, Blau, 3);
                bild.Line(x1, y1, x2, y2);
            }
            // Runs for coloured and uncoloured lines alike: the thin green line goes over the
            // middle of a wider stroke, whose colour stays visible beside it.
            Stil(bild, Grün, 1);
            // An empty radius counts as 0 and means a straight line.
            const double radius = Zahlwert(li.Feld(QStringLiteral("Radius")), "Radius", 0.0);
            if (radius == 0) {
                bild.Line(x1, y1, x2, y2);
                continue;
            }
            // Ends on one grid line (same easting or northing) are arcs all the same.
            const double r = std::abs(radius);
            // The sign of the stored radius picks the side of the arc, its amount the size: -25
            // gives r = 25 and side -1. The centre is computed in ground units and converted
            // afterwards like any other point.
            const KreisbogenWert k = KreisbogenMittelpunktWinkel(e1, n1, e2, n2, r, radius > 0 ? 1 : -1);
            bild.Bogen(X(k.Mittelpunkt.Rechtswert), Y(k.Mittelpunkt.Hochwert), MeterZuPunkt(r / MapMeterJePunkt),
                       k.Startwinkel * M_PI / 180, k.Endwinkel * M_PI / 180);
        }

        // Symbol radii follow the scale band in use, whatever lines the file has.
        const auto [R1, R2, R3] = GeografSymbolradien(s);
        // Set again because a file without drawn lines has not set the pen yet.
        Stil(bild, Grün, 1);
        bild.FillStyle = Zeichenbild::FüllungVoll;
        // Without a text choice, or with "N", codes not listed below get the ordinary symbol too;
        // otherwise they get none.
        const bool alleSymbole = mitText.isEmpty() || mitText == QLatin1String("N") || mitText == QLatin1String("n");
        for (; !pk.AmEnde(); pk.Nächster()) {
            // Unlike in the line loop, an empty coordinate here throws and ends the drawing.
            const double e = Zahlwert(pk.Feld(QStringLiteral("Y")), "Y"), n = Zahlwert(pk.Feld(QStringLiteral("X")), "X");
            if (a.Außerhalb(e, n, e, n))
                continue;
            // Only trimmed, not normalised, so each accepted spelling has to be listed below.
            const QString c = TrimZeichen(pk.Feld(QStringLiteral("EbeneArt")).Text());
            const double x = X(e), y = Y(n);
            // The inner circle must come second, or the larger outer one would cover it. Green is
            // restored for whatever is drawn next.
            const auto Symbol = [&](std::uint32_t außen, double ra, std::uint32_t innen, double ri) {
                bild.ForeColor = außen;
                bild.Circle(x, y, ra);
                bild.ForeColor = innen;
                bild.Circle(x, y, ri);
                bild.ForeColor = Grün;
            };
            if (c == QLatin1String("8118") || c == QLatin1String("0052.8118") || c == QLatin1String("52.8118") ||
                c == QLatin1String("8119") || c == QLatin1String("0052.8119") || c == QLatin1String("52.8119") ||
                c == QLatin1String("119") || c == QLatin1String("0052.0119") || c == QLatin1String("52.119"))
                Symbol(Weiß, R1, Grün, 1);
            else if (c == QLatin1String("118") || c == QLatin1String("0052.0118") || c == QLatin1String("52.118"))
                Symbol(Grün, R2, Grün, R3);
            else if (c == QLatin1String("1") || c == QLatin1String("0.1")) {
                // With MitPunkten off this code gets no symbol at all, even when `alleSymbole` is
                // set, as its branch has already been taken.
                if (o.MitPunkten)
                    Symbol(Weiß, 2, Blau, 1);
            } else if (alleSymbole)
                Symbol(Weiß, R1, Grün, 1);
        }

        if (s < 10000) {
            // The shift of the text from its point shrinks with the scale: 15 at 1:1000, 3 at
            // 1:5000.
            const double d = std::abs(15000 / std::round(s));
            bild.FontName = QStringLiteral("Arial");
            bild.FontItalic = bild.FontUnderline = bild.FontStrikethru = false;
            for (; !te.AmEnde(); te.Nächster()) {
                const double e = Zahlwert(te.Feld(QStringLiteral("Y")), "Y"), n = Zahlwert(te.Feld(QStringLiteral("X")), "X");
                if (a.Außerhalb(e, n, e, n))
                    continue;
                const QString code = te.Feld(QStringLiteral("EbeneArt")).Text();
                const QString tx = te.Feld(QStringLiteral("TX")).Text();
                const QString u = QStringLiteral("_");
                // Only the first two parts survive: "12_3_4" is printed as "12/3".
                const QString text = tx.contains(u) ? TextFeld(tx, 1, u) + QLatin1Char('/') + TextFeld(tx, 2, u) : tx;
                const bool grenze = GeografCodeNormiert(code) == QLatin1String("1.233");
                if (grenze) {
                    bild.FontBold = true;
                    bild.FontTransparent = true;
                    bild.ForeColor = Grün;
                    bild.FontSize = GeografSchriftgröße1233(s);
                } else {
                    // These spellings get no text; the code is compared exactly as stored.
                    if (code == QLatin1String("0084.1032") || code == QLatin1String("84.1032") ||
                        code == QLatin1String("0000.0046") || code == QLatin1String("0.0046"))
                        continue;
                    bild.FontBold = false;
                    bild.FontTransparent = false;
                    bild.ForeColor = Schwarz;
                    bild.FontSize = 6;
                }
                // Print starts at the current position, so both coordinates have to be set anew
                // for every text.
                bild.CurrentX = X(e) - d;
                bild.CurrentY = Y(n) - d;
                bild.Print(QLatin1Char(' ') + text + QLatin1Char(' '));
            }
        }
    } catch (const DBFehler& fehler) {
        Meldungen().Zeigen(QStringLiteral("Fehler: [") + fehler.beschreibung +
                               QStringLiteral("] bei Geograf-Visualisierung! Kontaktieren Sie bitte den Programmautor!   "),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    } catch (const std::exception& fehler) {
        // The text of a Zahlwert exception names the field and the bad value. It was built as
        // UTF-8 and is read back as such.
        Meldungen().Zeigen(QStringLiteral("Fehler: [") + QString::fromUtf8(fehler.what()) +
                               QStringLiteral("] bei Geograf-Visualisierung! Kontaktieren Sie bitte den Programmautor!   "),
                           QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);
    }
    // Reached after success and after an error, so the next drawing on this picture starts from
    // the same font name, colour and line style.
    bild.FontName = QStringLiteral("MS Sans Serif");
    bild.ForeColor = Blau;
    bild.DrawWidth = 1;
    bild.DrawStyle = 0;
    // Opening may itself have failed. The three record sets went out of scope with the try block,
    // so none is in use when the database closes.
    if (db.IstOffen())
        db.Schließen();
}
