// The complete WLDGE import with the key tables applied from memory: the same grid, choice
// list and tables as the statements give, records that depend on each other in file order,
// and the statements again for a file whose key tables do not come last.
#include "albimport/alb_einlesen.h"
#include "albimport/wldge_komplett.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "mainwindow/hauptzustand.h"
#include "support/frist.h"
#include "support/kindprozess.h"
#include "support/kostenfaktor.h"
#include "support/testhilfe.h"
#include "alb_optionen.h"
#include "sqlite_shell.h"
#include "zeilen_finden.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

QString Datei(const char* name) { return Testdaten("/albimport/") + QString::fromUtf8(name); }

// What one read leaves: every cell of the grid in row order, the choice list, the status
// panels, and the tables of the kept temporary database in rowid order.
struct Ergebnis
{
    QStringList zellen, gemFlur;
    QString panel4, flurstücke, bestände;
    int listeneinträge = -1;
    bool ok = false;
};

class SchlüsselImSpeicher : public ::testing::Test
{
protected:
    Testordner arbeit;
    void SetUp() override
    {
        AlbOptionenZurücksetzen();
        ALBKomplett = 1;
        ALBNutzungTatsächlich = 0;
        tempArbeitsverzeichnis = arbeit.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        WLDGETempDatenbankBehalten = false;
        WLDGESchlüsselImSpeicher = true;
        ALBKomplett = 0;
        tempArbeitsverzeichnis.clear();
    }

    Ergebnis Lesen(const QString& datei, bool imSpeicher)
    {
        WLDGESchlüsselImSpeicher = imSpeicher;
        WLDGETempDatenbankBehalten = true;
        Ergebnis e;
        AlbUmgebung u;
        u.gemFlurEinträge = [&](const QStringList& l) { e.gemFlur = l; };
        u.status = [&](int p, const QString& t) {
            if (p == 4)
                e.panel4 = t;
        };
        DataGrid grid;
        e.ok = WLDGESchnellEinlesen(datei, grid, u);
        for (int r = 1; r <= grid.ZeilenAnzahl(); ++r) {
            QStringList z;
            for (int s = 1; s <= grid.SpaltenAnzahl(); ++s)
                z << grid.Zelle(r, s);
            e.zellen << z.join(QLatin1Char('\t'));
        }
        const QString db = WLDGETempDatenbankPfad;
        e.flurstücke = Sqlite(db, QStringLiteral("SELECT * FROM \"tblFlurstück\" ORDER BY rowid"));
        e.bestände = Sqlite(db, QStringLiteral("SELECT * FROM tblBestand ORDER BY rowid; SELECT * FROM tblAdresse "
                                               "ORDER BY rowid; SELECT * FROM tblGemFlur ORDER BY rowid"));
        e.listeneinträge = Sqlite(db, QStringLiteral("SELECT count(*) FROM tblListenEintrag")).toInt();
        QFile::remove(db);
        return e;
    }

    // The cell of the row of a parcel and owner.
    static QString Zelle(const Ergebnis& e, const QStringList& spalten, const QString& flurstück, const QString& name,
                         const QString& spalte)
    {
        const int f = int(spalten.indexOf(QStringLiteral("Flurstück"))), n = int(spalten.indexOf(QStringLiteral("Name")));
        const int s = int(spalten.indexOf(spalte));
        for (const QString& z : e.zellen) {
            const QStringList c = z.split(QLatin1Char('\t'));
            if (c[f] == flurstück && c[n].contains(name))
                return c[s];
        }
        return QStringLiteral("(keine Zeile)");
    }

    // A copy of the format-32 fixture with lines put in before line `vor`, in list order
    // (negative: from the end; -1 is before the DOS end-of-file line, -22 before the first
    // district record).
    QString Abwandlung(const QString& name, const std::vector<std::pair<int, QByteArray>>& neu)
    {
        QList<QByteArray> zeilen = Bytes(Datei("format32.wldge")).split('\n');
        for (QByteArray& z : zeilen)
            z.chop(z.endsWith('\r') ? 1 : 0);
        for (const auto& [vor, zeile] : neu)
            zeilen.insert(vor < 0 ? int(zeilen.size()) + vor : vor, zeile);
        const QString pfad = arbeit.path() + QStringLiteral("/") + name;
        Anlegen(pfad, zeilen.join("\r\n"));
        return pfad;
    }
};

