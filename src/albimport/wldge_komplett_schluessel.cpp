// The key records of the complete WLDGE import (classes 7, 8 and 9): what each names and
// writes into a row it reaches, read once for both ways of applying it, and the statements:
// each writes its name into every stored row that carries its key, at once and in file
// order, so later records find what earlier ones wrote (7C, 7D and 7E find their rows
// through the municipality key that 7B sets); the current row, not stored yet, gets it in
// memory alike. A name that a record appends waits beside the table for each row it
// reaches and goes in with the row's other waiting names, so that no cell is rewritten once
// per record. All values are bound; the conditions on lists test containment with instr(),
// their candidate rows found through the item table.
#include "albimport/wldge_komplett_intern.h"
#include "albimport/wldge_zeilen.h"

#include "common/ereignisse.h"
#include "common/text.h"
#include "common/zahl.h"
#include "mainwindow/hauptzustand.h"

namespace {

QString S(std::string_view z, int von, int bis = -1) { return Spalten(z, von, bis); }
QString R(std::string_view z, int von, int bis = -1) { return Reduziert(Spalten(z, von, bis)); }
// A name of three parts: the texts at columns 30, 57 and 84, 26 characters each.
QString DreiTeile(std::string_view z)
{
    return Reduziert(S(z, 30, 55) + QLatin1Char(' ') + S(z, 57, 82) + QLatin1Char(' ') + S(z, 84, 109));
}
QString Q(const char* name) { return Bezeichner(QString::fromUtf8(name)); }

}  // namespace

void WLDGEKomplettImport::Ausführen(const QString& sql, const std::vector<Wert>& werte)
{
    db.Ausführen(sql, werte);
}

// Appends the name to field `anFeld` of the rows WHERE instr(`feld`, key) > 0 and the
// further condition (its values from ?3 on). The candidates come from the item table
// where its items answer the containment exactly; otherwise every row is tested.
void WLDGEKomplettImport::ListenAnhängen(int anFeld, Liste liste, const QString& feld, const QString& schlüssel,
                                         const QString& name, const QString& zusatzBedingung,
                                         const std::vector<Wert>& zusatzWerte)
{
    const bool überEinträge = ÜberEinträge(liste, schlüssel);
    QString kandidaten;
    switch (liste) {
    case Liste::Straßenschlüssel: kandidaten = QStringLiteral("\"Eintrag\" = ?2"); break;
    case Liste::Nutzungsart:
    case Liste::Klassifizierung: kandidaten = QStringLiteral("(\"Eintrag\" = ?2 OR \"Eintrag\" = '*')"); break;
    case Liste::Hinweis: kandidaten = QStringLiteral("instr(\"Eintrag\", ?2) > 0"); break;
    }
    // ?1 the list's number in the item table, ?2 the key, ?3 on the further values.
    QString bedingung;
    std::vector<Wert> werte{Wert(int(liste)), Wert(schlüssel)};
    if (überEinträge)
        bedingung = QStringLiteral("rowid IN (SELECT \"Zeile\" FROM \"tblListenEintrag\" WHERE \"Liste\" = ?1 AND ") +
                    kandidaten + QLatin1Char(')');
    else
        bedingung = QStringLiteral("?1 IS NOT NULL");   // every row is tested
    // A hint item is the row's whole text, and a street item one of its items, which holds
    // the key exactly when it equals it: the row's own text need not be tested again.
    if (!überEinträge || liste == Liste::Nutzungsart || liste == Liste::Klassifizierung)
        bedingung += QStringLiteral(" AND instr(") + Bezeichner(feld) + QStringLiteral(", ?2) > 0");
    if (!zusatzBedingung.isEmpty())
        bedingung += QStringLiteral(" AND ") + zusatzBedingung;
    werte.insert(werte.end(), zusatzWerte.begin(), zusatzWerte.end());
    ZeilenAnhängen(anFeld, bedingung, werte, name, liste);
}

