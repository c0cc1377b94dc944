// The ordering stage: every row of table Alkis in the order of parcel key, sheet, booking
// number, booking kind and name number gets its running number and owner position, and
// its display columns: land use, classification, district, authority, court and state,
// parcel number, NAS-form key, area, names, street, town, shares, coordinates, system.
#include "nasimport/zusammenstellung.h"
#include "nasimport/zusammenstellung_intern.h"

#include "common/katalog.h"
#include "common/meldung.h"
#include "common/meldungqt.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "geometry/ringe.h"
#include "nasimport/nasstatus.h"

#include <QHash>
#include <sqlite3.h>
#include <QSet>
#include <QStringEncoder>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zusammenstellung {

namespace {

const char* const kPflichtspalten[] = {
    "Flurstückskennzeichen", "Grundbuchblatt", "BVNR", "Buchungsart", "Namensnummer", "IDlfd_Nr",
    "Eigentümerposition", "Geburtsdatum", "Nutzung_tatsächlich", "Nutzungsart", "Flächendifferenz", "Bodenart",
    "Angaben_Klassifizierung", "Gemeindeschlüssel", "Landkreis", "Dienststelle", "buchungsblattbezirk", "Amtsgericht",
    "Land", "Flurstück", "FKZ-Original", "Fläche", "Name", "Nachname_sonstiges", "Vorname_sonstiges", "Namenszusatz",
    "Strassenname", "Hausnummer", "Straße", "AntragsNr", "PLZ", "Ort", "Anteil_Grundstück",
    "Anteil_Buchungsstelle_Zähler", "Anteil_Buchungsstelle_Nenner", "Anteil_Sondereigentum", "sonstigesBOV",
    "Rechtswert", "Hochwert", "UmringFlurstück", "EPSG", "MKZ",
};

// The row being rewritten: its values by column, and which of them were written. A value
// is read from the current result row when first asked for: most columns are only written.
struct OrdnungsZeile
{
    QHash<QString, int> nr;
    std::vector<Wert> werte;
    std::vector<char> geändert;
    std::vector<char> gelesen;
    const Anweisung* quelle = nullptr;   // the result row; column s is s + 1

    void Neu(const Anweisung& a, size_t spalten)
    {
        quelle = &a;
        werte.assign(spalten, Wert());
        geändert.assign(spalten, 0);
        gelesen.assign(spalten, 0);
    }
    const Wert& Lesen(int n) const
    {
        if (!gelesen[n]) {
            auto& selbst = const_cast<OrdnungsZeile&>(*this);
            selbst.werte[n] = quelle->Spalte(n + 1);
            selbst.gelesen[n] = 1;
        }
        return werte[n];
    }