QStringList Spalten()
{
    QStringList s = WLDGEVerbundSpalten();
    s << QStringLiteral("checkdruck");
    return s;
}

// A key line: class and key in columns 1 to 26, the kind from 27, the name from 30.
QByteArray Satz(const char* vorn, const char* art, const char* name)
{
    return QByteArray(vorn).leftJustified(26, ' ') + QByteArray(art).leftJustified(3, ' ') + name;
}

// The same line `n` times before the DOS end-of-file line.
std::vector<std::pair<int, QByteArray>> Mal(int n, const QByteArray& zeile)
{
    return std::vector<std::pair<int, QByteArray>>(size_t(n), {-1, zeile});
}

}  // namespace

TEST_F(SchlüsselImSpeicher, GleichesErgebnisWieDieAnweisungen)
{
    // Each file in the format's order (the key tables last), read with the tables in memory
    // and by statements: every cell, the choice list and every table row are the same, and
    // the value written down holds in both.
    struct Fall
    {
        const char* name;
        std::vector<std::pair<int, QByteArray>> neu;
        const char* flurstück;
        const char* eigentümer;
        const char* spalte;
        const char* wert;
    };
    const std::vector<Fall> fälle = {
        {"unverändert.wldge", {}, "00013/002", "Schmidt", "Straßenschlüsselname", "Hauptstraße; Mühlenweg; "},
        // A municipality record before the district record that sets the key finds no row;
        // the last one after it names the municipality.
        {"gemeinde_vorab.wldge",
         {{-22, Satz("7120600200000", "D09", "Vorab")}, {-1, Satz("7120600200000", "D09", "Spaetstadt")}},
         "00012/000", "Mustermann", "Gemeinde", "Spaetstadt"},
        // A second district record moves the parcels of district 120100 to another
        // municipality after the municipality records have run: the name stays, the key
        // and the district name change.
        {"zweiter_bezirk.wldge", {{-1, Satz("7120100 120600300000 A999", "B09", "Neufeld")}}, "00012/000",
         "Mustermann", "Gemeinde", "Musterstadt"},
        {"zweiter_bezirk2.wldge", {{-1, Satz("7120100 120600300000 A999", "B09", "Neufeld")}}, "00012/000",
         "Mustermann", "Gemeindeschlüssel", "120600300000"},
        // The court key compares with ASCII letters folded; the later record wins. A court
        // record for the old key after the second district record finds nothing.
        {"gericht_klein.wldge", {{-1, Satz("8a123", "A0", "Kleingericht")}}, "00012/000", "Mustermann", "Amtsgericht",
         "Kleingericht"},
        {"gericht_alt.wldge",
         {{-1, Satz("7120100 120600300000 A999", "B09", "Neufeld")}, {-1, Satz("8A123", "A0", "Spaetgericht")}},
         "00012/000", "Mustermann", "Amtsgericht", "Amtsgericht Musterhausen"},
        // Appending records append each name.
        {"zwei_stellen.wldge", {{-1, Satz("912345", "F", "Zweite Stelle")}}, "00012/000", "Mustermann",
         "Name_ausführende_Stelle", "Amt für BodenordnungZweite Stelle"},
        // A street key with a leading blank lies in "00100; 00200" across the separator.
        {"strasse_blank.wldge",
         {{-1, Satz("7120600200000 0020", "E00", "")}, {-1, Satz("7120600200000 0020", "E09", "Querweg")}},
         "00013/002", "Schmidt", "Straßenschlüsselname", "Hauptstraße; Mühlenweg; Querweg; "},
        // A hint record with a blank key lies in every hint text, the empty one too.
        {"hinweis_leer.wldge",
         {{32, QByteArray("3120100-001-00012/000     F   ")}, {-1, Satz("9", "C", "Leerhinweis")}},
         "00012/000", "Mustermann", "Bezeichnung_Hinweis_Flurstück", "Leerhinweis, "},
        // An owner kind named twice: the later name.
        {"eigentuemerart.wldge", {{-1, Satz("801", "B0", "Zweite Art")}}, "00012/000", "Mustermann", "Eigentümerart",
         "Zweite Art"},
        // A hint table repeated: each name once, the cell does not grow with the repeats.
        {"hinweis_wiederholt.wldge", Mal(60, Satz("90200", "C", "Hinweis zwei")), "00013/002", "Schmidt",
         "Bezeichnung_Hinweis_Flurstück", "Hinweis zwei, "},
        {"stelle_wiederholt.wldge", Mal(3, Satz("912345", "F", "Zweite Stelle")), "00012/000", "Mustermann",
         "Name_ausführende_Stelle", "Amt für BodenordnungZweite Stelle"},
        // A repeated procedure remark appends nothing but still names the procedure, so
        // the last remark record wins there.
        {"verfahren_wiederholt.wldge",
         {{-1, Satz("907", "G", "Zweites")}, {-1, Satz("907", "G", "Verfahren eingeleitet")}}, "00012/000",
         "Mustermann", "Bemerkung_zum_Verfahren", "Verfahren eingeleitetZweites"},
        {"verfahren_wiederholt2.wldge",
         {{-1, Satz("907", "G", "Zweites")}, {-1, Satz("907", "G", "Verfahren eingeleitet")}}, "00012/000",
         "Mustermann", "sonstigesBOV", "12345-000042, Verfahren eingeleitet"},
        // A street record repeated after a district record moved the parcel into its
        // municipality reaches the parcel the first one did not.
        {"strasse_nach_bezirk.wldge",
         {{-1, Satz("712060030000000100", "E00", "")}, {-1, Satz("712060030000000100", "E09", "Querweg")},
          {-1, Satz("7120100 120600300000 A999", "B09", "Neufeld")},
          {-1, Satz("712060030000000100", "E00", "")}, {-1, Satz("712060030000000100", "E09", "Querweg")}},
         "00012/000", "Mustermann", "Straßenschlüsselname", "Hauptstraße; Querweg; "},
    };
    const QStringList spalten = Spalten();
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        const QString datei = Abwandlung(QString::fromUtf8(f.name), f.neu);
        const Ergebnis speicher = Lesen(datei, true), anweisungen = Lesen(datei, false);
        ASSERT_TRUE(speicher.ok);
        ASSERT_TRUE(anweisungen.ok);
        EXPECT_EQ(speicher.listeneinträge, 0);   // the tables came from memory
        EXPECT_GT(anweisungen.listeneinträge, 0);
        ASSERT_EQ(speicher.zellen.size(), 7);
        EXPECT_EQ(speicher.zellen, anweisungen.zellen);
        EXPECT_EQ(speicher.gemFlur, anweisungen.gemFlur);
        EXPECT_EQ(speicher.panel4, anweisungen.panel4);
        EXPECT_EQ(speicher.flurstücke, anweisungen.flurstücke);
        EXPECT_EQ(speicher.bestände, anweisungen.bestände);
        for (const Ergebnis* e : {&speicher, &anweisungen})
            EXPECT_EQ(Zelle(*e, spalten, U(f.flurstück), U(f.eigentümer), U(f.spalte)), U(f.wert));
    }
}

