#pragma once
// The points of the NAS export: one point record per collected coordinate pair, with
// number, GEOgraf code and height, and its attribute line.
#include "ggfortschritt.h"
#include "ggschluessel.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>

class Datenbank;
class GGArbeitsdatenbank;
class GrafbatDatei;

struct GGPunktEinstellungen
{
    QString ggText;             // the text of ALKIS_GG.dat
    double grenzeStufe = 2300;  // accuracy grade above which a TA/AG point is of class 8
    double grenzeWert = 0.06;   // accuracy value (m) above which the same holds
    int zone = 0;               // the zone number in front of the easting
    QString datum;              // the date of the point records
};

// Builds the point records of the collected pairs, in their order, and spills them in the
// working data (`GGArbeitsdatenbank::Punktzeilen...`). Point locations are matched by the
// three-decimal key of their `position`, so "412345.67" finds the pair "412345.670". Throws
// DBFehler for a missing field and for a survey point number that gives no kind digit. Bar 2 shows 3;
// bar 1 gets the number of pairs and, at every 100th point, the point counter.
// `letzteKennung` receives the identifier of every point location met, so that an error
// can name the last one.
// With `direkt` the records go straight into that file (GGArbeitsdatenbank::PunktzeilenBeginnen).
void GGPunkteAufbauen(GGArbeitsdatenbank& aus, Datenbank& nas, const GGPunktEinstellungen& e,
                      const std::function<void(const QString&)>& status = {},
                      const GGFortschritt& fortschritt = {}, QString* letzteKennung = nullptr,
                      GrafbatDatei* direkt = nullptr);

// The point record of one point ("PK<element>: " and 24 fields), into `z`: `nr` and `datum`
// as the file holds them, `punktart` the code ("0000.0000": the fallback code), `höhe` the
// height text or empty.
void GGPunktsatzAnhängen(std::string& z, qint64 element, std::string_view nr, std::string_view punktart, int zone,
                         const GGSchluessel& yx, std::string_view höhe, std::string_view datum);
// The same as a text, the point given by its key text "<easting>,<northing>".
QString GGPunktsatz(const QString& element, const QString& nr, const QString& punktart, int zone, const QString& yx,
                    const QString& höhe, const QString& datum);
