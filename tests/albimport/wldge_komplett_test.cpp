// The complete WLDGE import: the temporary database (kept by the test switch and read with
// the sqlite3 shell), the key resolution, the join into the grid, the agreement with the
// quick read, the faults that end it, and that no temporary file stays behind.
#include "albimport/alb_einlesen.h"
#include "albimport/wldge_komplett.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "common/zahl.h"
#include "mainwindow/hauptzustand.h"
#include "support/frist.h"
#include "support/testhilfe.h"
#include "sqlite_shell.h"
#include "zeilen_finden.h"
#include "support/pfade.h"
#include "support/testordner.h"
#include "support/wachstum.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>


namespace {

QString Datei(const char* name) { return Testdaten("/albimport/") + QString::fromUtf8(name); }

// The pieces of the parcels of the growth tests: piece i (from 1) of parcel k, its lines.
using Stück = std::function<QList<QByteArray>(int k, int i)>;
// A field of those parcels: its text on a parcel of n pieces.
struct StückFeld
{
    const char* name;
    const char* klein;                   // its text on a parcel of a few pieces
    std::function<QString(int)> text;    // on a parcel of n pieces
};

class WLDGEKomplett : public ::testing::Test
{
protected:
    Testordner arbeit;
    QMap<int, QString> panel;
    Datenart art = Datenart::ALKIS;
    QStringList gemFlur;
    std::vector<std::pair<QString, QString>> nutzungen;
    AlbUmgebung u;

    void SetUp() override
    {
        Dienst().einträge.clear();
        ALBKomplett = 1;
        ALBNameVornameUmdrehenWert = 0;
        ALBNutzungTatsächlich = 0;
        EigentümerJeFlurstückWert = false;
        WLDGETempDatenbankBehalten = false;
        tempArbeitsverzeichnis = arbeit.path() + QLatin1Char('/');
        u.status = [this](int p, const QString& t) { panel[p] = t; };
        u.datenart = [this](Datenart a) { art = a; };
        u.gemFlurEinträge = [this](const QStringList& l) { gemFlur = l; };
        u.nutzungsNamen = [this](const auto& n) { nutzungen = n; };
    }
    void TearDown() override
    {
        WLDGETempDatenbankBehalten = false;
        ALBKomplett = 0;
        tempArbeitsverzeichnis.clear();
    }
    void StückWachstum(const std::string& was, int klein, int stück, const Stück& teil,
                       const std::vector<StückFeld>& felder);
    // The files the import left in the working directory.
    QStringList Übrig() const { return QDir(arbeit.path()).entryList(QDir::Files | QDir::Hidden); }

    // A copy of the format-32 fixture with line `nach` (0-based) followed by `neu`, or
    // line `ersetzen` replaced by it.
    QString Abwandlung(const char* name, int ersetzen, const QByteArray& neu, bool einfügen = false)
    {
        QList<QByteArray> zeilen = Bytes(Datei("format32.wldge")).split('\n');
        for (QByteArray& z : zeilen)
            z.chop(z.endsWith('\r') ? 1 : 0);
        if (einfügen)
            zeilen.insert(ersetzen, neu);
        else
            zeilen[ersetzen] = neu;
        const QString pfad = arbeit.path() + QStringLiteral("/../") + QFileInfo(arbeit.path()).fileName() +
                             QStringLiteral("_") + QString::fromUtf8(name);
        Anlegen(pfad, zeilen.join("\r\n"));
        dateien << pfad;
        return pfad;
    }
    QStringList dateien;
    ~WLDGEKomplett() override
    {
        for (const QString& d : dateien)
            QFile::remove(d);
    }
};

// The grid row of a parcel ("00012/000") and owner name part, 0 when none.
int Zeile(const DataGrid& g, const char* flurstück, const char* name)
{
    for (int r = 1; r <= g.ZeilenAnzahl(); ++r)
        if (g.Zelle(r, QStringLiteral("Flurstück")) == U(flurstück) && g.Zelle(r, QStringLiteral("Name")).contains(U(name)))
            return r;
    return 0;
}

}  // namespace

TEST_F(WLDGEKomplett, Format32InsGridMitAufgelöstenSchlüsseln)
{
    DataGrid grid;
    const QByteArray vorher = Bytes(Datei("format32.wldge"));
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format32.wldge"), grid, u));
    EXPECT_EQ(Bytes(Datei("format32.wldge")), vorher);
    // Parcel 1 on two sheets (3 + 1 owners), parcel 2 on the first (3); parcel 3's sheet has
    // no owners and parcel 4 is not booked: neither gives a row.
    ASSERT_EQ(grid.ZeilenAnzahl(), 7);
    ASSERT_EQ(grid.SpaltenAnzahl(), 69 + 25 + 1);
    EXPECT_EQ(grid.SpaltenSchlüssel(35), U("IDKeyFlst"));
    EXPECT_EQ(grid.SpaltenSchlüssel(70), U("Land_aus_Bestandsdaten"));
    EXPECT_EQ(grid.SpaltenSchlüssel(93), U("IDKeyGb_aus_Bestandsdaten"));
    EXPECT_EQ(grid.SpaltenSchlüssel(95), U("checkdruck"));
    EXPECT_EQ(art, Datenart::WLDGEVollständig);
    EXPECT_EQ(panel[3], U("Datenbank wurde erstellt   "));
    EXPECT_EQ(panel[4], U("ALB-Zeilen: 7, Flurstücke: 4, Bestände: 3   "));
    EXPECT_EQ(gemFlur, QStringList({U("Nordfeld, Flur: 001"), U("Südheim, Flur: 003")}));
    ASSERT_EQ(nutzungen.size(), 2u);
    EXPECT_EQ(nutzungen[0].first, U("21-001"));

    const int r = Zeile(grid, "00012/000", "Mustermann");
    ASSERT_GT(r, 0);
    // The second sheet's owner: its row is the copy of the parcel's row made at its booking.
    const int b = Zeile(grid, "00012/000", "Bäcker");
    ASSERT_GT(b, 0);
    auto z = [&](int zeile, const char* feld) { return grid.Zelle(zeile, U(feld)); };
    EXPECT_EQ(z(r, "Gemarkung"), U("Nordfeld"));
    EXPECT_EQ(z(r, "Grundbuchbezirk"), U("Nordfeld"));
    EXPECT_EQ(z(r, "Gemeindeschlüssel"), U("120600200000"));
    EXPECT_EQ(z(r, "Gemeinde"), U("Musterstadt"));
    EXPECT_EQ(z(r, "Landkreis"), U("Landkreis Musterkreis"));
    EXPECT_EQ(z(r, "Katasteramt"), U("Katasteramt Katasteramt Musterkreis"));
    EXPECT_EQ(z(r, "Amtsgericht"), U("Amtsgericht Musterhausen"));
    EXPECT_EQ(z(r, "Straßenschlüsselname"), U("Hauptstraße; "));
    EXPECT_EQ(z(r, "Hausnummer"), U("0012 a"));
    EXPECT_EQ(z(r, "Nutzung_tatsächlich"), U("Gebäude- und Freifläche; "));
    EXPECT_EQ(z(r, "Bezeichnung_Klassifizierung"), U("Ackerland; "));
    EXPECT_EQ(z(r, "BZ"), U("55; 0"));
    EXPECT_EQ(z(r, "AZ"), U("60; 0"));
    EXPECT_EQ(z(r, "EMZ"), U("740; 0"));
    EXPECT_EQ(z(r, "EMZ-Summe"), U("740"));
    EXPECT_EQ(z(r, "Finanzamt"), U("Finanzamt d'Ort"));   // an apostrophe in a bound value
    EXPECT_EQ(z(r, "Rechtswert"), U("3345678.9"));
    EXPECT_EQ(z(r, "Hochwert"), U("5812345.6"));
    EXPECT_EQ(z(r, "Name"), U("Mustermann,Erika"));
    EXPECT_EQ(z(r, "Namenszusatz"), U("geb. Beispiel 01.02.1950"));
    EXPECT_EQ(z(r, "Eigentümerzusatz"), U("Erbengemeinschaft"));
    EXPECT_EQ(z(r, "Eigentümerart"), U("Natürliche Person"));
    EXPECT_EQ(z(r, "Eigentümerposition"), U("0001"));
    EXPECT_EQ(z(r, "Bezeichnung_Buchungsart"), U("Grundstück"));
    EXPECT_EQ(z(r, "Land_aus_Bestandsdaten"), U("12"));
    EXPECT_EQ(z(r, "IDKeyFlst"), U("12010000100012000"));
    // A name of four parts: the fourth, the surname, ", " and the first name.
    EXPECT_GT(Zeile(grid, "00012/000", "Hans Müller,"), 0);
    // Each booking with its own BVNR and kind.
    EXPECT_EQ(z(b, "BVNR"), U("0003"));
    EXPECT_EQ(z(b, "Buchungsart"), U("2"));
    EXPECT_EQ(z(b, "Eigentümerzusatz"), QString());
    EXPECT_EQ(z(r, "BVNR"), U("0001"));
    EXPECT_NE(z(r, "IDlfd_Nr"), z(b, "IDlfd_Nr"));
    // Parcel 2: two streets and the hint key.
    const int r2 = Zeile(grid, "00013/002", "Schmidt");
    ASSERT_GT(r2, 0);
    EXPECT_EQ(z(r2, "Straßenschlüsselname"), U("Hauptstraße; Mühlenweg; "));
    EXPECT_EQ(z(r2, "Bezeichnung_Hinweis_Flurstück"), U("Hinweis zwei, "));
    EXPECT_EQ(z(r2, "Eigentümerposition"), U("0003"));
    // Sorted by Gemarkung, Flur, Flurstück and position.
    EXPECT_EQ(z(1, "Flurstück"), U("00012/000"));
    EXPECT_EQ(z(7, "Flurstück"), U("00013/002"));
    // Nothing stays in the working directory.
    EXPECT_TRUE(Übrig().isEmpty()) << Übrig().join(' ').toStdString();
}