TEST_F(SchlüsselImSpeicher, KreisMitAllenSatzartenGleich)
{
    // A generated county of 300 parcels with every parcel, holding and key kind.
    const QString datei = arbeit.path() + QStringLiteral("/kreis.wldge");
    QProcess gen;
    gen.start(QStringLiteral("python3"), {Quellordner("/scripts/make-wldge-samples.py"),
                                          QStringLiteral("--county"), QStringLiteral("300"), datei});
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    const Ergebnis speicher = Lesen(datei, true), anweisungen = Lesen(datei, false);
    ASSERT_TRUE(speicher.ok);
    EXPECT_EQ(speicher.listeneinträge, 0);
    EXPECT_GT(speicher.zellen.size(), 300);
    EXPECT_EQ(speicher.zellen, anweisungen.zellen);
    EXPECT_EQ(speicher.gemFlur, anweisungen.gemFlur);
    EXPECT_EQ(speicher.flurstücke, anweisungen.flurstücke);
    EXPECT_EQ(speicher.bestände, anweisungen.bestände);
}

TEST_F(SchlüsselImSpeicher, SchlüsselVorDenFlurstückenÜberAnweisungen)
{
    // The key tables between the holdings and the parcels: the parcels come after them, so
    // the statements run as the records come. They reach the owners stored before them,
    // not the parcels stored after them.
    QList<QByteArray> zeilen = Bytes(Datei("format32.wldge")).split('\n');
    const int erstes = ZeileFinden(zeilen, [](const QByteArray& z) { return z.startsWith('3'); });
    ASSERT_GE(erstes, 0);
    const int schlüssel = ZeileFinden(zeilen, [](const QByteArray& z) { return z.startsWith('7'); }, erstes);
    ASSERT_GE(schlüssel, 0);
    const int ende = int(zeilen.size()) - 1;   // the DOS end-of-file line stays last
    QList<QByteArray> neu = zeilen.mid(0, erstes);
    neu << zeilen.mid(schlüssel, ende - schlüssel) << zeilen.mid(erstes, schlüssel - erstes) << zeilen.mid(ende);
    const QString datei = arbeit.path() + QStringLiteral("/vorab.wldge");
    Anlegen(datei, neu.join('\n'));
    const Ergebnis e = Lesen(datei, true), anweisungen = Lesen(datei, false);
    ASSERT_TRUE(e.ok);
    EXPECT_GT(e.listeneinträge, 0);   // by statements
    EXPECT_EQ(e.zellen, anweisungen.zellen);
    EXPECT_EQ(e.flurstücke, anweisungen.flurstücke);
    ASSERT_EQ(e.zellen.size(), 7);
    const QStringList spalten = Spalten();
    EXPECT_EQ(Zelle(e, spalten, U("00012/000"), U("Mustermann"), U("Gemarkung")), U("0100"));
    EXPECT_EQ(Zelle(e, spalten, U("00012/000"), U("Mustermann"), U("Gemeinde")), U("120600200000"));   // its G line
    EXPECT_EQ(Zelle(e, spalten, U("00012/000"), U("Mustermann"), U("Finanzamt")), QString());
    EXPECT_EQ(Zelle(e, spalten, U("00012/000"), U("Mustermann"), U("Eigentümerart")), U("Natürliche Person"));
    EXPECT_EQ(Zelle(e, spalten, U("00012/000"), U("Mustermann"), U("Namenszusatz")), U("geb. Beispiel 01.02.1950"));
    EXPECT_EQ(e.gemFlur, QStringList({U("0100, Flur: 001"), U("0200, Flur: 003")}));
}

