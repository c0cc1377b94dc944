// The names that key records append (7E, 9C to 9G): the limit of the fields that take them,
// the parcels whose field was cut and the message naming them, and, by statements, the
// names that wait beside the parcel table until each row takes its names in one piece.
// Appending in the table would rewrite a growing cell once per record, and every record
// that reads the row behind it would walk through that text again.
#include "albimport/wldge_komplett_intern.h"

#include "common/text.h"

#include <algorithm>

namespace {

// The waiting names go to the table of pieces when they hold this many characters, so that
// their memory stays bounded; the parcel rows take them once, after the reading.
constexpr qsizetype AnhangPuffer = qsizetype(8) << 20;

}  // namespace

bool BegrenztAnhängen(QString& text, qsizetype davor, const QString& name)
{
    const qsizetype platz = WLDGEAnhangGrenze - davor - text.size();
    if (name.size() <= platz) {
        text += name;
        return false;
    }
    if (platz > 0)
        text += QStringView(name).left(platz);
    return true;
}

bool AnhangFeld(int feld)
{
    switch (feld) {
    case FS::Straßenschlüsselname:
    case FS::Bezeichnung_Hinweis_Flurstück:
    case FS::Nutzung_tatsächlich:
    case FS::Bezeichnung_Klassifizierung:
    case FS::Name_ausführende_Stelle:
    case FS::Bemerkung_zum_Verfahren: return true;
    default: return false;
    }
}

QString FlurstücksBezeichnung(const QString& k)
{
    if (k.size() != 17)
        return k;
    return k.left(6) + QLatin1Char('-') + k.mid(6, 3) + QLatin1Char('-') + k.mid(9, 5) + QLatin1Char('/') + k.mid(14, 3);
}

QString WLDGEGekürztMeldung(const std::vector<std::pair<int, QString>>& gekürzt)
{
    // Per field the parcels in the order met; a long list names the first ones and counts
    // the rest.
    constexpr qsizetype genannt = 20;
    std::vector<std::pair<int, QStringList>> felder;
    for (const auto& [feld, flurstück] : gekürzt) {
        // The field by value: clang 14 (the fuzz build's compiler) cannot capture a binding.
        auto it = std::find_if(felder.begin(), felder.end(), [&, feld = feld](const auto& f) { return f.first == feld; });
        if (it == felder.end())
            it = felder.insert(felder.end(), {feld, QStringList()});
        it->second << flurstück;
    }
    QString t = QStringLiteral("Die Namen aus den Schlüsseltabellen sind je Feld auf ") +
                QString::number(WLDGEAnhangGrenze) + QStringLiteral(" Zeichen begrenzt und wurden gekürzt:");
    for (const auto& [feld, liste] : felder) {
        t += QLatin1Char('\n') + WLDGEFlurstückFelder()[feld] + QStringLiteral(" bei ") + QString::number(liste.size()) +
             QStringLiteral(" Flurstück(en): ") + ErsteNamen(liste, genannt);
    }
    return t + QStringLiteral("   ");
}

void WLDGEKomplettImport::GekürztMelden(int feld, const QString& flurstück)
{
    const QString k = QString::number(feld) + QLatin1Char(' ') + flurstück;
    if (gekürztGesehen.contains(k))
        return;
    gekürztGesehen.insert(k);
    gekürzt.emplace_back(feld, flurstück);
}

