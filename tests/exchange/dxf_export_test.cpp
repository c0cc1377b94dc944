// The DXF export run from a GRAFBAT file: the read pass into the staging tables, the entity
// groups, the finished drawing as both peers read it, and the failures that must leave
// older files and no staging database behind.
#include <QDir>
#include <QRegularExpression>
#include <cmath>
#include "common/atomar.h"
#include "common/global.h"
#include "common/codepage.h"
#include "dxf_hilfe.h"
#include "exchange/dxf/dxfexport.h"
#include "exchange/dxf/dxfexport_intern.h"
#include "support/testhilfe.h"
#include "support/pfade.h"

namespace {

QByteArray Fixture() { return Bytes(Testdaten("/exchange/dxf/export.out")); }

// The fixture with its LF line ends replaced.
QByteArray MitZeilenende(const QByteArray& lf, const char* ende)
{
    QByteArray b = lf;
    b.replace("\n", ende);
    return b;
}

struct Aufzeichnung : DXFFortschritt
{
    QStringList texte, protokoll, hinweise;
    int max1 = -1, balken2Höchst = 0;
    void Text(const QString& t) override { texte << t; }
    void Balken1Maximum(int n) override { max1 = n; }
    void Balken2(int n) override { balken2Höchst = qMax(balken2Höchst, n); }
    void Protokoll(const QString& t) override { protokoll << t; }
    void Hinweis(const QString& t) override { hinweise << t; }
};

// Rows of a staging table as "a|b|c" texts, in stored order.
QStringList Zeilen(Datenbank& db, const QString& sql)
{
    QStringList z;
    Anweisung a = db.Vorbereiten(sql);
    while (a.Schritt()) {
        QStringList w;
        for (int i = 0; i < a.Spalten(); ++i)
            w << (a.IstNull(i) ? QStringLiteral("<null>") : a.Text(i));
        z << w.join(QLatin1Char('|'));
    }
    return z;
}

struct Gelesen
{
    QStringList pk, erster, li, te, sch, hinweise;
    QString variante;
    double ext[4];
};

Gelesen Lesen(const QByteArray& inhalt, const QString& ordner)
{
    const QString pfad = ordner + QStringLiteral("/lesen.out");
    Anlegen(pfad, inhalt);
    DXFLauf lauf;
    Aufzeichnung a;
    lauf.f = &a;
    lauf.db = Datenbank::Erstellen(QStringLiteral(":memory:"));
    DXFStagingAnlegen(lauf.db);
    DXFLesen(lauf, pfad);
    Gelesen g;
    g.pk = Zeilen(lauf.db, "SELECT * FROM GGPK");
    g.erster = Zeilen(lauf.db, "SELECT PK, typeof(Y), Y, X FROM GGPKErster");
    g.li = Zeilen(lauf.db, "SELECT * FROM GGLI");
    g.te = Zeilen(lauf.db, "SELECT * FROM GGTE");
    g.sch = Zeilen(lauf.db, "SELECT * FROM GGSCH");
    g.hinweise = a.hinweise;
    g.variante = lauf.variante;
    g.ext[0] = lauf.yMin, g.ext[1] = lauf.xMin, g.ext[2] = lauf.yMax, g.ext[3] = lauf.xMax;
    return g;
}

// Staging databases of this program left in a folder.
QStringList Staging(const QString& ordner)
{
    return QDir(ordner).entryList({QStringLiteral("tmp_dao_dxf_export_*")}, QDir::Files);
}

class DxfExport : public DxfArbeitsordner
{
};

// The entity records of the file: "TYPE layer" per record of the ENTITIES section.
QStringList Objekte(const QString& pfad)
{
    const QStringList z = DateiZeilen(pfad);
    QStringList o;
    const qsizetype start = z.indexOf(QStringLiteral("ENTITIES"));
    for (qsizetype i = start; i >= 0 && i + 3 < z.size(); ++i)
        if (z[i] == QLatin1String("  0") && z[i + 1] != QLatin1String("ENDSEC") && z[i + 1] != QLatin1String("EOF"))
            o << z[i + 1] + QLatin1Char(' ') + z[i + 3];
    return o;
}

// The group values of every record of one type and layer, e.g. {" 10": "99.5", ...}.
std::vector<std::map<QString, QString>> Werte(const QString& pfad, const QString& typ, const QString& layer)
{
    const QStringList z = DateiZeilen(pfad);
    std::vector<std::map<QString, QString>> r;
    for (qsizetype i = z.indexOf(QStringLiteral("ENTITIES")); i >= 0 && i + 3 < z.size(); ++i) {
        if (z[i] != QLatin1String("  0") || z[i + 1] != typ || z[i + 3] != layer)
            continue;
        std::map<QString, QString> m;
        for (qsizetype j = i + 2; j + 1 < z.size() && z[j] != QLatin1String("  0"); j += 2)
            m[z[j]] = z[j + 1];
        r.push_back(m);
    }
    return r;
}

// The read pass over `linien` line records into a staging database whose GGLI refuses the
// row of record LI`verweigert` (none for 0), as a full disk would: the failure it throws,
// its progress texts and the rows stored.
struct Verweigert
{
    QString fehler;
    QStringList texte;
    qint64 zeilen = 0;
};

Verweigert LesenVerweigert(const QString& ordner, int linien, int verweigert)
{
    QByteArray b;
    b.reserve(qsizetype(linien) * 48);
    for (int i = 1; i <= linien; ++i)
        b += "LI" + QByteArray::number(i) + ": PK=1,PK=2,1.233,,,,0,0,,,,000000\r\n";
    const QString pfad = ordner + QStringLiteral("/verweigert.out");
    Anlegen(pfad, b);
    DXFLauf lauf;
    Aufzeichnung a;
    lauf.f = &a;
    lauf.db = Datenbank::Erstellen(QStringLiteral(":memory:"));
    DXFStagingAnlegen(lauf.db);
    if (verweigert > 0)
        lauf.db.Ausführen(QStringLiteral("CREATE TRIGGER verweigert BEFORE INSERT ON GGLI WHEN NEW.LI = '%1' "
                                         "BEGIN SELECT RAISE(ABORT, 'Zeile verweigert'); END")
                              .arg(verweigert));
    Verweigert v;
    try {
        DXFLesen(lauf, pfad);
    } catch (const std::exception& e) {
        v.fehler = QString::fromUtf8(e.what());
    }
    v.texte = a.texte;
    v.zeilen = lauf.db.Einzelwert(QStringLiteral("SELECT COUNT(*) FROM GGLI")).Ganzzahl();
    return v;
}

}  // namespace

