// The ordering stage's own machinery: rows read into memory and sorted there exactly as
// the database sorts them, their values read as the program reads them, and the stage
// over enough rows to be worked on side by side, reporting in row and step order.
#include "common/global.h"
#include "nasimport/nasstatus.h"
#include "nasimport/ordnen_tabelle.h"
#include "nasimport/zusammenstellung.h"
#include "nasimport/zusammenstellung_intern.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

using zusammenstellung::Feld;
using zusammenstellung::OrdnungsTabelle;

namespace {

class OrdnenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = Datenbank::Erstellen(dir.path() + QStringLiteral("/t.sqlite"));
    }
    void TearDown() override { db.Schließen(); }

    std::vector<std::int64_t> Reihenfolge(const OrdnungsTabelle& t)
    {
        std::vector<std::int64_t> r;
        for (std::uint32_t z : t.Ordnung())
            r.push_back(t.RowId(z));
        return r;
    }
    std::vector<std::int64_t> ReihenfolgeDerDatenbank(const QString& sql)
    {
        std::vector<std::int64_t> r;
        Anweisung a = db.Vorbereiten(sql);
        while (a.Schritt())
            r.push_back(a.Ganzzahl(0));
        return r;
    }

    Testordner dir;
    Datenbank db;
};

// Keys that sort differently case-blind and by bytes, Null against the empty text, texts
// that begin one another, non-ASCII letters, and long common beginnings; enough rows for
// the sort to run in parts. The order must be the database's, ties by rowid.
TEST_F(OrdnenTest, SortiertWieDieDatenbank)
{
    db.Ausführen(QStringLiteral("CREATE TABLE t (a VARCHAR(255) COLLATE NOCASE, b VARCHAR(255) COLLATE NOCASE, c TEXT, w TEXT)"));
    const std::vector<QString> texte = {
        QString(), U(""), U("a"), U("A"), U("ab"), U("AB"), U("ab "), U("a b"), U("äb"), U("Äb"), U("ß"), U("z"), U("Z"),
        U("_"), U("["), U("`"), U("0"), U("00"), U("12345678901234567890x"), U("12345678901234567890X"),
        U("12345678901234567890"), U("12345678901234567890xy"), U("1234567890123456789a"), U("\u00ff"), U("\u20ac"),
    };
    std::mt19937 zufall(7);
    auto wahl = [&] { return texte[zufall() % texte.size()]; };
    Transaktion tr(db);
    Anweisung ein = db.Vorbereiten(QStringLiteral("INSERT INTO t VALUES (?1, ?2, ?3, 'w')"));
    for (int i = 0; i < 12000; ++i) {
        for (int s = 1; s <= 3; ++s) {
            const QString t = wahl();
            if (t.isNull())
                ein.BindenNull(s);
            else
                ein.Binden(s, t);
        }
        ein.Ausführen();
    }
    ein = Anweisung();
    tr.Bestätigen();
    db.Ausführen(QStringLiteral("DELETE FROM t WHERE rowid % 7 = 3"));

    OrdnungsTabelle t;
    t.Lesen(db, QStringLiteral("t"), {U("a"), U("b"), U("c")}, {U("w")});
    EXPECT_TRUE(t.EigeneSortierung());
    EXPECT_EQ(Reihenfolge(t), ReihenfolgeDerDatenbank(QStringLiteral("SELECT rowid FROM t ORDER BY a, b, c, rowid")));
}

// Numbers among the keys sort before texts in the database: that order is taken from it.
TEST_F(OrdnenTest, ZahlenAlsSchluesselOrdnetDieDatenbank)
{
    db.Ausführen(QStringLiteral("CREATE TABLE t (a, w TEXT);"
                                "INSERT INTO t VALUES ('b', ''), (2, ''), (NULL, ''), ('A', ''), (10, ''), (2.5, ''), ('a', ''), (x'00', '')"));
    OrdnungsTabelle t;
    t.Lesen(db, QStringLiteral("t"), {U("a")}, {U("w")});
    EXPECT_FALSE(t.EigeneSortierung());
    EXPECT_EQ(Reihenfolge(t), ReihenfolgeDerDatenbank(QStringLiteral("SELECT rowid FROM t ORDER BY a, rowid")));
}

