/*
 * Copies the fields a record's steps need out of a record set and hands out their texts, with the
 * caller choosing whether a missing field or a Null reads as empty or throws.
 */
#include "ggsatz.h"

#include "database/dao.h"

const char* GGFeldnameText(GGFeldname f)
{
    // Indexed by GGFeldname, so the order must follow that enum exactly.
    static const char* const namen[kGGFelder] = {
        "id", "position", "gml:Arc", "gml:exterior", "gml:interior", "artDerFlurstuecksgrenze", "gebaeudefunktion",
        "gebaeudekennzeichen", "flurstueckskennzeichen", "bauwerksfunktion", "bezeichnung", "funktion",
        "vegetationsmerkmal", "drehwinkel", "drehwinkel/@uom", "horizontaleAusrichtung", "vertikaleAusrichtung", "flstnr",
        "schriftinhalt", "art", "FKZ"};
    return namen[int(f)];
}

std::string_view GGFelder::Text(GGFeldname f, GGFehlend fehlt, GGNull null) const
{
    const GGFeld& w = (*this)[f];
    // Tested before Null, because a missing field is marked null as well.
    if (!w.vorhanden) {
        if (fehlt == GGFehlend::Fehler)
            throw DBFehler(3265, QStringLiteral("Feld ") + QString::fromUtf8(GGFeldnameText(f)) + QStringLiteral(" nicht gefunden"));
        return {};
    }
    if (w.null && null == GGNull::Fehler)
        throw DBFehler(94, QStringLiteral("Unzulässige Verwendung von Null (") + QString::fromUtf8(GGFeldnameText(f)) +
                               QStringLiteral(")"));
    // A view into this GGFelder: it ends when the field is filled again.
    return w.text;
}

void GGFelderAus(const Datensatz& rs, GGFelder& f)
{
    for (int i = 0; i < kGGFelder; ++i) {
        GGFeld& w = f.feld[std::size_t(i)];
        const QString name = QString::fromUtf8(GGFeldnameText(GGFeldname(i)));
        w.vorhanden = rs.FeldVorhanden(name);
        // A missing field gets an empty value, which overwrites what an earlier record left in
        // `f`.
        const Wert wert = w.vorhanden ? rs.Feld(name) : Wert();
        w.null = wert.IstNull();
        w.text = wert.Text().toStdString();
        if (GGFeldname(i) == GGFeldname::drehwinkel)
            f.drehwinkel = wert;
    }
}