TEST_F(DxfExport, ReadPassReportsAStoringFailureOfItsLastRows)
{
    // The rows go to the database in stretches of 8192 on a worker of their own; a file of
    // one stretch or less is stored at its end by the reading side. A refused row in the
    // last stretch fails the pass, whether that stretch is full (handed over with its last
    // row) or holds one row (handed over at the end of the file), and so does one in a file
    // too small for the worker; without a refusal every row arrives.
    constexpr int stapel = 8192;
    struct { int linien, verweigert; } fälle[] = {
        {2 * stapel, 2 * stapel}, {2 * stapel + 1, 2 * stapel + 1}, {2 * stapel + 1, 2 * stapel},
        {2 * stapel, 0}, {2 * stapel + 1, 0},
        {1, 1}, {stapel - 1, stapel / 2}, {stapel, stapel}, {stapel - 1, 0}, {stapel, 0},
    };
    for (const auto& f : fälle) {
        const Verweigert v = LesenVerweigert(ordner, f.linien, f.verweigert);
        if (f.verweigert) {
            EXPECT_TRUE(v.fehler.contains(QStringLiteral("Zeile verweigert"))) << f.linien << ": " << v.fehler;
        } else {
            EXPECT_EQ(v.fehler, QString()) << f.linien;
            EXPECT_EQ(v.zeilen, f.linien);
        }
    }
}

TEST_F(DxfExport, ReadPassStopsSoonAfterAStoringFailure)
{
    // The reading side hears of the worker's failure while the worker still runs: at the
    // latest when it hands over the sixth stretch (the first being stored, four waiting),
    // not only once the whole file is read.
    const Verweigert v = LesenVerweigert(ordner, 20 * 8192, 5);
    EXPECT_TRUE(v.fehler.contains(QStringLiteral("Zeile verweigert"))) << v.fehler;
    ASSERT_FALSE(v.texte.isEmpty());
    const QString letzte = v.texte.last();
    ASSERT_TRUE(letzte.startsWith(QStringLiteral("GG-OUT Import, Zeile: "))) << letzte;
    EXPECT_LE(letzte.section(' ', -1).toInt(), 6 * 8192) << letzte;
}