    mutable QHash<QString, int> exakt;
    mutable QHash<std::pair<const void*, qsizetype>, int> literale;
    int Nr(const QString& s) const
    {
        // Names written in the code are literals at a fixed place: found without hashing.
        const bool literal = !s.data_ptr().isMutable();
        if (literal) {
            auto l = literale.constFind({s.constData(), s.size()});
            if (l != literale.constEnd())
                return *l;
        }
        const int n = NrNachName(s);
        if (literal)
            literale.insert({s.constData(), s.size()}, n);
        return n;
    }
    int NrNachName(const QString& s) const
    {
        auto e = exakt.constFind(s);
        if (e != exakt.constEnd())
            return *e;
        auto it = nr.constFind(Falten(s));
        if (it != nr.constEnd())
            exakt.insert(s, *it);
        if (it == nr.constEnd())
            throw DBFehler(3265, QStringLiteral("Element in dieser Auflistung nicht gefunden."));
        return *it;
    }
    bool IstNull(const QString& s) const { return Lesen(Nr(s)).IstNull(); }
    QString T(const QString& s) const { return Lesen(Nr(s)).Text(); }
    void S(const QString& s, const QString& w)
    {
        int n = Nr(s);
        werte[n] = Wert(w.isNull() ? QStringLiteral("") : w);
        geändert[n] = 1;
        gelesen[n] = 1;
    }
};

// DAO_SeekWert answers of one stage, kept by table and key (the tables do not change).
class Namensuche
{
public:
    explicit Namensuche(Datenbank& db) : db_(db) {}
    QString Suchen(const QString& tabelle, const QString& index, const QString& feld, const QString& schlüssel)
    {
        if (!indexGeprüft_.contains(tabelle)) {
            indexGeprüft_.insert(tabelle);
            if (!DAO_IndexExists(db_, tabelle, index))
                DAO_CreateIndex(db_, tabelle, index, false, false, QString());
        }
        // Neighbouring rows mostly ask for the same key: the last answer per table first.
        Letzte* l = nullptr;
        for (Letzte& e : letzte_)
            if (e.tabelle == tabelle) {
                l = &e;
                break;
            }
        if (!l) {
            letzte_.push_back({tabelle, QString(), QString(), false});
            l = &letzte_.back();
        }
        if (l->gültig && l->schlüssel == schlüssel)
            return l->antwort;
        const QString k = tabelle + QLatin1Char('\x01') + schlüssel;
        auto it = antworten_.constFind(k);
        if (it == antworten_.constEnd())
            it = antworten_.insert(k, DAO_SeekWert(db_, schlüssel, tabelle, index, feld));
        *l = {tabelle, schlüssel, *it, true};
        return *it;
    }

private:
    Datenbank& db_;
    QSet<QString> indexGeprüft_;
    QHash<QString, QString> antworten_;
    struct Letzte
    {
        QString tabelle, schlüssel, antwort;
        bool gültig;
    };
    std::vector<Letzte> letzte_;
};

void Landnutzung(OrdnungsZeile& z, const ALKISZusammenstellungFenster& f)
{
    const QString nt = z.T(QStringLiteral("Nutzung_tatsächlich"));
    if (nt.isEmpty())
        return;
    const QString na = z.T(QStringLiteral("Nutzungsart"));
    const QStringList einträge = nt.split(QLatin1Char(';'));
    QStringList ntTeile, naTeile;
    for (qsizetype j = 0; j < einträge.size(); ++j) {
        const QString e = TextFeld(na, static_cast<int>(j) + 1, QStringLiteral(";"));
        const QString c = TextFeld(e, 1, QStringLiteral(" "));
        const QString v = TextFeld(e, 2, QStringLiteral(" "));
        const QString t = TrimZeichen(einträge[j], QStringLiteral(" "));
        ntTeile << (f.chkNutzung_tatsächlich == 1 ? t : c + QLatin1Char('/') + t);
        naTeile << c + QStringLiteral(" (") + t + QStringLiteral(")=") + v;
    }
    z.S(QStringLiteral("Nutzung_tatsächlich"), ntTeile.join(QStringLiteral("; ")));
    z.S(QStringLiteral("Nutzungsart"), naTeile.join(QStringLiteral("; ")).remove(QStringLiteral("AX_")));
}

QString Zahltext(double w) { return ZahlText(w); }

// The last input and answer of a step that depends on its input alone: neighbouring
// rows (the owners of one parcel) mostly bring the same input.
struct Merker
{
    QString ein;
    std::optional<QString> aus;
    bool gültig = false;
    template <class F>
    const std::optional<QString>& Wert(const QString& e, F&& f)
    {
        if (!gültig || e != ein) {
            gültig = false;
            aus = f(e);
            ein = e;
            gültig = true;
        }
        return aus;
    }
};

// A count with leading zeros to at least `stellen` digits ("0000" of a whole number >= 0).
QString Nullen(long long n, int stellen) { return QString::number(n).rightJustified(stellen, QLatin1Char('0')); }

// The values the ordering stage wrote, by row, and the one UPDATE that stores them: an SQL
// function hands each written value (UTF-8) to SQLite's own pass over the table, which
// costs a fraction of one bound statement per row.
struct Änderungen
{
    // The values of all rows lie one after the other in one buffer, so that 200,000 rows
    // with a score of values each cost no allocation per value.
    struct Eintrag
    {
        int spalte;
        int länge;
        size_t anfang;   // in puffer
    };
    struct Zeile
    {
        std::int64_t rowid = 0;
        size_t erster = 0;   // in einträge
        int anzahl = 0;
    };
    std::vector<Zeile> zeilen;    // in the order of the stage; sorted by rowid to apply
    std::vector<Eintrag> einträge;
    std::string puffer;
    std::vector<char> spalten;    // columns written in any row
    const Zeile* letzte = nullptr;