TEST_F(WLDGEKomplett, NamenBeimLesenMitVollständigerNutzung)
{
    ALBNutzungTatsächlich = 1;
    ALBNameVornameUmdrehenWert = 1;
    DataGrid grid;
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format32.wldge"), grid, u));
    const int r = Zeile(grid, "00012/000", "Hans");
    ASSERT_GT(r, 0);
    EXPECT_EQ(grid.Zelle(r, U("Name")), U("Hans  Müller"));
    // Looked up while reading (both sections), not by the key records.
    EXPECT_EQ(grid.Zelle(r, U("Nutzung_tatsächlich")), U("Gebäude- und Freifläche; "));
    EXPECT_EQ(grid.Zelle(r, U("Bezeichnung_Klassifizierung")), U("Ackerland;"));
}

TEST_F(WLDGEKomplett, TemporäreDatenbankMitDemSqliteShellGelesen)
{
    WLDGETempDatenbankBehalten = true;
    DataGrid grid;
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format32.wldge"), grid, u));
    const QString db = WLDGETempDatenbankPfad;
    ASSERT_TRUE(QFileInfo::exists(db));
    EXPECT_TRUE(QFileInfo(db).fileName().startsWith(U("_tmp_katavo_")));
    EXPECT_EQ(QFileInfo(db).absolutePath(), QFileInfo(arbeit.path()).absoluteFilePath());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(db).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(Sqlite(db, U("SELECT count(*) FROM tblBestand; SELECT count(*) FROM \"tblFlurstück\"; "
                           "SELECT count(*) FROM tblAdresse; SELECT count(*) FROM tblGemFlur;")),
              U("4\n5\n0\n2"));
    EXPECT_EQ(Sqlite(db, U("SELECT group_concat(name, ',') FROM pragma_table_info('tblAdresse')")),
              WLDGEBestandFelder().join(','));
    EXPECT_EQ(Sqlite(db, U("SELECT group_concat(name, ',') FROM pragma_table_info('tblFlurstück')")),
              WLDGEFlurstückFelder().join(','));
    EXPECT_EQ(Sqlite(db, U("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE '%.IDKey%' ORDER BY name")),
              U("tblAdresse.IDKeyGrundbuch\ntblAdresse.IDKeyLfd_Nr\ntblBestand.IDKeyGrundbuch\ntblBestand.IDKeyLfd_Nr\n"
                "tblFlurstück.IDKeyFlurstück\ntblFlurstück.IDKeyGrundbuch\ntblFlurstück.IDKeyLfd_Nr"));
    // A parcel with two bookings: two rows that differ in number and booking only.
    EXPECT_EQ(Sqlite(db, U("SELECT IDlfd_Nr, IDKeyGb, BVNR FROM \"tblFlurstück\" WHERE IDKeyFlst = '12010000100012000' "
                           "ORDER BY IDlfd_Nr")),
              U("1.0|120001-000123|0001\n2.0|120001-000456|0003"));
    EXPECT_EQ(Sqlite(db, U("SELECT Anredekennung || '/' || Namensnummer || '/' || IDKeyGb FROM tblBestand "
                           "WHERE IDlfd_Nr = 1")).toStdString(),
               " /0001010000000000/120001-0001230001.01.00000.00");
    // The key fields refuse the empty text, the staging table a repeated sheet key; other
    // text fields take the empty text.
    const QString leer = Sqlite(db, U("INSERT INTO tblBestand (IDKeyGb) VALUES ('');"));
    EXPECT_TRUE(leer.contains(U("constraint failed"))) << leer.toStdString();
    EXPECT_TRUE(Sqlite(db, U("INSERT INTO \"tblFlurstück\" (IDKeyFlst) VALUES ('');")).contains(U("constraint failed")));
    EXPECT_TRUE(Sqlite(db, U("INSERT INTO tblAdresse (Name) VALUES ('x');")).contains(U("constraint failed")));
    EXPECT_TRUE(Sqlite(db, U("INSERT INTO tblAdresse (IDKeyGb) VALUES ('a'); INSERT INTO tblAdresse (IDKeyGb) VALUES ('a');"))
                    .contains(U("UNIQUE")));
    EXPECT_EQ(Sqlite(db, U("INSERT INTO \"tblFlurstück\" (IDKeyFlst, IDKeyGb, Name_ausführende_Stelle) "
                           "VALUES ('1', '120001-000123', ''); SELECT changes();")),
              U("1"));
    EXPECT_EQ(Sqlite(db, U("SELECT count(*) FROM tblBestand WHERE Vorname_sonstiges IS NOT NULL OR Grundbuchbezirk IS NOT NULL")),
              U("0"));
}