// Every kind of stored value reads as the database layer's Wert::Text gives it; a value
// only wanted where another column is blank reads as Null elsewhere.
TEST_F(OrdnenTest, WerteWieDasProgrammSieLiest)
{
    db.Ausführen(QStringLiteral(
        "CREATE TABLE t (k TEXT, v, p TEXT, r TEXT);"
        "INSERT INTO t VALUES ('1', 42, '', 'r1'), ('2', 2.5, '  ', 'r2'), ('3', 1e20, NULL, 'r3'), ('4', -7, 'x', 'r4'),"
        "('5', CAST(x'c328' AS TEXT), ' x ', 'r5'), ('6', x'00ff41', '', NULL), ('7', NULL, '', ''), ('8', '', 1, 'r8'),"
        "('9', 'Grüße', 2.5, 'r9'), ('10', CAST(x'410042' AS TEXT), '', 'r10')"));
    OrdnungsTabelle t;
    t.Lesen(db, QStringLiteral("t"), {U("k")}, {U("v"), U("p"), U("r")}, 2, 1);
    ASSERT_EQ(t.Zeilen(), 10u);
    Anweisung a = db.Vorbereiten(QStringLiteral("SELECT v, p, r FROM t ORDER BY rowid"));
    for (size_t z = 0; z < 10; ++z) {
        ASSERT_TRUE(a.Schritt());
        Feld f[3];
        t.Werte(z, f);
        for (int s = 0; s < 2; ++s) {
            const Wert w = a.Spalte(s);
            EXPECT_EQ(f[s].null, w.IstNull()) << z << "/" << s;
            EXPECT_EQ(QByteArray(f[s].text.data(), static_cast<qsizetype>(f[s].text.size())), w.Text().toUtf8()) << z << "/" << s;
        }
        const QString p = a.Spalte(1).Text();
        const bool gewollt = QString(p).remove(QLatin1Char(' ')).isEmpty();
        EXPECT_EQ(f[2].null, !gewollt || a.Spalte(2).IstNull()) << z;
        if (gewollt) {
            EXPECT_EQ(QString::fromUtf8(f[2].text.data(), static_cast<qsizetype>(f[2].text.size())), a.Spalte(2).Text()) << z;
        }
    }
}