SchlüsselEintrag SchlüsselsatzLesen(std::string_view z, QString& straßenText)
{
    using A = SchlüsselArt;
    const char klasse = Zeichen(z, 1), art = Zeichen(z, 27);
    auto eintrag = [](A a, QString schlüssel, QString name, QString wert2 = {}, QString wert3 = {}) {
        return SchlüsselEintrag{a, std::move(schlüssel), std::move(name), std::move(wert2), std::move(wert3)};
    };
    if (klasse == '7') {
        switch (art) {
        case 'A':
            if (SpaltenGleich(z, 27, "A00"))
                return eintrag(A::Katasteramt, {}, Reduziert(S(z, 30, 55) + QLatin1Char(' ') + S(z, 57, 82)));
            break;
        case 'B': return eintrag(A::Gemarkung, S(z, 2, 7), R(z, 30, 55), S(z, 9, 20), S(z, 22, 25));
        case 'C': return eintrag(A::Landkreis, S(z, 2, 6), S(z, 30, 55).trimmed());
        case 'D': return eintrag(A::Gemeinde, S(z, 2, 13), S(z, 30, 55).trimmed());
        case 'E':
            if (SpaltenGleich(z, 27, "E00"))
                straßenText = R(z, 30, 59);
            else if (SpaltenGleich(z, 27, "E09")) {
                straßenText += R(z, 30, 59);
                SchlüsselEintrag e = eintrag(A::Straße, S(z, 14, 18), straßenText + QStringLiteral("; "), S(z, 2, 13));
                straßenText.clear();
                return e;
            }
            break;
        default: break;
        }
    } else if (klasse == '8') {
        if (SpaltenGleich(z, 27, "A0"))
            return eintrag(A::Amtsgericht, S(z, 2, 5), DreiTeile(z));
        if (SpaltenGleich(z, 27, "B0"))
            return eintrag(A::Eigentümerart, S(z, 2, 3), DreiTeile(z));
        if (SpaltenGleich(z, 27, "C0"))
            return eintrag(A::Buchungsart, S(z, 2, 2), R(z, 30, 89));
    } else if (klasse == '9') {
        switch (art) {
        case 'A': return eintrag(A::Forstamt, S(z, 2, 5), DreiTeile(z));
        case 'B': return eintrag(A::Finanzamt, S(z, 2, 5), DreiTeile(z));
        case 'C': {
            QString name = DreiTeile(z) + QStringLiteral(", ");
            name.remove(QStringLiteral("- "));
            return eintrag(A::Hinweis, S(z, 2, 5).trimmed(), name);
        }
        case 'D':
        case 'E': {
            if (ALBNutzungTatsächlich == 1)
                break;   // the names were looked up while reading
            const QString code = S(z, 2, 3) + QLatin1Char('-') + S(z, 4, 6);
            const QString name = Reduziert(S(z, 30, 63) + QLatin1Char(' ') + S(z, 65, 98) + QLatin1Char(' ') +
                                           S(z, 100, 133)) + QStringLiteral("; ");
            return eintrag(art == 'D' ? A::Nutzung : A::Klassifizierung, code, name);
        }
        case 'F': return eintrag(A::Stelle, S(z, 2, 6), TrimRechts(DreiTeile(z), QStringLiteral("-")).trimmed());
        case 'G': return eintrag(A::Verfahren, S(z, 2, 3), TrimRechts(DreiTeile(z), QStringLiteral("-")));
        case 'Z':
            return eintrag(A::Zähler, TrimLinks(S(z, 37, 43), QStringLiteral("0")),
                           TrimLinks(S(z, 44, 50), QStringLiteral("0")));
        default: break;
        }
    }
    return {};
}

