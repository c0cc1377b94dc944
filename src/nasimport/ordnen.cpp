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
#include <QSet>
#include <map>
#include <memory>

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

// The row being rewritten: its values by column, and which of them were written.
struct OrdnungsZeile
{
    QHash<QString, int> nr;
    std::vector<Wert> werte;
    std::vector<char> geändert;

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
    bool IstNull(const QString& s) const { return werte[Nr(s)].IstNull(); }
    QString T(const QString& s) const { return werte[Nr(s)].Text(); }
    void S(const QString& s, const QString& w)
    {
        int n = Nr(s);
        werte[n] = Wert(w.isNull() ? QStringLiteral("") : w);
        geändert[n] = 1;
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
        const QString k = tabelle + QLatin1Char('\x01') + schlüssel;
        auto it = antworten_.constFind(k);
        if (it != antworten_.constEnd())
            return *it;
        QString a = DAO_SeekWert(db_, schlüssel, tabelle, index, feld);
        antworten_.insert(k, a);
        return a;
    }

private:
    Datenbank& db_;
    QSet<QString> indexGeprüft_;
    QHash<QString, QString> antworten_;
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
    QHash<QByteArray, QString> änderungen;
    std::map<QString, std::unique_ptr<Anweisung>> anweisungen;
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
        z.werte.assign(spalten.size(), Wert());
        z.geändert.assign(spalten.size(), 0);
        for (int s = 0; s < spalten.size(); ++s)
            z.werte[s] = abfrage.Spalte(s + 1);

        auto schritt = [&](const QString& marke, auto&& arbeit) {
            m.schritt = marke;
            Versuch(arbeit);
        };
        schritt(QStringLiteral("Flurstückskennzeichen"), [&] {
            m.fkz = z.T(QStringLiteral("Flurstückskennzeichen"));
            f.LstProtokoll << Uhrzeit() + QStringLiteral(", Zeile ALKIS: ") + ZahlFormat(static_cast<double>(i), QStringLiteral("00000")) +
                                  QStringLiteral(",FKZ: ") + m.fkz;
        });
        schritt(QStringLiteral("lfd. Nummer zuweisen"), [&] {
            ++lfd;
            z.S(QStringLiteral("IDlfd_Nr"), ZahlFormat(static_cast<double>(lfd), QStringLiteral("0000")));
        });
        schritt(QStringLiteral("Eigentümerposition"), [&] {
            const QString fkz = z.T(QStringLiteral("Flurstückskennzeichen"));
            position = (fkz == vorherFkz) ? position + 1 : 1;
            z.S(QStringLiteral("Eigentümerposition"), ZahlFormat(static_cast<double>(position), QStringLiteral("0000")));
            vorherFkz = fkz;
        });
        schritt(QStringLiteral("Geburtsdatum"), [&] {
            const QString g = z.T(QStringLiteral("Geburtsdatum"));
            if (g.contains(QLatin1Char('-')))
                z.S(QStringLiteral("Geburtsdatum"), TextFeld(g, 3, QStringLiteral("-")) + QLatin1Char('.') +
                                                        TextFeld(g, 2, QStringLiteral("-")) + QLatin1Char('.') +
                                                        TextFeld(g, 1, QStringLiteral("-")));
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
            else
                z.S(QStringLiteral("Amtsgericht"),
                    ZuordnungDat(schlüssel, QStringLiteral("1"), QString(), QStringLiteral("2"), QStringLiteral("="), gerichte));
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
            double w = 0;
            const QString fl = z.T(QStringLiteral("Fläche"));
            if (!fl.isEmpty() && ZahlLesen(fl.trimmed(), &w))
                z.S(QStringLiteral("Fläche"), ZahlFormat(w, QStringLiteral("0000000.00")));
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
            const QString a = z.T(QStringLiteral("Anteil_Grundstück"));
            if (a.contains(QLatin1Char(' ')))
                z.S(QStringLiteral("Anteil_Grundstück"), Zahltext(Val(TextFeld(a, 1, QStringLiteral(" ")))) + QLatin1Char('/') +
                                                             Zahltext(Val(TextFeld(a, 2, QStringLiteral(" ")))));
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
            const KoordPunkt p = KoordStringMittelpunkt(z.T(QStringLiteral("UmringFlurstück")));
            z.S(QStringLiteral("Rechtswert"), Zahltext(p.Rechtswert));
            z.S(QStringLiteral("Hochwert"), Zahltext(p.Hochwert));
        });
        schritt(QStringLiteral("amtliches_System"), [&] {
            const QString quelle = EPSGAuswahl.isEmpty() ? z.T(QStringLiteral("EPSG")) : EPSGAuswahl;
            z.S(QStringLiteral("MKZ"), TextFeld(quelle, 2, QStringLiteral("_")));
            z.S(QStringLiteral("EPSG"), TextFeld(quelle, 1, QStringLiteral("_")));
        });
        schritt(QStringLiteral("Update ") + QString::number(i), [&] {
            const QByteArray maske(z.geändert.data(), static_cast<qsizetype>(z.geändert.size()));
            auto it = änderungen.constFind(maske);
            if (it == änderungen.constEnd()) {
                QStringList sets;
                int n = 0;
                for (int s = 0; s < spalten.size(); ++s)
                    if (z.geändert[s])
                        sets << QStringLiteral("%1 = ?%2").arg(auswahl[s]).arg(++n);
                it = änderungen.insert(maske, sets.isEmpty() ? QString()
                                                             : QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                                                   .arg(tab, sets.join(QLatin1String(", ")))
                                                                   .arg(n + 1));
            }
            if (it->isEmpty())
                return;
            // One prepared statement per set of written columns, kept for the stage.
            std::unique_ptr<Anweisung>& vorbereitet = anweisungen[*it];
            if (!vorbereitet)
                vorbereitet = std::make_unique<Anweisung>(db.Vorbereiten(*it));
            Anweisung& a = *vorbereitet;
            int n = 0;
            for (int s = 0; s < spalten.size(); ++s)
                if (z.geändert[s])
                    a.Binden(++n, z.werte[s]);
            a.Binden(n + 1, static_cast<std::int64_t>(rowid));
            a.Ausführen();
        });
    }
    abfrage = Anweisung();
    anweisungen.clear();
    t.Bestätigen();

    // Stage end.
    m.schritt.clear();
    Versuch([] { ProtokollListeSchreiben(); });
    Ereignisse();
    return true;
}

}  // namespace zusammenstellung
