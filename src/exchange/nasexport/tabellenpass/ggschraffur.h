#pragma once
// Land-use objects and hatches of the NAS export. A land-use record becomes an object named
// by its table and land-use description; every record of a table with a hatch row gets a
// hatch over its outline (when hatching is on). In the intermediate file of a DXF export
// land-use objects carry one fixed code and parcels without a hatch row get one outline
// hatch per outer ring.
#include "exchange/nasexport/ggbytes.h"
#include "ggsatz.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

class Datenbank;
class Datensatz;
struct GGObjektZustand;

bool GGNutzungsTabelle(const QString& tabelle);

// The entries of an outline as its hatch writes them, one after another.
struct GGUmrisstexte
{
    std::string text;
    std::vector<std::uint32_t> ende;   // entry i is text[ende[i - 1] .. ende[i])
    std::size_t Anzahl() const { return ende.size(); }
    std::string_view Eintrag(std::size_t i) const
    {
        const std::uint32_t a = i == 0 ? 0 : ende[i - 1];
        return std::string_view(text).substr(a, ende[i] - a);
    }
    void Leeren()
    {
        text.clear();
        ende.clear();
    }
    void Anhängen(std::string_view e)
    {
        text.append(e);
        ende.push_back(std::uint32_t(text.size()));
    }
};

// The land-use description of a record (the reading stage): its suffix and insertion point.
// `werteart` is the land-use catalogue; descriptions are remembered per value.
class GGNutzung
{
public:
    explicit GGNutzung(QString werteart) : werteart_(std::move(werteart)) {}
    void Vorbereiten(const QString& tabelle, const GGFelder& f, GGNutzungDaten& d);

private:
    QString werteart_;
    QHash<QString, QString> gemerkt_;
};

class GGSchraffurSchritt
{
public:
    GGSchraffurSchritt(QString ggText, QString werteart, bool dxf, int zone)
        : ggText_(std::move(ggText)), werteart_(std::move(werteart)), dxf_(dxf), zone_(zone) {}

    // The object of a land-use record (nothing for other tables); `linien` the record's lines.
    void Nutzungsobjekt(const QString& tabelle, std::string_view tabelleBytes, const GGNutzungDaten& d, qint64 linienVon,
                        qint64 linien, GGObjektZustand& z, GGZeilen& aus, QString* schritt);
    // The hatch row of a table (at its first record) or of a building (every record; its
    // function and the direction of its longest edge). A row without ";" gives no hatch and
    // one protocol line; a row whose spacing, angle or type is no number (or whose type does
    // not fit a whole number) throws DBFehler naming the row of ALKIS_GG.dat.
    void ParameterTabelle(const QString& tabelle, const std::function<void(const QString&)>& protokoll);
    void ParameterGebaeude(std::string_view funktion, double richtung, const std::function<void(const QString&)>& protokoll);
    // The hatch of the record over its outline.
    void Schraffur(const QString& tabelle, std::string_view tabelleBytes, const GGUmrisstexte& umriss, qint64* schraffurNr,
                   GGZeilen& aus, QString* schritt);

    // The same on a record set row and text lines (for checks).
    void Nutzungsobjekt(const QString& tabelle, const Datensatz& rs, const QStringList& linien, GGObjektZustand& z,
                        const std::function<void(const QString&)>& zeile, QString* schritt = nullptr);
    void ParameterGebaeude(const Datensatz& rs, const std::function<void(const QString&)>& protokoll);
    void Schraffur(const QString& tabelle, const QStringList& umriss, qint64* schraffurNr,
                   const std::function<void(const QString&)>& zeile, QString* schritt = nullptr);

private:
    // `name`: the type name whose row gave `wert`.
    bool Lesen(const QString& wert, const QString& name, const double* richtung,
               const std::function<void(const QString&)>& protokoll);
    // Ends the export at `name`'s row: its `feld` is no number, or (`überlauf`) no whole
    // number that fits.
    [[noreturn]] void Zeilenfehler(const QString& name, const char* feld, bool überlauf = false) const;
    QString ggText_, werteart_;
    bool dxf_;
    int zone_;
    bool gültig_ = false;
    QString wert_ = QStringLiteral("0000.0000");
    std::string satz_;   // the hatch line after "SCH<n>: "
    QSet<QString> gemeldet_;   // rows already reported as unusable
    QHash<QByteArray, std::pair<QString, QString>> gebäudeWerte_;   // each building function's hatch row and its type name
    // A building row read: its code (the file's bytes), spacing, type and angle, the angle
    // given as 100 or 50 gon beside the longest edge (zuKante) or as a number.
    struct Zeile
    {
        bool ok = false;
        std::string code;
        double abstand = 0, winkel = 0;
        int typ = 0;
        int zuKante = 0;
    };
    QHash<QString, Zeile> zeilen_;
    // The land-use object's forms of the table and description last written.
    QString nutzungTabelle_, nutzungSuffix_, nutzungSchritt_;
    std::string nutzungCode_, nutzungName_, nutzungKommentar_;
};

// The building part of a record for its hatch row (the reading stage).
void GGGebäudeVorbereiten(const GGFelder& f, GGGebäudeDaten& d);