TEST_F(DxfExport, ReadPassGivesTheSameRowsForCrLfCrAndLf)
{
    const QByteArray lf = Fixture();
    ASSERT_GT(lf.size(), 100);
    const Gelesen g = Lesen(lf, ordner);

    ASSERT_EQ(g.pk.size(), 6);
    EXPECT_EQ(g.pk[0], U("100|1|51.123|100|200|||"));
    // The attribute line carries the last point's number and position.
    EXPECT_EQ(g.pk[1], U("<null>|1|0|100|200|d||51.123;ABM=a;GST=c;GWT=d;LZK=e;BEM=\"f\""));
    EXPECT_EQ(g.pk[2], U("101|2|52.119|102|200|||"));
    // The first point of every identifier, as numbers.
    EXPECT_EQ(g.erster.size(), 5);
    EXPECT_EQ(g.erster[0], U("100|real|100|200"));
    ASSERT_EQ(g.li.size(), 8);
    EXPECT_EQ(g.li[0], U("7|FLURSTUECKE|100|101|1.233||"));
    EXPECT_EQ(g.li[1], U("8|FLURSTUECKE|100|101|1.233|1|1.000"));
    EXPECT_EQ(g.li[7], U("14||102|103|62.1||"));
    ASSERT_EQ(g.te.size(), 4);
    EXPECT_EQ(g.te[0], U("1|1.233|100|200|100|200|12_3|100"));
    // Two text lines of one record; the text ends before a further colon; umlauts kept.
    EXPECT_EQ(g.te[2], U("3|81.5101|105|205|105|205|Müllerstraße|50"));
    EXPECT_EQ(g.te[3], U("3|81.5101|105|205|105|205|Nr|50"));
    ASSERT_EQ(g.sch.size(), 12);
    // Building hatch at 100 gon: 100.0001 on every row, not growing further.
    EXPECT_EQ(g.sch[0], U("1|AMTL_GEBAEUDE|100.0001|100|200"));
    EXPECT_EQ(g.sch[4], U("1|AMTL_GEBAEUDE|100.0001|100|200"));
    EXPECT_EQ(g.sch[9], U("3|FLURSTUECKE|0|1e+101|5"));
    EXPECT_EQ(g.variante, QStringLiteral("Standard"));
    EXPECT_EQ(std::vector<double>(g.ext, g.ext + 4), (std::vector<double>{100, 196, 110, 210}));
    EXPECT_TRUE(g.hinweise.isEmpty());

    for (const char* ende : {"\r\n", "\r"}) {
        const Gelesen h = Lesen(MitZeilenende(lf, ende), ordner);
        EXPECT_EQ(h.pk, g.pk) << ende;
        EXPECT_EQ(h.erster, g.erster) << ende;
        EXPECT_EQ(h.li, g.li) << ende;
        EXPECT_EQ(h.te, g.te) << ende;
        EXPECT_EQ(h.sch, g.sch) << ende;
    }
}

TEST_F(DxfExport, ReadPassEdgeCases)
{
    // A point at easting 0 does not restart the extents; the GeografOutWriter mark anywhere
    // gives KafPlot; LI without "PK=" takes the fields whole; a POS line after a text record
    // is noticed once and still stored; a line after an empty line is bound to nothing.
    const QByteArray b = "PK1: 1,51.123,0,50\n"
                         "PK2: 2,51.123,300,10\n"
                         "PK3: 3,51.123,200,30\n"
                         "LI4: 1,2,1.233\n"
                         "TE5: ,1.233,1,2,1,2,0\n"
                         "  POS1: 5,6\n"
                         "  POS1: 7,8\n"
                         "TE6: ,1.233,1,2,1,2,0\n"
                         "\n"
                         "  TX1: verloren\n"
                         "DART: 1\n"
                         "pk9: 9,51.123,1,1\n"
                         "* erstellt mit GeografOutWriter\n";
    const Gelesen g = Lesen(b, ordner);
    EXPECT_EQ(std::vector<double>(g.ext, g.ext + 4), (std::vector<double>{0, 10, 300, 50}));
    EXPECT_EQ(g.variante, QStringLiteral("KafPlot"));
    ASSERT_EQ(g.li.size(), 1);
    EXPECT_EQ(g.li[0], U("4|FLURSTUECKE|1|2|1.233||"));
    ASSERT_EQ(g.te.size(), 2);
    EXPECT_EQ(g.te[1], U("5|1.233|1|2|1|2|7,8|0"));
    EXPECT_EQ(g.hinweise, QStringList{QStringLiteral("TX-Fehler: Kein Text zu TE vorhanden!")});
    EXPECT_EQ(g.pk.size(), 3);
}

// A backslash is part of a file name here: the run names its output by the whole name, shown
// as a name is shown (the backslash doubled), and writes it there.
TEST_F(DxfExport, ABackslashInTheOutputsNameIsPartOfIt)
{
    const QString grafbat = ordner + QStringLiteral("/export.out");
    Anlegen(grafbat, MitZeilenende(Fixture(), "\r\n"));
    const QString dxf = ordner + QStringLiteral("/back\\slash.dxf");
    Aufzeichnung a;
    QString meldung, fehler;
    ASSERT_TRUE(DXFExport(grafbat, dxf, DXFOptionen(), &a, &meldung, &fehler)) << fehler;
    EXPECT_EQ(meldung, QStringLiteral("DXF exportiert nach \"back\\\\slash.dxf\"..."));
    EXPECT_EQ(a.protokoll, (QStringList{QStringLiteral(", Datenbank nach DXF exportieren..."),
                                        QStringLiteral(", DXF-Export nach \"back\\\\slash.dxf\" komplett...")}));
    EXPECT_EQ(DateiZeilen(dxf).last(), QStringLiteral("EOF"));
}

