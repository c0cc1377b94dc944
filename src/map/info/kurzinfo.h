#pragma once
// Ground coordinates under the pointer and the parcel short information: the parcel whose
// reference point lies in a small square around a ground point, with its owners, from the
// compiled parcel table of the NAS working database or from the rows of the main grid.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class Datenbank;
class DataGrid;

// The ground position of a picture point (x, y) of a built picture of bitmap size
// breite x höhe and bitmap factor f (from the map centre and MapMeterJePunkt). Nothing
// (gültig false) before a picture has been built.
struct Bodenpunkt
{
    bool gültig = false;
    double ost = 0, nord = 0;
};
Bodenpunkt BodenpunktAus(double x, double y, int bildBreite, int bildHöhe, const QString& bitmapFaktor);

// The coordinate display's texts for a ground point: the whole metres of the two boxes and
// the status panels 2 (projected) and 5 (geographic; seven decimals, or five and four over
// the moving copy).
struct Koordinatenanzeige
{
    QString y, x;
    QString projektion, geographisch;
};
Koordinatenanzeige KoordinatenTexte(const Bodenpunkt& p, const QString& epsg, bool überVerschiebebild);

// Half-size of the search square in metres: the database search (1 to 7 mm on paper,
// 21 m from 3000 to 21000) and the grid search (7 mm on paper).
double Suchhalbweite(double meterJePunkt);
double SuchhalbweiteRaster(double meterJePunkt);

// One row of a parcel and one owner position, with the fields the short information shows.
struct Kurzinfozeile
{
    QString Rechtswert, Hochwert, Flurstückskennzeichen, Flurstück, Gemarkung, Flur, Fläche, Straßenschlüssel,
        Lagebezeichnung, Nutzungsart, Eigentümerposition, Namensnummer, Name, Namenszusatz, BVNR, Grundbuchblatt,
        Straße, Ort, UmringFlurstück, InteriorFlurstück;
};

inline const QString KurzinfoTrenner = QString(85, QLatin1Char('-'));

// The parcel block (the first row) and the owner blocks of the further rows, CR LF between
// lines. `ausDatenbank` chooses the database form ("lfd.dNr: ", the area as a number) or
// the grid form ("lfd.Nr: ", the area as stored).
QString Kurzinfotext(const std::vector<Kurzinfozeile>& zeilen, bool ausDatenbank);
// The owner label next to the parcel: one name a line; after ten lines "und andere
// Eigentümer"; a name only once.
QString Eigentümerbeschriftung(const std::vector<Kurzinfozeile>& zeilen);

inline const QString KurzinfoStartText =
    QStringLiteral("Ohne Ergebnis oder keine Eigentümerdaten gefunden!\r\nMauszeiger bitte über Flurstücksnummer!");
inline const QString KurzinfoKeineDaten = QStringLiteral("Eigentümerdaten fehlen!");
inline const QString KurzinfoWarten = QStringLiteral("Bitte warten...");
inline const QString KurzinfoOhneErgebnis =
    QStringLiteral("Ohne Ergebnis oder keine NAS-Daten!\r\nMauszeiger bitte über Flurstücksnummer!");

// The reference points of the compiled parcel table in an R*Tree of the database
// connection, built once per open database (and again when the table's rows change) so
// that a search reads only the rows in its square.
class Bezugspunktsuche
{
public:
    // The parcel whose reference point lies nearest to (ost, nord) inside the square of
    // half-size h (bounds inclusive), with all its rows in owner-position order; empty when
    // there is none or the table "Alkis" is missing.
    std::vector<Kurzinfozeile> Flurstück(Datenbank& db, double ost, double nord, double h);
    // The rows inside the square (bounds inclusive), in owner-position order.
    std::vector<Kurzinfozeile> ImQuadrat(Datenbank& db, double ost, double nord, double h);

private:
    bool Bereit(Datenbank& db);
    const void* kern = nullptr;
    std::int64_t stand = -1;
};

// The grid search: the first row whose reference point lies strictly inside the square and
// the rows of the same parcel right after it.
std::vector<Kurzinfozeile> RasterFlurstück(const DataGrid& grid, double ost, double nord, double h, int* ersteZeile = nullptr);
