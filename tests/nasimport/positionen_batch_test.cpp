// The unattended runs "/ggout /still" and "/dxfout /still" on deliveries whose positions do
// not fit their points, and the protocol of a value they refuse; on positions with heights,
// height-only locations and values cut by comments, as another process.
#include "support/pfade.h"
#include "support/programmlauf.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>

namespace {

const QString kSample = Quellordner("/samples/bestandsdatenauszug.xml");
const QString kFälle = Testdaten("/exchange/nasexport/export_faelle.xml");

QByteArray Lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The delivery `vorlage` with the one occurrence of `alt` replaced by `neu`.
QByteArray Ersetzt(const QString& vorlage, const QByteArray& alt, const QByteArray& neu)
{
    const QByteArray text = Lesen(vorlage);
    EXPECT_EQ(text.count(alt), 1) << alt.toStdString();
    return QByteArray(text).replace(alt, neu);
}

using Lauf = Spitzenlauf;

class PositionenBatch : public Lieferordner
{
public:
    // The delivery of the next run, at `name` in the test's folder (the files of earlier
    // runs removed unless `behalten`).
    void Lieferung(const QByteArray& text, const QString& name = QStringLiteral("lage.xml"), bool behalten = false)
    {
        if (!behalten)
            for (const QString& n : QDir(dir.path()).entryList(QDir::Files))
                QFile::remove(dir.filePath(n));
        xml = dir.filePath(name);
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text), text.size());
    }
    // A run of the delivery in the test's folder, with its peak (SpitzeMessen): a test that
    // compares peaks holds no large buffer while it starts a run.
    Lauf Starten(const QStringList& schalter) { return SpitzeMessen(dir.path(), QStringList{xml} + schalter); }
    QStringList Dateien() { return QDir(dir.path()).entryList(QDir::Files); }
};

const QStringList kGrafbat = {QStringLiteral("/ggout"), QStringLiteral("/still")};
const QStringList kDxf = {QStringLiteral("/dxfout"), QStringLiteral("/still")};

// A point's position of four or six values read in pairs gave a line record to a point that
// was never written ("LI45: PK=8,PK=-1") and exit 0. Both runs refuse it: exit 1, no output,
// and a protocol that names the table, the object and the position.
TEST_F(PositionenBatch, APointOfFourOrSixValuesEndsTheRunNamingTheObject)
{
    const QByteArray punkt = "<gml:pos>412000.000 5712000.000</gml:pos>";
    for (const char* werte : {"412000.000 5712000.000 1 1", "412000.000 5712000.000 1 1 2 2"}) {
        for (const QStringList& schalter : {kGrafbat, kDxf}) {
            const QString ausgabe = schalter == kDxf ? QStringLiteral("lage.dxf") : QStringLiteral("lage.out");
            SCOPED_TRACE(std::string(werte) + " " + ausgabe.toStdString());
            Lieferung(Ersetzt(kSample, punkt, QByteArray("<gml:pos>") + werte + "</gml:pos>"));
            EXPECT_EQ(Starten(schalter).code, 1);
            EXPECT_FALSE(Dateien().contains(ausgabe)) << Dateien().join(' ').toStdString();
            const QString err = QString::fromLatin1(Lesen(dir.filePath(ausgabe + QStringLiteral(".err"))));
            const QString anzahl = QString::number(QString::fromLatin1(werte).count(QLatin1Char(' ')) + 1);
            EXPECT_TRUE(err.contains(QStringLiteral(", ERR: Fehler: [Position mit ") + anzahl +
                                     QStringLiteral(" Werten ist kein Punkt: \"") + QLatin1String(werte) +
                                     QStringLiteral("\"], AX_PunktortAU, yx, GG-Export...\r\n")))
                << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral(", AX_PunktortAU, Datenbank umstrukturieren (Koordinaten), ID: "
                                                    "DEBBAL0000000K02, ... und Abbruch...\r\n")))
                << err.toStdString();
        }
    }
}

// A refused token of 10 MiB went into the protocol whole, twice, with the delivery's escape
// sequence raw (21 MB), and the run grew to 700 MB. The protocol quotes a line of it once,
// escaped, with its length, and names the object by the delivery's own identifier; the run
// needs no more memory than one that reads a value of that size.
TEST_F(PositionenBatch, ARefusedTokenOfTenMebibytesGivesAProtocolOfAFewKilobytes)
{
    {
        const QByteArray linie = "<gml:posList>414100.000 5714000.000 414140.000";
        const QByteArray riesig = "41&#x1b;[31m" + QByteArray(10 * 1024 * 1024, 'X');
        // the boundary's identifier with lower-case letters, which the reader marks for itself
        QByteArray text = Ersetzt(kFälle, linie, "<gml:posList>" + riesig + " 5714000.000 414140.000");
        ASSERT_TRUE(text.contains("gml:id=\"DEBBEX0000000B01\""));
        text.replace("DEBBEX0000000B01", "DEBBEX0000000b01");
        Lieferung(text);
    }
    const Lauf abgelehnt = Starten(kGrafbat);
    // The same delivery with a value of that size that the run takes (a boundary kind the
    // export reads and passes over).
    Lieferung(Ersetzt(kFälle, "<artDerFlurstuecksgrenze>7003 7106</artDerFlurstuecksgrenze>",
                      "<artDerFlurstuecksgrenze>7003 7106 " + QByteArray(10 * 1024 * 1024, 'X') +
                          "</artDerFlurstuecksgrenze>"),
              QStringLiteral("gross.xml"), true);
    const Lauf angenommen = Starten(kGrafbat);
    ASSERT_EQ(angenommen.code, 0);
    // (half as much again leaves room for a sanitizer's quarantine of freed blocks)
    EXPECT_LT(abgelehnt.spitzeKB, angenommen.spitzeKB * 3 / 2)
        << abgelehnt.spitzeKB << " KB against " << angenommen.spitzeKB << " KB";

    EXPECT_EQ(abgelehnt.code, 1);
    EXPECT_FALSE(Dateien().contains(QStringLiteral("lage.out")));
    const QByteArray err = Lesen(dir.filePath(QStringLiteral("lage.out.err")));
    EXPECT_LT(err.size(), 4096);
    EXPECT_FALSE(err.contains('\x1b'));
    const QByteArray zitat = "\"41&#x1B;[31m" + QByteArray(68, 'X') + "\"... (10485767 Zeichen, gek\xfcrzt)";
    EXPECT_EQ(err.count(zitat), 1) << err.left(4096).toStdString();
    EXPECT_TRUE(err.contains(", ERR: Fehler: [Koordinatenwert ist keine Zahl: " + zitat +
                             "], AX_BesondereFlurstuecksgrenze, yx, GG-Export...\r\n"))
        << err.left(4096).toStdString();
    EXPECT_TRUE(err.contains(", PositionNachGG: Err: 9 (siehe ERR), AX_BesondereFlurstuecksgrenze, Datenbank "
                             "umstrukturieren (Koordinaten), ID: DEBBEX0000000b01, ... und Abbruch...\r\n"))
        << err.left(4096).toStdString();
}

}  // namespace

