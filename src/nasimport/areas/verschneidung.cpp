// The intersection run: the parcel loop with its progress, cancel question and choice of
// parcels, the search of every class for a parcel's candidate areas, and the ends of the
// feature and parcel steps. The areas of a class are read once per run and kept with their
// check fields in memory; the fields are written back when the run ends.
//
// The search goes through a spatial index: only the areas whose extent meets the parcel's
// are examined. What the plain walk through every area would have written for the others
// (the check fields of an area it only passes, the used-up mark of an area of 0.0 m² at its
// second examination) is applied when such an area is next examined and at the run's end,
// so both ways leave the same tables and lines.
#include "nasimport/areas/flaechen_intern.h"
#include "nasimport/zusammenstellung_intern.h"

#include "common/ereignisse.h"
#include "common/global.h"
#include "common/markup.h"
#include "common/steuerelemente.h"
#include "common/meldung.h"
#include "common/meldungqt.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"
#include "geometry/flaeche.h"
#include "geometry/ringe.h"
#include "geometry/ueberlappung.h"

#include <QElapsedTimer>
#include <QSet>
#include <cmath>

using namespace zusammenstellung;

namespace flaechen {

// The order is binding: with AlkisFlaeche put in front, the position in this list is the number
// under which Verschneidungslauf asks the parcel for the value.
const QStringList& Ergebnisfelder()
{
    static const QStringList felder = {
        QStringLiteral("AlkisNA"), QStringLiteral("AlkisOriNA"), QStringLiteral("AlkisNaFlaeche"),
        QStringLiteral("AlkisNaBeschreibung"), QStringLiteral("AlkisOriNaFlaeche"),
        QStringLiteral("BS_Bodenschaetzung"), QStringLiteral("BS_Flaeche"), QStringLiteral("BS_GesamtFlaeche"),
        QStringLiteral("BS_bodenart"), QStringLiteral("BS_kulturart"), QStringLiteral("BS_zustandsstufeOderBodenstufe"),
        QStringLiteral("BS_entstehungsartOderKlimastufeWasserverhaeltnisse"),
        QStringLiteral("BS_bodenzahlOderGruenlandgrundzahl"), QStringLiteral("BS_ackerzahlOderGruenlandzahl"),
        QStringLiteral("BS_Ertragsmesszahl"), QStringLiteral("BS_GesamtErtragsmesszahl"), QStringLiteral("BS_AzMittel"),
        QStringLiteral("BS_sonstigeAngaben"), QStringLiteral("KL_bodenart"),
        QStringLiteral("KL_entstehungsartOderKlimastufeWasserverhaeltnisse"), QStringLiteral("KL_funktion"),
        QStringLiteral("KL_kulturart"), QStringLiteral("KL_vegetationsmerkmal"),
        QStringLiteral("KL_zustandsstufeOderBodenstufe"), QStringLiteral("INFO_BauRaumOderBodenordnungsrecht")};
    return felder;
}

void Schritt(const QString& marke) { LaufMarken().schritt = marke; }
bool ProtokollAn() { return ZusammenstellungFenster().chkWriteAlkisProtokolldatei != 1 && !ProtokollDatei.isEmpty(); }
void ProtokollZeile(const QString& text) { Protokoll(text); }
void LogZeile(const QString& text) { Log(text); }

QString Lauf::Prozent() const
{
    // With no parcels the result is 0.0 instead of a division by zero; parcel 25 of 200 gives
    // 12.5.
    return ZahlFormat(N > 0 ? static_cast<double>(k) * 100.0 / static_cast<double>(N) : 0.0, QStringLiteral("000.0"));
}

namespace {

// PrüffelderErneuern creates these columns. KlasseLaden and PrüffelderSchreiben spell the same
// names out, so a renaming has to be made in all three places.
const QStringList& Prüffelder()
{
    static const QStringList f = {QStringLiteral("checkFullNA"), QStringLiteral("checkAlkisGesamtFlaeche"),
                                  QStringLiteral("checkAlkisSummeTeilFlaechen")};
    return f;
}

}  // namespace

// The position in this list is the index into `attributStellen` of a class; KlasseLaden fills that
// vector in the same order.
const QStringList& Attributfelder()
{
    static const QStringList f = {
        QStringLiteral("funktion"), QStringLiteral("vegetationsmerkmal"), QStringLiteral("bezeichnung"),
        QStringLiteral("artDerFestlegung"), QStringLiteral("kulturart"), QStringLiteral("bodenart"),
        QStringLiteral("zustandsstufeOderBodenstufe"), QStringLiteral("entstehungsartOderKlimastufeWasserverhaeltnisse"),
        QStringLiteral("sonstigeAngaben"), QStringLiteral("bodenzahlOderGruenlandgrundzahl"),
        QStringLiteral("ackerzahlOderGruenlandzahl")};
    return f;
}

// Finds the value in two steps, since an area holds only the columns its table has. With just
// funktion and bodenart present, `stellen` holds 0 for the first and 1 for the second (position 5
// in the list) and -1 elsewhere. An unknown field or a missing column gives a null value.
Wert Fläche::Attribut(const QString& feld) const
{
    const qsizetype i = Attributfelder().indexOf(feld);
    if (i < 0 || !stellen || (*stellen)[static_cast<std::size_t>(i)] < 0)
        return Wert();
    return Wert(attribute[static_cast<std::size_t>((*stellen)[static_cast<std::size_t>(i)])]);
}

namespace {

// Null stays apart from an empty text, because an unset check field means that no parcel has come
// past this area yet.
std::optional<QString> TextOderNull(const Wert& w)
{
    if (w.IstNull())
        return std::nullopt;
    return w.Text();
}
std::optional<double> ZahlOderNull(const Wert& w)
{
    if (w.IstNull())
        return std::nullopt;
    return Val(w.Text());
}

KoordRinge Ringe(const Wert& text, const QString& bögen)
{
    return KoordStringZuRingMitBogen(text.Text(), QStringLiteral(";"), QStringLiteral(" "), bögen);
}

// Reads the areas of a class table once.
void KlasseLaden(Datenbank& db, Klasse& c)
{
    // A class without a table is no error: it stays marked as absent, and the search and the
    // writing back pass over it.
    c.vorhanden = DAO_TableExists(db, c.name);
    if (!c.vorhanden)
        return;
    LaufMarken().kontext = c.name;
    // The rowid comes first, so it is field 0 whatever columns the table has. The ordering gives
    // the areas the running numbers that the comparison with `sonderNr` relies on.
    Datensatz rs = Datensatz::Abfrage(db, QStringLiteral("SELECT rowid AS \"_rowid_\", * FROM ") + Bezeichner(c.name) +
                                              QStringLiteral(" ORDER BY rowid"));
    c.hatFunktion = rs.FeldVorhanden(QStringLiteral("funktion"));
    c.hatVegetation = rs.FeldVorhanden(QStringLiteral("vegetationsmerkmal"));
    std::vector<int> attr;   // the columns of the fields the table has
    c.attributStellen.clear();
    for (const QString& a : Attributfelder()) {
        const int n = rs.FeldNummer(a);
        c.attributStellen.push_back(n >= 0 ? static_cast<int>(attr.size()) : -1);
        if (n >= 0)
            attr.push_back(n);
    }
    c.flächen.reserve(static_cast<std::size_t>(
        db.Einzelwert(QStringLiteral("SELECT count(*) FROM ") + Bezeichner(c.name)).Ganzzahl()));
    const int nAussen = rs.FeldNummer(QStringLiteral("gml:exterior")), nInnen = rs.FeldNummer(QStringLiteral("gml:interior")),
              nBogen = rs.FeldNummer(QStringLiteral("gml:Arc"));
    const int nFull = rs.FeldNummer(QStringLiteral("checkFullNA")),
              nGesamt = rs.FeldNummer(QStringLiteral("checkAlkisGesamtFlaeche")),
              nSumme = rs.FeldNummer(QStringLiteral("checkAlkisSummeTeilFlaechen"));
    long long nr = 0;
    for (; !rs.AmEnde(); rs.Nächster()) {
        Fläche a;
        a.nr = ++nr;
        a.rowid = rs.Feld(0).Ganzzahl();
        // Points into the class itself, so the Klasse must stay where it is in memory.
        // Verschneidungslauf creates its vector of classes in full size and does not let it grow.
        a.stellen = &c.attributStellen;
        a.attribute.reserve(attr.size());
        for (int i : attr)
            a.attribute.push_back(rs.Feld(i).Text());
        if (nFull >= 0)
            a.checkFullNA = TextOderNull(rs.Feld(nFull));
        if (nGesamt >= 0)
            a.checkAlkisGesamtFlaeche = ZahlOderNull(rs.Feld(nGesamt));
        if (nSumme >= 0)
            if (const auto s = ZahlOderNull(rs.Feld(nSumme)))
                a.SummeSetzen(*s);
        // Taking over stored values is not a change. Only areas with this mark are written back at
        // the end.
        a.geändert = false;
        SuchTrefferZeile = nr;
        try {
            const QString bögen = nBogen >= 0 ? rs.Feld(nBogen).Text() : QString();
            a.aussen = nAussen >= 0 ? Ringe(rs.Feld(nAussen), bögen) : LeereRinge();
            a.innen = nInnen >= 0 ? Ringe(rs.Feld(nInnen), bögen) : LeereRinge();
            // Everything that depends on the area alone is computed once here, instead of again
            // for each parcel that meets it.
            a.fl = FlaecheUTMKorrigiertRinge(a.aussen, a.innen);
            a.eckpunkte = Eckpunktumfang(a.aussen);
            a.gesamt = RundenGerade(a.fl[0], 2);
            a.gesamt1 = RundenGerade(a.gesamt, 1);
        } catch (...) {
            // An outline that cannot be read: reported once, and the area takes part in nothing.
            LaufFehler(std::current_exception());
            a.unlesbar = true;
            a.aussen = LeereRinge();
            a.innen = LeereRinge();
            // The smallest coordinates lie above the largest, so this extent meets no parcel.
            // Joined with others in the index it leaves their box as it is.
            a.fl = {0, 1e300, 1e300, -1e300, -1e300, 1};
        }
        // An unreadable area is kept too: the running number and the position in the vector stay
        // in step, and its check field is still written.
        c.flächen.push_back(std::move(a));
    }
    rs.Schließen();
    // Comes after the last area has been added, because the index holds positions in this vector.
    IndexBauen(c);
}

QString FortschrittText(const Lauf& l, const QString& fkz)
{
    return QStringLiteral("Abbruch Flächenverschneidung mit [ESC]; ") + QString::number(l.k) + QLatin1Char('/') +
           QString::number(l.N) + QStringLiteral(" Flst., Berechnungsdauer ca. ") +
           ZeitdauerText(static_cast<int>(std::min(2e9, RundenGerade(l.schätzung, 0))), QStringLiteral("hh:nn:ss")) +
           QStringLiteral(", FKZ: ") + fkz;
}

// The label changes at most every 50 ms: nobody reads it faster, and its text is costly.
template <class F>
void Anzeigen(Lauf& l, F&& text)
{
    // A timer that was never started is not valid, so the first call shows its text at once. The
    // text comes as a function and is built only when it is really shown.
    if (l.anzeige.isValid() && l.anzeige.elapsed() < 50)
        return;
    l.anzeige.start();
    Label(text());
}

// The window's events are processed at most every 20 ms.
void Nachgeben(Lauf& l)
{
    // The same pattern with a timer of its own, so showing a label does not delay the event
    // handling.
    if (l.ereignisse.isValid() && l.ereignisse.elapsed() < 20)
        return;
    l.ereignisse.start();
    Ereignisse();
}

// The cancel request: asks, and on Yes only the listed parcels are computed from now on.
void AbbruchPrüfen()
{
    if (!AbbruchAngefordert())
        return;
    BildschirmMauszeiger(0);
    DoEvents();
    const Antwort a = Meldungen().Zeigen(QStringLiteral("Wollen Sie die Berechnungen wirklich abbrechen?   "),
                                         QStringLiteral("Flächenverschneidung"), Knöpfe::JaNein, Symbol::Frage,
                                         Antwort::Nein);
    MsgBoxAntwort = a == Antwort::Ja ? QStringLiteral("6") : QStringLiteral("7");
    if (a == Antwort::Ja) {
        Log(QStringLiteral(", Abbruch Flächenverschneidung"));
        // The choice is made at the start of each parcel, so the current one is computed to its
        // end. After that only parcels in the list of the window are taken.
        ALKISNaBerechnen = false;
    }
    BildschirmMauszeiger(11);
    // Withdrawn after either answer; otherwise the same request would bring up the question again
    // at the next area.
    AbbruchAnfordern(false);
}

// The end of an area's step: the whole-parcel mark becomes the used-up mark.
void FlächenobjektAbschließen(Flurstück& p, Fläche& a)
{
    // The flag is shared state raised during an area's step. It is used up here, so that it cannot
    // count for the next area as well.
    if (RingVergleichGleich) {
        p.ergebnis = true;
        RingVergleichGleich = false;
        // The mark carries the key of the parcel that took up the area. Later parcels then find
        // the area used up and pass it over.
        a.checkFullNA = QStringLiteral("True ") + p.fkz;
        a.geändert = true;
    }
}

// What the plain walk writes for an area it passes in visits [a.nachgeholt, bis) without
// examining it further (its extent misses those parcels').
void Nachholen(const Klasse& c, Fläche& a, std::size_t bis)
{
    for (std::size_t j = a.nachgeholt; j < bis; ++j) {
        if (!a.checkFullNA) {
            a.checkFullNA = QStringLiteral("False");
            a.geändert = true;
        } else if (a.Verbraucht()) {
            break;
        }
        // Areas up to and including the one that brought the law were still examined, so only
        // higher running numbers are skipped.
        if (c.besuche[j].sonderNr > 0 && a.nr > c.besuche[j].sonderNr)
            continue;   // the parcel had its land-order law: the area was passed over
        if (a.unlesbar)
            continue;
        a.checkAlkisGesamtFlaeche = a.gesamt;
        a.geändert = true;
        if (!a.checkAlkisSummeTeilFlaechen) {
            a.SummeSetzen(0.0);
        } else if (a.Ausgeschöpft()) {
            // The key is that of the parcel of visit j, not of the current one, since the plain
            // walk would have set the mark back then.
            a.checkFullNA = QStringLiteral("True ") + c.Kennzeichen(j);
            break;
        } else {
            break;   // nothing changes at later passes: the sum grows only by pieces
        }
    }
    // The visits count as caught up even after an early end, because nothing more would have
    // changed in them.
    a.nachgeholt = std::max(a.nachgeholt, bis);
}

// One area examined for the current parcel (the steps of the plain walk).
void Besuchen(Lauf& l, Flurstück& p, Klasse& c, Fläche& a)
{
    // Noted before any check, so that it names the area in hand during all that follows.
    SuchTrefferZeile = a.nr;
    if (!a.checkFullNA) {
        a.checkFullNA = QStringLiteral("False");
        a.geändert = true;
    } else if (a.Verbraucht()) {
        return;
    }
    // Comes after the "False" mark on purpose: an area that is passed over has still been seen,
    // and Nachholen keeps the same order.
    if (p.sonderfläche || a.unlesbar)
        return;
    a.checkAlkisGesamtFlaeche = a.gesamt;
    a.geändert = true;
    // The first examination only sets the sum to 0 and goes on, even for an area of 0.0 m². Only
    // from the second one on can the comparison of sum and area use it up.
    if (!a.checkAlkisSummeTeilFlaechen) {
        a.SummeSetzen(0.0);
    } else if (a.Ausgeschöpft()) {
        Schritt(QStringLiteral("A"));
        a.checkFullNA = QStringLiteral("True ") + p.fkz;
        return;
    }
    // The same comparisons as in the index, touching included. They are needed for the plain walk,
    // which brings every area of the class here.
    if (!(a.fl[2] <= p.fl[4] && a.fl[4] >= p.fl[2] && a.fl[1] <= p.fl[3] && a.fl[3] >= p.fl[1]))
        return;
    Anzeigen(l, [&] {
        return FortschrittText(l, p.fkz) + QStringLiteral(", überprüfe lfd.Nr. ") +
               ZahlFormat(static_cast<double>(a.nr), QStringLiteral("0000")) + QStringLiteral(": ") +
               TextFeld(l.zuletztBeschrieben, 1, QStringLiteral(";"));
    });
    // Asked for each candidate area too, as a single large parcel can take a long time.
    AbbruchPrüfen();
    if (!RegionÜberlappt(a.aussen, p.fl[3], p.fl[4])) {
        RingVergleichGleich = false;
        Versuch([&] { UmringGleichÜbernehmen(l, p, c, a); });
        // The test sees only the first outer rings: of parcels or areas in several parts, the
        // other parts may still overlap, and the intersection decides.
        const bool mehrteilig = p.aussen.size() > 1 || a.aussen.size() > 1;
        // With single outlines on both sides the failed overlap test is final. If the outlines
        // were found equal, there is nothing left to intersect either.
        if (RingVergleichGleich || !mehrteilig) {
            FlächenobjektAbschließen(p, a);
            return;
        }
    }
    // Starts at 0, so that nothing is booked when the computation fails.
    double stück = 0;
    Versuch([&] { stück = StückBerechnen(l, p, c, a); });
    // A piece exactly as large as the minimum is not booked. The comparison of areas below still
    // gets the size, also for pieces that were too small.
    if (stück > l.minFläche)
        Versuch([&] { TeilflächeBuchen(l, p, c, a, stück); });
    Versuch([&] { FlächengleichheitPrüfen(l, p, c, a, stück); });
    FlächenobjektAbschließen(p, a);
}

void KlasseDurchsuchen(Lauf& l, Flurstück& p, Klasse& c)
{
    if (!c.vorhanden || c.flächen.empty())
        return;
    LaufMarken().kontext = c.name;
    // The visit is recorded before any area is examined, and also when the index finds none,
    // because Nachholen replays exactly this list. It holds the parcel's position from 0 and, for
    // now, no land-order law.
    c.besuche.push_back({static_cast<std::uint32_t>(l.k - 1), 0});
    const std::size_t j = c.besuche.size() - 1;
    const bool bov = c.name == QLatin1String("AX_BauRaumOderBodenordnungsrecht");
    auto besuchen = [&](Fläche& a) {
        // Earlier visits come first, then the current one. An area last examined at visit 4 and
        // met again at visit 9 catches up on 5 to 8, is examined, and has 10 as its next open
        // visit.
        Nachholen(c, a, j);
        const bool vorher = p.sonderfläche;
        Besuchen(l, p, c, a);
        a.nachgeholt = j + 1;
        // Recorded only when this very area switched the parcel over. Areas behind it then count
        // as passed over for this visit.
        if (bov && !vorher && p.sonderfläche)
            c.besuche[j].sonderNr = static_cast<std::int32_t>(a.nr);
    };
    // Both ways examine the candidates in ascending table order; the plain walk merely brings the
    // others along too.
    if (NaSuchweise == NaSuche::Durchlauf) {
        for (Fläche& a : c.flächen)
            besuchen(a);
    } else {
        for (int i : IndexSuchen(c, p.fl[1], p.fl[2], p.fl[3], p.fl[4]))
            besuchen(c.flächen[static_cast<std::size_t>(i)]);
    }
}

void PrüffelderErneuern(Datenbank& db, const QStringList& klassen)
{
    for (const QString& t : klassen)
        for (const QString& feld : Prüffelder()) {
            // Deleting and creating anew empties the column for all rows. It has to happen before
            // KlasseLaden, which takes over whatever the check fields hold.
            if (DAO_FieldExists(db, t, feld))
                DAO_DeleteField(db, t, feld);
            DAO_CreateField(db, t, feld, 10, 0);
        }
}

void PrüffelderSchreiben(Datenbank& db, std::vector<Klasse>& klassen)
{
    for (Klasse& c : klassen) {
        if (!c.vorhanden)
            continue;
        // Areas that no parcel ever came near get their marks only here, from the full list of
        // visits.
        for (Fläche& a : c.flächen)
            Nachholen(c, a, c.besuche.size());
        LaufMarken().kontext = c.name;
        // The guard encloses the whole class: an error ends the writing for this table, and the
        // next class is still handled.
        Versuch([&] {
            Anweisung st = db.Vorbereiten(QStringLiteral("UPDATE ") + Bezeichner(c.name) +
                                          QStringLiteral(" SET \"checkFullNA\" = ?1, \"checkAlkisGesamtFlaeche\" = ?2, "
                                                         "\"checkAlkisSummeTeilFlaechen\" = ?3 WHERE rowid = ?4"));
            for (const Fläche& a : c.flächen) {
                if (!a.geändert)
                    continue;
                st.Zurücksetzen();
                // A value never set is written as null, so it stays distinguishable from "False"
                // or 0.
                st.Binden(1, a.checkFullNA ? Wert(*a.checkFullNA) : Wert());
                st.Binden(2, a.checkAlkisGesamtFlaeche ? Wert(ZahlText(*a.checkAlkisGesamtFlaeche)) : Wert());
                st.Binden(3, a.checkAlkisSummeTeilFlaechen ? Wert(ZahlText(*a.checkAlkisSummeTeilFlaechen)) : Wert());
                st.Binden(4, a.rowid);
                st.Ausführen();
            }
        });
    }
}

}  // namespace

void Verschneidungslauf(Lauf& l)
{
    Datenbank& db = *l.db;
    auto& f = *l.f;
    const QStringList klassenNamen = l.klassenText.split(QLatin1Char(';'));
    // Created in its final size, since the areas point into their class and a growing vector would
    // move the classes.
    std::vector<Klasse> klassen(static_cast<std::size_t>(klassenNamen.size()));
    bool geladen = false;
    // Asked once per parcel after a cancel, so a set instead of a search through the list.
    const QSet<QString> liste(f.LstAuswFkzKatavo.begin(), f.LstAuswFkzKatavo.end());

    // The parcels in table order; their outlines are read one by one.
    std::vector<std::int64_t> zeilen;
    // Runs parallel to `zeilen`: parcel k is at position k - 1 in both. The classes keep a pointer
    // to this vector, so it must not change or go away during the run.
    std::vector<QString> kennzeichen;
    {
        const auto n = static_cast<std::size_t>(
            db.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\"")).Ganzzahl());
        zeilen.reserve(n);
        kennzeichen.reserve(n);
        Datensatz rs = Datensatz::Abfrage(
            db, QStringLiteral("SELECT rowid, \"flurstueckskennzeichen\" FROM \"AX_Flurstueck\" ORDER BY rowid"));
        for (; !rs.AmEnde(); rs.Nächster()) {
            zeilen.push_back(rs.Feld(0).Ganzzahl());
            kennzeichen.push_back(rs.Feld(1).Text());
        }
        // Closed before the loop, so no cursor stays open on the table that the run updates.
        rs.Schließen();
    }
    l.N = static_cast<long long>(zeilen.size());
    Balken1(0, static_cast<int>(l.N));

    QStringList vorhandeneFelder;
    {
        // LIMIT 0 brings the column names without reading a row.
        Datensatz rs = Datensatz::Abfrage(db, QStringLiteral("SELECT * FROM \"AX_Flurstueck\" LIMIT 0"));
        vorhandeneFelder = rs.Felder();
        rs.Schließen();
    }
    QStringList schreibFelder;
    std::vector<int> schreibNr;   // feld:: of each entry of schreibFelder
    // AlkisFlaeche has to stay in front, because the positions in this combined list are the field
    // numbers.
    const QStringList alleFelder = QStringList{QStringLiteral("AlkisFlaeche")} + Ergebnisfelder();
    for (qsizetype nr = 0; nr < alleFelder.size(); ++nr) {
        const QString& feld = alleFelder[nr];
        bool da = false;
        // Compared without regard to case, as SQLite does with column names.
        for (const QString& v : vorhandeneFelder)
            da = da || v.compare(feld, Qt::CaseInsensitive) == 0;
        if (da) {
            schreibFelder << feld;
            // The number is kept from the full list, so a missing column does not shift the values
            // of those after it. The missing one is reported once and left out of the UPDATE.
            schreibNr.push_back(static_cast<int>(nr));
        } else {
            Versuch([&] {
                throw DBFehler(3265, QStringLiteral("Das Feld ") + feld + QStringLiteral(" fehlt in AX_Flurstueck"));
            });
        }
    }
    QString sql = QStringLiteral("UPDATE \"AX_Flurstueck\" SET ");
    for (qsizetype i = 0; i < schreibFelder.size(); ++i)
        sql += (i ? QStringLiteral(", ") : QString()) + Bezeichner(schreibFelder[i]) + QStringLiteral(" = ?") +
               QString::number(i + 1);
    sql += QStringLiteral(" WHERE rowid = ?") + QString::number(schreibFelder.size() + 1);
    Anweisung speichern = db.Vorbereiten(sql);
    Anweisung umriss = db.Vorbereiten(
        QStringLiteral("SELECT \"gml:exterior\", \"gml:interior\", \"gml:Arc\" FROM \"AX_Flurstueck\" WHERE rowid = ?1"));

    // The parcels are stored in transactions of a bounded number of parcels: the journal of
    // one transaction over a whole county would hold every page the run touches.
    constexpr long long ProTransaktion = 1000;
    // Held as an optional so that the loop can confirm one transaction and open the next in the
    // same place.
    std::optional<Transaktion> transaktion;
    transaktion.emplace(db);
    long long inTransaktion = 0;

    QElapsedTimer uhr;
    uhr.start();
    double vorher = 0, summe = 0;
    for (l.k = 1; l.k <= l.N; ++l.k) {
        const std::int64_t rowid = zeilen[static_cast<std::size_t>(l.k - 1)];
        const QString& fkz = kennzeichen[static_cast<std::size_t>(l.k - 1)];
        LaufMarken().fkz = fkz;
        const double jetzt = static_cast<double>(uhr.elapsed()) / 1000.0;
        if (l.k == 1) {
            // No parcel has been timed yet, so a fixed high value stands in until the second one.
            l.schätzung = 360000;
        } else {
            summe += jetzt - vorher;
            // Mean time so far times the parcels still to come: at parcel 101 of 1100, with 50 s
            // used, that is 0.5 · 999 = 499.5 s. Parcels that were not chosen count in the mean as
            // well.
            l.schätzung = summe / static_cast<double>(l.k - 1) * static_cast<double>(l.N - l.k);
        }
        vorher = jetzt;
        Anzeigen(l, [&] { return FortschrittText(l, fkz); });
        AbbruchPrüfen();

        Flurstück p;
        p.rowid = rowid;
        p.fkz = fkz;
        // Decided anew for each parcel, as the cancel question just before it can switch
        // ALKISNaBerechnen off.
        const bool gewählt = ALKISNaBerechnen || liste.contains(fkz);
        if (gewählt) {
            bool lesbar = true;
            // Reading the outline is guarded separately from the search, so that a bad one skips
            // this parcel without storing anything.
            try {
                umriss.Zurücksetzen();
                umriss.Binden(1, rowid);
                if (umriss.Schritt()) {
                    const QString bögen = umriss.Text(2);
                    p.aussen = KoordStringZuRingMitBogen(umriss.Text(0), QStringLiteral(";"), QStringLiteral(" "), bögen);
                    p.innen = KoordStringZuRingMitBogen(umriss.Text(1), QStringLiteral(";"), QStringLiteral(" "), bögen);
                }
                umriss.Zurücksetzen();
            } catch (...) {
                LaufFehler(std::current_exception());
                lesbar = false;
            }
            if (!lesbar) {
                // An outline that cannot be read: the parcel keeps what it had.
                Balken1(static_cast<int>(l.k));
                // The `continue` jumps over the end of the loop body, so progress and events are
                // dealt with here.
                Nachgeben(l);
                continue;
            }
            p.fl = FlaecheUTMKorrigiertRinge(p.aussen, p.innen);
            p.eckpunkte = Eckpunktumfang(p.aussen);
            // RegionÜberlappt later gets only the area's rings and these same two coordinates, not
            // the parcel's rings. This call therefore has to come before the classes are searched.
            ClipPolygon1Füllen(p.aussen, p.fl[3], p.fl[4]);
            p.fläche = RundenGerade(p.fl[0], 2);
            // Formatted from the unrounded area, while `p.fläche` holds the number rounded to two
            // decimals.
            p.felder[feld::AlkisFlaeche] = ZahlFormat(p.fl[0], QStringLiteral("0000000.00"));
            p.ergebnis = false;
            // Done once, at the first chosen parcel that can be read, and before the classes are
            // loaded, so that old marks do not get into memory.
            if (PrüffelderAnlegen) {
                Versuch([&] { PrüffelderErneuern(db, klassenNamen); });
                PrüffelderAnlegen = false;
            }
            // The classes are read only when a parcel really needs them; a run without a chosen
            // parcel loads none.
            if (!geladen) {
                for (qsizetype i = 0; i < klassenNamen.size(); ++i) {
                    Klasse& c = klassen[static_cast<std::size_t>(i)];
                    c.name = klassenNamen[i];
                    c.kennzeichen = &kennzeichen;
                    Versuch([&] { KlasseLaden(db, c); });
                    if (c.vorhanden && !c.flächen.empty())
                        c.besuche.reserve(static_cast<std::size_t>(l.N));
                }
                geladen = true;
            }
            // The parcel carries its state from class to class. Once `sonderfläche` is set, the
            // areas of the following classes are only marked as seen, so the order of the class
            // list affects the result.
            for (Klasse& c : klassen)
                KlasseDurchsuchen(l, p, c);

            // The end of the parcel.
            if (!p.ergebnis) {
                Log(QStringLiteral(", Info: Flst. ") + fkz + QStringLiteral(" ohne Verschneidung"));
                Zeile([&] { return QStringLiteral(", ") + l.Prozent() + QStringLiteral("%; FKZ: ") + fkz +
                      QStringLiteral("; Flächenverschneidung ohne Ergebnis für: ") + l.klassenText; });
            }
            // Stored even without a result, so the row is updated for each computed parcel.
            Versuch([&] {
                speichern.Zurücksetzen();
                for (qsizetype i = 0; i < schreibFelder.size(); ++i)
                    speichern.Binden(static_cast<int>(i + 1), p.F(schreibNr[static_cast<std::size_t>(i)]));
                speichern.Binden(static_cast<int>(schreibFelder.size() + 1), p.rowid);
                speichern.Ausführen();
            });
            // Counts stored parcels, not those passed over, which write nothing.
            if (++inTransaktion >= ProTransaktion) {
                transaktion->Bestätigen();
                // The confirmed transaction has to be finished before this opens the next one;
                // emplace first destroys the old object.
                transaktion.emplace(db);
                inTransaktion = 0;
            }
        }
        Balken1(static_cast<int>(l.k));
        Nachgeben(l);
    }
    // The loop leaves k at N + 1; set back, so that a later progress value does not exceed 100 %.
    l.k = l.N;
    // Runs inside the last transaction, so it must stay before the final confirmation.
    PrüffelderSchreiben(db, klassen);
    transaktion->Bestätigen();
}

}  // namespace flaechen

