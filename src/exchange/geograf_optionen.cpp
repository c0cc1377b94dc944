/*
 * Builds the fixed list of column keys and turns a key into a numbered entry and back.
 */
#include "exchange/geograf_optionen.h"

const QStringList& GGSpaltenSchlüssel()
{
    static const QStringList s = QStringLiteral(
        "Landkreis,Dienststelle,Gemeinde,Gemeindeschlüssel,Gemarkung,Gemarkungsschlüssel,Flur,Amtsgericht,"
        "Amtsgerichtsschlüssel,Grundbuchbezirk,Grundbuchblatt,BVNR,Buchungsart,Anteil_Grundstück,Flurstück,"
        "Nutzungsart,Fläche,Prüfzeichen,Aktualitätsnummer,Eigentümerposition,Name,Namenszusatz,Geburtsdatum,"
        "Straße,Ort,sonstigesBOV,Lagebezeichnung,Straßenschlüssel,Rechtswert,Hochwert").split(QLatin1Char(','));
    return s;
}

QString GGEintrag(int nummer, const QString& schlüssel)
{
    return QStringLiteral("%1 ").arg(nummer, 2, 10, QLatin1Char('0')) + schlüssel;
}

// Cuts off the two digits and the blank that GGEintrag puts in front: "07 Flur" gives "Flur". The
// cut fits numbers up to 99 only.
QString GGEintragSchlüssel(const QString& eintrag) { return eintrag.mid(3); }