TEST_F(DxfExport, WholeDrawingReadByBothPeers)
{
    const QString grafbat = ordner + QStringLiteral("/export.out");
    Anlegen(grafbat, MitZeilenende(Fixture(), "\r\n"));
    const QByteArray vorher = Bytes(grafbat);
    const QString dxf = ordner + QStringLiteral("/export.dxf");
    DXFOptionen o;
    o.mitSachdaten = true;
    o.mitPunktnummer = true;
    Aufzeichnung a;
    QString meldung = QStringLiteral("ALKIS Export erfolgreich..."), fehler;
    ASSERT_TRUE(DXFExport(grafbat, dxf, o, &a, &meldung, &fehler)) << fehler;
    EXPECT_EQ(meldung, QStringLiteral("DXF exportiert nach \"export.dxf\"..."));
    EXPECT_EQ(a.protokoll, (QStringList{QStringLiteral(", Datenbank nach DXF exportieren..."),
                                        QStringLiteral(", DXF-Export nach \"export.dxf\" komplett...")}));
    EXPECT_EQ(a.balken2Höchst, 5);
    EXPECT_EQ(Bytes(grafbat), vorher);
    EXPECT_TRUE(Staging(tempArbeitsverzeichnis).isEmpty());
    EXPECT_EQ(QDir(ordner).entryList(QDir::Files).size(), 3) << QDir(ordner).entryList(QDir::Files).join(' ');

    const QStringList z = DateiZeilen(dxf);
    EXPECT_EQ(z.count(QStringLiteral("ENTITIES")), 1);
    EXPECT_EQ(z.last(), QStringLiteral("EOF"));

    // What was written, by type; then what each peer reads.
    Zählung geschrieben;
    for (const QString& s : Objekte(dxf)) {
        const QString typ = s.section(' ', 0, 0);
        if (typ != QLatin1String("VERTEX") && typ != QLatin1String("SEQEND"))
            ++geschrieben[typ];
    }
    // 5 lines of LI, fraction bar and reference line, plus the hatch lines.
    EXPECT_EQ(geschrieben["ARC"], 2);
    EXPECT_EQ(geschrieben["INSERT"], 3);
    EXPECT_EQ(geschrieben["POINT"], 2);
    EXPECT_EQ(geschrieben["POLYLINE"], 2);  // the building and the last (parcel) outline
    // 5 group texts (fraction: 2) + 4 point numbers + 2 attribute labels
    EXPECT_EQ(geschrieben["TEXT"], 5 + 4 + 2);
    const int schraffur = int(Werte(dxf, "LINE", "GEBAEUDE_SCHRAFFUR").size());
    EXPECT_GE(schraffur, 8);
    EXPECT_EQ(geschrieben["LINE"], 7 + schraffur);

    const PeerErgebnis e = EzdxfLesen(dxf);
    ASSERT_EQ(e.exitCode, 0) << e.aus;
    EXPECT_TRUE(e.aus.contains(QLatin1String("AUDIT_ERRORS 0\n"))) << e.aus;
    EXPECT_EQ(EzdxfTypen(e.aus), geschrieben) << e.aus;
    EXPECT_TRUE(e.aus.contains(U("TEXT:Müllerstraße\n"))) << e.aus;
    EXPECT_TRUE(e.aus.contains(QLatin1String("POLYLINE: 5 True"))) << e.aus;
    const PeerErgebnis og = OgrLesen(dxf);
    ASSERT_EQ(og.exitCode, 0) << og.aus;
    QStringList texte;
    Zählung ogr = OgrTypen(og.aus, &texte);
    EXPECT_EQ(ogr, geschrieben) << og.aus;
    EXPECT_TRUE(texte.contains(U("Müllerstraße")));

    // Every ARC ends on the ends of its line record, (100, 200) and (102, 200), within 1 mm.
    static const QRegularExpression bogen(QStringLiteral(R"(ARC: (\S+) (\S+) (\S+) (\S+) (\S+))"));
    int bögen = 0;
    for (auto it = bogen.globalMatch(e.aus); it.hasNext();) {
        const auto m = it.next();
        const double cx = m.captured(1).toDouble(), cy = m.captured(2).toDouble(), r = m.captured(3).toDouble();
        QList<std::pair<double, double>> enden;
        for (int k : {4, 5}) {
            const double w = m.captured(k).toDouble() * M_PI / 180;
            enden << std::pair{cx + r * std::cos(w), cy + r * std::sin(w)};
        }
        std::sort(enden.begin(), enden.end());
        EXPECT_NEAR(enden[0].first, 100, 0.001);
        EXPECT_NEAR(enden[0].second, 200, 0.001);
        EXPECT_NEAR(enden[1].first, 102, 0.001);
        EXPECT_NEAR(enden[1].second, 200, 0.001);
        ++bögen;
    }
    EXPECT_EQ(bögen, 2);

    // The attribute list.
    EXPECT_EQ(DateiZeilen(dxf + QStringLiteral(".dat")),
              QStringList{QStringLiteral("1;0;100;200;51.123;ABM=a;GST=c;GWT=d;LZK=e;BEM=\"f\"")});
}