TEST_F(WLDGEKomplett, SchnellJeEigentümerUndKomplettStimmenÜberein)
{
    DataGrid komplett, schnell;
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format32.wldge"), komplett, u));
    ALBKomplett = 0;
    EigentümerJeFlurstückWert = false;
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format32.wldge"), schnell));
    struct Werte
    {
        int zeilen = 0;
        std::set<QString> flur, buchung, fläche;
        double rw = 0, hw = 0;
    };
    auto sammeln = [](const DataGrid& g) {
        std::map<QString, Werte> m;
        for (int r = 1; r <= g.ZeilenAnzahl(); ++r) {
            if (g.Zelle(r, U("Name")).isEmpty())
                continue;   // a parcel without owners: the complete import gives no row
            Werte& w = m[g.Zelle(r, U("Flurstück"))];
            ++w.zeilen;
            w.flur.insert(g.Zelle(r, U("Flur")));
            w.buchung.insert(g.Zelle(r, U("BVNR")) + U("/") + g.Zelle(r, U("Buchungsart")));
            w.fläche.insert(g.Zelle(r, U("Fläche")));
            w.rw = Val(g.Zelle(r, U("Rechtswert")));
            w.hw = Val(g.Zelle(r, U("Hochwert")));
        }
        return m;
    };
    const auto k = sammeln(komplett), s = sammeln(schnell);
    ASSERT_EQ(k.size(), s.size());
    for (const auto& [flst, ks] : k) {
        SCOPED_TRACE(flst.toStdString());
        ASSERT_TRUE(s.count(flst));
        const Werte& ss = s.at(flst);
        EXPECT_EQ(ks.zeilen, ss.zeilen);
        EXPECT_EQ(ks.flur, ss.flur);
        // The quick row keeps the booking of the parcel's last booking line; the complete
        // import has a row per booking.
        for (const QString& b : ss.buchung)
            EXPECT_TRUE(ks.buchung.count(b)) << b.toStdString();
        // An area with its decimals in a free-text record is the quick reader's alone.
        if (*ks.fläche.begin() != U("000000000")) {
            EXPECT_EQ(ks.fläche, ss.fläche);
        }
        EXPECT_DOUBLE_EQ(ks.rw, ss.rw);
        EXPECT_DOUBLE_EQ(ks.hw, ss.hw);
    }
}

TEST_F(WLDGEKomplett, FehlerBeendenMitMeldungUndOhneTemporäreDatei)
{
    struct Fall
    {
        const char* name;
        int zeile;
        QByteArray neu;
        bool einfügen;
        const char* fehler;
        const char* zeileText;
    };
    // Line 1 is the first owner header; line 6 the second owner's.
    const QByteArray header2 = [] {
        QList<QByteArray> z = Bytes(Datei("format32.wldge")).split('\n');
        QByteArray h = z[6];
        h.chop(1);
        return h.replace("0002.01.00000.00", "0001.01.00000.00");
    }();
    const Fall fälle[] = {
        // An owner's name line before any owner header: no current row.
        {"vor_kopf.wldge", 1, Bytes(Datei("format32.wldge")).split('\n')[2].chopped(1), true, "Kein aktueller Datensatz.",
         "[2]"},
        // The second owner with the first one's name number.
        {"doppelt.wldge", 6, header2, false, "UNIQUE", "[7]"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        Dienst().einträge.clear();
        DataGrid grid;
        grid.SpalteHinzufügen(U("A"), U("A"), 100);
        grid.ZeileHinzufügen(U("bleibt"));
        const QString datei = Abwandlung(f.name, f.zeile, f.neu, f.einfügen);
        const QByteArray vorher = Bytes(datei);
        EXPECT_FALSE(WLDGESchnellEinlesen(datei, grid, u));
        ASSERT_EQ(Dienst().einträge.size(), 1u);
        const auto& m = Dienst().einträge[0];
        EXPECT_EQ(m.titel, U("Achtung Fehler!"));
        EXPECT_TRUE(m.text.startsWith(U("Fehler: ["))) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(U(f.fehler))) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(U("in Zeile ") + U(f.zeileText))) << m.text.toStdString();
        EXPECT_TRUE(m.text.endsWith(U("]!\nBitte Daten bereinigen!   "))) << m.text.toStdString();
        EXPECT_EQ(panel[3], U("Achtung Fehler   "));
        EXPECT_EQ(grid.ZeilenAnzahl(), 1);
        EXPECT_EQ(grid.Zelle(1, 1), U("bleibt"));
        EXPECT_TRUE(Übrig().isEmpty()) << Übrig().join(' ').toStdString();
        EXPECT_EQ(Bytes(datei), vorher);
    }
}

TEST_F(WLDGEKomplett, UndefinierteSatzartMeldetUndLiestWeiter)
{
    // Kind Q in class 3 after the first parcel's main record; kind 7 in class 2.
    const QList<QByteArray> original = Bytes(Datei("format32.wldge")).split('\n');
    const int erstes = ZeileFinden(original, [](const QByteArray& z) { return z.startsWith('3'); });
    ASSERT_GE(erstes, 0);
    QByteArray q = original[erstes].chopped(1);
    q[26] = 'Q';
    Abwandlung("q.wldge", erstes + 1, q, true);
    QByteArray b = Bytes(Datei("format32.wldge")).split('\n')[1].chopped(1);
    b[26] = '7';
    const QString datei = Abwandlung("q7.wldge", 1, b, true);
    QList<QByteArray> zeilen = Bytes(dateien[0]).split('\n');
    zeilen.insert(1, b + '\r');
    Anlegen(datei, zeilen.join('\n'));
    DataGrid grid;
    ASSERT_TRUE(WLDGESchnellEinlesen(datei, grid, u));
    EXPECT_EQ(grid.ZeilenAnzahl(), 7);
    // One box for both lines, each named with its line number.
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge[0].text,
              U("In der ALB-Datei wurden 2 Zeilen mit nicht definierter Satzart übersprungen:\n"
                "Zeile 2: Satzart 7 im Bestand, Satzart 2, nicht definiert!\n"
                "Zeile 34: Satzart Q im Flurstück, Satzart 3, nicht definiert!   "));
}

// However many lines are skipped, the file gives one box: the count and the first ten. A
// single line keeps its own message.
TEST_F(WLDGEKomplett, UndefinierteSatzartenEinerDateiInEinerMeldung)
{
    const QList<QByteArray> original = Bytes(Datei("format32.wldge")).split('\n');
    QByteArray q = original[31].chopped(1);
    ASSERT_TRUE(q.startsWith("3120100-001-00012/000."));
    q[26] = 'Q';
    struct Fall { int zeilen; const char* text; };
    const Fall fälle[] = {
        {1, "Satzart Q im Flurstück, Satzart 3, nicht definiert! Zeile wird übersprungen!   "},
        {2000, "In der ALB-Datei wurden 2000 Zeilen mit nicht definierter Satzart übersprungen, die ersten 10:\n"
               "Zeile 33: Satzart Q im Flurstück, Satzart 3, nicht definiert!\n"
               "Zeile 34: Satzart Q im Flurstück, Satzart 3, nicht definiert!\n"
               "Zeile 35: Satzart Q im Flurstück, Satzart 3, nicht definiert!\n"
               "Zeile 36: Satzart Q im Flurstück, Satzart 3, nicht definiert!\n"
               "Zeile 37: Satzart Q im Flurstück, Satzart 3, nicht definiert!\n"
               "Zeile 38: Satzart Q im Flurstück, Satzart 3, nicht definiert!\n"
               "Zeile 39: Satzart Q im Flurstück, Satzart 3, nicht definiert!\n"
               "Zeile 40: Satzart Q im Flurstück, Satzart 3, nicht definiert!\n"
               "Zeile 41: Satzart Q im Flurstück, Satzart 3, nicht definiert!\n"
               "Zeile 42: Satzart Q im Flurstück, Satzart 3, nicht definiert!   "},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.zeilen);
        QList<QByteArray> zeilen = original;
        for (int i = 0; i < f.zeilen; ++i)
            zeilen.insert(32, q + '\r');
        const QString datei = arbeit.path() + QStringLiteral("/../") + QFileInfo(arbeit.path()).fileName() +
                              QStringLiteral("_viele_q.wldge");
        Anlegen(datei, zeilen.join('\n'));
        dateien << datei;
        Dienst().einträge.clear();
        DataGrid grid;
        ASSERT_TRUE(WLDGESchnellEinlesen(datei, grid, u));
        EXPECT_EQ(grid.ZeilenAnzahl(), 7);
        EXPECT_EQ(MeldungsBoxen(), QStringList{U("Katavo: ") + U(f.text)});
    }
}