TEST_F(SchlüsselImSpeicher, BestandNachDenFlurstückenVerbindetDieTabellen)
{
    // A holding after the parcels (the key tables still last): it reaches the table when
    // the next holding begins, after the parcel of its sheet was stored, and the join of the
    // tables gives that parcel its owner.
    QList<QByteArray> zeilen = Bytes(Datei("format32.wldge")).split('\n');
    QByteArray kopf = zeilen[1], name = zeilen[2];
    kopf.replace("120001-000123", "120002-000789");
    name.replace("120001-000123", "120002-000789").replace("Mustermann,Erika", "Neumann,Karl");
    QByteArray leer = zeilen[1];
    leer.replace("120001-000123", "120003-000999");
    const int schlüssel = ZeileFinden(zeilen, [](const QByteArray& z) { return z.startsWith('7'); });
    ASSERT_GE(schlüssel, 0);
    zeilen.insert(schlüssel, leer);
    zeilen.insert(schlüssel, name);
    zeilen.insert(schlüssel, kopf);
    const QString datei = arbeit.path() + QStringLiteral("/spaeter.wldge");
    Anlegen(datei, zeilen.join('\n'));
    const Ergebnis e = Lesen(datei, true), anweisungen = Lesen(datei, false);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.listeneinträge, 0);   // the key tables from memory
    ASSERT_EQ(e.zellen.size(), 8);
    EXPECT_EQ(e.zellen, anweisungen.zellen);
    EXPECT_EQ(e.bestände, anweisungen.bestände);
    const QStringList spalten = Spalten();
    EXPECT_EQ(Zelle(e, spalten, U("00007/000"), U("Neumann"), U("Eigentümerart")), U("Natürliche Person"));
    EXPECT_EQ(Zelle(e, spalten, U("00007/000"), U("Neumann"), U("Gemarkung")), U("Südheim"));
}

