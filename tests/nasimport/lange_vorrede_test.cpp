// Unattended "/ggout /still" runs, as another process, of deliveries whose head is long (the
// first object, or the first surface written as polygon patches, past the first megabyte)
// and of a delivery whose reference system no table names.
#include "common/zitat.h"
#include "nastest.h"
#include "nasimport/nasstatus.h"
#include "support/pfade.h"
#include "support/programmlauf.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString kSample = Quellordner("/samples/bestandsdatenauszug.xml");
const QStringList kGrafbat = {QStringLiteral("/ggout"), QStringLiteral("/still")};
// more than the reader's sample of the file's beginning
constexpr qsizetype kÜberDemMegabyte = 1000001;

QByteArray Lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

void Schreiben(const QString& pfad, const QByteArray& text)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(text), text.size());
}

// A GRAFBAT file without the line of the time it was made.
QByteArray OhneZeit(const QByteArray& grafbat)
{
    QByteArray aus;
    for (const QByteArray& z : grafbat.split('\n'))
        if (!z.startsWith("* Erstellung:"))
            aus += z + '\n';
    return aus;
}

// `text` with `einschub` before the line that holds the first `vor`.
QByteArray Eingeschoben(const QByteArray& text, const QByteArray& vor, const QByteArray& einschub)
{
    const qsizetype i = text.indexOf(vor);
    EXPECT_GE(i, 0) << vor.toStdString();
    const qsizetype zeile = text.lastIndexOf('\n', i) + 1;
    return text.left(zeile) + einschub + text.mid(zeile);
}

class LangeVorrede : public Lieferordner
{
public:
    QString Ausgabe() const { return dir.filePath(QStringLiteral("lage.out")); }
    // The GRAFBAT file of `text` as lage.xml (without its time line); the run must succeed.
    QByteArray Grafbat(const QByteArray& text)
    {
        Schreiben(xml, text);
        const Stapelergebnis e = Laufen(kGrafbat);
        EXPECT_TRUE(e.beendet);
        EXPECT_EQ(e.code, 0) << e.fehlerausgabe.toStdString();
        return OhneZeit(Lesen(Ausgabe()));
    }
};

// With more than a megabyte before its first object the run placed an empty GRAFBAT file
// over the earlier one and said "erfolgreich": the object element was looked for in the
// file's first megabyte only. The objects are read wherever the first one stands.
TEST_F(LangeVorrede, TheObjectsPastTheFirstMegabyteAreReadAsWithoutThePadding)
{
    const QByteArray sample = Lesen(kSample);
    const QByteArray ohne = Grafbat(sample);
    ASSERT_GT(ohne.count("\nPK"), 20) << ohne.toStdString();
    const QByteArray nummer = "<antragsnr>2024-0815</antragsnr>";
    struct Fall
    {
        const char* name;
        QByteArray text;
    };
    for (const Fall& f :
         {Fall{"blanks", Eingeschoben(sample, "<wfs:member>", QByteArray(kÜberDemMegabyte, ' ') + "\n")},
          Fall{"comment", Eingeschoben(sample, "<wfs:member>", "<!-- " + QByteArray(kÜberDemMegabyte, 'x') + " -->\n")},
          Fall{"empty lines", Eingeschoben(sample, "<wfs:member>", QByteArray(kÜberDemMegabyte, '\n'))},
          Fall{"request number", QByteArray(sample).replace(nummer, "<antragsnr>" + QByteArray(kÜberDemMegabyte, '7') +
                                                                        "</antragsnr>")}}) {
        SCOPED_TRACE(f.name);
        Schreiben(Ausgabe(), "die fruehere Ausgabe\r\n");
        ASSERT_GT(f.text.indexOf("<wfs:member>"), kÜberDemMegabyte - 1);
        EXPECT_EQ(Grafbat(f.text), ohne);
    }
}