// A read that ends in an error still shows the box of the lines it skipped before, and then
// the error with its line.
TEST_F(WLDGEKomplett, UndefinierteSatzartenAuchVorEinemFehler)
{
    QList<QByteArray> zeilen = Bytes(Datei("format32.wldge")).split('\n');
    QByteArray b = zeilen[1].chopped(1);
    b[26] = '7';
    // The second owner header with the first one's name number ends the read.
    zeilen[6].replace("0002.01.00000.00", "0001.01.00000.00");
    for (int i = 0; i < 12; ++i)
        zeilen.insert(1, b + '\r');
    const QString datei =
        arbeit.path() + QStringLiteral("/../") + QFileInfo(arbeit.path()).fileName() + QStringLiteral("_q_fehler.wldge");
    Anlegen(datei, zeilen.join('\n'));
    dateien << datei;
    DataGrid grid;
    EXPECT_FALSE(WLDGESchnellEinlesen(datei, grid, u));
    ASSERT_EQ(Dienst().einträge.size(), 2u) << MeldungsBoxen().join(" | ").toStdString();
    QString erwartet = U("In der ALB-Datei wurden 12 Zeilen mit nicht definierter Satzart übersprungen, die ersten 10:");
    for (int z = 2; z <= 11; ++z)
        erwartet += U("\nZeile ") + QString::number(z) + U(": Satzart 7 im Bestand, Satzart 2, nicht definiert!");
    EXPECT_EQ(Dienst().einträge[0].titel, U("Katavo"));
    EXPECT_EQ(Dienst().einträge[0].text, erwartet + U("   "));
    const auto& fehler = Dienst().einträge[1];
    EXPECT_EQ(fehler.titel, U("Achtung Fehler!"));
    EXPECT_TRUE(fehler.text.startsWith(U("Fehler: ["))) << fehler.text.toStdString();
    EXPECT_TRUE(fehler.text.contains(U("UNIQUE"))) << fehler.text.toStdString();
    EXPECT_TRUE(fehler.text.contains(U("in Zeile [19]"))) << fehler.text.toStdString();
    EXPECT_TRUE(Übrig().isEmpty()) << Übrig().join(' ').toStdString();
}

// The lines of kinds 2 and 5 give their text to every owner of the holding read before
// them (a later line to more of them): also in a holding of 20,000 owners and as many such
// lines, whose cost grows with its lines, not with their square.
TEST_F(WLDGEKomplett, BestandszeilenFürAlleEigentümerEinesBestands)
{
    const QList<QByteArray> original = Bytes(Datei("format32.wldge")).split('\n');
    const auto kopf = [](int nr) {
        QByteArray z = "2120001-000123          7 1" + QByteArray::number(nr % 10000).rightJustified(4, '0') + "." +
                       QByteArray::number(nr / 10000).rightJustified(2, '0') + ".00000.00000 0 01 1/1";
        return QList<QByteArray>{z + "\r", "2120001-000123            1                    1Name" + QByteArray::number(nr) + "\r"};
    };
    const auto zusatz = [](const char* text) { return "2120001-000123            2   01 " + QByteArray(text) + "\r"; };
    const auto anteil = [](const char* text) { return "2120001-000123            5   " + QByteArray(text) + "\r"; };
    const auto datei = [&](const QList<QByteArray>& bestand, const QString& name = QString()) {
        QList<QByteArray> z{original[0]};
        z += bestand;
        z += original.mid(31);
        const QString pfad = arbeit.path() + QStringLiteral("/../") + QFileInfo(arbeit.path()).fileName() +
                             QStringLiteral("_fueralle") + name + QStringLiteral(".wldge");
        Anlegen(pfad, z.join('\n'));
        dateien << pfad;
        return pfad;
    };
    auto z = [](const DataGrid& g, int zeile, const char* feld) { return g.Zelle(zeile, U(feld)); };

    // Owners 1 and 2, an addition, owner 3, a share: the addition reaches the first two.
    QList<QByteArray> klein = kopf(1) + kopf(2);
    klein << zusatz("Erben A");
    klein += kopf(3);
    klein << anteil("12/100");
    DataGrid g;
    ASSERT_TRUE(WLDGESchnellEinlesen(datei(klein), g, u));
    ASSERT_EQ(g.ZeilenAnzahl(), 6);
    for (const char* name : {"Name1", "Name2", "Name3"}) {
        SCOPED_TRACE(name);
        const int r = Zeile(g, "00013/002", name);
        ASSERT_GT(r, 0);
        EXPECT_EQ(z(g, r, "Eigentümerzusatz"), std::strcmp(name, "Name3") ? U("Erben A") : QString());
        EXPECT_EQ(z(g, r, "Anteil_Grundstück"), U("12/100"));
    }

    // A holding of n owners followed by n such lines; the last line's text is the one that stays.
    const auto bestand = [&](int n, const QString& name) {
        QList<QByteArray> b;
        for (int i = 1; i <= n; ++i)
            b += kopf(i);
        for (int i = 1; i <= n; ++i)
            b << zusatz(i < n ? "Erben" : "Erben zuletzt");
        return datei(b, name);
    };
    const QString gross = bestand(20000, U("_gross"));
    Frist frist(240, "the complete read of holdings of many owners and additions");
    DataGrid gg;
    ASSERT_TRUE(WLDGESchnellEinlesen(gross, gg, u));
    ASSERT_EQ(gg.ZeilenAnzahl(), 40000);
    int gefunden = 0;
    for (int r = 1; r <= gg.ZeilenAnzahl(); ++r)
        if (z(gg, r, "Name") == U("Name1") || z(gg, r, "Name") == U("Name20000")) {
            ++gefunden;
            EXPECT_EQ(z(gg, r, "Eigentümerzusatz"), U("Erben zuletzt")) << z(gg, r, "Name").toStdString();
        }
    EXPECT_EQ(gefunden, 4);   // each on both parcels of the holding

    // Each owner's field written once, not once for every line after it: sixteen holdings of
    // a sixteenth cost what one holding of all of them costs. Written once per line, the work
    // grows with the square of the holding.
    constexpr int stück = 20000 / WachstumTeile;
    QStringList teile;
    for (int t = 0; t < WachstumTeile; ++t)
        teile << bestand(stück, U("_teil") + QString::number(t));
    const double wachstum = Wachstum(
        [&](int anzahl, int n) {
            const QStringList dateien = anzahl == 1 ? QStringList{gross} : teile;
            for (const QString& d : dateien) {
                DataGrid g;
                ASSERT_TRUE(WLDGESchnellEinlesen(d, g, u));
                ASSERT_EQ(g.ZeilenAnzahl(), 2 * n);
            }
        },
        stück);
    ASSERT_LT(wachstum, LinearGrenze) << wachstum;
}

// Sixteen parcels 00101/000 ... of the holding of one owner, each booked on it, put behind
// parcel 00013/002 (the parcels stay in the order of their keys), parcel k with the
// forestry office 10kk. Parcel k holds `stücke[k - 1]` pieces, piece i (from 1) the lines
// `stück(k, i)`: a line beginning with a blank is one of the parcel's own from column 22
// on, any other a key record. One more class name, with a blank run inside it, among the
// key records at the end.
QString SechzehnFlurstücke(const QString& pfad, const std::vector<int>& stücke, const Stück& stück)
{
    const QList<QByteArray> original = Bytes(Datei("format32.wldge")).split('\n');
    const int bestandEnde = ZeileFinden(original, [](const QByteArray& z) { return z.startsWith("2120002-000789"); });
    const int nachFlurstück =
        ZeileFinden(original, [](const QByteArray& z) { return z.startsWith("3120200-003-00007/000.12A"); });
    const int ackerland = ZeileFinden(original, [](const QByteArray& z) { return z.startsWith("932123 "); });
    EXPECT_GE(bestandEnde, 0);
    EXPECT_GE(nachFlurstück, 0);
    EXPECT_GE(ackerland, 0);
    const auto bvnr = [](int k) { return QByteArray::number(100 + k).rightJustified(4, '0'); };
    const auto schlüssel = [](int k) { return "120100-001-" + QByteArray::number(100 + k).rightJustified(5, '0') + "/000"; };
    QList<QByteArray> z = original.mid(0, bestandEnde);
    for (int k = 1; k <= WachstumTeile; ++k)
        z << "2120001-000456 " + bvnr(k) + "      20   " + schlüssel(k) + ".\r";
    z += original.mid(bestandEnde, nachFlurstück - bestandEnde);
    for (int k = 1; k <= WachstumTeile; ++k) {
        const QByteArray f = "3" + schlüssel(k);
        z << f + ".12A B    1 1998/00123-01 2005/00005-01                       000000077  07\r";
        z << f + ".    D   K-0815                      000000000001 33450000 58120000 10" +
                 QByteArray::number(k).rightJustified(2, '0') + " 2222\r";
        for (int i = 1; i <= stücke[std::size_t(k - 1)]; ++i)
            for (const QByteArray& zeile : stück(k, i))
                z << (zeile.startsWith(' ') ? f + zeile : zeile) + "\r";
        z << f + "     X     120001-000456 " + bvnr(k) + "    52\r";
    }
    QList<QByteArray> schluss = original.mid(nachFlurstück);
    schluss.insert(ackerland - nachFlurstück + 1, "921100" + QByteArray(20, ' ') + "E  Wiese  und Weide\r");
    z += schluss;
    Anlegen(pfad, z.join('\n'));
    return pfad;
}