// A large table is read in ranges side by side over connections of their own; inside a
// transaction that has written (whose rows only this connection sees) it is read in one
// pass. Both must give the same rows, values and order, also when the rowids have gaps and
// when a number among the keys (in one range only) leaves the order to the database.
TEST_F(OrdnenTest, LesenInTeilenWieInEinemDurchgang)
{
    db.Ausführen(QStringLiteral("CREATE TABLE t (a VARCHAR(255) COLLATE NOCASE, b, v, p TEXT, r TEXT)"));
    const std::vector<Wert> werte = {Wert(), Wert(U("")), Wert(U("x")), Wert(U("Grüße")), Wert(U("  ")), Wert(qint64(42)),
                                     Wert(2.5), Wert::Binär(QByteArray("\x00\xff" "A", 3)), Wert(U("ABC")), Wert(U("abc"))};
    std::mt19937 zufall(11);
    {
        Transaktion tr(db);
        Anweisung ein = db.Vorbereiten(QStringLiteral("INSERT INTO t VALUES (?1, ?2, ?3, ?4, ?5)"));
        for (int i = 0; i < 20000; ++i) {
            for (int s = 1; s <= 5; ++s) {
                Wert w = werte[zufall() % werte.size()];
                if (s <= 2 && !w.IstNull())
                    w = Wert(w.Text().remove(QChar(0)));   // text keys, so that the rows are sorted in memory
                ein.Binden(s, w);
            }
            ein.Ausführen();
        }
        ein = Anweisung();
        tr.Bestätigen();
    }
    db.Ausführen(QStringLiteral("DELETE FROM t WHERE rowid % 5 = 2 OR rowid BETWEEN 7000 AND 9000"));

    auto lesen = [&](OrdnungsTabelle& t, bool inTransaktion) {
        if (!inTransaktion) {
            t.Lesen(db, QStringLiteral("t"), {U("a"), U("b")}, {U("v"), U("p"), U("r")}, 2, 1);
            return;
        }
        Transaktion tr(db);
        db.Ausführen(QStringLiteral("CREATE TABLE schreiben (x)"));
        t.Lesen(db, QStringLiteral("t"), {U("a"), U("b")}, {U("v"), U("p"), U("r")}, 2, 1);
    };
    auto gleich = [&](const OrdnungsTabelle& x, const OrdnungsTabelle& y) {
        ASSERT_EQ(x.Zeilen(), y.Zeilen());
        EXPECT_EQ(x.EigeneSortierung(), y.EigeneSortierung());
        EXPECT_EQ(x.Ordnung(), y.Ordnung());
        for (size_t z = 0; z < x.Zeilen(); ++z) {
            ASSERT_EQ(x.RowId(z), y.RowId(z)) << z;
            Feld fx[3], fy[3];
            x.Werte(z, fx);
            y.Werte(z, fy);
            for (int s = 0; s < 3; ++s) {
                EXPECT_EQ(fx[s].null, fy[s].null) << z << "/" << s;
                EXPECT_EQ(fx[s].text, fy[s].text) << z << "/" << s;
            }
        }
    };
    for (bool zahl : {false, true}) {
        SCOPED_TRACE(zahl ? "number key" : "text keys");
        if (zahl)
            db.Ausführen(QStringLiteral("UPDATE t SET b = 5 WHERE rowid = (SELECT max(rowid) FROM t)"));
        OrdnungsTabelle teile, eins;
        lesen(teile, false);
        lesen(eins, true);
        EXPECT_EQ(teile.EigeneSortierung(), !zahl);
        gleich(teile, eins);
        EXPECT_EQ(Reihenfolge(teile), ReihenfolgeDerDatenbank(QStringLiteral("SELECT rowid FROM t ORDER BY a, b, rowid")));
    }
}

// The joined sort key of several texts compares as the texts one after the other do in a
// case-blind column: Null first, a text before its continuations, ASCII letters folded,
// and the characters 0 and 1 (escaped in the key) in their place.
TEST(Sortierschluessel, VergleichtWieDieTexteNacheinander)
{
    const std::vector<std::optional<QString>> texte = {
        std::nullopt, U(""), U("a"), U("A"), U("ab"), U("a b"), U("Ab"), U("b"), U("ä"), U("Ä"), U("_"), U("["),
        QString(QChar(0)), QString(QChar(1)), U("a") + QChar(0), U("a") + QChar(1), U("a") + QChar(2), QString(QChar(2)),
        U("\u20ac"), QString::fromUcs4(U"\U0001F600"), U("\uffff"),
    };
    auto einzeln = [](const std::optional<QString>& x, const std::optional<QString>& y) {
        if (!x || !y)
            return (x ? 1 : 0) - (y ? 1 : 0);
        const int c = zusammenstellung::Falten(*x).compare(zusammenstellung::Falten(*y));
        return (c > 0) - (c < 0);
    };
    for (const auto& a1 : texte)
        for (const auto& a2 : {texte[0], texte[2], texte[12], texte[14]})
            for (const auto& b1 : texte)
                for (const auto& b2 : {texte[1], texte[3], texte[13], texte[15]}) {
                    std::u16string ka, kb;
                    zusammenstellung::SortierschlüsselAnhängen(a1, ka);
                    zusammenstellung::SortierschlüsselAnhängen(a2, ka);
                    zusammenstellung::SortierschlüsselAnhängen(b1, kb);
                    zusammenstellung::SortierschlüsselAnhängen(b2, kb);
                    int erwartet = einzeln(a1, b1);
                    if (erwartet == 0)
                        erwartet = einzeln(a2, b2);
                    const int c = ka.compare(kb);
                    ASSERT_EQ((c > 0) - (c < 0), erwartet)
                        << (a1 ? a1->toStdString() : "null") << "|" << (a2 ? a2->toStdString() : "null") << " vs "
                        << (b1 ? b1->toStdString() : "null") << "|" << (b2 ? b2->toStdString() : "null");
                }
}