// The wrapper's name where the rest of the file is looked through: the one that stands first
// there (a text inside the first object names the other), across the end of the sample, at
// its first byte past it, and across the end of the first block read after it.
TEST(LangeVorredeLesen, TheWrapperThatStandsFirstPastTheSampleIsFoundAcrossEveryEnd)
{
    const QByteArray lieferung = Lesen(NasFixture(QStringLiteral("featuremember.xml")));
    ASSERT_FALSE(lieferung.contains("wfs:member"));
    const qsizetype erstes = lieferung.indexOf("<gml:featureMember>") + 1;
    NasImportUmgebung u;
    NasImportOptionen o;
    o.nurObjekteLesen = true;
    ASSERT_TRUE(u.Import(u.Kopie(NasFixture(QStringLiteral("featuremember.xml"))), o));
    const long long objekte = u.ergebnis.gefundeneObjekte;
    ASSERT_GT(objekte, 30);
    const QString datei = u.daten + QStringLiteral("lage.xml");
    for (const qsizetype stelle : {qsizetype(1000000 - 5), qsizetype(1000000), qsizetype(1000000 - 16 + (1 << 20) - 5)}) {
        SCOPED_TRACE(stelle);
        QByteArray text = Eingeschoben(lieferung, "<gml:featureMember>", QByteArray(stelle - erstes - 1, ' ') + '\n');
        ASSERT_EQ(text.indexOf("gml:featureMember"), stelle);
        text.insert(text.indexOf('\n', stelle) + 1, "<!-- wfs:member -->\n");
        Schreiben(datei, text);
        XMLObjektElement.clear();
        ASSERT_TRUE(u.Import(datei, o));
        EXPECT_EQ(XMLObjektElement, QStringLiteral("gml:featureMember"));
        EXPECT_EQ(u.ergebnis.gefundeneObjekte, objekte);
    }
}

// GDAL's vertices of every layer with a geometry, to the millimetre.
QSet<QString> GdalStützpunkte(const QString& datei)
{
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), datei});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << "ogrinfo: gdal-bin is a test peer (scripts/install-deps.sh installs it)";
    static const QRegularExpression geometrie(QStringLiteral("^\\s*(POINT|LINESTRING|POLYGON|CURVEPOLYGON|MULTI\\w+|"
                                                             "COMPOUNDCURVE|CIRCULARSTRING)\\b"));
    static const QRegularExpression paar(QStringLiteral("(-?\\d+(?:\\.\\d+)?) (-?\\d+(?:\\.\\d+)?)"));
    QSet<QString> punkte;
    for (const QString& z : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!geometrie.match(z).hasMatch())
            continue;
        for (auto m = paar.globalMatch(z); m.hasNext();) {
            const auto t = m.next();
            punkte << QString::number(std::llround(t.captured(1).toDouble() * 1000)) + QLatin1Char(' ') +
                          QString::number(std::llround(t.captured(2).toDouble() * 1000));
        }
    }
    return punkte;
}

// The points of a GRAFBAT file (the zone digit "3" taken off the easting), to the millimetre.
QSet<QString> GrafbatPunkte(const QByteArray& grafbat)
{
    QSet<QString> punkte;
    for (const QByteArray& z : grafbat.split('\n')) {
        if (!z.startsWith("PK"))
            continue;
        const QList<QByteArray> w = z.mid(z.indexOf(": ") + 2).split(',');
        if (w.size() >= 4)
            punkte << QString::number(std::llround((w[2].toDouble() - 3000000) * 1000)) + QLatin1Char(' ') +
                          QString::number(std::llround(w[3].toDouble() * 1000));
    }
    return punkte;
}