// The growth of the complete read in the pieces of one parcel: parcel 00101/000 of `klein`
// pieces first shows the fields' `klein` texts; then sixteen parcels of `stück` pieces each
// are read against parcel 00101/000 of all of them and fifteen without any, every field
// checked on every parcel.
void WLDGEKomplett::StückWachstum(const std::string& was, int klein, int stück, const Stück& teil,
                                  const std::vector<StückFeld>& felder)
{
    Testordner eingabe;
    const auto bäcker = [](const DataGrid& g, int k) {
        return Zeile(g, (QByteArray::number(100 + k).rightJustified(5, '0') + "/000").constData(), "Bäcker");
    };
    {
        std::vector<int> wenige(WachstumTeile, 0);
        wenige[0] = klein;
        DataGrid g;
        ASSERT_TRUE(WLDGESchnellEinlesen(SechzehnFlurstücke(eingabe.filePath(U("klein.wldge")), wenige, teil), g, u));
        const int r = bäcker(g, 1);
        ASSERT_GT(r, 0);
        for (const StückFeld& f : felder) {
            EXPECT_EQ(g.Zelle(r, U(f.name)), U(f.klein)) << f.name;
            EXPECT_EQ(f.text(klein), U(f.klein)) << f.name;   // the texts below say the same
        }
    }
    if (HasFailure())
        return;   // a failed case ends the test before its growth is measured
    const QString verteilt =
        SechzehnFlurstücke(eingabe.filePath(U("verteilt.wldge")), std::vector<int>(WachstumTeile, stück), teil);
    std::vector<int> einer(WachstumTeile, 0);
    einer[0] = WachstumTeile * stück;
    const QString beisammen = SechzehnFlurstücke(eingabe.filePath(U("beisammen.wldge")), einer, teil);
    // Each field's text on a parcel of the sixteenths and on the one parcel of all pieces.
    std::map<std::pair<int, const char*>, QString> texte;
    for (const StückFeld& f : felder)
        for (int n : {0, stück, WachstumTeile * stück})
            texte[{n, f.name}] = f.text(n);
    Frist frist(240, was);
    const double wachstum = Wachstum(
        [&](int teile, int) {
            DataGrid g;
            ASSERT_TRUE(WLDGESchnellEinlesen(teile == 1 ? beisammen : verteilt, g, u));
            ASSERT_EQ(g.ZeilenAnzahl(), 7 + WachstumTeile);
            for (int k = 1; k <= WachstumTeile; ++k) {
                const int r = bäcker(g, k);
                ASSERT_GT(r, 0) << k;
                const int n = teile == 1 ? (k == 1 ? WachstumTeile * stück : 0) : stück;
                for (const StückFeld& f : felder)
                    ASSERT_EQ(g.Zelle(r, U(f.name)), texte.at({n, f.name})) << f.name << " " << k;
            }
        },
        stück);
    ASSERT_LT(wachstum, LinearGrenze) << wachstum;
}

// The lines that build a parcel's field piece by piece cost what they hold: sixteen parcels
// of a sixteenth of the lines each cost what one parcel of all of them and fifteen without
// any cost. A field built anew for each line (the text copied whole with its new piece, the
// list read whole again for its sum or mean, the text reduced whole again) grows with the
// square of the parcel's lines. Each kind of line first shows its texts on a parcel of four.
TEST_F(WLDGEKomplett, VieleAnhangzeilenEinesFlurstücksKostenIhreLänge)
{
    // The texts of n pieces: `stück(i)` for the i-th, `trenner(i)` before it (from the second on).
    const auto liste = [](int n, const std::function<QString(int)>& stück,
                          const std::function<QString(int)>& trenner = [](int) { return QStringLiteral("; "); }) {
        QString t;
        for (int i = 1; i <= n; ++i)
            t += (i > 1 ? trenner(i) : QString()) + stück(i);
        return t;
    };

    // A field's text copied whole for each line costs in sixteenths of some thousand lines at
    // least what the rest of the work costs there; a list of numbers read whole again or a
    // text reduced whole again, character by character, does so with some hundred.
    struct Fall
    {
        const char* was;
        bool nutzungTatsächlich;
        int stück;   // the lines of a parcel of the sixteenths (a multiple of four)
        std::function<QByteArray(int)> zeile;
        std::vector<StückFeld> felder;   // their texts on a parcel of four lines
    };
    const auto m = [](const char* klasse, const char* fläche, const char* az) {
        return QByteArray("     M      ") + klasse + " " + fläche + " L4LO       055 " + az;
    };
    const std::vector<Fall> fälle = {
        {"free text, kind N", false, 5000, [](int i) { return "     N      Text" + QByteArray::number(i); },
         {{"Text_frei", "Text1 Text2 Text3 Text4",
           [&](int n) { return liste(n, [](int i) { return U("Text") + QString::number(i); }, [](int) { return U(" "); }); }}}},
        {"house numbers, a missing one \"ohne\"", false, 5000,
         [](int i) { return "     G   12060020000000100 " + (i % 3 == 1 ? QByteArray() : QByteArray::number(i)); },
         {{"Hausnummer", "ohne; 2; 3, ohne", [&](int n) {
               return liste(n, [](int i) { return i % 3 == 1 ? (i == 1 ? U("ohne") : U(", ohne")) : QString::number(i); },
                            [](int i) { return i % 3 == 1 ? QString() : U("; "); });
           }}}},
        {"situation lines 02 to 04 behind 01, 05 left out", false, 5000,
         [](int i) {
             static const char* const art[] = {"05", "02", "03", "04"};
             return "     H   " + QByteArray(i == 1 ? "01 Am  Bach" : art[i % 4]) + (i == 1 ? "" : " Teil" + QByteArray::number(i));
         },
         {{"Lagebezeichnung", "Am Bach Teil2 Teil3", [](int n) {
               QString t = n ? U("Am Bach") : QString();
               for (int i = 2; i <= n; ++i)
                   if (i % 4)
                       t += U(" Teil") + QString::number(i);
               return t;
           }}}},
        {"land-use names looked up while reading", true, 5000,
         [](int i) { return i % 2 ? QByteArray("     K      21-001 0000010") : QByteArray("     K      31-002 0000020"); },
         {{"Nutzung_tatsächlich", "Gebäude- und Freifläche; ; Gebäude- und Freifläche; ",
           [&](int n) { return liste(n, [](int i) { return i % 2 ? U("Gebäude- und Freifläche") : QString(); }); }}}},
        {"soil estimation of class 32: mean ratio and sum of yields", false, 256,
         [&](int i) { return m("32-123", "0000100", i % 2 ? "040" : i % 4 == 2 ? "080" : "000"); },
         {{"AZ", "40; 80; 40; 0", [&](int n) { return liste(n, [](int i) { return U(i % 2 ? "40" : i % 4 == 2 ? "80" : "0"); }); }},
          {"EMZ", "40; 80; 40; 0", [&](int n) { return liste(n, [](int i) { return U(i % 2 ? "40" : i % 4 == 2 ? "80" : "0"); }); }},
          // The mean of 40, 80 and 40 (the zero left out) is 53 1/3; four lines yield 160.
          {"AZ-Mittel", "53", [](int n) { return n ? U("53") : QString(); }},
          {"EMZ-Summe", "160", [](int n) { return n ? QString::number(40 * n) : QString(); }}}},
        {"other classes: zeros, a field of \"0\" alone staying so", false, 6000,
         [&](int i) { return i == 3 ? m("32-123", "0000100", "060") : QByteArray("     M      21-100 0000020"); },
         {{"BZ", "0; 55; 0", [&](int n) { return liste(n - 1, [](int i) { return U(i == 1 ? "0" : i == 2 ? "55" : "0"); }); }},
          {"AZ", "0; 60; 0", [&](int n) { return liste(n - 1, [](int i) { return U(i == 1 ? "0" : i == 2 ? "60" : "0"); }); }},
          {"EMZ", "0; 60; 0", [&](int n) { return liste(n - 1, [](int i) { return U(i == 1 ? "0" : i == 2 ? "60" : "0"); }); }},
          {"BZ-AZ-Fläche", "20; 20; 100; 20", [&](int n) { return liste(n, [](int i) { return U(i == 3 ? "100" : "20"); }); }},
          {"AZ-Mittel", "60", [](int n) { return n ? U("60") : QString(); }},
          {"EMZ-Summe", "60", [](int n) { return n ? U("60") : QString(); }}}},
        {"class names looked up while reading, the whole text reduced", true, 500,
         [&](int i) { return m(i % 3 == 1 ? "32-123" : i % 3 == 2 ? "21-100" : "31-002", "0000100", "060"); },
         {{"Bezeichnung_Klassifizierung", "Ackerland; Wiese und Weide;; Ackerland", [&](int n) {
               return liste(n, [](int i) { return U(i % 3 == 1 ? "Ackerland" : i % 3 == 2 ? "Wiese und Weide" : ""); },
                            [](int i) { return U(i % 3 == 0 ? ";" : "; "); });
           }}}},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.was);
        ALBNutzungTatsächlich = fall.nutzungTatsächlich ? 1 : 0;
        StückWachstum(std::string("the complete read of parcels of many lines: ") + fall.was, 4, fall.stück,
                      [&](int, int i) { return QList<QByteArray>{fall.zeile(i)}; }, fall.felder);
        if (HasFailure())
            return;
    }
}