// The stage over 9000 rows stored against their order, so that they are worked on in
// parts side by side: numbers and owner positions run over the parts' borders, and the
// errors of the steps (rings that are no coordinates) and the lookup's own message (a
// missing district and authority tables, first asked for at row 1500) come in row and step order.
class OrdnenStufe : public OrdnenTest
{
protected:
    void SetUp() override
    {
        OrdnenTest::SetUp();
        altProgramm = ProgrammOrdner;
        ProgrammOrdner = dir.path();
        ZusammenstellungFenster() = ALKISZusammenstellungFenster();
        ProtokollDatei = dir.path() + QStringLiteral("/t.prn");
        EPSGAuswahl.clear();
        Antragsnummer = QStringLiteral("A-1");
        DAOProtokollSetzen([](const QString& zeile) { ZusammenstellungFenster().logZeilen << zeile; },
                           [](const QString& text) { return ZusammenstellungFenster().txtALKISErr().contains(text); });
    }
    void TearDown() override
    {
        DAOProtokollSetzen({});
        ProgrammOrdner = altProgramm;
        ProtokollDatei.clear();
        Antragsnummer.clear();
        OrdnenTest::TearDown();
    }
    QString altProgramm;
};

TEST_F(OrdnenStufe, TeileBerichtenInZeilenUndSchrittfolge)
{
    const char* spalten[] = {
        "Flurstückskennzeichen", "Grundbuchblatt", "BVNR", "Buchungsart", "Namensnummer", "IDlfd_Nr",
        "Eigentümerposition", "Geburtsdatum", "Nutzung_tatsächlich", "Nutzungsart", "Flächendifferenz", "Bodenart",
        "Angaben_Klassifizierung", "Gemeindeschlüssel", "Landkreis", "Dienststelle", "buchungsblattbezirk", "Amtsgericht",
        "Land", "Flurstück", "FKZ-Original", "Fläche", "Name", "Nachname_sonstiges", "Vorname_sonstiges", "Namenszusatz",
        "Strassenname", "Hausnummer", "Straße", "AntragsNr", "PLZ", "Ort", "Anteil_Grundstück",
        "Anteil_Buchungsstelle_Zähler", "Anteil_Buchungsstelle_Nenner", "Anteil_Sondereigentum", "sonstigesBOV",
        "Rechtswert", "Hochwert", "UmringFlurstück", "EPSG", "MKZ"};
    QStringList decl;
    for (const char* s : spalten)
        decl << Bezeichner(U(s)) + QStringLiteral(" VARCHAR(255) COLLATE NOCASE");
    db.Ausführen(QStringLiteral("CREATE TABLE \"Alkis\" (%1)").arg(decl.join(QLatin1String(", "))));
    // Row i of the order (1-based) has rowid 9001 - i; two rows per parcel; the rings of
    // rows 1, 1000, 1200, 1500, 2000, ..., 9000 are no coordinates.
    db.Ausführen(U(
        "WITH RECURSIVE z(r) AS (SELECT 1 UNION ALL SELECT r + 1 FROM z WHERE r < 9000) "
        "INSERT INTO \"Alkis\" (rowid, \"Flurstückskennzeichen\", \"Grundbuchblatt\", \"Namensnummer\", \"Gemeindeschlüssel\", "
        "\"Landkreis\", \"Name\", \"Rechtswert\", \"UmringFlurstück\", \"EPSG\") "
        "SELECT r, '123456001' || printf('%05d', (9002 - r) / 2) || '000000', '00001', printf('%04d', 2 - (9001 - r) % 2), "
        "CASE WHEN 9001 - r >= 1500 THEN '12060020' END, 'alt', 'N' || r, '', "
        "CASE WHEN (9001 - r) % 1000 = 0 OR 9001 - r IN (1, 1200, 1500) THEN 'x y' ELSE '0 0 10 20' END, '25833_33' FROM z"));
    db.Ausführen(U("CREATE TABLE \"AX_Bundesland\" (\"schluessel\" TEXT, \"bezeichnung\" TEXT);"
                   "INSERT INTO \"AX_Bundesland\" VALUES ('12', 'Brandenburg')"));

    ASSERT_TRUE(zusammenstellung::DatenOrdnen(db));

    EXPECT_EQ(db.Einzelwert(U("SELECT count(*) FROM \"Alkis\" WHERE \"IDlfd_Nr\" <> printf('%04d', 9001 - rowid) OR "
                              "\"Eigentümerposition\" <> printf('%04d', 2 - (9001 - rowid) % 2) OR \"Land\" IS NOT "
                              "(CASE WHEN 9001 - rowid >= 1500 THEN 'Brandenburg' END) OR \"Landkreis\" IS NOT "
                              "(CASE WHEN 9001 - rowid >= 1500 THEN '' ELSE 'alt' END) OR "
                              "\"AntragsNr\" <> 'A-1' OR \"Nachname_sonstiges\" <> 'N' || rowid")).Ganzzahl(),
              0);
    EXPECT_EQ(db.Einzelwert(U("SELECT group_concat(r || ':' || \"Rechtswert\" || '/' || ifnull(\"Hochwert\", '-'), ' ') FROM "
                              "(SELECT rowid AS r, * FROM \"Alkis\" WHERE rowid IN (9000, 8999, 8001, 8000) ORDER BY rowid)")).Text(),
              U("8000:5/10 8001:/- 8999:5/10 9000:/-"));

    std::vector<int> fehlerZeilen = {1, 1000, 1200, 1500};
    for (int r = 2000; r <= 9000; r += 1000)
        fehlerZeilen.push_back(r);
    auto fkz = [](int zeile) {
        return U("123456001") + QStringLiteral("%1").arg((zeile + 1) / 2, 5, 10, QLatin1Char('0')) + U("000000");
    };
    const QString ringFehler = U(", ERR: 5 Fehler: [Koordinatenwert ist keine Zahl: \"x\"]");
    QStringList log = {U(", Daten ordnen...")};
    QStringList protokoll = {U(", Daten ordnen...")};
    for (int z : fehlerZeilen) {
        if (z == 1500)
            log << U(", ERR: 3078 Die Tabelle 'AX_KreisRegion' wurde nicht gefunden., Tabelle: AX_KreisRegion, Index: schluessel...")
                << U(", ERR: 3078 Die Tabelle 'AX_Dienststelle' wurde nicht gefunden., Tabelle: AX_Dienststelle, Index: "
                     "schluesselGesamt...");
        log << ringFehler + U(", Rechts-Hochwert, ALKIS-Zusammenstellung...");
        protokoll << ringFehler + U(", Hinweis: Rechts-Hochwert, FKZ: ") + fkz(z) + U(", Zeile: ") + QString::number(z) +
                         U("; ALKIS-Zusammenstellung...");
    }
    QStringList logIst;
    for (const QString& z : ZusammenstellungFenster().logZeilen)
        logIst << z.mid(8).chopped(2);
    EXPECT_EQ(logIst.join(U("\n")).toStdString(), log.join(U("\n")).toStdString());

    const QStringList datei = QString::fromLatin1(Bytes(ProtokollDatei)).split(U("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(datei.size(), protokoll.size() + 9000);
    QStringList protokollIst;
    for (qsizetype k = 0; k < protokoll.size(); ++k)
        protokollIst << datei[k].mid(19);
    EXPECT_EQ(protokollIst.join(U("\n")).toStdString(), protokoll.join(U("\n")).toStdString());
    EXPECT_EQ(datei[protokoll.size()].mid(8), U(", Zeile ALKIS: 00001,FKZ: ") + fkz(1));
    EXPECT_EQ(datei.last().mid(8), U(", Zeile ALKIS: 09000,FKZ: ") + fkz(9000));
    const auto& m = zusammenstellung::LaufMarken();
    EXPECT_EQ(m.zähler, 9000);
    EXPECT_EQ(m.fkz, fkz(9000));
}

}  // namespace