#include "dreidimensional.h"
#include "geteilte_texte.h"
#include "hoehenort.h"

namespace {

// The outputs of an unattended run of `text` in each of the given forms, by file name,
// without the GRAFBAT head's time line; every run must succeed.
QString Ausgaben(PositionenBatch& b, const QByteArray& text, const std::vector<QStringList>& formen)
{
    QStringList aus;
    for (const QStringList& schalter : formen) {
        b.Lieferung(text);
        EXPECT_EQ(b.Starten(schalter).code, 0) << schalter.join(' ').toStdString();
        for (const QString& name : b.Dateien()) {
            if (name == QLatin1String("lage.xml"))
                continue;
            aus << QStringLiteral("== ") + schalter.join(' ') + QStringLiteral(": ") + name;
            for (const QByteArray& z : Lesen(b.dir.filePath(name)).split('\n'))
                if (!z.startsWith("* Erstellung:"))
                    aus << QString::fromLatin1(z);
        }
    }
    return aus.join(QLatin1Char('\n'));
}

const QStringList kGrafbatTexte = {QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")};

// Positions with heights (srsDimension="3" on each list and point, or on the geometry around
// it) give the 2-D delivery's GRAFBAT file and drawing byte for byte, apart from the GRAFBAT
// head's time line. Read in pairs, the boundary line ran through a point (50, 414140) and
// every ring through points made of a height and a place; a point kept its height, and both
// runs ended at the first text's place, "ungerade Anzahl von Koordinaten".
TEST_F(PositionenBatch, ThreeDimensionalPositionsGiveTheTwoDimensionalDeliverysOutputs)
{
    for (const QString& quelle : {kSample, kFälle}) {
        const QByteArray flach = Lesen(quelle);
        const QString erwartet = Ausgaben(*this, flach, {kGrafbat, kDxf});
        ASSERT_GT(erwartet.size(), 1000);
        ASSERT_TRUE(erwartet.contains(QLatin1String("\nTE"))) << "texts at points";
        for (Dimensionsangabe angabe : {Dimensionsangabe::AmPosList, Dimensionsangabe::AnDerGeometrie}) {
            SCOPED_TRACE(quelle.toStdString() + (angabe == Dimensionsangabe::AmPosList ? " am posList" : " an der Geometrie"));
            EXPECT_EQ(Ausgaben(*this, Dreidimensional(flach, angabe), {kGrafbat, kDxf}).toStdString(), erwartet.toStdString());
        }
    }
}

// A height-only location (a gml:Point of one number in the height system, srsDimension="1")
// gives its survey point's record the height, in both GRAFBAT forms, as the delivery without
// srsDimension does: read as no dimension, it ended every run with "Typen unverträglich".
TEST_F(PositionenBatch, AHeightOnlyLocationGivesThePointsRecordItsHeight)
{
    for (const QStringList& schalter : {kGrafbat, kGrafbatTexte}) {
        SCOPED_TRACE(schalter.join(' ').toStdString());
        const QString erwartet = Ausgaben(*this, MitHöhenort(false), {schalter});
        // the survey point 334125714000101 at its place, with its height and the flag for it
        ASSERT_TRUE(erwartet.contains(QStringLiteral("PK10: 334125714000101,0021.0001,3414100.000,5714000.000,45.250,,0,3,")))
            << erwartet.toStdString();
        EXPECT_EQ(Ausgaben(*this, MitHöhenort(true), {schalter}).toStdString(), erwartet.toStdString());
    }
}

// Values cut by a comment, a processing instruction or a CDATA section are the uncut values:
// read as two numbers, "412<!--c-->040.000" put the parcel's corner at (412, 40), and the
// run ended with success.
TEST_F(PositionenBatch, ValuesCutByXmlsOwnMeansGiveTheUncutDeliverysOutputs)
{
    const QByteArray ganz = Lesen(kSample);
    const QString erwartet = Ausgaben(*this, ganz, {kGrafbatTexte, kDxf});
    for (Teilung art : {Teilung::Kommentar, Teilung::Anweisung, Teilung::CData}) {
        SCOPED_TRACE(Name(art));
        EXPECT_EQ(Ausgaben(*this, TexteGeteilt(ganz, art), {kGrafbatTexte, kDxf}).toStdString(), erwartet.toStdString());
    }
}

}  // namespace