// Key records between a parcel's lines cost what they write: sixteen parcels with a
// sixteenth of the lines and records each cost what one parcel of all of them and fifteen
// without any cost. The row stored for each record and read back at its next line (or its
// list items taken anew from the whole list) grows with the square of the parcel's lines.
TEST_F(WLDGEKomplett, SchlüsselsätzeZwischenDenZeilenEinesFlurstücksKostenIhreLänge)
{
    // Parcel k has its own forestry office 10kk and, here, its own land-use code 22-0kk: a
    // record reaches the one parcel whose lines it stands between.
    const auto kk = [](int k) { return QByteArray::number(k).rightJustified(2, '0'); };
    const auto liste = [](int n, const std::function<QString(int)>& stück, const QString& trenner) {
        QStringList t;
        for (int i = 1; i <= n; ++i)
            t << stück(i);
        return t.join(trenner);
    };
    struct Fall
    {
        const char* was;
        int stück;   // the pairs of a line and a record of a parcel of the sixteenths
        Stück paar;
        std::vector<StückFeld> felder;   // their texts on a parcel of two pairs
    };
    const std::vector<Fall> fälle = {
        {"a forestry office's name after each free text of a full line", 1500,
         [&](int k, int i) {
             return QList<QByteArray>{"     N      " + ("Text" + QByteArray::number(i)).leftJustified(52, 'x'),
                                      "910" + kk(k) + QByteArray(21, ' ') + "A  Forstamt " + QByteArray::number(i)};
         },
         {{"Text_frei", "Text1xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx Text2" "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
           [&](int n) {
               return liste(n, [](int i) { return (U("Text") + QString::number(i)).leftJustified(52, QLatin1Char('x')); },
                            U(" "));
           }},
          {"Forstamt", "Forstamt 2", [](int n) { return n ? U("Forstamt ") + QString::number(n) : QString(); }}}},
        {"a land-use name after each land-use line, found through the list", 200,
         [&](int k, int i) {
             return QList<QByteArray>{"     K      22-0" + kk(k) + " 0000010",
                                      "9220" + kk(k) + QByteArray(20, ' ') + "D  N" + QByteArray::number(i)};
         },
         {{"Nutzung_tatsächlich", "N1; N2; ", [&](int n) {
               return n ? liste(n, [](int i) { return U("N") + QString::number(i); }, U("; ")) + U("; ") : QString();
           }}}},
    };
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(fall.was);
        StückWachstum(std::string("the complete read of key records between a parcel's lines: ") + fall.was, 2,
                      fall.stück, fall.paar, fall.felder);
        if (HasFailure())
            return;
    }
}

// A land-use code shorter than six characters finds the first name whose code begins with
// it, among many names, at the cost of its line: sixteen reads of a file of a sixteenth of
// the names and of the lines cost what one read of a file of all of them costs. Each short
// code searched through every name grows with the names times the lines.
TEST_F(WLDGEKomplett, KurzeNutzungscodesVielerNamenKostenIhreZeilen)
{
    ALBNutzungTatsächlich = 1;
    const QList<QByteArray> original = Bytes(Datei("format32.wldge")).split('\n');
    const int nutzung = ZeileFinden(original, [](const QByteArray& z) { return z.startsWith("3120100-001-00012/000     K      31-002"); });
    const int zähler = ZeileFinden(original, [](const QByteArray& z) { return z.startsWith("9                         Z"); });
    ASSERT_GE(nutzung, 0);
    ASSERT_GE(zähler, 0);
    Testordner eingabe;
    // n names of codes "50-000" on, then two of codes beginning with "4", and n lines of
    // parcel 00012/000 with the code "4": each finds the first of the two.
    const auto datei = [&](int n) {
        QList<QByteArray> z = original.mid(0, nutzung + 1);
        for (int i = 0; i < n; ++i)
            z << "3120100-001-00012/000     K      4\r";
        z += original.mid(nutzung + 1, zähler - nutzung - 1);
        for (int i = 0; i < n; ++i)
            z << "95" + QByteArray::number(i % 10000).rightJustified(4, '0') + QByteArray(20, ' ') + "D  Name " +
                     QByteArray::number(i) + "\r";
        z << "941000" + QByteArray(20, ' ') + "D  Erste\r";
        z << "942000" + QByteArray(20, ' ') + "D  Zweite\r";
        z += original.mid(zähler);
        const QString pfad = eingabe.filePath(QStringLiteral("codes_%1.wldge").arg(n));
        Anlegen(pfad, z.join('\n'));
        return pfad;
    };
    constexpr int stück = 1000;
    const std::map<int, QString> dateien = {{stück, datei(stück)}, {WachstumTeile * stück, datei(WachstumTeile * stück)}};
    const auto text = [](int n) {
        QString t = U("Gebäude- und Freifläche; ");   // the parcel's own two lines
        for (int i = 0; i < n; ++i)
            t += U("; Erste");
        return t;
    };
    const std::map<int, QString> texte = {{stück, text(stück)}, {WachstumTeile * stück, text(WachstumTeile * stück)}};
    Frist frist(240, "the complete read of many short land-use codes among many names");
    const double wachstum = Wachstum(
        [&](int teile, int n) {
            for (int t = 0; t < teile; ++t) {
                DataGrid g;
                ASSERT_TRUE(WLDGESchnellEinlesen(dateien.at(n), g, u));
                const int r = Zeile(g, "00012/000", "Mustermann");
                ASSERT_GT(r, 0);
                ASSERT_EQ(g.Zelle(r, U("Nutzung_tatsächlich")), texte.at(n));
            }
        },
        stück);
    ASSERT_LT(wachstum, LinearGrenze) << wachstum;
}