// Whether the file writes polygon patches is judged by the first megabyte too (a real
// delivery has its first one at byte 18,153,643). A forest written as polygon patches, once
// within that megabyte and once past it: both runs write the same file, and its points are
// GDAL's vertices of the delivery.
TEST_F(LangeVorrede, PolygonPatchesPastTheFirstMegabyteGiveTheSameFileAsWithinIt)
{
    QByteArray text = Lesen(kSample);
    const qsizetype a = text.indexOf("<gml:Surface gml:id=\"DEBBAL0000000W03_s\"");
    ASSERT_GE(a, 0);
    const qsizetype b = text.indexOf("</gml:Surface>", a) + qsizetype(sizeof "</gml:Surface>") - 1;
    text.replace(a, b - a,
                 "<gml:PolyhedralSurface gml:id=\"DEBBAL0000000W03_s\" srsName=\"urn:adv:crs:ETRS89_UTM33\">\n"
                 "<gml:polygonPatches>\n<gml:PolygonPatch>\n<gml:exterior>\n<gml:LinearRing>\n"
                 "<gml:posList>412040.000 5712000.000 412090.000 5712000.000 412090.000 5712030.000 412040.000 "
                 "5712030.000 412040.000 5712000.000</gml:posList>\n"
                 "</gml:LinearRing>\n</gml:exterior>\n</gml:PolygonPatch>\n</gml:polygonPatches>\n"
                 "</gml:PolyhedralSurface>");
    ASSERT_EQ(text.count("polygonPatches>"), 2);
    const QByteArray innen = Grafbat(text);
    const QByteArray weit = Eingeschoben(text, "<AX_Wald gml:id=\"DEBBAL0000000W03\">", QByteArray(kÜberDemMegabyte, ' ') + "\n");
    ASSERT_GT(weit.indexOf("polygonPatches>"), kÜberDemMegabyte);
    const QByteArray dahinter = Grafbat(weit);
    EXPECT_EQ(dahinter, innen);
    const QSet<QString> gdal = GdalStützpunkte(xml);
    EXPECT_TRUE(gdal.contains(QStringLiteral("412090000 5712030000")));
    EXPECT_EQ(GrafbatPunkte(dahinter), gdal);
}

// An unattended run of a delivery whose system no table names asked on the error output,
// went on without an answer and wrote its positions under zone 0 with exit 0. It stops now,
// naming the system and the table to add it to, and keeps the earlier output; with the
// system added there, the next run writes the file.
TEST_F(LangeVorrede, AnUnknownSystemEndsTheUnattendedRunNamingTheTable)
{
    const Programmkopie programm(dir.filePath(QStringLiteral("programm")));
    Schreiben(xml, QByteArray(Lesen(kSample)).replace("ETRS89_UTM33", "ETRS89_UTM99"));
    const QByteArray früher = "die fruehere Ausgabe\r\n";
    Schreiben(Ausgabe(), früher);
    const auto lauf = [&] { return StapelLaufen(dir.path(), QStringList{xml} + kGrafbat, {}, 120, programm.programm); };
    const Stapelergebnis e = lauf();
    ASSERT_TRUE(e.beendet);
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(Lesen(Ausgabe()), früher);
    const QString tabelle = programm.config + QStringLiteral("/ALKIS_EPSG.dat");
    const QString meldung = QStringLiteral("Das Koordinatenreferenzsystem der NAS-Daten (") +
                            Zitat(QStringLiteral("ETRS89_UTM99")) +
                            QStringLiteral(") ist nicht bekannt. Bitte tragen Sie es in die Tabelle ") + PfadZitat(tabelle) +
                            QStringLiteral(" ein");
    EXPECT_TRUE(e.fehlerausgabe.contains(meldung)) << e.fehlerausgabe.toStdString();
    EXPECT_TRUE(QString::fromLatin1(Lesen(Ausgabe() + QStringLiteral(".err"))).contains(meldung));

    QFile t(tabelle);
    ASSERT_TRUE(t.open(QIODevice::Append));
    ASSERT_GT(t.write("\r\nETRS89_UTM99=25833_33\r\n"), 0);
    t.close();
    const Stapelergebnis danach = lauf();
    EXPECT_EQ(danach.code, 0) << danach.fehlerausgabe.toStdString();
    const QByteArray grafbat = Lesen(Ausgabe());
    EXPECT_TRUE(grafbat.contains(",3412000.000,5712000.000,")) << grafbat.left(2000).toStdString();
    EXPECT_FALSE(grafbat.contains(",0412000.000,"));
}

}  // namespace