void SchlüsselSchreiben(const SchlüsselEintrag& e, FlurstücksZeile& f, const std::function<void(int)>& anhängen)
{
    using A = SchlüsselArt;
    switch (e.art) {
    case A::Katasteramt: f.Setzen(FS::Katasteramt, e.name); break;
    case A::Gemarkung:
        f.Setzen(FS::Grundbuchbezirk, e.name);
        f.Setzen(FS::Gemarkungsschlüssel, e.schlüssel);
        f.Setzen(FS::Gemeindeschlüssel, e.wert2);
        f.Setzen(FS::Amtsgerichtsschlüssel, e.wert3);
        f.Setzen(FS::Gemarkung, e.name);
        break;
    case A::Landkreis: f.Setzen(FS::Landkreis, e.name); break;
    case A::Gemeinde: f.Setzen(FS::Gemeinde, e.name); break;
    case A::Straße: anhängen(FS::Straßenschlüsselname); break;
    case A::Amtsgericht: f.Setzen(FS::Amtsgericht, e.name); break;
    case A::Buchungsart: f.Setzen(FS::Bezeichnung_Buchungsart, e.name); break;
    case A::Forstamt: f.Setzen(FS::Forstamt, e.name); break;
    case A::Finanzamt: f.Setzen(FS::Finanzamt, e.name); break;
    case A::Hinweis: anhängen(FS::Bezeichnung_Hinweis_Flurstück); break;
    case A::Nutzung: anhängen(FS::Nutzung_tatsächlich); break;
    case A::Klassifizierung: anhängen(FS::Bezeichnung_Klassifizierung); break;
    case A::Stelle: anhängen(FS::Name_ausführende_Stelle); break;
    case A::Verfahren:
        if (!e.wiederholt)
            anhängen(FS::Bemerkung_zum_Verfahren);
        // concat(): Null is empty.
        f.Setzen(FS::sonstigesBOV, f.Text(FS::Schlüssel_ausführende_Stelle) + QLatin1Char('-') +
                                       f.Text(FS::Nummer_Verfahren) + QStringLiteral(", ") + e.name);
        break;
    default: break;
    }
}

int WLDGESchlüsselfeld(SchlüsselArt art)
{
    using A = SchlüsselArt;
    switch (art) {
    case A::Gemeinde: return FS::Gemeindeschlüssel;
    case A::Amtsgericht: return FS::Amtsgerichtsschlüssel;
    case A::Buchungsart: return FS::Buchungsart;
    case A::Forstamt: return FS::Forstamtsschlüssel;
    case A::Finanzamt: return FS::Finanzamtsschlüssel;
    case A::Stelle: return FS::Schlüssel_ausführende_Stelle;
    case A::Verfahren: return FS::Bemerkung_zum_Verfahren_Schlüssel;
    default: return -1;
    }
}

