#pragma once
// The capabilities of the web map services: the request of one row, the run over all
// rows and the conversion of scale hints into scale ranges.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <pugixml.hpp>

#include "map/web/featureinfo.h"

class DataGrid;

// The default request text of a row without one.
inline const QString StandardGetCapabilities = QStringLiteral("?REQUEST=GetCapabilities&VERSION=1.1.1&SERVICE=WMS");

// The login that a request to `url` of a row carries: the stored login of a row whose
// `Zugang` is ticked, when `url` lies on the host of the row's `URL` (see ZugangFürAdresse);
// empty otherwise.
void ZeilenZugang(const DataGrid& grid, int zeile, const QString& url, QString* benutzer, QString* passwort);

// The request URL of a row. A request text naming no version gets "&version=1.1.1", which
// is written back into the row's `GetCapabilities`. A leading "?" or "&" of the request text
// becomes "&" after an address ending in ".map" and "?" otherwise; a text beginning with
// neither gets the separator put in front.
QString DienstAnfrageURL(DataGrid& grid, int zeile);

// The status the row request wrote.
enum class AnfrageStatus { Erfolgt, Fehler, AlteAnfrage, Ohne };

// Why a service refused the request for want of a login: it asks for one and the row
// sent none (its `Zugang` not ticked, or no login given), or it refused the login sent.
enum class Anmeldung { Keine, Fehlt, Abgelehnt };

// Asks the row's service and fills the row from the answer (`Anfrage`, `Layer`,
// `LayerAuswahl`, `URL-Legende`, `Maßstab`). `einzeln` empties `URL-Legende` of an answer
// without capabilities; the run over all rows keeps it. `anmeldung`, when given, tells
// whether the service answered that it wants a login (401, or 403 to a login sent).
AnfrageStatus DienstZeileAnfragen(DataGrid& grid, int zeile, bool einzeln, Anmeldung* anmeldung = nullptr);

// The message naming the rows (row number and service name, with the reason) whose service
// wants a login, and how the user gives one; empty for none.
QString AnmeldungHinweis(const DataGrid& grid, const QList<QPair<int, Anmeldung>>& zeilen);

// What the row request takes from a loaded answer's text.
struct CapabilitiesWerte
{
    bool capabilities = false;   // the text holds "<Request>"
    QString legende;             // the first legend address ("&amp;" as "&")
    QString maßstab;             // "ScaleHint: ...", "min-max" or "frei"
};
CapabilitiesWerte CapabilitiesAuswerten(const QString& xmlText);
// The same on the UTF-8 bytes of the text.
CapabilitiesWerte CapabilitiesAuswerten(const QByteArray& xmlUtf8);
// The same on a loaded document: the first Request, LegendURL, ScaleHint and scale
// denominator elements are found in the tree and only they are written back as text, which
// gives what the rules above give on the whole document's text.
CapabilitiesWerte CapabilitiesAuswerten(const pugi::xml_document& dok);

// Scale factor of the conversion: scale denominator per metre of pixel diagonal at 96 dpi.
double MaßstabFaktor();
// One `Maßstab` text converted ("ScaleHint: min=... max=..." into "von 1:... bis 1:...");
// other texts come back unchanged. False when min or max is not a number (NaN and the
// infinities included) or when min lies above max (a range turned round). A hint with min
// "100.0" gives its numbers as scale numbers, each as the service wrote it while it lies
// between 1 and MaßstabHöchstzahl; any other hint is converted by MaßstabFaktor. Numbers
// outside those bounds are held at them and written whole (the bound the map's
// information click keeps too).
bool MaßstabText(const QString& text, QString* ergebnis);
// Converts every row that can be converted; answers the rows whose scale hint was refused
// (they keep their text), in order.
QList<int> MaßstabUmrechnen(DataGrid& grid);