// A drawing held back with its attribute list: both are complete, the targets keep the
// earlier run's bytes until the held outputs are placed; held outputs that are dropped leave
// them and no temporary.
TEST_F(DxfExport, HeldBackDrawingAndAttributeListAppearOnlyWhenPlaced)
{
    const QString grafbat = ordner + QStringLiteral("/export.out");
    Anlegen(grafbat, MitZeilenende(Fixture(), "\r\n"));
    const QString dxf = ordner + QStringLiteral("/export.dxf"), dat = dxf + QStringLiteral(".dat");
    const QByteArray alteZeichnung = "  0\r\nEOF\r\n", alteListe = "alt\r\n";
    DXFOptionen o;
    o.mitSachdaten = true;
    for (const bool einsetzen : {false, true}) {
        SCOPED_TRACE(einsetzen ? "placed" : "dropped");
        Anlegen(dxf, alteZeichnung);
        Anlegen(dat, alteListe);
        QString meldung, fehler;
        ZurückgehalteneAusgaben zurück;
        ASSERT_TRUE(DXFExport(grafbat, dxf, o, nullptr, &meldung, &fehler, &zurück)) << fehler;
        ASSERT_FALSE(zurück.Leer());
        EXPECT_EQ(meldung, QStringLiteral("DXF exportiert nach \"export.dxf\"..."));
        EXPECT_EQ(Bytes(dxf), alteZeichnung);
        EXPECT_EQ(Bytes(dat), alteListe);
        if (einsetzen) {
            ASSERT_TRUE(zurück.Einsetzen(&fehler)) << fehler;
            EXPECT_EQ(DateiZeilen(dxf).last(), QStringLiteral("EOF"));
            EXPECT_EQ(DateiZeilen(dat),
                      QStringList{QStringLiteral("1;0;100;200;51.123;ABM=a;GST=c;GWT=d;LZK=e;BEM=\"f\"")});
        } else {
            zurück.Verwerfen();
            EXPECT_EQ(Bytes(dxf), alteZeichnung);
            EXPECT_EQ(Bytes(dat), alteListe);
        }
        EXPECT_EQ(QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3)
            << QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System).join(' ').toStdString();
    }
}

TEST_F(DxfExport, DispatchOfLinesTextsAndPoints)
{
    const QString grafbat = ordner + QStringLiteral("/export.out");
    Anlegen(grafbat, Fixture());
    const QString dxf = ordner + QStringLiteral("/d.dxf");
    QString fehler;
    ASSERT_TRUE(DXFExport(grafbat, dxf, DXFOptionen{}, nullptr, nullptr, &fehler)) << fehler;

    // Worked arc: radius 1 side 1 -> centre (101, 200), 0..180; radius -1 side -1 -> the same
    // centre (not 99, 200), 180..0, radius written as 1.
    const auto arcs = Werte(dxf, "ARC", "FLURSTUECKE");
    ASSERT_EQ(arcs.size(), 2u);
    for (const auto& [a, start, ende] : {std::tuple{arcs[0], "0", "180"}, std::tuple{arcs[1], "180", "0"}}) {
        EXPECT_EQ(a.at(" 10"), "101");
        EXPECT_EQ(a.at(" 20"), "200");
        EXPECT_EQ(a.at(" 40"), "1");
        EXPECT_EQ(a.at(" 50"), start);
        EXPECT_EQ(a.at(" 51"), ende);
        EXPECT_EQ(a.at("  6"), "FLSTGRENZE");
    }
    // Offsets: running north, 0.5 m to the west; running east, 0.8 and then 0.7 to the north.
    const auto flur = Werte(dxf, "LINE", "FLURGRENZE");
    ASSERT_EQ(flur.size(), 1u);
    EXPECT_EQ(flur[0].at(" 10"), "99.5");
    EXPECT_EQ(flur[0].at(" 20"), "200");
    EXPECT_EQ(flur[0].at(" 11"), "99.5");
    EXPECT_EQ(flur[0].at(" 21"), "210");
    const auto bov = Werte(dxf, "LINE", "BOV-GRENZEN");
    ASSERT_EQ(bov.size(), 2u);
    EXPECT_EQ(bov[0].at(" 20"), "200.8");
    EXPECT_EQ(bov[1].at(" 21"), "200.7");
    EXPECT_EQ(bov[0].at("  6"), "BOVGRENZE");
    // Object code 62 has no layer of its own: layer "0".
    ASSERT_EQ(Werte(dxf, "LINE", "0").size(), 1u);
    // Fraction 12_3: numerator at (100, 200), denominator at (101, 199.5), bar -0.5..3.75.
    const auto txt = Werte(dxf, "TEXT", "AMTLTXT_FLURSTUECK");
    ASSERT_EQ(txt.size(), 3u);
    EXPECT_EQ(txt[0].at("  1"), "12");
    EXPECT_EQ(txt[0].at(" 72"), "0");
    EXPECT_EQ(txt[0].at(" 73"), "1");
    EXPECT_EQ(txt[1].at("  1"), "3");
    EXPECT_EQ(txt[1].at(" 10"), "101");
    EXPECT_EQ(txt[1].at(" 20"), "199.5");
    EXPECT_EQ(txt[1].at(" 50"), "0");
    EXPECT_EQ(txt[2].at("  1"), "45");
    const auto striche = Werte(dxf, "LINE", "AMTLTXT_FLURSTUECK");
    ASSERT_EQ(striche.size(), 2u);
    EXPECT_EQ(striche[0].at(" 10"), "99.5");
    EXPECT_EQ(striche[0].at(" 11"), "103.75");
    // Reference line of TE2 to its second position.
    EXPECT_EQ(striche[1].at(" 11"), "120");
    EXPECT_EQ(striche[1].at(" 21"), "230");
    // Winkel 50 -> rotation 45; Ebene 81 Art 5101 -> height 1.
    const auto lk = Werte(dxf, "TEXT", "TOPOGRAFIE_LK");
    ASSERT_EQ(lk.size(), 2u);
    EXPECT_EQ(lk[0].at(" 50"), "45");
    EXPECT_EQ(lk[0].at(" 40"), "1");
    // Points without the options: symbols only, no labels, no attribute list.
    EXPECT_EQ(Werte(dxf, "INSERT", "AMTLPKT_GRENZP").size(), 2u);
    EXPECT_EQ(Werte(dxf, "POINT", "TATS_NUTZUNG_ALB").at(0).at(" 62"), "255");
    EXPECT_TRUE(Werte(dxf, "TEXT", "AMTLTXT_AUFNP").empty());
    EXPECT_TRUE(Werte(dxf, "TEXT", "SACHDATEN_PKT").empty());
    EXPECT_FALSE(QFile::exists(dxf + QStringLiteral(".dat")));
}