void WLDGEKomplettImport::Schlüsselsatz(std::string_view z)
{
    // From memory, the key tables reach each row as it is stored, and every later line is a
    // key line: the current row is finished.
    if (schlüsselImSpeicher)
        FlurstückSpeichern();
    if (takt.Fällig()) {
        if (u.status)
            u.status(3, ZahlFormat(zeilenGelesen * 100 / std::max(1.0, zeilenGesamt), QStringLiteral("0")) +
                            QStringLiteral("% eingelesen, noch fehlende Datenzeilen: ") +
                            ZahlFormat(zeilenGesamt - zeilenGelesen, QStringLiteral("0")) +
                            QStringLiteral(", Block ") + S(z, 1, 1) + S(z, 27, 27) + QStringLiteral("   "));
        DoEvents();
    }

    using A = SchlüsselArt;
    SchlüsselEintrag e = SchlüsselsatzLesen(z, straßenText);
    if (e.art == A::Zähler) {
        anzahlFlurstücke = e.schlüssel;
        anzahlBestände = e.name;
    }
    if (schlüsselImSpeicher || e.art == A::Keine)
        return;   // applied to each row as it was stored
    wiederholungen.Prüfen(e);
    if (e.wiederholt && e.art != A::Verfahren)
        return;   // its name is already in every row it reaches

    const QString upd = QStringLiteral("UPDATE \"tblFlurstück\" SET ");
    auto index = [&](const char* schlüsselFeld) {
        SchlüsselIndex(schlüsselFeld, Bezeichner(QString::fromUtf8(schlüsselFeld)).toUtf8().constData());
    };
    auto einfach = [&](const char* feld, const char* schlüsselFeld) {
        index(schlüsselFeld);
        Ausführen(upd + Q(feld) + QStringLiteral(" = ?1 WHERE ") + Q(schlüsselFeld) + QStringLiteral(" = ?2"),
                  {Wert(e.name), Wert(e.schlüssel)});
    };
    auto anhängend = [&](int feld, const char* schlüsselFeld) {
        index(schlüsselFeld);
        ZeilenAnhängen(feld, Q(schlüsselFeld) + QStringLiteral(" = ?1"), {Wert(e.schlüssel)}, e.name);
    };

    switch (e.art) {
    case A::Katasteramt: Ausführen(upd + QStringLiteral("\"Katasteramt\" = ?1"), {Wert(e.name)}); break;
    case A::Gemarkung:
        SchlüsselIndex("Gemarkungskennung", "substr(\"IDKeyFlst\", 1, 6)");
        // The five assignments of the record in one statement: they share the
        // condition, which none of them changes, and each row is written once.
        Ausführen(upd + Q("Grundbuchbezirk") + QStringLiteral(" = ?1, ") + Q("Gemarkungsschlüssel") +
                      QStringLiteral(" = ?2, ") + Q("Gemeindeschlüssel") + QStringLiteral(" = ?3, ") +
                      Q("Amtsgerichtsschlüssel") + QStringLiteral(" = ?4, ") + Q("Gemarkung") +
                      QStringLiteral(" = ?1 WHERE substr(\"IDKeyFlst\", 1, 6) = ?2"),
                  {Wert(e.name), Wert(e.schlüssel), Wert(e.wert2), Wert(e.wert3)});
        break;
    case A::Landkreis:
        SchlüsselIndex("Kreiskennung", "substr(\"Gemeindeschlüssel\", 1, 5)");
        Ausführen(upd + QStringLiteral("\"Landkreis\" = ?1 WHERE substr(\"Gemeindeschlüssel\", 1, 5) = ?2"),
                  {Wert(e.name), Wert(e.schlüssel)});
        break;
    case A::Gemeinde: einfach("Gemeinde", "Gemeindeschlüssel"); break;
    case A::Straße:
        index("Gemeindeschlüssel");
        ListenAnhängen(FS::Straßenschlüsselname, Liste::Straßenschlüssel, QStringLiteral("Straßenschlüssel"),
                       e.schlüssel, e.name, QStringLiteral("\"Gemeindeschlüssel\" = ?3"), {Wert(e.wert2)});
        break;
    case A::Amtsgericht: einfach("Amtsgericht", "Amtsgerichtsschlüssel"); break;
    case A::Eigentümerart:
        SchlüsselIndex("Eigentümerartschlüssel", "\"Eigentümerartschlüssel\"", "tblBestand");
        Ausführen(QStringLiteral("UPDATE \"tblBestand\" SET \"Eigentümerart\" = ?1 WHERE \"Eigentümerartschlüssel\" = ?2"),
                  {Wert(e.name), Wert(e.schlüssel)});
        break;
    case A::Buchungsart: einfach("Bezeichnung_Buchungsart", "Buchungsart"); break;
    case A::Forstamt: einfach("Forstamt", "Forstamtsschlüssel"); break;
    case A::Finanzamt: einfach("Finanzamt", "Finanzamtsschlüssel"); break;
    case A::Hinweis:
        ListenAnhängen(FS::Bezeichnung_Hinweis_Flurstück, Liste::Hinweis,
                       QStringLiteral("Schlüssel_Bezeichnung_Hinweis_Flurstück"), e.schlüssel, e.name);
        break;
    case A::Nutzung:
        ListenAnhängen(FS::Nutzung_tatsächlich, Liste::Nutzungsart, QStringLiteral("Nutzungsart"), e.schlüssel, e.name);
        break;
    case A::Klassifizierung:
        ListenAnhängen(FS::Bezeichnung_Klassifizierung, Liste::Klassifizierung, QStringLiteral("Klassifizierung"),
                       e.schlüssel, e.name);
        break;
    case A::Stelle: anhängend(FS::Name_ausführende_Stelle, "Schlüssel_ausführende_Stelle"); break;
    case A::Verfahren:
        index("Bemerkung_zum_Verfahren_Schlüssel");
        if (!e.wiederholt)
            anhängend(FS::Bemerkung_zum_Verfahren, "Bemerkung_zum_Verfahren_Schlüssel");
        Ausführen(upd + QStringLiteral("\"sonstigesBOV\" = concat(\"Schlüssel_ausführende_Stelle\", '-', "
                                       "\"Nummer_Verfahren\", ', ', ?1) WHERE \"Bemerkung_zum_Verfahren_Schlüssel\" = ?2"),
                  {Wert(e.name), Wert(e.schlüssel)});
        break;
    case A::Zähler:
        Ausführen(QStringLiteral("UPDATE \"tblBestand\" SET \"Namenszusatz\" = trim(concat(\"Zusatz\", ' ', "
                                 "\"Geburtsdatum\"), ' ')"),
                  {});
        break;
    default: break;
    }
    ZwischenAnwenden(e);
}