QString NaKlassenliste()
{
    const auto& f = ZusammenstellungFenster();
    QString liste;
    // The full list is only the starting point. The quick choices below replace it, the first one
    // set winning: the soil choice alone narrows the run to AX_Bodenschaetzung, but has no effect
    // beside chkQuickNaBerechnung = 1.
    if (f.chkQuickNaBerechnung == 0)
        liste = NaKlassenVoll;
    if (f.chkQuickNaBerechnung == 1)
        liste = NaKlassenQuick;
    else if (f.chkQuickBSBerechnung == 1)
        liste = QStringLiteral("AX_Bodenschaetzung");
    else if (f.chkQuickBROBBerechnung == 1)
        liste = QStringLiteral("AX_BauRaumOderBodenordnungsrecht");
    else if (f.chkQuickLWBerechnung == 1)
        liste = QStringLiteral("AX_Landwirtschaft");
    return liste;
}

namespace {

// The stage reads every parcel once, in table order, and the areas once at its start: a small
// page cache serves it as well as a large one. The cache size in force comes back at the end.
struct KleinerSeitenspeicher
{
    Datenbank& db;
    long long vorher = 0;
    bool gesetzt = false;
    explicit KleinerSeitenspeicher(Datenbank& d) : db(d)
    {
        try {
            vorher = db.Einzelwert(QStringLiteral("PRAGMA cache_size")).Ganzzahl();
            // In SQLite a negative cache size means KiB and a positive one pages. A setting of
            // -65536 (64 MiB) is lowered to 8 MiB, while -2000 is already small enough and stays.
            if (vorher < -8192 || vorher > 2000) {
                db.Ausführen(QStringLiteral("PRAGMA cache_size = -8192"));
                gesetzt = true;
            }
        } catch (const DBFehler&) {
            // No database: the stage reports that itself.
        }
    }
    ~KleinerSeitenspeicher()
    {
        // Restores only what the constructor really changed.
        if (!gesetzt)
            return;
        try {
            // An exception must not leave the destructor, as that would end the program.
            db.Ausführen(QStringLiteral("PRAGMA cache_size = ") + QString::number(vorher));
        } catch (...) {
        }
    }
};

}  // namespace