    QStringEncoder utf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    void Anhängen(int spalte, const QString& text)
    {
        const size_t anfang = puffer.size();
        puffer.resize(anfang + static_cast<size_t>(utf8.requiredSpace(text.size())));
        char* ziel = puffer.data() + anfang;
        const size_t n = static_cast<size_t>(utf8.appendToBuffer(ziel, text) - ziel);
        puffer.resize(anfang + n);
        einträge.push_back({spalte, static_cast<int>(n), anfang});
    }

    const Zeile* Finden(std::int64_t rowid)
    {
        if (letzte && letzte->rowid == rowid)
            return letzte;
        auto it = std::lower_bound(zeilen.begin(), zeilen.end(), rowid,
                                   [](const Zeile& z, std::int64_t r) { return z.rowid < r; });
        letzte = (it != zeilen.end() && it->rowid == rowid) ? &*it : nullptr;
        return letzte;
    }

    // katavo_ordnen(rowid, column, current value)
    static void Funktion(sqlite3_context* k, int, sqlite3_value** arg)
    {
        auto* selbst = static_cast<Änderungen*>(sqlite3_user_data(k));
        const int spalte = sqlite3_value_int(arg[1]);
        if (const Zeile* z = selbst->Finden(sqlite3_value_int64(arg[0])))
            for (size_t e = z->erster; e < z->erster + static_cast<size_t>(z->anzahl); ++e)
                if (selbst->einträge[e].spalte == spalte) {
                    const Eintrag& w = selbst->einträge[e];
                    sqlite3_result_text(k, selbst->puffer.data() + w.anfang, w.länge, SQLITE_STATIC);
                    return;
                }
        sqlite3_result_value(k, arg[2]);
    }

    void Anwenden(Datenbank& db, const QString& tabelle, const QStringList& auswahl)
    {
        QStringList sets;
        for (int s = 0; s < auswahl.size(); ++s)
            if (spalten[static_cast<size_t>(s)])
                sets << QStringLiteral("%1 = katavo_ordnen(rowid, %2, %1)").arg(auswahl[s]).arg(s);
        if (zeilen.empty() || sets.isEmpty())
            return;
        std::sort(zeilen.begin(), zeilen.end(), [](const Zeile& a, const Zeile& b) { return a.rowid < b.rowid; });
        letzte = nullptr;
        sqlite3* h = db.Handle();
        sqlite3_create_function_v2(h, "katavo_ordnen", 3, SQLITE_UTF8, this, &Funktion, nullptr, nullptr, nullptr);
        struct Abmelden
        {
            sqlite3* h;
            ~Abmelden() { sqlite3_create_function_v2(h, "katavo_ordnen", 3, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr); }
        } abmelden{h};
        db.Ausführen(QStringLiteral("UPDATE %1 SET %2")
                         .arg(tabelle, sets.join(QLatin1String(", "))));
    }
};

}  // namespace

