// The sheet and municipality steps of the reorganisation run on the sample with one of its
// references doubled in the working database before the run: a booking place on two sheets,
// and two municipalities with the same key.
#include "support/pfade.h"
#include "zusammenstellung_fixture.h"

#define EXPECT_EQ_T(a, b) EXPECT_EQ(T(a), T(b))

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// A booking place on two sheets keeps both in its sheet link, and each of its rows notes the
// multiple booking, finds neither sheet nor district, and counts once in each of the three
// counters.
TEST_F(Zusammenstellung, MehrfachbuchungWirdProtokolliertUndGezählt)
{
    Importieren(NasSample());
    ALKISDatenbank = Datenbank::Öffnen(nas.ergebnis.datenbankPfad);
    ALKISDatenbank.Ausführen(QStringLiteral("INSERT INTO \"AX_Buchungsstelle_istBestandteilVon#AX_Buchungsblatt\" "
                                            "(\"id\", \"AX_Buchungsblatt\") VALUES (?, ?)"),
                             {::Wert(S("DEBBAL0000000S01")), ::Wert(S("DEBBAL0000000B02"))});
    ALKISDatenbank.Schließen();
    Kompilieren();

    EXPECT_EQ_T(Spalte(QStringLiteral("SELECT \"id_AX_Buchungsstelle\" || '|' || \"id_AX_Buchungsblatt\" || '|' || "
                                      "Nz(\"Grundbuchblatt\", '<null>') FROM \"Alkis\" WHERE \"id_AX_Buchungsblatt\" LIKE '%}%'")),
                QStringList({S("DEBBAL0000000S01|DEBBAL0000000B01}DEBBAL0000000B02|<null>")}));
    const QStringList prot = ProtokollZeilen();
    const qsizetype schritt1 = prot.indexOf(S(", id_AX_Buchungsblatt, Index: DEBBAL0000000S01 Mehrfachbuchung..."));
    ASSERT_GE(schritt1, 0) << T(prot);
    EXPECT_EQ_T(prot.mid(schritt1, 3),
                QStringList({S(", id_AX_Buchungsblatt, Index: DEBBAL0000000S01 Mehrfachbuchung..."),
                             S(", AX_Buchungsblatt, Index: DEBBAL0000000B01}DEBBAL0000000B02 ohne Bezug..."),
                             S(", AX_Buchungsblattbezirk, Index:  ohne Bezug...")}));
    EXPECT_EQ(prot.count(S(", id_AX_Buchungsblatt, Index: DEBBAL0000000S01 Mehrfachbuchung...")), 1);
    const QStringList bericht = LogZeilen().filter(QStringLiteral(", Hinweis: 1 "));
    for (const char* z : {", Hinweis: 1 \"id_AX_Buchungsblatt\" ohne Bezug...", ", Hinweis: 1 \"AX_Buchungsblatt\"  ohne Bezug...",
                          ", Hinweis: 1 \"AX_Buchungsblattbezirk\"  ohne Bezug..."})
        EXPECT_TRUE(bericht.contains(S(z))) << z << "\n" << T(LogZeilen());
}

// Two municipalities with one key: every row takes the first the index delivers (the one of
// the file), notes "mehrere Schlüssel..." with its key, and counts as no missing municipality.
TEST_F(Zusammenstellung, ZweiGemeindenMitEinemSchlüsselGebenDieErste)
{
    Importieren(NasSample());
    ALKISDatenbank = Datenbank::Öffnen(nas.ergebnis.datenbankPfad);
    ALKISDatenbank.Ausführen(QStringLiteral(
        "INSERT INTO \"AX_Gemeinde\" (\"id\", \"schluesselGesamt\", \"bezeichnung\", \"gemeindekennzeichen\") "
        "SELECT 'DEBBAL000000GZ99', \"schluesselGesamt\", 'Zweitstadt', \"gemeindekennzeichen\" FROM \"AX_Gemeinde\""));
    ALKISDatenbank.Schließen();
    // The municipality's columns of the reorganisation's rows, kept by a line before the script.
    QFile geliefert(Quellordner("/config/ALKIS_Zuordnung.dat"));
    ASSERT_TRUE(geliefert.open(QIODevice::ReadOnly));
    SkriptErsetzen("SQL CREATE TABLE \"gemeinden\" AS SELECT \"id\", \"id_AX_Gemeinde\", \"bezeichnung_AX_Gemeinde\", "
                   "\"gemeindekennzeichen_AX_Gemeinde\" FROM \"Alkis\"\r\n" +
                   geliefert.readAll());
    Kompilieren();

    EXPECT_EQ_T(Spalte(QStringLiteral("SELECT DISTINCT \"id\" || '|' || \"id_AX_Gemeinde\" || '|' || \"bezeichnung_AX_Gemeinde\" || '|' || "
                                      "\"gemeindekennzeichen_AX_Gemeinde\" FROM \"gemeinden\" ORDER BY \"id\"")),
                QStringList({S("DEBBAL0000000F01|DEBBAL0000000003|Musterstadt [Stadt]|12 0 60 020"),
                             S("DEBBAL0000000F02|DEBBAL0000000003|Musterstadt [Stadt]|12 0 60 020"),
                             S("DEBBAL0000000F03|DEBBAL0000000003|Musterstadt [Stadt]|12 0 60 020")}));
    // One line for each of the three parcels (their owners' rows come later), and no other.
    const QStringList prot = ProtokollZeilen();
    EXPECT_EQ_T(prot.filter(QStringLiteral(", AX_Gemeinde,")),
                QStringList(3, S(", AX_Gemeinde, Index: 12 0 60 020 mehrere Schlüssel...")));
    EXPECT_TRUE(LogZeilen().filter(QStringLiteral("\"AX_Gemeinde\"")).isEmpty()) << T(LogZeilen());
}