TEST_F(SchlüsselImSpeicher, StraßeGleichenNamensInZweiGemeinden)
{
    // Street 00300 "Am Bach" in both municipalities, its two records one after the other
    // with no district record between them: the second is no repeat of the first, and a
    // parcel of each municipality shows the name. Parcel 00007/000 (municipality
    // 120600300000) gets an owner through a second booking, parcel 00013/002
    // (120600200000) the street.
    const QString datei = Abwandlung(
        QStringLiteral("strasse_zwei_gemeinden.wldge"),
        {{60, QByteArray("3120200-003-00007/000     X     120001-000456 0004     1")},
         {54, QByteArray("3120100-001-00013/002     G   12060020000000300 0005")},
         {-1, Satz("712060020000000300", "E00", "")},
         {-1, Satz("712060020000000300", "E09", "Am Bach")}});
    const Ergebnis speicher = Lesen(datei, true), anweisungen = Lesen(datei, false);
    ASSERT_TRUE(speicher.ok);
    ASSERT_TRUE(anweisungen.ok);
    EXPECT_EQ(speicher.listeneinträge, 0);
    EXPECT_GT(anweisungen.listeneinträge, 0);
    ASSERT_EQ(speicher.zellen.size(), 8);
    EXPECT_EQ(speicher.zellen, anweisungen.zellen);
    EXPECT_EQ(speicher.flurstücke, anweisungen.flurstücke);
    const QStringList spalten = Spalten();
    for (const Ergebnis* e : {&speicher, &anweisungen}) {
        EXPECT_EQ(Zelle(*e, spalten, U("00007/000"), U("Bäcker"), U("Straßenschlüsselname")), U("Am Bach; "));
        EXPECT_EQ(Zelle(*e, spalten, U("00013/002"), U("Schmidt"), U("Straßenschlüsselname")),
                  U("Hauptstraße; Mühlenweg; Am Bach; "));
    }
}

namespace {

// A hint line (key in columns 2-5) whose name is `länge` characters once read: three parts
// of 26 characters at most, blank-joined, and the ", " the read appends.
QByteArray Hinweissatz(const char* schlüssel, int nummer, int länge)
{
    QByteArray name = QByteArray::number(nummer).rightJustified(6, '0');
    const int teile = länge - 2;   // without the ", "
    QByteArray t = name + QByteArray(std::min(teile, 26) - name.size(), 'a');
    QByteArray zeile = Satz((QByteArray("9") + schlüssel).constData(), "C", t.constData()).leftJustified(56, ' ');
    if (teile > 27)
        zeile += QByteArray(std::min(teile - 27, 26), 'b');
    if (teile > 54)
        zeile = zeile.leftJustified(83, ' ') + QByteArray(teile - 54, 'c');
    return zeile;
}

}  // namespace