TEST_F(DxfExport, AttributeLabelsStandOneRightAndOneAndTwoBelowTheirPoint)
{
    // The attribute row of PK1 (E 500.25, N 300.5) gets its value GWT at (E + 1, N - 1) and the
    // empty second text at (E + 1, N - 2), both with oblique angle 1: the second alignment
    // point 0.05 away at 1 gon from north. PK2's attribute row has no GWT: no label.
    const QString grafbat = ordner + QStringLiteral("/sach.out");
    Anlegen(grafbat, "PK1: 12,52.119,500.25,300.5\r\n"
                     "DA: 1,\"a\",\"b\",\"c\",\"d\",\"e\",\" \"\r\n"
                     "PK2: 13,52.119,600,400\r\n"
                     "DA: 1,\"a\",\"b\",\"c\",\"\",\"e\",\" \"\r\n");
    const QString dxf = ordner + QStringLiteral("/sach.dxf");
    for (bool nebeneinander : {false, true}) {
        DXFOptionen o;
        o.mitSachdaten = true;
        o.nebeneinander = nebeneinander;
        QString fehler;
        ASSERT_TRUE(DXFExport(grafbat, dxf, o, nullptr, nullptr, &fehler)) << fehler;
        const auto t = Werte(dxf, "TEXT", "SACHDATEN_PKT");
        ASSERT_EQ(t.size(), 2u) << nebeneinander;
        struct { const char* text; const char* y; const char* y2; } soll[] = {
            {"d", "299.5", "299.549993831624"}, {"", "298.5", "298.549993831624"}};
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(t[k].at("  1"), soll[k].text) << k;
            EXPECT_EQ(t[k].at(" 10"), "501.25") << k;
            EXPECT_EQ(t[k].at(" 20"), soll[k].y) << k;
            EXPECT_EQ(t[k].at(" 11"), "501.250785365866") << k;
            EXPECT_EQ(t[k].at(" 21"), soll[k].y2) << k;
            EXPECT_EQ(t[k].at(" 51"), "1") << k;
            EXPECT_EQ(t[k].at(" 50"), "0") << k;
            EXPECT_EQ(t[k].at(" 40"), "1") << k;
            EXPECT_EQ(t[k].at(" 39"), "0.1") << k;
            EXPECT_EQ(t[k].at(" 62"), "0") << k;
            EXPECT_EQ(t[k].at(" 72"), "0") << k;
            EXPECT_EQ(t[k].at(" 73"), "0") << k;
        }
    }
}

