#pragma once
// The WMS 1.3.0 GetFeatureInfo request of the map's info tool and the fragment that names
// the service and carries its answer.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <utility>

#include "common/http.h"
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
//
// The page is built from the part taken apart once (InfoTeileZerlegen) and carried so: the
// program's lines in front, the service they name, and of the answer no more than the page
// can read (an answer may be 4 Mi characters; the page reads a few hundred kB of all answers
// together). What the window makes of the answer (InfoSeitePrüfen) is carried too.
struct FeatureInfoSendung;
struct FeatureInfoAntwort
{
    FeatureInfoAntwort() = default;
    FeatureInfoAntwort(QString text, bool beantwortet) : text(std::move(text)), beantwortet(beantwortet) {}
    QString text;
    bool beantwortet = true;
    // A part whose request is still to go out: the info tool sends the requests of all
    // services of a click together and puts the part made of each answer in its place.
    std::shared_ptr<const FeatureInfoSendung> sendung;
    bool zerlegt = false;          // the fields below hold the split
    QStringList köpfe;             // the program's lines (the page's date, separators, heading, no-answer)
    QString dienst;                // the service the heading names; empty without a heading
    qsizetype kopfLänge = 0;       // characters of `text` in front of the answer
    QString antwort;               // the answer, cut to what the page reads
    bool ohneErgebnis = false;     // shown as "GetFeatureInfo ohne Ergebnis..." in its place
};
// One service's request of an information click, as the map prepared it. Its part of the
// page is the fragment of its name and answer (FeatureInfoFragment). The login goes with
// this request alone (and so to its host alone).
struct FeatureInfoSendung
{
    QString dienst;                 // the name the fragment's heading shows
    QString anfrage;                // as sent
    QString benutzer, passwort;
    long gesamtMs = HttpOptionen().gesamtMs;   // time-out of the whole request
    bool kopie = false;             // the request goes out a second time, for the saved copy
    // What the map does once the answers are there (its log, the saved copy of the second
    // answer when `kopie`; else that answer is an empty one), on the window's thread, in the
    // services' order whatever order the answers came in.
    std::function<void(const HttpAntwort& kopie)> erledigt;
};

// A fragment's lines, as the text begins with them: the separators, the heading with the
// service's name as text, "Anfrage ohne Antwort..." for a service without an answer. A text
// that does not begin exactly as a fragment does is an answer without lines: only what the
// program wrote in front is taken for its own, never anything an answer holds. The no-answer
// line is the program's only when `beantwortet` is false; after an answer the same row is the
// answer's own text. Only the lines are looked at, never the answer behind them.
// How far the name of a fragment's heading is looked for (a service list's names are short).
constexpr qsizetype FeatureInfoNameHöchstZeichen = qsizetype(64) << 10;
struct FeatureInfoTeil
{
    QStringList köpfe;
    QString dienst;              // the name in the heading
    qsizetype antwortAb = 0;     // where the answer begins
    bool ohneAntwort = false;    // the rest is the program's no-answer row, no answer
};
FeatureInfoTeil FeatureInfoZerlegen(QStringView text, bool beantwortet = true);
// A request with the value of PASSWORD replaced by "*****".
QString PasswortMaskieren(const QString& anfrage);