TEST_F(SchlüsselImSpeicher, HinweiseBisZurGrenze)
{
    // Parcel 00012/000 takes the hints of key 0300: 400 names of 80 characters fill its
    // field to the limit of 32000 exactly, and nothing is lost; a 401st is cut off whole and
    // the message names the parcel. Both ways alike.
    for (const int anzahl : {400, 401}) {
        SCOPED_TRACE(anzahl);
        std::vector<std::pair<int, QByteArray>> neu{{44, QByteArray("3120100-001-00012/000     F   0300")}};
        for (int i = 1; i <= anzahl; ++i)
            neu.push_back({-1, Hinweissatz("0300", i, 80)});
        const QString datei = Abwandlung(QStringLiteral("grenze.wldge"), neu);
        for (const bool imSpeicher : {true, false}) {
            SCOPED_TRACE(imSpeicher);
            Dienst().einträge.clear();
            const Ergebnis e = Lesen(datei, imSpeicher);
            ASSERT_TRUE(e.ok);
            const QString t = Zelle(e, Spalten(), U("00012/000"), U("Mustermann"), U("Bezeichnung_Hinweis_Flurstück"));
            EXPECT_EQ(t.size(), 32000);
            EXPECT_TRUE(t.startsWith(QStringLiteral("000001aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbbb "
                                                    "cccccccccccccccccccccccc, 000002a")))
                << t.left(100).toStdString();
            EXPECT_TRUE(t.endsWith(QStringLiteral(" cccccccccccccccccccccccc, "))) << t.right(100).toStdString();
            EXPECT_TRUE(t.contains(QStringLiteral("000400aaaa")));
            const QStringList boxen = MeldungsBoxen();
            if (anzahl == 400) {
                EXPECT_TRUE(boxen.isEmpty()) << boxen.join('\n').toStdString();
            } else {
                ASSERT_EQ(boxen.size(), 1);
                EXPECT_EQ(boxen[0], U("Katavo: Die Namen aus den Schlüsseltabellen sind je Feld auf 32000 Zeichen "
                                      "begrenzt und wurden gekürzt:\nBezeichnung_Hinweis_Flurstück bei 1 "
                                      "Flurstück(en): 120100-001-00012/000   "));
            }
        }
    }
}

