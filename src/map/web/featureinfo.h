#pragma once
// The WMS 1.3.0 GetFeatureInfo request of the map's info tool and the fragment that names
// the service and carries its answer.
#include <QString>
#include <QStringList>
#include "map/web/getmap.h"

struct FeatureInfoEingabe
{
    WebDienst dienst;
    double mitteRechts = 0, mitteHoch = 0;   // map centre
    double meterJePunkt = 0;                 // MapMeterJePunkt
    double bildBreite = 0, bildHöhe = 0;     // MapBildBreite, MapBildHöhe
    QString bitmapFaktor = QStringLiteral("1.0");
    QString epsg;
    int x = 0, y = 0;                        // the clicked point on the map picture
    QString benutzer, passwort;
};

struct FeatureInfoAnfrage
{
    QString anfrage;     // as sent (the real password in it)
    QString anzeige;     // the same with the password masked, for logs and boxes
    bool maßstabHinweis = false;   // the service's scale range holds "min" but no "bis"
};

// The largest scale number of a service's range: 1:1,000,000,000 shows the whole earth on a
// few centimetres; a hint beyond it means "no upper bound". The catalogue writes the ranges
// between 1:1 and this number, and the information click asks at no scale outside them.
constexpr qint64 MaßstabHöchstzahl = 1000000000;

// Whether WMS 1.3.0 orders the axes of the code north first (geographic systems and the
// Gauss-Krüger strips 31466 to 31469).
bool AchsenNordZuerst(const QString& epsg);

// The box of the request follows the service's range "von 1:X bis 1:Y" (the cell
// `Maßstab`) when the map's scale lies outside it. X and Y count only as numbers (NaN, the
// infinities, texts that are no number and an X above Y make the range unusable: the map's
// own scale stands), held between 1 and MaßstabHöchstzahl; the substitute scale stays in
// that range too.
FeatureInfoAnfrage FeatureInfoAnfrageBilden(const FeatureInfoEingabe& e);
// The fragment: separator rows, the service's name (escaped), then the answer or the
// no-answer row.
QString FeatureInfoFragment(const QString& dienstName, bool erfolg, const QString& antwort);
// One service's part of an information page: its text as the page and its copies keep it
// (a fragment, or any answer), and whether the service answered at all. That is what the
// request run knows; it is carried beside the text because no text can tell it: an answer
// may read exactly as the no-answer row.
struct FeatureInfoAntwort
{
    QString text;
    bool beantwortet = true;
};
// A fragment taken apart again: the program's lines (the separators, the heading with the
// service's name as text, "Anfrage ohne Antwort..." for a service without an answer) and the
// answer as it came. A text that does not begin exactly as a fragment does is an answer
// without lines: only what the program wrote in front is taken for its own, never anything
// an answer holds. The no-answer line is the program's only when `beantwortet` is false;
// after an answer the same row is the answer's own text.
struct FeatureInfoTeil
{
    QStringList köpfe;
    QString antwort;
};
FeatureInfoTeil FeatureInfoZerlegen(const QString& text, bool beantwortet = true);
// A request with the value of PASSWORD replaced by "*****".
QString PasswortMaskieren(const QString& anfrage);