bool DatenOrdnen(Datenbank& db)
{
    auto& f = ZusammenstellungFenster();
    Marken& m = LaufMarken();
    // Stage start.
    Label(QStringLiteral("Daten ordnen..."));
    Balken2(5);
    Log(QStringLiteral(", Daten ordnen..."));
    Versuch([] { Protokoll(QStringLiteral(", Daten ordnen...")); });
    Ereignisse();
    Versuch([&] {
        const QString zone = EPSGZone;
        EPSGZoneNr = static_cast<int>(Val(f.chkSQLMeridianKZ == 1 ? zone.right(2) : zone.right(1)));
    });
    const QString gerichte = DateiLesen(ZusammenstellungConfigPfad(QStringLiteral("ALKIS_Amtsgerichte.dat")));

    // Columns the stage writes that the mapping script did not create: added empty, so
    // that the stage does not fail on every row.
    for (const char* s : kPflichtspalten) {
        const QString name = QString::fromUtf8(s);
        if (!DAO_FieldExists(db, ALKISTabellenName, name))
            DAO_CreateField(db, ALKISTabellenName, name, dbText, 0);
    }

    QStringList spalten;
    for (const char* s : kPflichtspalten)
        spalten << QString::fromUtf8(s);
    QStringList auswahl;
    for (const QString& s : spalten)
        auswahl << Bezeichner(s);
    const QString tab = Bezeichner(ALKISTabellenName);

    long long anzahl = 0;
    Versuch([&] { anzahl = db.Einzelwert(QStringLiteral("SELECT count(*) FROM %1").arg(tab)).Ganzzahl(); });
    if (anzahl == 0) {
        // Moving to the last and first row of the empty result fails twice.
        for (int i = 0; i < 2; ++i)
            Versuch([] { throw DBFehler(3021, QStringLiteral("Kein aktueller Datensatz.")); });
        Ereignisse();
        Meldungen().Zeigen(QStringLiteral("Keine Daten vorhanden!   "), QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Fehler,
                           Antwort::Ok);
        MsgBoxAntwort = QStringLiteral("1");
        Log(QStringLiteral(", ERR: keine Daten vorhanden, ALKIS-Zusammenstellung..."));
        Versuch([] { Protokoll(QStringLiteral(", ERR: keine Daten vorhanden, ALKIS-Zusammenstellung...")); });
        ALKISZusammenstellungLäuft = false;
        return false;
    }

    long long lfd = 0, position = 0;
    QString vorherFkz;
    f.LstProtokoll.clear();
    m.stufe = QStringLiteral("5");
    m.kontext.clear();
    Balken1(0, static_cast<int>(anzahl));

    Namensuche namen(db);
    // The written values of every row, applied afterwards in one pass.
    Änderungen änderungen;
    änderungen.zeilen.reserve(static_cast<size_t>(anzahl));
    änderungen.einträge.reserve(static_cast<size_t>(anzahl) * 24);
    änderungen.spalten.assign(spalten.size(), 0);
    OrdnungsZeile z;
    for (int i = 0; i < spalten.size(); ++i)
        z.nr.insert(Falten(spalten[i]), i);

    Transaktion t(db);
    Anweisung abfrage = db.Vorbereiten(
        QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY \"Flurstückskennzeichen\", \"Grundbuchblatt\", \"BVNR\", "
                       "\"Buchungsart\", \"Namensnummer\", rowid")
            .arg(auswahl.join(QLatin1String(", ")), tab));
    const bool keineBerechnung = f.chkMitNaBerechnung != 1 && f.chkQuickNaBerechnung != 1 &&
                                 f.chkQuickBSBerechnung != 1 && f.chkQuickBROBBerechnung != 1;
    const int ringSpalte = static_cast<int>(spalten.indexOf(QStringLiteral("UmringFlurstück")));
    Merker geburtsdatum, fläche, anteil;
    QString gerichtSchlüssel, gericht;
    bool gerichtGültig = false;
    long long i = 0;
    while (abfrage.Schritt()) {
        ++i;
        m.zähler = i;
        Balken1(static_cast<int>(i));
        if (i % 1000 == 0) {
            Label(QStringLiteral("Daten ordnen, Zeile: ") + QString::number(i));
            Ereignisse();
        }
        const std::int64_t rowid = abfrage.Ganzzahl(0);
        // The ring is long and only wanted for a row without coordinates: read there.
        z.Neu(abfrage, static_cast<size_t>(spalten.size()));

        auto schritt = [&](const QString& marke, auto&& arbeit) {
            m.schritt = marke;
            Versuch(arbeit);
        };
        schritt(QStringLiteral("Flurstückskennzeichen"), [&] {
            m.fkz = z.T(QStringLiteral("Flurstückskennzeichen"));
            f.LstProtokoll << Uhrzeit() + QStringLiteral(", Zeile ALKIS: ") + Nullen(i, 5) +
                                  QStringLiteral(",FKZ: ") + m.fkz;
        });
        schritt(QStringLiteral("lfd. Nummer zuweisen"), [&] {
            ++lfd;
            z.S(QStringLiteral("IDlfd_Nr"), Nullen(lfd, 4));
        });
        schritt(QStringLiteral("Eigentümerposition"), [&] {
            const QString fkz = z.T(QStringLiteral("Flurstückskennzeichen"));
            position = (fkz == vorherFkz) ? position + 1 : 1;
            z.S(QStringLiteral("Eigentümerposition"), Nullen(position, 4));
            vorherFkz = fkz;
        });
        schritt(QStringLiteral("Geburtsdatum"), [&] {
            const auto& d = geburtsdatum.Wert(z.T(QStringLiteral("Geburtsdatum")), [](const QString& g) -> std::optional<QString> {
                if (!g.contains(QLatin1Char('-')))
                    return std::nullopt;
                return TextFeld(g, 3, QStringLiteral("-")) + QLatin1Char('.') + TextFeld(g, 2, QStringLiteral("-")) +
                       QLatin1Char('.') + TextFeld(g, 1, QStringLiteral("-"));
            });
            if (d)
                z.S(QStringLiteral("Geburtsdatum"), *d);
        });
        schritt(QStringLiteral("Nutzungsart und Nutzung_tatsächlich"), [&] {
            Landnutzung(z, f);
            if (f.chkMitFlächenAnpassung != 1)
                z.S(QStringLiteral("Flächendifferenz"), QStringLiteral("ohne Verteilung"));
        });
        schritt(QStringLiteral("Angaben_Klassifizierung"), [&] {
            if (!z.IstNull(QStringLiteral("Bodenart")))
                z.S(QStringLiteral("Angaben_Klassifizierung"), z.T(QStringLiteral("Bodenart")));
        });
        const bool gsNull = z.IstNull(QStringLiteral("Gemeindeschlüssel"));
        const QString gs = z.T(QStringLiteral("Gemeindeschlüssel"));
        schritt(QStringLiteral("Landkreis"), [&] {
            if (gsNull)
                return;
            const QString a = namen.Suchen(QStringLiteral("AX_KreisRegion"), QStringLiteral("schluessel"),
                                         QStringLiteral("bezeichnung"), gs.left(7));
            if (a != QLatin1String("-1"))
                z.S(QStringLiteral("Landkreis"), a.left(255));
        });
        schritt(QStringLiteral("Diensstelle,Katasteramt"), [&] {
            if (gsNull)
                return;
            const QString a = namen.Suchen(QStringLiteral("AX_Dienststelle"), QStringLiteral("schluesselGesamt"),
                                         QStringLiteral("bezeichnung"), gs.mid(0, 2) + QStringLiteral("00") + gs.mid(3, 2));
            z.S(QStringLiteral("Dienststelle"), a == QLatin1String("-1") ? QString() : a.left(255));
        });
        schritt(QStringLiteral("Amtsgericht"), [&] {
            if (z.IstNull(QStringLiteral("buchungsblattbezirk")))
                return;
            const QString schlüssel = namen.Suchen(QStringLiteral("AX_Buchungsblattbezirk"), QStringLiteral("schluessel"),
                                                 QStringLiteral("gehoertzu"), z.T(QStringLiteral("buchungsblattbezirk")));
            if (schlüssel == QLatin1String("-1"))
                z.S(QStringLiteral("Amtsgericht"), QString());
            else if (gerichtGültig && schlüssel == gerichtSchlüssel)
                z.S(QStringLiteral("Amtsgericht"), gericht);
            else {
                const QString g =
                    ZuordnungDat(schlüssel, QStringLiteral("1"), QString(), QStringLiteral("2"), QStringLiteral("="), gerichte);
                // A key with ";" is bad input that is reported on every row: never taken from the last row.
                gerichtGültig = !schlüssel.contains(QLatin1Char(';'));
                gerichtSchlüssel = schlüssel;
                gericht = g;
                z.S(QStringLiteral("Amtsgericht"), g);
            }
        });
        schritt(QStringLiteral("Bundesland"), [&] {
            if (gsNull)
                return;
            const QString a = namen.Suchen(QStringLiteral("AX_Bundesland"), QStringLiteral("schluessel"),
                                         QStringLiteral("bezeichnung"), gs.left(2));
            if (a != QLatin1String("-1"))
                z.S(QStringLiteral("Land"), a.left(255));
        });
        const QString fkz = z.T(QStringLiteral("Flurstückskennzeichen"));
        const QString zähler = fkz.mid(9, 5), nenner = fkz.mid(14, 4);
        schritt(QStringLiteral("Flurstück"), [&] {
            double d = 0;
            if (Val(nenner) > 0)
                z.S(QStringLiteral("Flurstück"), zähler + QLatin1Char('/') + nenner);
            else if (ZahlLesen(nenner.trimmed(), &d))
                z.S(QStringLiteral("Flurstück"), zähler + QStringLiteral("/0000"));
            else
                z.S(QStringLiteral("Flurstück"), zähler + QLatin1Char('/') + nenner);
        });
        schritt(QStringLiteral("Flurstück Original"), [&] {
            if (nenner == QLatin1String("0000"))
                z.S(QStringLiteral("FKZ-Original"), fkz.left(14) + QStringLiteral("______"));
            else
                z.S(QStringLiteral("FKZ-Original"), fkz.left(18) + QStringLiteral("__"));
        });
        schritt(QStringLiteral("Fläche"), [&] {
            const auto& t = fläche.Wert(z.T(QStringLiteral("Fläche")), [](const QString& fl) -> std::optional<QString> {
                double w = 0;
                if (!fl.isEmpty() && ZahlLesen(fl.trimmed(), &w))
                    return ZahlFormat(w, QStringLiteral("0000000.00"));
                return std::nullopt;
            });
            if (t)
                z.S(QStringLiteral("Fläche"), *t);
        });
        schritt(QStringLiteral("Name"), [&] {
            const QString name = z.T(QStringLiteral("Name"));
            z.S(QStringLiteral("Nachname_sonstiges"), name);
            const QString vorname = z.T(QStringLiteral("Vorname_sonstiges"));
            if (!vorname.isEmpty())
                z.S(QStringLiteral("Name"), name + QStringLiteral(", ") + vorname);
            const QString zusatz = z.T(QStringLiteral("Namenszusatz"));
            z.S(QStringLiteral("Namenszusatz"), zusatz.isEmpty() ? QString() : QStringLiteral("geb. ") + zusatz);
        });
        schritt(QStringLiteral("Straße"), [&] {
            z.S(QStringLiteral("Straße"), z.T(QStringLiteral("Strassenname")) + QLatin1Char(' ') + z.T(QStringLiteral("Hausnummer")));
        });
        schritt(QStringLiteral("AntragsNr"), [&] { z.S(QStringLiteral("AntragsNr"), Antragsnummer); });
        schritt(QStringLiteral("Ort"), [&] {
            z.S(QStringLiteral("Ort"), z.T(QStringLiteral("PLZ")) + QLatin1Char(' ') + z.T(QStringLiteral("Ort")));
        });
        schritt(QStringLiteral("Anteil_Grundstück"), [&] {
            const auto& t = anteil.Wert(z.T(QStringLiteral("Anteil_Grundstück")), [](const QString& a) -> std::optional<QString> {
                if (!a.contains(QLatin1Char(' ')))
                    return std::nullopt;
                return Zahltext(Val(TextFeld(a, 1, QStringLiteral(" ")))) + QLatin1Char('/') +
                       Zahltext(Val(TextFeld(a, 2, QStringLiteral(" "))));
            });
            if (t)
                z.S(QStringLiteral("Anteil_Grundstück"), *t);
        });
        schritt(QStringLiteral("Anteil_Sondereigentum"), [&] {
            z.S(QStringLiteral("Anteil_Sondereigentum"), QString());
            const QString zä = TrimZeichen(z.T(QStringLiteral("Anteil_Buchungsstelle_Zähler")), QStringLiteral(" "));
            const QString ne = TrimZeichen(z.T(QStringLiteral("Anteil_Buchungsstelle_Nenner")), QStringLiteral(" "));
            if (zä.isEmpty())
                return;
            if (!ne.isEmpty())
                z.S(QStringLiteral("Anteil_Sondereigentum"), Zahltext(Val(zä)) + QLatin1Char('/') + Zahltext(Val(ne)));
            else
                z.S(QStringLiteral("Anteil_Sondereigentum"), Zahltext(Val(zä)));
        });
        schritt(QStringLiteral("sonstigesBOV"), [&] {
            if (keineBerechnung)
                z.S(QStringLiteral("sonstigesBOV"), QStringLiteral("... ohne Prüfung"));
        });
        schritt(QStringLiteral("Rechts-Hochwert"), [&] {
            if (!TrimZeichen(z.T(QStringLiteral("Rechtswert")), QStringLiteral(" ")).isEmpty())
                return;
            const KoordPunkt p = KoordStringMittelpunkt(abfrage.Spalte(ringSpalte + 1).Text());
            z.S(QStringLiteral("Rechtswert"), Zahltext(p.Rechtswert));
            z.S(QStringLiteral("Hochwert"), Zahltext(p.Hochwert));
        });
        schritt(QStringLiteral("amtliches_System"), [&] {
            const QString quelle = EPSGAuswahl.isEmpty() ? z.T(QStringLiteral("EPSG")) : EPSGAuswahl;
            z.S(QStringLiteral("MKZ"), TextFeld(quelle, 2, QStringLiteral("_")));
            z.S(QStringLiteral("EPSG"), TextFeld(quelle, 1, QStringLiteral("_")));
        });
        // The written values wait for the update pass.
        Versuch([&] {
            Änderungen::Zeile ä;
            ä.rowid = rowid;
            ä.erster = änderungen.einträge.size();
            for (int s = 0; s < spalten.size(); ++s)
                if (z.geändert[s]) {
                    änderungen.spalten[static_cast<size_t>(s)] = 1;
                    änderungen.Anhängen(s, z.werte[s].Text());
                    ++ä.anzahl;
                }
            if (ä.anzahl > 0)
                änderungen.zeilen.push_back(ä);
        });
    }
    abfrage = Anweisung();

    // The update pass: one statement over the table in its own order, each wide record
    // rewritten once; a column keeps its value where the stage wrote none for the row.
    m.schritt = QStringLiteral("Update ") + QString::number(i);
    Versuch([&] { änderungen.Anwenden(db, tab, auswahl); });
    t.Bestätigen();

    // Stage end.
    m.schritt.clear();
    Versuch([] { ProtokollListeSchreiben(); });
    Ereignisse();
    return true;
}

}  // namespace zusammenstellung
