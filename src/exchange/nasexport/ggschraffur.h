#pragma once
// Land-use objects and hatches of the NAS export. A land-use record becomes an object named
// by its table and land-use description; every record of a table with a hatch row gets a
// hatch over its outline (when hatching is on). In the intermediate file of a DXF export
// land-use objects carry one fixed code and parcels without a hatch row get one outline
// hatch per outer ring.
#include <QString>
#include <QSet>
#include <QStringList>
#include <functional>

class Datenbank;
class Datensatz;
struct GGObjektZustand;

bool GGNutzungsTabelle(const QString& tabelle);

class GGSchraffurSchritt
{
public:
    GGSchraffurSchritt(QString ggText, QString werteart, bool dxf, int zone)
        : ggText_(std::move(ggText)), werteart_(std::move(werteart)), dxf_(dxf), zone_(zone) {}

    // The object of a land-use record (nothing for other tables).
    void Nutzungsobjekt(const QString& tabelle, const Datensatz& rs, const QStringList& linien, GGObjektZustand& z,
                        const std::function<void(const QString&)>& zeile, QString* schritt = nullptr);
    // The hatch row of a table (at its first record) or of a building (every record). A
    // row without ";" or with a field that is no number gives no hatch and one protocol line.
    void ParameterTabelle(const QString& tabelle, const std::function<void(const QString&)>& protokoll);
    void ParameterGebaeude(const Datensatz& rs, const std::function<void(const QString&)>& protokoll);
    // The hatch of the record over its outline.
    void Schraffur(const QString& tabelle, const QStringList& umriss, qint64* schraffurNr,
                   const std::function<void(const QString&)>& zeile, QString* schritt = nullptr);

private:
    bool Lesen(const QString& wert, const QString& tabelle, const QString* position,
               const std::function<void(const QString&)>& protokoll);
    QString ggText_, werteart_;
    bool dxf_;
    int zone_;
    bool gültig_ = false;
    QString wert_ = QStringLiteral("0000.0000");
    QString code_;
    double abstand_ = 0, winkel_ = 0;
    int typ_ = 0;
    QSet<QString> gemeldet_;   // rows already reported as unusable
};
