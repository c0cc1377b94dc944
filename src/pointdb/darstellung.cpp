/*
 * Supplies the colour table, the colour names and the number conversions for displaying points,
 * plus thresholds read from a point database. The two tables belong together by position, so an
 * index chosen in a list of names is also the index of its colour.
 */
#include "pointdb/darstellung.h"

#include "common/text.h"
#include "common/zahl.h"
#include "database/dao.h"

#include <cmath>

const std::array<std::uint32_t, 17>& QGISTextfarben()
{
    static const std::array<std::uint32_t, 17> f = {
        0xFF0000, 0x808000, 0x800000, 0x008000, 0x000080, 0x00FFFF, 0x808080, 0x00FF00, 0xE0E0E0,
        0xFF00FF, 0x008080, 0x0000FF, 0x010101, 0x800080, 0xFEFEFE, 0xFFFF00, 0};
    return f;
}

const std::array<const char*, 17>& QGISFarbnamen()
{
    static const std::array<const char*, 17> n = {
        "Blau", "Blaugrün", "Dunkelblau", "Dunkelgrün", "Dunkelrot", "Gelb", "Grau", "Grün", "Hellgrau",
        "Magenta", "Ocker", "Rot", "Schwarz", "Violett", "Weiss", "Zyan (Türkis)", "ohne"};
    return n;
}

QString SchwelleNormalisieren(const QString& text)
{
    // Example: "-0,1236" is read as -0.1236, rounded to -0.124 and returned without its sign as
    // 0.124.
    const double gerundet = Val(ZahlFormat(Val(KommaZuPunkt(text)), QStringLiteral("0.000")));
    return ZahlText(std::fabs(gerundet));
}

int PunktGröße(const QString& text)
{
    return GanzzahlGeradeInt(Val(text));
}

std::pair<QString, QString> VektorSchwellen(const QString& datenbank)
{
    try {
        Datenbank db = Datenbank::Öffnen(datenbank, true);
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT MAX(rev_pnr), MIN(rev_pnr) FROM \"QGIS\""));
        // MAX over an empty table still yields one row, holding NULL, hence the second test.
        if (!a.Schritt() || a.IstNull(0))
            return {};
        return {SchwelleNormalisieren(a.Text(0)), ZahlFormat(Val(a.Text(1)), QStringLiteral("0.000"))};
    } catch (const DBFehler&) {
        return {};
    }
}