TEST_F(WLDGEKomplett, AnderesFormatEndetFrüh)
{
    DataGrid grid;
    grid.SpalteHinzufügen(U("A"), U("A"), 100);
    ASSERT_FALSE(WLDGESchnellEinlesen(Datei("format35.wldge"), grid, u));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(Dienst().einträge[0].text, U("WLDGE-Daten mit dem Anforderungssatz 35 werden z.Z. nicht eingelesen!   "));
    EXPECT_EQ(grid.SpaltenAnzahl(), 1);
    EXPECT_TRUE(Übrig().isEmpty());
}

TEST_F(WLDGEKomplett, SchlüsselsatzWirktNurAufGespeicherteZeilen)
{
    // A forestry-office record before the parcels names no row yet; one between the records
    // of the first parcel reaches that parcel (and its copy for the second booking), and the
    // parcel's later records keep what it wrote. The later parcels keep an empty Forstamt.
    const QList<QByteArray> original = Bytes(Datei("format32.wldge")).split('\n');
    const int d = ZeileFinden(original, Flurstückssatz('D'));
    const int erstes = ZeileFinden(original, [](const QByteArray& z) { return z.startsWith('3'); });
    ASSERT_GE(d, 0);
    ASSERT_GE(erstes, 0);
    const QByteArray vorher = "91111" + QByteArray(21, ' ') + "A  Forstamt Vorab";
    const QByteArray mitten = "91111" + QByteArray(21, ' ') + "A  Forstamt Mitte";
    QList<QByteArray> zeilen = original;
    zeilen.insert(d + 1, mitten + '\r');
    zeilen.insert(erstes, vorher + '\r');
    const QString datei = arbeit.path() + QStringLiteral("/../") + QFileInfo(arbeit.path()).fileName() +
                          QStringLiteral("_forst.wldge");
    Anlegen(datei, zeilen.join('\n'));
    dateien << datei;
    DataGrid grid;
    ASSERT_TRUE(WLDGESchnellEinlesen(datei, grid, u));
    ASSERT_EQ(grid.ZeilenAnzahl(), 7);
    for (int r = 1; r <= grid.ZeilenAnzahl(); ++r) {
        const bool erster = grid.Zelle(r, U("Flurstück")) == U("00012/000");
        EXPECT_EQ(grid.Zelle(r, U("Forstamt")), erster ? U("Forstamt Mitte") : QString()) << r;
        if (erster) {   // records after the key record still reached the row
            EXPECT_EQ(grid.Zelle(r, U("Nutzungsart")), U("21-001 0001000; 31-002 0000234")) << r;
        }
    }
}

TEST_F(WLDGEKomplett, ListenbedingungOhnePassendeEinträgePrüftJedeZeile)
{
    // A land-use code with a blank in it is not looked for through the item table; every
    // row's list is tested by containment, as for any other code.
    const QList<QByteArray> original = Bytes(Datei("format32.wldge")).split('\n');
    const int k = ZeileFinden(original, Flurstückssatz('K'));
    ASSERT_GE(k, 0);
    QByteArray nutzung = original[k].chopped(1);
    nutzung.replace(33, 6, "21-00 ");
    QList<QByteArray> zeilen = original;
    zeilen[k] = nutzung + '\r';
    zeilen.insert(zeilen.size() - 2, "92100 " + QByteArray(20, ' ') + "D  Testst\x81" "ck\r");   // DOS "ü"
    const QString datei = arbeit.path() + QStringLiteral("/../") + QFileInfo(arbeit.path()).fileName() +
                          QStringLiteral("_code.wldge");
    Anlegen(datei, zeilen.join('\n'));
    dateien << datei;
    DataGrid grid;
    ASSERT_TRUE(WLDGESchnellEinlesen(datei, grid, u));
    const int r = Zeile(grid, "00012/000", "Mustermann");
    ASSERT_GT(r, 0);
    EXPECT_EQ(grid.Zelle(r, U("Nutzungsart")).toStdString(), "21-00 0001000; 31-002 0000234");
    EXPECT_EQ(grid.Zelle(r, U("Nutzung_tatsächlich")).toStdString(), "Teststück; ");
    EXPECT_EQ(grid.Zelle(Zeile(grid, "00013/002", "Schmidt"), U("Nutzung_tatsächlich")).toStdString(),
              "Gebäude- und Freifläche; ");
}