// The child of KreisMitTausendenHinweisenBleibtBegrenzt: one read of the file, then the rows,
// the grid's row store and the growth of the peak memory.
TEST_F(SchlüsselImSpeicher, DISABLED_KindLiestHinweise)
{
    SpeicherBegrenzen();
    WLDGESchlüsselImSpeicher = qEnvironmentVariableIntValue("KATAVO_WLDGE_KIND_SPEICHER") == 1;
    rusage vorher{}, nachher{};
    getrusage(RUSAGE_SELF, &vorher);
    long zeilen = 0, bytes = 0;
    {
        DataGrid grid;
        ASSERT_TRUE(WLDGESchnellEinlesen(qEnvironmentVariable("KATAVO_WLDGE_KIND_DATEI"), grid, {}));
        zeilen = grid.ZeilenAnzahl();
        bytes = long(grid.ZeilenSpeicherBytes());
    }
    getrusage(RUSAGE_SELF, &nachher);
    QFile f(qEnvironmentVariable("KATAVO_WLDGE_KIND_ERGEBNIS"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(zeilen) + ' ' + QByteArray::number(bytes) + ' ' +
            QByteArray::number(nachher.ru_maxrss - vorher.ru_maxrss));
}

TEST_F(SchlüsselImSpeicher, NamenVorDemZurücklesenBleiben)
{
    // A hint record between the lines of parcel 00013/002 (so by statements): the parcel is
    // stored, takes the name, is read back for its booking and copied for a second one. Both
    // rows keep the name before the later ones.
    const QString datei =
        Abwandlung(QStringLiteral("zuruecklesen.wldge"),
                   {{53, QByteArray("3120100-001-00013/002     X     120001-000456 0004    51")},
                    {52, Satz("90100", "C", "Vorab")}});
    const Ergebnis e = Lesen(datei, true);
    ASSERT_TRUE(e.ok);
    EXPECT_GT(e.listeneinträge, 0);   // by statements
    ASSERT_EQ(e.zellen.size(), 8);
    const QStringList spalten = Spalten();
    EXPECT_EQ(Zelle(e, spalten, U("00013/002"), U("Schmidt"), U("Bezeichnung_Hinweis_Flurstück")),
              U("Vorab, Hinweis zwei, "));
    EXPECT_EQ(Zelle(e, spalten, U("00013/002"), U("Bäcker"), U("Bezeichnung_Hinweis_Flurstück")),
              U("Vorab, Hinweis zwei, "));
}

TEST_F(SchlüsselImSpeicher, KreisMitTausendenHinweisenBleibtBegrenzt)
{
    // 2,000 parcels whose hint keys take 5,001 hint records, each of its own name ("Hinweis
    // zwei, " of 14 characters, then "Hinweis Nr. 00001, " and on of 19): every field ends at
    // 32000 characters, 14 + 1683 * 19 = 31991 of them whole names and 9 of the 1684th.
    // Appending in the table once per record would take many minutes here.
    const Frist frist(300, "the complete read of 2,000 parcels with 5,001 hint records");
    const QString datei = arbeit.path() + QStringLiteral("/hinweise.wldge");
    QProcess gen;
    gen.start(QStringLiteral("python3"), {Quellordner("/scripts/make-wldge-samples.py"),
                                          QStringLiteral("--county"), QStringLiteral("2000"), datei,
                                          QStringLiteral("--hints"), QStringLiteral("5000")});
    ASSERT_TRUE(gen.waitForFinished(120000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    QByteArray prüfsumme[2];
    // The memory a read of its own process needs beyond its start (MiB), both ways: the one
    // text of the hints' key is held once, not once per joined row (6,000 rows of 32000
    // characters would take some 190 MB in the grid alone).
    for (const char* imSpeicher : {"1", "0"}) {
        SCOPED_TRACE(imSpeicher);
        const QString ergebnis = arbeit.path() + QStringLiteral("/spitze") + QLatin1String(imSpeicher);
        ASSERT_EQ(TestImNeuenProzess(QStringLiteral("SchlüsselImSpeicher.DISABLED_KindLiestHinweise"),
                                     {QStringLiteral("KATAVO_WLDGE_KIND_DATEI=") + datei,
                                      QStringLiteral("KATAVO_WLDGE_KIND_SPEICHER=") + QLatin1String(imSpeicher),
                                      QStringLiteral("KATAVO_WLDGE_KIND_ERGEBNIS=") + ergebnis},
                                     240),
                  0);
        QFile f(ergebnis);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> w = f.readAll().trimmed().split(' ');
        ASSERT_EQ(w.size(), 3);
        EXPECT_GT(w[0].toInt(), 2000);                 // joined rows
        EXPECT_LT(w[1].toLong(), 16L << 20);           // the grid's row store, bytes
        EXPECT_LT(w[2].toLong(), (80L << 10) * Kostenfaktor()) << "KiB";  // the peak's growth
    }
    for (const bool imSpeicher : {true, false}) {
        SCOPED_TRACE(imSpeicher);
        WLDGESchlüsselImSpeicher = imSpeicher;
        Dienst().einträge.clear();
        DataGrid grid;
        ASSERT_TRUE(WLDGESchnellEinlesen(datei, grid, {}));
        ASSERT_GT(grid.ZeilenAnzahl(), 2000);
        const int spalte = grid.SpaltenNummer(U("Bezeichnung_Hinweis_Flurstück"));
        ASSERT_GT(spalte, 0);
        // Each row at the limit; the first one read fully (without the limit the read by
        // statements would not end in any useful time, so this stops first).
        const QString erste = grid.Zelle(1, spalte);
        ASSERT_EQ(erste.size(), 32000);
        EXPECT_TRUE(erste.startsWith(QStringLiteral("Hinweis zwei, Hinweis Nr. 00001, Hinweis Nr. 00002, ")));
        EXPECT_TRUE(erste.endsWith(QStringLiteral("Hinweis Nr. 01683, Hinweis N"))) << erste.right(60).toStdString();
        int andere = 0;
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (int r = 1; r <= grid.ZeilenAnzahl(); ++r) {
            if (grid.Zelle(r, spalte) != erste)
                ++andere;
            for (int s = 1; s <= grid.SpaltenAnzahl(); ++s) {
                const std::string_view c = grid.ZelleUtf8(r, s);
                h.addData(QByteArrayView(c.data(), qsizetype(c.size())));
                h.addData(QByteArrayView("\t"));
            }
        }
        EXPECT_EQ(andere, 0);
        prüfsumme[imSpeicher ? 0 : 1] = h.result();
        const QStringList boxen = MeldungsBoxen();
        ASSERT_EQ(boxen.size(), 1);
        EXPECT_TRUE(boxen[0].contains(U("\nBezeichnung_Hinweis_Flurstück bei 2000 Flurstück(en): "
                                        "120100-001-00001/000, 120101-001-00002/000, ")))
            << boxen[0].toStdString();
        EXPECT_TRUE(boxen[0].endsWith(U(" und 1980 weitere   "))) << boxen[0].toStdString();
    }
    EXPECT_EQ(prüfsumme[0], prüfsumme[1]);
}