void Flächenverschneidung(double minFläche, const QString& nutzungsartText)
{
    // Declared first and so destroyed last: the old cache size comes back only after the run and
    // the check are through, also when an exception ends the function.
    const KleinerSeitenspeicher seiten(ALKISDatenbank);
    flaechen::Lauf l;
    l.db = &ALKISDatenbank;
    l.f = &ZusammenstellungFenster();
    l.minFläche = minFläche;
    l.nutzungsart = nutzungsartText;
    l.klassenText = NaKlassenliste();
    l.zeichnungsOrdner = NaZeichnungsOrdner();
    // If the file cannot be read, the text stays empty and the run goes on.
    Versuch([&] { l.werteart = DateiLesen(ZusammenstellungConfigPfad(QStringLiteral("ALKIS_Werteart.dat"))); });
    // Only this instance's own drawings of an earlier run are removed, while this one works.
    const auto warten = [](long long entfernt) {
        Label(QStringLiteral("Zeichnungen der letzten Flächenverschneidung löschen: ") + QString::number(entfernt) +
              QStringLiteral(" gelöscht..."));
        Ereignisse();
    };
    flaechen::AlteZeichnungenEntfernen(
        l.zeichnungsOrdner,
        [&] {
            // Both are global and may be left over from an earlier run. An old flag would credit
            // the first area with a match, and an old request would bring up the cancel question
            // at once.
            RingVergleichGleich = false;
            AbbruchAnfordern(false);
            // Each step has its own guard, so the check follows even when the intersection broke
            // off. The order is fixed, as the check works on the parts that the intersection
            // stored.
            Versuch([&] { flaechen::Verschneidungslauf(l); });
            Versuch([] { FlächenPrüfung(); });
            Versuch([] { ProtokollListeSchreiben(); });
        },
        warten);
    Balken1(0);
}

void FlächenberechnungAnmelden()
{
    auto& f = ZusammenstellungFenster();
    // A function already entered there is kept, so calling this more than once does no harm.
    if (!f.flächenberechnung)
        f.flächenberechnung = Flächenverschneidung;
}