// Every column of one joined row, in grid order, against the values written into the
// fixture: the first owner of parcel 00012/000 on its first sheet. Each value follows from the
// record columns (script scripts/make-wldge-samples.py) and the key records of the file.
TEST_F(WLDGEKomplett, JedeSpalteEinerZeile)
{
    DataGrid grid;
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format32.wldge"), grid, u));
    const int r = Zeile(grid, "00012/000", "Mustermann");
    ASSERT_GT(r, 0);
    struct Spalte { const char* schlüssel; const char* wert; };
    const Spalte spalten[] = {
        {"Aktualitätsnummer", "07"}, {"Amtsgericht", "Amtsgericht Musterhausen"}, {"Amtsgerichtsschlüssel", "A123"},
        {"Angaben_Klassifizierung", "L4Lö 055 060;  "}, {"Anliegervermerk", "Anlieger an Weg 7"},
        {"Name_ausführende_Stelle", "Amt für Bodenordnung"}, {"Schlüssel_ausführende_Stelle", "12345"},
        {"Baublock", "000000000001"}, {"Bemerkung_zum_Verfahren", "Verfahren eingeleitet"},
        {"Bemerkung_zum_Verfahren_Schlüssel", "07"}, {"Bezeichnung_Buchungsart", "Grundstück"},
        {"Bezeichnung_Hinweis_Flurstück", ""}, {"Bezeichnung_Klassifizierung", "Ackerland; "},
        {"Blattnummer", "Blatt 0815"}, {"sonstigesBOV", "12345-000042, Verfahren eingeleitet"}, {"Buchungsart", "1"},
        {"BVNR", "0001"}, {"Entstehung", "1998/00123-01"}, {"Finanzamt", "Finanzamt d'Ort"},
        {"Finanzamtsschlüssel", "2222"}, {"Flur", "001"}, {"Flurstück", "00012/000"}, {"Fläche", "000001234"},
        {"Forstamt", ""}, {"Forstamtsschlüssel", "1111"}, {"Text_frei", ""}, {"Gemarkung", "Nordfeld"},
        {"Gemarkungsschlüssel", "120100"}, {"Gemeinde", "Musterstadt"}, {"Gemeindeschlüssel", "120600200000"},
        {"Grundbuchbezirk", "Nordfeld"}, {"Grundbuchbezirkschlüssel", "120001"}, {"Grundbuchblatt", "000123"},
        {"Hausnummer", "0012 a"}, {"IDKeyFlst", "12010000100012000"}, {"IDKeyGb", "120001-000123"},
        {"IDlfd_Nr", "1"}, {"Karte", "K-0815        "}, {"Katasteramt", "Katasteramt Katasteramt Musterkreis"},
        {"Schlüssel_Klassifizierung", "32-123; 21-100"}, {"Klassifizierung", "32-123 0001234; 21-100 0000100"},
        {"Lagebezeichnung", ""}, {"Land", "12"}, {"Landkreis", "Landkreis Musterkreis"},
        {"FF_letzte", "2005/00005-01"}, {"Flurstück-Nachfolger", "120100-001-00014/000"},
        {"Flurstück-Vorgänger", "120100-001-00011/000; 120100-001-00010/000"}, {"Nummer_Verfahren", "000042"},
        {"Nutzungsart", "21-001 0001000; 31-002 0000234"}, {"Prüfzeichen", "A"}, {"Prüfzeichen_Bestand", "5"},
        {"Schlüssel_Bezeichnung_Hinweis_Flurstück", ""}, {"Status", "1"}, {"Straßenschlüsselname", "Hauptstraße; "},
        {"Straßenschlüssel", "00100"}, {"Nutzung_tatsächlich", "Gebäude- und Freifläche; "},
        {"Rechtswert", "3345678.9"}, {"Hochwert", "5812345.6"}, {"Flurstück-Zähler", "12"},
        {"Flurstück-Nenner", "0"}, {"BZ", "55; 0"}, {"AZ", "60; 0"}, {"BZ-AZ-Fläche", "1234; 100"},
        {"Schätzung", "L4Lö;  "}, {"EMZ", "740; 0"}, {"NA_Klassifizierung", "21-001; 31-002"},
        {"NA-Fläche", "0001000; 0000234"}, {"AZ-Mittel", "60"}, {"EMZ-Summe", "740"},
        {"Land_aus_Bestandsdaten", "12"}, {"Grundbuchbezirk_aus_Bestandsdaten", ""},
        {"Grundbuchbezirkschlüssel_aus_Bestandsdaten", "120001"}, {"Grundbuchblatt_Bestand", "000123"},
        {"Anredekennung", " "}, {"Namensnummer", "0001010000000000"}, {"Name", "Mustermann,Erika"},
        {"Vorname_sonstiges", ""}, {"Zusatz", "geb. Beispiel"}, {"Geburtsdatum", "01.02.1950"},
        {"Namenszusatz", "geb. Beispiel 01.02.1950"}, {"Straße", "Hauptstraße 1"}, {"Ort", "12345 Musterstadt"},
        {"Eigentümerartschlüssel", "01"}, {"Eigentümerart", "Natürliche Person"},
        {"Anteilsverhältnis", "1/1             "}, {"Nummer_Bestand", "0001"},
        {"Prüfzeichen_Bestand_aus_Bestandsdaten", "7"}, {"Eigentümerzusatz", "Erbengemeinschaft"},
        {"Anteil_Grundstück", "123/1000 Anteil"}, {"Aufteilungsplannummer", "AP-0042"},
        {"Sondereigentum", "Wohnung Nr. 1; mit Keller"}, {"Eigentümerposition", "0001"},
        {"IDKeyGb_aus_Bestandsdaten", "120001-0001230001.01.00000.00"}, {"IDlfd_Nr_aus_Bestandsdaten", "1"},
        {"checkdruck", "False"},
    };
    ASSERT_EQ(grid.SpaltenAnzahl(), int(std::size(spalten)));
    for (int s = 1; s <= grid.SpaltenAnzahl(); ++s) {
        const Spalte& e = spalten[s - 1];
        EXPECT_EQ(grid.SpaltenSchlüssel(s), U(e.schlüssel)) << s;
        EXPECT_EQ(grid.Zelle(r, s).toStdString(), e.wert) << e.schlüssel;
    }
    // The owner fields that differ between the owners: the salutation codes blank, 1, 2 and
    // 3, the name number with column 45 inside it, the holding's kinds "5" and "8" only on
    // the first sheet.
    struct Eigner { const char* name; const char* anrede; const char* nummer; const char* anteil; const char* sonder; };
    const Eigner eigner[] = {
        {"Mustermann,Erika", " ", "0001010000000000", "123/1000 Anteil", "Wohnung Nr. 1; mit Keller"},
        {"Hans Müller,", "Herrn", "0002010000000010", "123/1000 Anteil", "Wohnung Nr. 1; mit Keller"},
        {"Schmidt,Jörg", "Frau", "0003010000000020", "123/1000 Anteil", "Wohnung Nr. 1; mit Keller"},
        {"Bäcker GmbH", "Firma", "0001010000000030", "", ""},
    };
    for (const Eigner& e : eigner) {
        const int z = Zeile(grid, "00012/000", e.name);
        ASSERT_GT(z, 0) << e.name;
        EXPECT_EQ(grid.Zelle(z, U("Name")), U(e.name));
        EXPECT_EQ(grid.Zelle(z, U("Anredekennung")), U(e.anrede)) << e.name;
        EXPECT_EQ(grid.Zelle(z, U("Namensnummer")), U(e.nummer)) << e.name;
        EXPECT_EQ(grid.Zelle(z, U("Anteil_Grundstück")), U(e.anteil)) << e.name;
        EXPECT_EQ(grid.Zelle(z, U("Sondereigentum")), U(e.sonder)) << e.name;
    }
}

// The salutation codes beyond the fixture's: 4 is the last of the table, 5 and 9 lie outside
// it and leave the field empty.
TEST_F(WLDGEKomplett, AnredeJeKennziffer)
{
    QByteArray kopf = Bytes(Datei("format32.wldge")).split('\n')[1].chopped(1);   // the first owner's header
    ASSERT_EQ(kopf[47], '0');
    struct Fall { char code; const char* anrede; };
    for (const Fall& f : {Fall{'4', "sonstige juristische Person"}, Fall{'5', ""}, Fall{'9', ""}, Fall{'0', " "}}) {
        SCOPED_TRACE(f.code);
        kopf[44] = f.code;
        DataGrid grid;
        ASSERT_TRUE(WLDGESchnellEinlesen(Abwandlung("anrede.wldge", 1, kopf), grid, u));
        const int r = Zeile(grid, "00012/000", "Mustermann");
        ASSERT_GT(r, 0);
        EXPECT_EQ(grid.Zelle(r, U("Anredekennung")).toStdString(), f.anrede);
    }
}

// The read that stops once its database is complete: the same database as the full read
// (its Gemarkung/Flur list), the grid left as it is, no file behind, and a faulty file
// still refused with its message.
TEST_F(WLDGEKomplett, NurDatenbankLässtDasGridUndEndetWieDerGanzeLauf)
{
    u.nurDatenbank = true;
    DataGrid grid;
    grid.SpalteHinzufügen(U("A"), U("A"), 100);
    grid.ZeileHinzufügen(U("bleibt"));
    EXPECT_TRUE(WLDGESchnellEinlesen(Datei("format32.wldge"), grid, u));
    EXPECT_TRUE(Dienst().einträge.empty());
    EXPECT_FALSE(gemFlur.isEmpty());
    ASSERT_EQ(grid.ZeilenAnzahl(), 1);
    EXPECT_EQ(grid.SpaltenAnzahl(), 1);
    EXPECT_EQ(grid.Zelle(1, 1), U("bleibt"));
    EXPECT_TRUE(Übrig().isEmpty()) << Übrig().join(' ').toStdString();

    const QStringList voll = gemFlur;
    gemFlur.clear();
    u.nurDatenbank = false;
    DataGrid ganz;
    EXPECT_TRUE(WLDGESchnellEinlesen(Datei("format32.wldge"), ganz, u));
    EXPECT_EQ(gemFlur, voll);
    EXPECT_GT(ganz.ZeilenAnzahl(), 1);

    u.nurDatenbank = true;
    Dienst().einträge.clear();
    const QString doppelt =
        Abwandlung("nur_db_vor_kopf.wldge", 1, Bytes(Datei("format32.wldge")).split('\n')[2].chopped(1), true);
    EXPECT_FALSE(WLDGESchnellEinlesen(doppelt, grid, u));
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.contains(U("Kein aktueller Datensatz."))) << Dienst().einträge[0].text.toStdString();
    EXPECT_EQ(grid.Zelle(1, 1), U("bleibt"));
    EXPECT_TRUE(Übrig().isEmpty()) << Übrig().join(' ').toStdString();
}
