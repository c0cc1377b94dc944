// The area check and adjustment after the intersection run: per parcel the differences of
// the computed parts against the computed parcel area, and, when the adjustment is chosen,
// every part scaled by official area / computed area. Each part is scaled on its own; the
// roundings are not redistributed.
#include "nasimport/areas/flaechen_intern.h"
#include "nasimport/zusammenstellung_intern.h"

#include "common/ausgabekanal.h"
#include "common/markup.h"
#include "common/text.h"
#include "common/textdatei.h"
#include "common/zahl.h"

#include <array>
#include <limits>
#include <optional>

using namespace zusammenstellung;

namespace {

// Stands in a difference column in place of a number: when the parcel has no parts of that kind,
// whatever its area, or when no factor could be formed.
const QString OhneVerteilung = QStringLiteral("ohne Verteilung (Fläche = 0)");
// Bounds both the rows held in memory and the updates in one transaction.
constexpr int ProAbschnitt = 1000;

// The columns read and written, by position in the lists below.
namespace gelesen {
// These positions index `lesen` and the row array, so the order here and in `lesen` must stay the
// same. Anzahl has to remain last, because it gives the size of the array.
enum { flurstueckskennzeichen, amtlicheFlaeche, AlkisFlaeche, AlkisNaFlaeche, AlkisNA, AlkisOriNaFlaeche, BS_Bodenschaetzung, BS_Flaeche, BS_Ertragsmesszahl, BS_GesamtFlaeche, BS_GesamtErtragsmesszahl, Anzahl };
}
namespace geschrieben {
// Tied in the same way to `schreiben` and to the array of new values. A name that also occurs in
// the list above has another position here, so the two enums must not be mixed.
enum { AlkisNaFlaeche, AlkisNA, AlkisNAFlaechenDifferenz, AlkisAmtlichFlaechenDifferenz, BS_Bodenschaetzung, BS_Flaeche, BS_Ertragsmesszahl, BS_GesamtFlaeche, BS_GesamtErtragsmesszahl, BS_OriFlaeche, AlkisBSFlaechenDifferenz, Anzahl };
}

// The items of a "; "-joined list (the blank after each separator skipped).
QStringList Einträge(const QString& liste)
{
    // Empty items are kept, so the lists of areas, classes and yield numbers still match by
    // position: "12.5; ; 7.0" gives three entries. An empty text gives one empty entry, not none.
    QStringList e = liste.split(QLatin1Char(';'));
    // One blank at most is taken off, the one that the join with "; " put there.
    for (QString& s : e)
        if (s.startsWith(QLatin1Char(' ')))
            s.remove(0, 1);
    return e;
}

// The first word of an entry (the class name or crop code in front of its area).
QString ErstesWort(const QString& eintrag)
{
    // Runs of blanks are reduced first, so that the first blank found ends the word. "Ackerland
    // 0000500.00" gives "Ackerland", and an entry without a blank comes back whole.
    const QString t = MehrfachLeerzeichenEntfernen(eintrag);
    const qsizetype b = t.indexOf(QLatin1Char(' '));
    return b < 0 ? t : t.left(b);
}

void Fehler(int nummer, const QString& text)
{
    // Thrown and handled on the spot, so the message goes the same way as a real database error.
    // The callers count on control coming back: they go on with the next field or leave the lists
    // unscaled.
    Versuch([&] { throw DBFehler(nummer, text); });
}

}  // namespace