TEST_F(DxfExport, ControlBytesOfATextLineReachTheDrawingAsBlanks)
{
    // A text line "a", byte, "z" for each byte 0x00 to 0x1F: the drawing holds "a z", as the
    // writer makes every control byte a blank; only the tab never gets there (the read drops
    // tabs from every field), and CR and LF end the line, so the text is "a".
    QByteArray b;
    for (int byte = 0; byte < 0x20; ++byte)
        b += "TE" + QByteArray::number(byte + 1) + ": ,0.1,10,20,10,20,100,0,0,4,0,,0\r\n  TX1: a" + char(byte) + "z\r\n";
    const QString grafbat = ordner + QStringLiteral("/steuer.out");
    Anlegen(grafbat, b);
    const char* soll[32] = {
        "a z", "a z", "a z", "a z", "a z", "a z", "a z", "a z",  // 0x00 - 0x07
        "a z", "az",  "a",   "a z", "a z", "a",   "a z", "a z",  // 0x08 - 0x0F: tab, LF, CR
        "a z", "a z", "a z", "a z", "a z", "a z", "a z", "a z",  // 0x10 - 0x17
        "a z", "a z", "a z", "a z", "a z", "a z", "a z", "a z",  // 0x18 - 0x1F
    };
    const QString dxf = ordner + QStringLiteral("/steuer.dxf");
    QString fehler;
    ASSERT_TRUE(DXFExport(grafbat, dxf, DXFOptionen{}, nullptr, nullptr, &fehler)) << fehler;
    const auto t = Werte(dxf, "TEXT", "0");
    ASSERT_EQ(t.size(), 32u);
    for (int byte = 0; byte < 0x20; ++byte)
        EXPECT_EQ(t[size_t(byte)].at("  1"), QLatin1String(soll[byte])) << byte;
    const PeerErgebnis e = EzdxfLesen(dxf);
    ASSERT_EQ(e.exitCode, 0) << e.aus;
    EXPECT_TRUE(e.aus.contains(QLatin1String("AUDIT_ERRORS 0\n"))) << e.aus;
    EXPECT_TRUE(e.aus.contains(QLatin1String("TEXT 32\n"))) << e.aus;
}

TEST_F(DxfExport, LineEndsAtTheFirstPointOfAnIdentifierAndNeedsBoth)
{
    // PK7 comes twice: the line ends at the first; a line to an identifier without a point
    // draws nothing; an attribute line is no point.
    const QString grafbat = ordner + QStringLiteral("/doppelt.out");
    Anlegen(grafbat, "PK7: 1,51.123,100,200\r\n"
                     "DA: 1,\"1\",\"2\",\"\",\"4\",\"5\",\" \"\r\n"
                     "PK7: 2,51.123,300,400\r\n"
                     "PK8: 3,51.123,110,200\r\n"
                     "LI1: PK=8,PK=7,1.233,,,,0,0,,,,000000\r\n"
                     "LI2: PK=8,PK=9,1.233,,,,0,0,,,,000000\r\n"
                     "LI3: PK=,PK=8,1.233,,,,0,0,,,,000000\r\n");
    const QString dxf = ordner + QStringLiteral("/doppelt.dxf");
    QString fehler;
    ASSERT_TRUE(DXFExport(grafbat, dxf, DXFOptionen{}, nullptr, nullptr, &fehler)) << fehler;
    const auto linien = Werte(dxf, "LINE", "FLURSTUECKE");
    ASSERT_EQ(linien.size(), 1u);
    EXPECT_EQ(linien[0].at(" 10"), "110");
    EXPECT_EQ(linien[0].at(" 20"), "200");
    EXPECT_EQ(linien[0].at(" 11"), "100");
    EXPECT_EQ(linien[0].at(" 21"), "200");
}

TEST_F(DxfExport, FailuresKeepOlderFilesAndLeaveNothingBehind)
{
    const QString dxf = ordner + QStringLiteral("/alt.dxf");
    Anlegen(dxf, "alte Zeichnung");
    Anlegen(dxf + QStringLiteral(".dat"), "alte Liste");
    struct Fall
    {
        const char* name;
        QByteArray inhalt;
        const char* erwartet;
    };
    const QByteArray gut = Fixture();
    const std::vector<Fall> fälle = {
        {"code without Art", "PK1: 1,51,100,200\n", "Zeile 1 \"PK1: 1,51,100,200\""},
        {"easting", "PK1: 1,51.123,10x,200\n", "Zeile 1"},
        {"text angle", "TE1: ,1.233,100,200,100,200,\n  TX1: a\n", "Winkel"},
        {"line code late", gut + "LI99: PK=100,PK=101,abc\n", "Zeile 48"},
        {"radius side", "PK1: 1,51.123,1,1\nPK2: 2,51.123,2,2\nLI3: PK=1,PK=2,1.233,5,\n", "LI3: Richtung"},
    };
    for (const Fall& f : fälle) {
        const QString grafbat = ordner + QStringLiteral("/fall.out");
        Anlegen(grafbat, f.inhalt);
        DXFOptionen o;
        o.mitSachdaten = true;
        QString meldung = QStringLiteral("ALKIS Export erfolgreich..."), fehler;
        Aufzeichnung a;
        EXPECT_FALSE(DXFExport(grafbat, dxf, o, &a, &meldung, &fehler)) << f.name;
        EXPECT_TRUE(fehler.startsWith(QLatin1String("Error DXF-Export: "))) << f.name << fehler;
        EXPECT_TRUE(fehler.contains(QLatin1String(f.erwartet))) << f.name << " " << fehler;
        EXPECT_TRUE(meldung.isEmpty()) << f.name;
        EXPECT_EQ(Bytes(dxf), "alte Zeichnung") << f.name;
        EXPECT_EQ(Bytes(dxf + QStringLiteral(".dat")), "alte Liste") << f.name;
        EXPECT_TRUE(Staging(tempArbeitsverzeichnis).isEmpty()) << f.name;
        EXPECT_EQ(QDir(ordner).entryList(QDir::Files).size(), 3) << QDir(ordner).entryList(QDir::Files).join(' ');
    }

    // The GRAFBAT file as target is refused and stays as it was.
    const QString grafbat = ordner + QStringLiteral("/fall.out");
    Anlegen(grafbat, gut);
    QString fehler;
    EXPECT_FALSE(DXFExport(grafbat, grafbat, DXFOptionen{}, nullptr, nullptr, &fehler));
    EXPECT_TRUE(fehler.contains(QLatin1String("GRAFBAT"))) << fehler;
    EXPECT_EQ(Bytes(grafbat), gut);
    // A missing target folder, a missing GRAFBAT file.
    EXPECT_FALSE(DXFExport(grafbat, ordner + QStringLiteral("/fehlt/x.dxf"), DXFOptionen{}, nullptr, nullptr, &fehler));
    EXPECT_FALSE(DXFExport(ordner + QStringLiteral("/fehlt.out"), dxf, DXFOptionen{}, nullptr, nullptr, &fehler));
    EXPECT_EQ(Bytes(dxf), "alte Zeichnung");
    EXPECT_TRUE(Staging(tempArbeitsverzeichnis).isEmpty());

    // Unattended runs show no box; otherwise one box with the error.
    const size_t vorher = Dienst().einträge.size();
    BatchStill = false;
    EXPECT_FALSE(DXFExport(ordner + QStringLiteral("/fehlt.out"), dxf, DXFOptionen{}, nullptr, nullptr, &fehler));
    ASSERT_EQ(Dienst().einträge.size(), vorher + 1);
    EXPECT_TRUE(Dienst().einträge.back().text.startsWith(QLatin1String("Error DXF-Export: ")));
}