void WLDGEKomplettImport::ZeilenAnhängen(int feld, const QString& bedingung, const std::vector<Wert>& werte,
                                         const QString& name, std::optional<Liste> liste)
{
    std::vector<qint64> zeilen;
    {
        Anweisung a = db.Vorbereiten(QStringLiteral("SELECT rowid FROM \"tblFlurstück\" WHERE ") + bedingung);
        for (size_t i = 0; i < werte.size(); ++i)
            a.Binden(int(i) + 1, werte[i]);
        while (a.Schritt())
            zeilen.push_back(a.Ganzzahl(0));
    }
    for (qint64 r : zeilen) {
        auto [it, neu] = anhänge.try_emplace(AnhangSchlüssel(r, feld));
        Anhang& h = it->second;
        if (neu) {   // what the row itself holds (Null counts as empty)
            Anweisung& l = längeAbfragen[size_t(feld)];
            if (!l.Handle())
                l = db.Vorbereiten(QStringLiteral("SELECT length(") + Bezeichner(WLDGEFlurstückFelder()[feld]) +
                                   QStringLiteral(") FROM \"tblFlurstück\" WHERE rowid = ?1"));
            l.Binden(1, std::int64_t(r));
            h.davor = l.Schritt() ? qsizetype(l.Ganzzahl(0)) : 0;
            l.Zurücksetzen();
        }
        const qsizetype vorher = h.text.size();
        h.offen = true;
        if (BegrenztAnhängen(h.text, h.davor, name) && !h.gekürzt) {
            h.gekürzt = true;
            GekürztMelden(feld, FlurstücksBezeichnung(
                                    db.Einzelwert(QStringLiteral("SELECT \"IDKeyFlst\" FROM \"tblFlurstück\" WHERE rowid = ?1"),
                                                  {Wert(std::int64_t(r))})
                                        .Text()));
            if (liste)
                db.Ausführen(QStringLiteral("DELETE FROM \"tblListenEintrag\" WHERE \"Liste\" = ?1 AND \"Zeile\" = ?2"),
                             {Wert(int(*liste)), Wert(std::int64_t(r))});
        }
        anhangZeichen += h.text.size() - vorher;
    }
    if (anhangZeichen > AnhangPuffer)
        AnhängeAblegen();
}

// The waiting names into the table of pieces, one piece per row and field.
void WLDGEKomplettImport::AnhängeAblegen()
{
    Anweisung a = db.Vorbereiten(
        QStringLiteral("INSERT INTO \"tblAnhang\" (\"Zeile\", \"Feld\", \"Text\") VALUES (?1, ?2, ?3)"));
    for (auto& [schlüssel, h] : anhänge) {
        if (!h.offen)
            continue;
        a.Binden(1, std::int64_t(schlüssel / FS::Anzahl)).Binden(2, int(schlüssel % FS::Anzahl)).Binden(3, h.text);
        a.Ausführen();
        h.davor += h.text.size();
        h.text = QString();
        h.offen = false;
    }
    anhangZeichen = 0;
    stückeAbgelegt = true;
}

void WLDGEKomplettImport::AnhängeSchreiben()
{
    for (Anweisung& l : längeAbfragen)
        l = Anweisung();
    if (anhänge.empty())
        return;
    // Each row and field takes its names in one statement, the rows in table order.
    std::array<Anweisung, FS::Anzahl> setzen;
    auto schreiben = [&](qint64 zeile, int feld, const QString& text) {
        Anweisung& a = setzen[size_t(feld)];
        if (!a.Handle()) {
            const QString f = Bezeichner(WLDGEFlurstückFelder()[feld]);
            a = db.Vorbereiten(QStringLiteral("UPDATE \"tblFlurstück\" SET ") + f + QStringLiteral(" = concat(") + f +
                               QStringLiteral(", ?1) WHERE rowid = ?2"));
        }
        a.Binden(1, text).Binden(2, std::int64_t(zeile));
        a.Ausführen();
    };
    if (!stückeAbgelegt) {
        std::vector<std::int64_t> schlüssel;
        schlüssel.reserve(anhänge.size());
        for (const auto& [k, h] : anhänge)
            if (h.offen)
                schlüssel.push_back(k);
        std::sort(schlüssel.begin(), schlüssel.end());
        for (std::int64_t k : schlüssel)
            schreiben(k / FS::Anzahl, int(k % FS::Anzahl), anhänge[k].text);
        anhänge = {};
        return;
    }
    // Some names lie in pieces: the rest joins them, and each row and field takes its pieces
    // in the order they were laid down.
    AnhängeAblegen();
    anhänge = {};
    Anweisung stücke = db.Vorbereiten(QStringLiteral(
        "SELECT \"Zeile\", \"Feld\", \"Text\" FROM \"tblAnhang\" ORDER BY \"Zeile\", \"Feld\", rowid"));
    qint64 zeile = -1;
    int feld = -1;
    QString text;
    while (stücke.Schritt()) {
        const qint64 z = stücke.Ganzzahl(0);
        const int f = int(stücke.Ganzzahl(1));
        if (z != zeile || f != feld) {
            if (feld >= 0)
                schreiben(zeile, feld, text);
            zeile = z;
            feld = f;
            text.clear();
        }
        text += stücke.Text(2);
    }
    if (feld >= 0)
        schreiben(zeile, feld, text);
    stücke = Anweisung();
    db.Ausführen(QStringLiteral("DELETE FROM \"tblAnhang\""));
}