void FlächenPrüfung()
{
    auto& f = ZusammenstellungFenster();
    // With any other setting the whole step is left out, the difference columns included.
    if (f.chkMitFlächenAnpassung != 1)
        return;
    Datenbank& db = ALKISDatenbank;
    Log(QStringLiteral(", Flächenprüfung..."));
    ProtokollLeeren();
    ProtokollAnhängen(ProtokollDatei, Uhrzeit() + QStringLiteral(", Flächenprüfung für folgende Flächen..."),
                  f.chkWriteAlkisProtokolldatei);
    f.LstProtokoll.clear();

    static const QStringList lesen = {
        QStringLiteral("flurstueckskennzeichen"), QStringLiteral("amtlicheFlaeche"), QStringLiteral("AlkisFlaeche"),
        QStringLiteral("AlkisNaFlaeche"), QStringLiteral("AlkisNA"), QStringLiteral("AlkisOriNaFlaeche"),
        QStringLiteral("BS_Bodenschaetzung"), QStringLiteral("BS_Flaeche"), QStringLiteral("BS_Ertragsmesszahl"),
        QStringLiteral("BS_GesamtFlaeche"), QStringLiteral("BS_GesamtErtragsmesszahl")};
    static const QStringList schreiben = {
        QStringLiteral("AlkisNaFlaeche"), QStringLiteral("AlkisNA"), QStringLiteral("AlkisNAFlaechenDifferenz"),
        QStringLiteral("AlkisAmtlichFlaechenDifferenz"), QStringLiteral("BS_Bodenschaetzung"),
        QStringLiteral("BS_Flaeche"), QStringLiteral("BS_Ertragsmesszahl"), QStringLiteral("BS_GesamtFlaeche"),
        QStringLiteral("BS_GesamtErtragsmesszahl"), QStringLiteral("BS_OriFlaeche"),
        QStringLiteral("AlkisBSFlaechenDifferenz")};
    // Only the columns the table has go into the SQL. As soon as one is missing, positions in
    // these lists no longer agree with the enums, and the lookup vectors below translate between
    // them.
    QStringList spaltenLesen, spaltenSchreiben;
    for (const QString& s : lesen)
        if (DAO_FieldExists(db, QStringLiteral("AX_Flurstueck"), s))
            spaltenLesen << s;
        else
            Fehler(3265, QStringLiteral("Das Feld ") + s + QStringLiteral(" fehlt in AX_Flurstueck"));
    // A missing column that is also in `lesen` was already reported by the loop above, so it is
    // not reported a second time.
    for (const QString& s : schreiben)
        if (DAO_FieldExists(db, QStringLiteral("AX_Flurstueck"), s))
            spaltenSchreiben << s;
        else if (!lesen.contains(s))
            Fehler(3265, QStringLiteral("Das Feld ") + s + QStringLiteral(" fehlt in AX_Flurstueck"));

    // The rowid is column 0 of the result, so the first entry of `spaltenLesen` is column 1. That
    // is the reason for the + 1 when the texts are fetched.
    QString sqlLesen = QStringLiteral("SELECT rowid");
    for (const QString& s : spaltenLesen)
        sqlLesen += QStringLiteral(", ") + Bezeichner(s);
    // Each section goes on after the last rowid of the one before. The updates leave rowid alone,
    // so a parcel is met once, and no section has to count past the earlier ones as an OFFSET
    // would.
    sqlLesen += QStringLiteral(" FROM \"AX_Flurstueck\" WHERE rowid > ?1 ORDER BY rowid LIMIT ") + QString::number(ProAbschnitt);
    QString sqlSchreiben = QStringLiteral("UPDATE \"AX_Flurstueck\" SET ");
    for (qsizetype i = 0; i < spaltenSchreiben.size(); ++i)
        sqlSchreiben += (i ? QStringLiteral(", ") : QString()) + Bezeichner(spaltenSchreiben[i]) + QStringLiteral(" = ?") +
                        QString::number(i + 1);
    // The parameters count from 1 in the order of `spaltenSchreiben`, and the rowid takes the
    // number after the last column.
    sqlSchreiben += QStringLiteral(" WHERE rowid = ?") + QString::number(spaltenSchreiben.size() + 1);

    // The parcels are read and stored in sections, each in its own transaction: neither the
    // rows nor the journal of a whole county are held at once.
    Balken1(0, static_cast<int>(db.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\"")).Ganzzahl()));
    Anweisung lesenSt = db.Vorbereiten(sqlLesen);
    Anweisung st = db.Vorbereiten(sqlSchreiben);
    // Per entry of `lesen` its column in the query (-1: missing, read as empty), per entry
    // of `schreiben` its parameter (-1: missing) and the entry of `lesen` of the same name.
    std::vector<int> spalteGelesen, parameter, auchGelesen;
    for (const QString& n : lesen)
        spalteGelesen.push_back(static_cast<int>(spaltenLesen.indexOf(n)));
    for (const QString& n : schreiben) {
        // A column missing from the table gets -1 from indexOf, and the binding loop skips it.
        parameter.push_back(static_cast<int>(spaltenSchreiben.indexOf(n)));
        // Leads from a written column to its old value: BS_Flaeche, for example, is entry 5 of
        // `schreiben` and entry 7 of `lesen`. Columns that are only written, such as
        // BS_OriFlaeche, get -1.
        auchGelesen.push_back(static_cast<int>(lesen.indexOf(n)));
    }
    using Zeile = std::array<QString, gelesen::Anzahl>;
    // Starts below the usual rowids, negative ones included, since the query asks for rowids
    // greater than this.
    std::int64_t letzte = std::numeric_limits<std::int64_t>::min();
    int i = 0;
    for (;;) {
        std::vector<std::pair<std::int64_t, Zeile>> zeilen;
        lesenSt.Zurücksetzen();
        lesenSt.Binden(1, letzte);
        while (lesenSt.Schritt()) {
            Zeile w;
            for (std::size_t k = 0; k < w.size(); ++k)
                if (spalteGelesen[k] >= 0)
                    w[k] = lesenSt.Text(spalteGelesen[k] + 1);
            zeilen.emplace_back(lesenSt.Ganzzahl(0), std::move(w));
        }
        // The query is reset before the updates of the section begin, so no read of AX_Flurstueck
        // stays open while the same table is written.
        lesenSt.Zurücksetzen();
        // The end shows only as an empty section: with 2000 parcels a third query is made and
        // finds nothing.
        if (zeilen.empty())
            break;
        letzte = zeilen.back().first;
        Transaktion t(db);
        for (auto& zeile : zeilen) {
            // Named references, not a structured binding: the lambda below uses both, which
            // clang 14 (the fuzz build's compiler) cannot capture from a binding.
            const auto& rowid = zeile.first;
            auto& w = zeile.second;
            const QString fkz = w[gelesen::flurstueckskennzeichen];
            LaufMarken().fkz = fkz;
            // An entry without a value means "leave as it was", and the binding below then writes
            // back the text that was read. An entry holding an empty string clears the column. The
            // two must be kept apart, or parcels without a usable factor would lose their lists.
            std::array<std::optional<QString>, geschrieben::Anzahl> neu;
            neu[geschrieben::AlkisNAFlaechenDifferenz] = QString();
            neu[geschrieben::AlkisBSFlaechenDifferenz] = QString();
            const double fläche = Val(w[gelesen::AlkisFlaeche]);
            const double amtlich = Val(w[gelesen::amtlicheFlaeche]);
            // Without a usable factor the parts stay as computed.
            const bool faktorDa = fläche != 0 && amtlich != 0;
            // With an official area of 1020 and a computed one of 1000 the factor is 1.02, and a
            // part of 500.0 becomes 510.0. The 1.0 is a neutral value; the scaling is skipped
            // altogether when `faktorDa` is false.
            const double faktor = faktorDa ? amtlich / fläche : 1.0;

            if (!TrimZeichen(w[gelesen::AlkisNaFlaeche], QStringLiteral(" ")).isEmpty()) {
                f.LstProtokoll << Uhrzeit() + QStringLiteral(", NA-Fläche FKZ: ") + fkz;
                if (!faktorDa)
                    Fehler(11, QStringLiteral("Division durch Null"));
                // Compared are the unscaled parts in AlkisOriNaFlaeche with the computed area, so
                // the value shows how well the intersection covered the parcel: 1000 less 600.0
                // and 399.5 leaves 0.5. It needs no factor and is written even when there is none.
                neu[geschrieben::AlkisNAFlaechenDifferenz] =
                    ZahlFormat(fläche - SummeListe(w[gelesen::AlkisOriNaFlaeche], QStringLiteral(";")),
                               QStringLiteral("0000000.00"));
                if (faktorDa) {
                    const QStringList flächen = Einträge(w[gelesen::AlkisNaFlaeche]);
                    const QStringList arten = Einträge(w[gelesen::AlkisNA]);
                    // The lists are matched by position. Surplus class entries are dropped,
                    // because the new list is built per area. With too few, neither list is
                    // touched, so areas and classes cannot get out of step.
                    if (arten.size() < flächen.size()) {
                        Fehler(9, QStringLiteral("Index außerhalb des gültigen Bereichs"));
                    } else {
                        QStringList nf, na;
                        for (qsizetype k = 0; k < flächen.size(); ++k) {
                            // Rounded to one decimal and then written with two: 333.3 at a factor
                            // of 1.02 is 339.966, stored as 340.00. Both columns take the same
                            // rounded value, so they agree.
                            const double a = RundenGerade(Val(flächen[k]) * faktor, 1);
                            nf << ZahlFormat(a, QStringLiteral("0000000.00"));
                            // Only the class name is kept from the old entry. The area behind it
                            // is replaced: "Ackerland 0000500.00" becomes "Ackerland 0000510.00"
                            // at a factor of 1.02.
                            na << ErstesWort(arten[k]) + QLatin1Char(' ') + ZahlFormat(a, QStringLiteral("0000000.00"));
                        }
                        neu[geschrieben::AlkisNaFlaeche] = nf.join(QStringLiteral("; "));
                        neu[geschrieben::AlkisNA] = na.join(QStringLiteral("; "));
                    }
                    // Computed less official area, in square metres and as a percentage of the
                    // official one: for 1000 and 1020 that is -20 and about -2.0 %. The division
                    // by `amtlich` is the reason this stands inside the branch with a factor.
                    neu[geschrieben::AlkisAmtlichFlaechenDifferenz] =
                        ZahlFormat(fläche - amtlich, QStringLiteral("00000")) + QStringLiteral("m² --> ") +
                        ZahlFormat(fläche * 100.0 / amtlich - 100.0, QStringLiteral("0.0")) + QStringLiteral("%");
                } else {
                    neu[geschrieben::AlkisAmtlichFlaechenDifferenz] = OhneVerteilung;
                }
            } else {
                // Without a part the lists are emptied explicitly; left unset, they would get
                // their old texts back.
                neu[geschrieben::AlkisNaFlaeche] = QString();
                neu[geschrieben::AlkisNA] = QString();
                neu[geschrieben::AlkisNAFlaechenDifferenz] = OhneVerteilung;
                neu[geschrieben::AlkisAmtlichFlaechenDifferenz] = OhneVerteilung;
            }

            if (!TrimZeichen(w[gelesen::BS_Bodenschaetzung], QStringLiteral(" ")).isEmpty()) {
                f.LstProtokoll << Uhrzeit() + QStringLiteral(", BS-Fläche FKZ: ") + fkz;
                if (!faktorDa)
                    Fehler(11, QStringLiteral("Division durch Null"));
                const QString bsFläche = w[gelesen::BS_Flaeche];
                // The list is kept as read, before BS_Flaeche gets the scaled values. It is
                // written even without a factor, when BS_Flaeche itself stays unchanged.
                neu[geschrieben::BS_OriFlaeche] = bsFläche;
                neu[geschrieben::AlkisBSFlaechenDifferenz] =
                    ZahlFormat(fläche - SummeListe(bsFläche, QStringLiteral(";")), QStringLiteral("0000000.00"));
                if (faktorDa) {
                    const QStringList flächen = Einträge(bsFläche);
                    const QStringList arten = Einträge(w[gelesen::BS_Bodenschaetzung]);
                    const QStringList emz = Einträge(w[gelesen::BS_Ertragsmesszahl]);
                    // Here two lists run beside the areas, and either one being too short leaves
                    // all three as they were. The totals below are still scaled.
                    if (arten.size() < flächen.size() || emz.size() < flächen.size()) {
                        Fehler(9, QStringLiteral("Index außerhalb des gültigen Bereichs"));
                    } else {
                        QStringList nf, na, ne;
                        for (qsizetype k = 0; k < flächen.size(); ++k) {
                            // Unlike the parts above, this value is not cut to one decimal first.
                            // BS_Flaeche takes it rounded to two decimals as a plain number,
                            // BS_Bodenschaetzung as padded text with two decimals.
                            const double v = Val(flächen[k]) * faktor;
                            nf << ZahlText(RundenGerade(v, 2));
                            na << ErstesWort(arten[k]) + QLatin1Char(' ') + ZahlFormat(v, QStringLiteral("0000000.00"));
                            // The yield number of a part is proportional to its area, so it takes
                            // the same factor.
                            ne << ZahlText(RundenGerade(Val(emz[k]) * faktor, 2));
                        }
                        neu[geschrieben::BS_Flaeche] = nf.join(QStringLiteral("; "));
                        neu[geschrieben::BS_Bodenschaetzung] = na.join(QStringLiteral("; "));
                        neu[geschrieben::BS_Ertragsmesszahl] = ne.join(QStringLiteral("; "));
                    }
                    // The totals are scaled from the stored totals, not added up again from the
                    // rounded parts, and may differ in the last digit. Two parts of 10.22 at 1.02
                    // give 10.42 each, together 20.84, while the total 20.44 gives 20.85.
                    neu[geschrieben::BS_GesamtFlaeche] =
                        ZahlText(RundenGerade(Val(w[gelesen::BS_GesamtFlaeche]) * faktor, 2));
                    neu[geschrieben::BS_GesamtErtragsmesszahl] =
                        ZahlText(RundenGerade(Val(w[gelesen::BS_GesamtErtragsmesszahl]) * faktor, 2));
                }
            } else {
                neu[geschrieben::BS_Flaeche] = QString();
                neu[geschrieben::BS_Bodenschaetzung] = QString();
                neu[geschrieben::BS_GesamtFlaeche] = QString();
                neu[geschrieben::BS_OriFlaeche] = QString();
                neu[geschrieben::AlkisBSFlaechenDifferenz] = OhneVerteilung;
            }

            // Each parcel is stored under its own guard, so a failed update does not keep the
            // remaining parcels of the section from being handled.
            Versuch([&] {
                st.Zurücksetzen();
                for (std::size_t s = 0; s < neu.size(); ++s) {
                    if (parameter[s] < 0)
                        continue;
                    // The UPDATE names every existing column of `schreiben`, so each one needs a
                    // value. A column without a new value gets back the text read at the start of
                    // the section, or an empty one if it is not among those read.
                    const QString alt = auchGelesen[s] >= 0 ? w[static_cast<std::size_t>(auchGelesen[s])] : QString();
                    st.Binden(parameter[s] + 1, neu[s] ? *neu[s] : alt);
                }
                st.Binden(static_cast<int>(spaltenSchreiben.size() + 1), rowid);
                st.Ausführen();
            });
            Balken1(++i);
        }
        t.Bestätigen();
    }
}