TEST_F(DxfExport, EmptyFileGivesAnEmptyDrawingAndUniqueStagingNames)
{
    const QString grafbat = ordner + QStringLiteral("/leer.out");
    Anlegen(grafbat, "");
    const QString dxf = ordner + QStringLiteral("/leer.dxf");
    QString fehler;
    ASSERT_TRUE(DXFExport(grafbat, dxf, DXFOptionen{}, nullptr, nullptr, &fehler)) << fehler;
    EXPECT_TRUE(Objekte(dxf).isEmpty());
    const PeerErgebnis e = EzdxfLesen(dxf);
    EXPECT_TRUE(e.aus.contains(QLatin1String("AUDIT_ERRORS 0\n"))) << e.aus;
    EXPECT_NE(DXFStagingPfad(), DXFStagingPfad());
}

TEST_F(DxfExport, ArcEndsStayOnTheLineEndsWithTheUtmFactor)
{
    // ETRS89/UTM data: the arc construction reduces the chord by the scale factor, which
    // may move the ends by a few millimetres at most; both sides and a negative radius.
    const QString altEpsg = EPSG;
    EPSG = QStringLiteral("25833");
    const QString grafbat = ordner + QStringLiteral("/utm.out");
    Anlegen(grafbat, "PK1: 1,51.123,33400100.000,5800000.000\n"
                     "PK2: 2,51.123,33400107.500,5800003.250\n"
                     "LI3: PK=1,PK=2,11.1013,5.5,1.000\n"
                     "LI4: PK=1,PK=2,11.1013,-5.5,-1.000\n"
                     "LI5: PK=1,PK=2,1.233,25,-1.000\n");
    const QString dxf = ordner + QStringLiteral("/utm.dxf");
    QString fehler;
    const bool ok = DXFExport(grafbat, dxf, DXFOptionen{}, nullptr, nullptr, &fehler);
    EPSG = altEpsg;
    ASSERT_TRUE(ok) << fehler;
    const PeerErgebnis e = EzdxfLesen(dxf);
    ASSERT_EQ(e.exitCode, 0) << e.aus;
    EXPECT_TRUE(e.aus.contains(QLatin1String("AUDIT_ERRORS 0\n"))) << e.aus;
    static const QRegularExpression bogen(QStringLiteral(R"(ARC: (\S+) (\S+) (\S+) (\S+) (\S+))"));
    int n = 0;
    for (auto it = bogen.globalMatch(e.aus); it.hasNext(); ++n) {
        const auto m = it.next();
        const double cx = m.captured(1).toDouble(), cy = m.captured(2).toDouble(), r = m.captured(3).toDouble();
        QList<std::pair<double, double>> enden;
        for (int k : {4, 5}) {
            const double w = m.captured(k).toDouble() * M_PI / 180;
            enden << std::pair{cx + r * std::cos(w), cy + r * std::sin(w)};
        }
        std::sort(enden.begin(), enden.end());
        EXPECT_NEAR(enden[0].first, 33400100.0, 0.005) << m.captured(0);
        EXPECT_NEAR(enden[0].second, 5800000.0, 0.005) << m.captured(0);
        EXPECT_NEAR(enden[1].first, 33400107.5, 0.005) << m.captured(0);
        EXPECT_NEAR(enden[1].second, 5800003.25, 0.005) << m.captured(0);
    }
    EXPECT_EQ(n, 3);
}
