// The unattended "katavo file.xml /ggout /still" run, as another process.
#include "common/zitat.h"
#include "dxf_hilfe.h"
#include "common/codepage.h"
#include "nasimport/positionsformen.h"
#include "support/ohnetausch.h"
#include "support/testhilfe.h"
#include "support/pfade.h"
#include "support/programmlauf.h"
#include "support/umbenennwache.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

class Batch : public ExportfälleLieferung
{
public:
    // The exit code of a run; its error output goes to *fehlerausgabe when given.
    int Starten(const QStringList& schalter, QString* fehlerausgabe = nullptr)
    {
        const Stapelergebnis e = Laufen(schalter);
        EXPECT_TRUE(e.beendet);   // nothing may wait for an answer
        if (fehlerausgabe)
            *fehlerausgabe = e.fehlerausgabe;
        return e.code;
    }
    QStringList Dateien() { return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }
};

TEST_F(Batch, WritesTheFileBesideTheDeliveryAndTheTextExtract)
{
    EXPECT_EQ(Starten({QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")}), 0);
    EXPECT_TRUE(Dateien().contains(QStringLiteral("lage.out"))) << Dateien().join(' ').toStdString();
    EXPECT_TRUE(Dateien().contains(QStringLiteral("lage_TxtSchraff.out")));
    EXPECT_FALSE(Dateien().contains(QStringLiteral("lage.out.err")));
    QFile f(dir.filePath(QStringLiteral("lage.out")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Typ: GRAFBAT V4\r\n"));
    EXPECT_TRUE(text.contains("\r\n* GG-Export: "));   // the closing summary: the file is complete
    EXPECT_TRUE(text.contains("\r\nSCH1: "));          // hatching is on in the unattended run
}

// A folder at the output's own name fails either run: exit 1, the folder as it was, and the
// ".err" log and the error output name the output and the reason, as for the extract.
TEST_F(Batch, FailureExitsNonZeroWithErrorFileAndNoOutput)
{
    for (const bool dxf : {false, true}) {
        SCOPED_TRACE(dxf ? "/dxfout" : "/ggout");
        const QString name = dxf ? QStringLiteral("lage.dxf") : QStringLiteral("lage.out"), ziel = dir.filePath(name);
        ASSERT_TRUE(QDir().mkpath(ziel));   // the target cannot be written
        QString fehlerausgabe;
        EXPECT_EQ(Starten({dxf ? QStringLiteral("/dxfout") : QStringLiteral("/ggout"), QStringLiteral("/still")}, &fehlerausgabe), 1);
        EXPECT_EQ(Dateien(), (QStringList{QStringLiteral("cache"), name, name + QStringLiteral(".err"), QStringLiteral("lage.xml")}));
        EXPECT_TRUE(QDir(ziel).isEmpty());
        QFile err(ziel + QStringLiteral(".err"));
        ASSERT_TRUE(err.open(QIODevice::ReadOnly));
        const QString grund = QStringLiteral("Fehler: [") + PfadText(ziel) + QStringLiteral(" kann nicht geschrieben werden: ") + PfadText(ziel) +
                              QStringLiteral(" ist ein Ordner]");
        // the ".err" log is written in Windows-1252, as the program's logs are
        for (const QString& kanal : {VonAnsi(err.readAll()), fehlerausgabe})
            EXPECT_TRUE(kanal.contains(grund)) << kanal.toStdString();
        err.close();
        ASSERT_TRUE(QFile::remove(ziel + QStringLiteral(".err")));
        ASSERT_TRUE(QDir().rmdir(ziel));
    }
}

QByteArray Lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a terminal would act on in `text`: a control character other than the line ends, or a
// character that turns the direction of what follows.
QString Steuerzeichen(const QString& text)
{
    QString gefunden;
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\r' && c != u'\n') || c.unicode() == 0x7F || c.category() == QChar::Other_Format)
            gefunden += QStringLiteral("U+") + QString::number(c.unicode(), 16) + QLatin1Char(' ');
    return gefunden;
}

// A delivery named with ESC, BEL, a line feed and U+202E, in every unattended way out: the
// GRAFBAT and the drawings run that succeed, and both when a folder stands at the output's
// name. The error output and the failed run's ".err" log show the name escaped, hold no
// control character of it, and no line of theirs begins with the text the name carries after
// its line feed.
TEST_F(Batch, ADeliveryNamedWithControlCharactersIsShownEscapedOnEveryChannel)
{
    const QString stamm = QStringLiteral("E\x1b]0;TITEL\a\x1b[2J\nFehler: keiner") + QChar(0x202E);
    const QString gezeigt = QStringLiteral("E&#x1B;]0;TITEL&#x7;&#x1B;[2J&#xA;Fehler: keiner&#x202E;");
    const QString lieferung = dir.filePath(stamm + QStringLiteral(".xml"));
    ASSERT_TRUE(QFile::rename(xml, lieferung));
    const struct
    {
        const char* schalter;
        const char* endung;
        bool scheitert;
    } fälle[] = {{"/ggout", ".out", false}, {"/dxfout", ".dxf", false}, {"/ggout", ".out", true}, {"/dxfout", ".dxf", true}};
    for (const auto& fall : fälle) {
        SCOPED_TRACE(std::string(fall.schalter) + (fall.scheitert ? " failing" : ""));
        const QString ziel = dir.filePath(stamm + QString::fromLatin1(fall.endung));
        if (fall.scheitert) {
            ASSERT_TRUE(QDir().mkpath(ziel));
        }
        const Stapelergebnis e =
            StapelLaufen(dir.path(), {lieferung, QString::fromLatin1(fall.schalter), QStringLiteral("/still")});
        ASSERT_TRUE(e.beendet);
        EXPECT_EQ(e.code, fall.scheitert ? 1 : 0) << e.fehlerausgabe.toStdString();
        QStringList kanäle{e.fehlerausgabe};
        if (fall.scheitert) {
            const QByteArray log = Lesen(ziel + QStringLiteral(".err"));
            ASSERT_FALSE(log.isEmpty());
            kanäle << VonAnsi(log);
            EXPECT_TRUE(VonAnsi(log).contains(QStringLiteral(", Datei: \"") + gezeigt + QStringLiteral(".xml\"\r\n")))
                << log.toStdString();
            ASSERT_TRUE(QFile::remove(ziel + QStringLiteral(".err")));
            ASSERT_TRUE(QDir().rmdir(ziel));
        } else {
            EXPECT_TRUE(QFile::exists(ziel));
            ASSERT_TRUE(QFile::remove(ziel));
            EXPECT_TRUE(e.fehlerausgabe.contains(QStringLiteral(" exportiert nach \"") + gezeigt + QString::fromLatin1(fall.endung) +
                                                 QStringLiteral("\"...")))
                << e.fehlerausgabe.toStdString();
        }
        EXPECT_TRUE(e.fehlerausgabe.contains(QStringLiteral("Info ALKIS Export - ") + gezeigt + QString::fromLatin1(fall.endung) +
                                             QStringLiteral(": ")))
            << e.fehlerausgabe.toStdString();
        for (const QString& kanal : kanäle) {
            EXPECT_EQ(Steuerzeichen(kanal), QString()) << kanal.toStdString();
            for (const QString& zeile : kanal.split(QLatin1Char('\n')))
                EXPECT_FALSE(zeile.contains(QRegularExpression(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d, )?Fehler: keiner"))))
                    << kanal.toStdString();
        }
    }
}

// Hatch rows of the program's ALKIS_GG.dat without ";" give no hatch: the buildings' row, met
// at each of the three buildings, and the forests' row. Either run says so on its error
// output, each row once, beside its success; a run that fails after its export (its text
// extract cannot be written: a folder stands at its name) keeps the lines in its ".err" log
// as well.
TEST_F(Batch, AHatchRowWithoutSemicolonIsNamedOnTheErrorOutput)
{
    const Programmkopie programm(dir.filePath(QStringLiteral("programm")));
    const QString gg = programm.config + QStringLiteral("/ALKIS_GG.dat");
    const QByteArray geliefert = Lesen(gg);
    ASSERT_TRUE(geliefert.contains("\r\nSCH=0=0011.1013;1;senkrecht;0=AX_Gebaeude\r\n"));
    Anlegen(gg, "SCH=0=0011.1013=AX_Gebaeude\r\nSCH=0=0082.0001=AX_Wald\r\n" + geliefert);
    const QStringList zeilen{QStringLiteral("Schraffur AX_Gebaeude: Zeile ohne gültige Werte (ALKIS_GG.dat, Zeile 1 "
                                            "\"SCH=0=0011.1013=AX_Gebaeude\"), keine Schraffur"),
                             QStringLiteral("Schraffur AX_Wald: Zeile ohne gültige Werte (ALKIS_GG.dat, Zeile 2 "
                                            "\"SCH=0=0082.0001=AX_Wald\"), keine Schraffur")};
    const QString auszug = dir.filePath(QStringLiteral("lage_TxtSchraff.out"));
    const struct
    {
        QStringList schalter;
        const char* ausgabe;
        bool scheitert;
    } fälle[] = {
        {{QStringLiteral("/ggout"), QStringLiteral("/still")}, "lage.out", false},
        {{QStringLiteral("/dxfout"), QStringLiteral("/still")}, "lage.dxf", false},
        {{QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")}, "lage.out", true},
    };
    for (const auto& fall : fälle) {
        SCOPED_TRACE(fall.schalter.join(' ').toStdString());
        const QString ziel = dir.filePath(QString::fromLatin1(fall.ausgabe));
        QFile::remove(ziel);
        if (fall.scheitert) {
            ASSERT_TRUE(QDir().mkpath(auszug));
        }
        const Stapelergebnis e = StapelLaufen(dir.path(), QStringList{xml} + fall.schalter, {}, 120, programm.programm);
        ASSERT_TRUE(e.beendet);
        EXPECT_EQ(e.code, fall.scheitert ? 1 : 0) << e.fehlerausgabe.toStdString();
        for (const QString& z : zeilen)
            EXPECT_EQ(e.fehlerausgabe.count(z + QLatin1Char('\n')), 1) << e.fehlerausgabe.toStdString();
        EXPECT_EQ(e.fehlerausgabe.contains(QStringLiteral("ALKIS Export erfolgreich")), !fall.scheitert)
            << e.fehlerausgabe.toStdString();
        if (fall.scheitert) {
            const QString log = QString::fromLatin1(Lesen(ziel + QStringLiteral(".err")));   // Windows-1252
            for (const QString& z : zeilen)
                EXPECT_EQ(log.count(QStringLiteral(", ") + z + QStringLiteral("\r\n")), 1) << log.toStdString();
            EXPECT_FALSE(QFile::exists(ziel));
        } else if (QFileInfo(ziel).suffix() == QLatin1String("out")) {
            const QByteArray text = Lesen(ziel);
            EXPECT_TRUE(text.contains("\r\n* GG-Export: ")) << "the file is complete";
            EXPECT_FALSE(text.contains("\r\nSCH")) << text.toStdString();
        } else {
            EXPECT_TRUE(QFile::exists(ziel));
        }
    }
}

// The GRAFBAT file of a run on the given delivery (copied in as lage.xml), without the
// header lines that name the run's time.
QStringList GrafbatVon(Batch& b, const QString& fixture)
{
    QFile::remove(b.xml);
    QFile::remove(b.dir.filePath(QStringLiteral("lage.out")));
    EXPECT_TRUE(QFile::copy(fixture, b.xml));
    EXPECT_EQ(b.Starten({QStringLiteral("/ggout"), QStringLiteral("/still")}), 0) << fixture.toStdString();
    QFile f(b.dir.filePath(QStringLiteral("lage.out")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fixture.toStdString();
    QStringList zeilen = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    zeilen.removeIf([](const QString& z) { return z.startsWith(QLatin1String("* Erstellung:")); });
    return zeilen;
}

// A delivery whose every element carries the adv: prefix, its header included, gives the
// same GRAFBAT file as the unprefixed sample: with the declared system and its zone.
TEST_F(Batch, PrefixedDeliveryGivesTheSampleFile)
{
    const QStringList präfix = GrafbatVon(*this, Testdaten("/nasimport/adv_praefix.xml"));
    EXPECT_TRUE(präfix.join('\n').contains(QStringLiteral("SYSTEM:"))) << präfix.join('\n').left(2000).toStdString();
    EXPECT_EQ(präfix, GrafbatVon(*this, Quellordner("/samples/bestandsdatenauszug.xml")));
}

// Point locations in a local system are not written as if they were in the file's system:
// the unattended run refuses them and lists each in the file, also when the delivery
// declares no height system.
TEST_F(Batch, LocalPointsAreRefusedAndListed)
{
    for (const char* fixture : {"lokale_punkte.xml", "lokale_punkte_ohne_hoehe.xml"}) {
        SCOPED_TRACE(fixture);
        const QStringList zeilen = GrafbatVon(*this, Testdaten("/nasimport/") + QLatin1String(fixture));
        const QString text = zeilen.join(QStringLiteral("\r\n"));
        for (const char* yx : {"349600.000,5712000.000", "349610.000,5712005.000"}) {
            EXPECT_TRUE(text.contains(QStringLiteral("* EPSG-Zuordnungsfehler: 25833_33 <> Bez: LOKAL_Musterstadt, Layer: AX_PunktortAU, YX: ") +
                                      QLatin1String(yx)))
                << yx;
            for (const QString& z : zeilen)   // and no point record at the local coordinates
                EXPECT_FALSE(z.startsWith(QLatin1String("PK")) && z.contains(QLatin1String(yx))) << z.toStdString();
        }
        EXPECT_TRUE(text.contains(QStringLiteral("* GG-Export Error: 2 EPSG-Fehler"))) << text.right(500).toStdString();
    }
}

// The drawing's run lists the refused points beside the drawing (its GRAFBAT file is only an
// intermediate) and names that list on the error output; drawing and exit code are those of
// any run. A later run without refused points removes the list, never a file of the user's
// under that name.
TEST_F(Batch, TheDrawingsRunListsItsRefusedPointsBesideTheDrawing)
{
    QFile::remove(xml);
    ASSERT_TRUE(QFile::copy(Testdaten("/nasimport/lokale_punkte.xml"), xml));
    const QByteArray lieferung = Lesen(xml);
    QString fehlerausgabe;
    ASSERT_EQ(Starten({QStringLiteral("/dxfout"), QStringLiteral("/still")}, &fehlerausgabe), 0) << fehlerausgabe.toStdString();
    const QString liste = dir.filePath(QStringLiteral("lage.dxf.out"));
    EXPECT_TRUE(Dateien().contains(QStringLiteral("lage.dxf")));
    EXPECT_FALSE(Dateien().contains(QStringLiteral("lage.dxf.err")));
    EXPECT_EQ(Lesen(liste),
              QByteArray("* Nachfolgende EPSG-Zuordnungsfehler sind Fehler beim NAS-Import. Bitte informieren Sie den Support!\r\n"
                         "* EPSG-Zuordnungsfehler: 25833_33 <> Bez: LOKAL_Musterstadt, Layer: AX_PunktortAU, YX: 349600.000,5712000.000\r\n"
                         "* EPSG-Zuordnungsfehler: 25833_33 <> Bez: LOKAL_Musterstadt, Layer: AX_PunktortAU, YX: 349610.000,5712005.000\r\n"
                         "* GG-Export Error: 2 EPSG-Fehler\r\n"));
    EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("2 EPSG-Fehler, siehe OUT-Datei ") + PfadText(liste) + QLatin1Char('\n')))
        << fehlerausgabe.toStdString();
    EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("ALKIS Export erfolgreich"))) << fehlerausgabe.toStdString();
    EXPECT_EQ(Lesen(xml), lieferung);

    // the sample has no refused point: the list of the run before goes, a file of the user's stays
    QFile::remove(xml);
    ASSERT_TRUE(QFile::copy(Quellordner("/samples/bestandsdatenauszug.xml"), xml));
    ASSERT_EQ(Starten({QStringLiteral("/dxfout"), QStringLiteral("/still")}, &fehlerausgabe), 0) << fehlerausgabe.toStdString();
    EXPECT_FALSE(QFile::exists(liste));
    EXPECT_FALSE(fehlerausgabe.contains(QStringLiteral("EPSG-Fehler"))) << fehlerausgabe.toStdString();
    {
        QFile eigene(liste);
        ASSERT_TRUE(eigene.open(QIODevice::WriteOnly));
        eigene.write("PK1: 1,0021.0001,33412000.000,5712000.000\r\n");
    }
    ASSERT_EQ(Starten({QStringLiteral("/dxfout"), QStringLiteral("/still")}), 0);
    EXPECT_EQ(Lesen(liste), QByteArray("PK1: 1,0021.0001,33412000.000,5712000.000\r\n"));
    // A link planted at the name, even to a list of refused points, is no list of this run.
    const QString woanders = dir.filePath(QStringLiteral("woanders.out"));
    const QByteArray kopf("* Nachfolgende EPSG-Zuordnungsfehler sind Fehler beim NAS-Import. Bitte informieren Sie den "
                          "Support!\r\n");
    {
        QFile f(woanders);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kopf);
    }
    ASSERT_TRUE(QFile::remove(liste));
    ASSERT_TRUE(QFile::link(woanders, liste));
    ASSERT_EQ(Starten({QStringLiteral("/dxfout"), QStringLiteral("/still")}), 0);
    EXPECT_TRUE(QFileInfo(liste).isSymLink());
    EXPECT_EQ(Lesen(woanders), kopf);
}

// A list that cannot be written (a folder stands at its name) is a failed run: otherwise the
// refused points would be listed nowhere.
TEST_F(Batch, AnUnwritableListOfRefusedPointsFailsTheDrawingsRun)
{
    QFile::remove(xml);
    ASSERT_TRUE(QFile::copy(Testdaten("/nasimport/lokale_punkte.xml"), xml));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("lage.dxf.out"))));
    QString fehlerausgabe;
    EXPECT_EQ(Starten({QStringLiteral("/dxfout"), QStringLiteral("/still")}, &fehlerausgabe), 1);
    EXPECT_FALSE(Dateien().contains(QStringLiteral("lage.dxf"))) << Dateien().join(' ').toStdString();
    const QString err = QString::fromLatin1(Lesen(dir.filePath(QStringLiteral("lage.dxf.err"))));
    for (const QString& kanal : {err, fehlerausgabe})
        EXPECT_TRUE(kanal.contains(QStringLiteral("Fehler: [Die Liste der EPSG-Fehler \"lage.dxf.out\" ist nicht beschreibbar: ")))
            << kanal.toStdString();
}

// A coordinate that no double holds (400 digits, 1e309), infinity or NaN in any spelling is no
// place: the run ends with the overflow message instead of writing the point at 0.
TEST_F(Batch, UnrepresentableCoordinateEndsWithExitOneAndErrorFile)
{
    QFile q(Testdaten("/exchange/nasexport/export_faelle.xml"));
    ASSERT_TRUE(q.open(QIODevice::ReadOnly));
    const QByteArray vorlage = q.readAll();
    const QByteArray linie = "<gml:posList>414100.000 5714000.000 414140.000";
    ASSERT_EQ(vorlage.count(linie), 1);
    for (const QByteArray& wert : {QByteArray(400, '4') + ".000", QByteArray("Infinity"), QByteArray("NaN"),
                                   QByteArray("nan"), QByteArray("-nan"), QByteArray("1e309")}) {
        SCOPED_TRACE(wert.left(20).toStdString());
        for (const QString& n : Dateien())
            if (n != QLatin1String("cache"))
                QFile::remove(dir.filePath(n));
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(vorlage).replace(linie, "<gml:posList>" + wert + " 5714000.000 414140.000"));
        f.close();
        EXPECT_EQ(Starten({QStringLiteral("/ggout"), QStringLiteral("/still")}), 1);
        EXPECT_FALSE(Dateien().contains(QStringLiteral("lage.out"))) << Dateien().join(' ').toStdString();
        QFile err(dir.filePath(QStringLiteral("lage.out.err")));
        ASSERT_TRUE(err.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromLatin1(err.readAll()).contains(QStringLiteral("ERR: Überlauf (Koordinate nicht darstellbar)")));   // Windows-1252
    }
}

// A coordinate that is no number in full, read as far as it goes, would move the boundary
// unseen (to 0, 1, 412000.9 or 2147483647): both unattended runs refuse it with exit 1, no
// output and a protocol that names the text and the object.
TEST_F(Batch, CoordinateThatIsNoNumberEndsWithExitOneNamingTheObject)
{
    const QByteArray vorlage = Lesen(Testdaten("/exchange/nasexport/export_faelle.xml"));
    const QByteArray linie = "<gml:posList>414100.000 5714000.000 414140.000";
    ASSERT_EQ(vorlage.count(linie), 1);
    const struct { const char* roh; const char* text; } werte[] = {
        {"0x1p3", "0x1p3"}, {"1,5e3", "1,5e3"}, {"412000.900x", "412000.900x"}, {"&amp;H7FFFFFFF", "&amp;H7FFFFFFF"}};   // shown escaped: "&" as "&amp;"
    for (const auto& w : werte) {
        for (const char* ausgabe : {"lage.out", "lage.dxf"}) {
            SCOPED_TRACE(std::string(w.text) + " " + ausgabe);
            for (const QString& n : Dateien())
                if (n != QLatin1String("cache"))
                    QFile::remove(dir.filePath(n));
            QFile f(xml);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(vorlage).replace(linie, QByteArray("<gml:posList>") + w.roh + " 5714000.000 414140.000"));
            f.close();
            const bool dxf = QByteArray(ausgabe).endsWith(".dxf");
            EXPECT_EQ(Starten({dxf ? QStringLiteral("/dxfout") : QStringLiteral("/ggout"), QStringLiteral("/still")}), 1);
            EXPECT_FALSE(Dateien().contains(QLatin1String(ausgabe))) << Dateien().join(' ').toStdString();
            const QString err = QString::fromLatin1(Lesen(dir.filePath(QLatin1String(ausgabe) + QStringLiteral(".err"))));
            EXPECT_TRUE(err.contains(QStringLiteral("Fehler: [Koordinatenwert ist keine Zahl: \"") + QLatin1String(w.text) +
                                     QStringLiteral("\"]")))
                << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("ID: DEBBEX0000000B01"))) << err.toStdString();
        }
    }
}

// The line objects of tables other than pipelines and boundaries reach the GRAFBAT file, each
// segment between the point records of its ends, and the DXF drawing made from it.
TEST_F(Batch, LineObjectsOfEveryTableReachGrafbatAndDxf)
{
    const QStringList zeilen = GrafbatVon(*this, Testdaten("/exchange/nasexport/linienobjekte.xml"));
    QMap<QString, QString> punkte;   // element -> "easting northing"
    for (const QString& z : zeilen)
        if (z.startsWith(QLatin1String("PK"))) {
            const QStringList f = z.section(QStringLiteral(": "), 1).split(QLatin1Char(','));
            punkte[z.mid(2, z.indexOf(QLatin1Char(':')) - 2)] = f.value(2) + QLatin1Char(' ') + f.value(3);
        }
    // the segments after each comment line of a line object
    QMap<QString, QStringList> segmente;
    QString kommentar;
    for (const QString& z : zeilen) {
        if (z.startsWith(QLatin1String("* ")))
            kommentar = z;
        else if (z.startsWith(QLatin1String("LI")))
            segmente[kommentar] << punkte.value(z.section(QStringLiteral("PK="), 1, 1).section(QLatin1Char(','), 0, 0)) +
                                       QStringLiteral(" - ") +
                                       punkte.value(z.section(QStringLiteral("PK="), 2, 2).section(QLatin1Char(','), 0, 0));
    }
    EXPECT_EQ(segmente.value(QStringLiteral("* AX_BesondereGebaeudelinie")),
              QStringList{QStringLiteral("3412000.000 5712000.000 - 3412010.000 5712000.000")});
    EXPECT_EQ(segmente.value(QStringLiteral("* AX_BauwerkImGewaesserbereich")),
              QStringList{QStringLiteral("3412200.000 5712200.000 - 3412230.000 5712240.000")});
    // a wall of two curve segments; the point-shaped structure beside it draws nothing
    EXPECT_EQ(segmente.value(QStringLiteral("* AX_SonstigesBauwerkOderSonstigeEinrichtung")),
              (QStringList{QStringLiteral("3412100.000 5712100.000 - 3412110.000 5712100.000"),
                           QStringLiteral("3412110.000 5712100.000 - 3412110.000 5712108.000")}));
    // Their lines come after every other line record: the 44 lines of the other records keep
    // the numbers (and so every record the bytes) they had before line objects were drawn.
    QStringList nummern;
    for (const QString& z : zeilen)
        if (z.startsWith(QLatin1String("LI")))
            nummern << z.section(QLatin1Char(':'), 0, 0);
    ASSERT_EQ(nummern.size(), 48);
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(nummern[i], QStringLiteral("LI") + QString::number(i + 1));
    const qsizetype block = zeilen.indexOf(QStringLiteral("* AX_BauwerkImGewaesserbereich"));
    ASSERT_GE(block, 0);
    EXPECT_EQ(zeilen.mid(block, 8), (QStringList{QStringLiteral("* AX_BauwerkImGewaesserbereich"),
                                                 QStringLiteral("LI45: PK=4,PK=5,0081.0253,,,,0,0,,,,000000"),
                                                 QStringLiteral("* AX_BesondereGebaeudelinie"),
                                                 QStringLiteral("LI46: PK=6,PK=7,0081.0253,,,,0,0,,,,000000"),
                                                 QStringLiteral("* AX_SonstigesBauwerkOderSonstigeEinrichtung"),
                                                 QStringLiteral("LI47: PK=33,PK=34,0081.0253,,,,0,0,,,,000000"),
                                                 QStringLiteral("LI48: PK=34,PK=35,0081.0253,,,,0,0,,,,000000"),
                                                 QStringLiteral("*")}));

    EXPECT_EQ(Starten({QStringLiteral("/dxfout"), QStringLiteral("/still")}), 0);
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"),
                                        dir.filePath(QStringLiteral("lage.dxf"))});
    ASSERT_TRUE(p.waitForStarted(5000)) << "ogrinfo did not start: gdal-bin is a test peer";
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString dxf = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* l : {"LINESTRING (3412000 5712000,3412010 5712000)", "LINESTRING (3412200 5712200,3412230 5712240)",
                          "LINESTRING (3412100 5712100,3412110 5712100)", "LINESTRING (3412110 5712100,3412110 5712108)"})
        EXPECT_TRUE(dxf.contains(QLatin1String(l))) << l;
}

// A file whose objects give nothing to draw (here: every object of a type the node file does
// not read) is no success of an unattended run: exit 1, the ".err" file, no output. A file
// without any object still ends with exit 0.
TEST_F(Batch, NothingExportedFromAFileWithObjectsEndsWithExitOne)
{
    QFile q(Quellordner("/samples/bestandsdatenauszug.xml"));
    ASSERT_TRUE(q.open(QIODevice::ReadOnly));
    const QString probe = QString::fromUtf8(q.readAll());
    QString fremd = probe;
    fremd.replace(QStringLiteral("<AX_"), QStringLiteral("<AY_")).replace(QStringLiteral("</AX_"), QStringLiteral("</AY_"))
        .replace(QStringLiteral("<AP_"), QStringLiteral("<AY_")).replace(QStringLiteral("</AP_"), QStringLiteral("</AY_"))
        .replace(QStringLiteral("AY_Bestandsdatenauszug"), QStringLiteral("AX_Bestandsdatenauszug"));
    const qsizetype a = probe.indexOf(QStringLiteral("<wfs:member>")), b = probe.lastIndexOf(QStringLiteral("</wfs:member>"));
    ASSERT_TRUE(a > 0 && b > a);
    const QString leer = probe.left(a) + probe.mid(b + 13);
    const struct { const QString* inhalt; const char* schalter; int code; const char* ausgabe; } fälle[] = {
        {&fremd, "/ggout", 1, "lage.out"}, {&fremd, "/dxfout", 1, "lage.dxf"},
        {&leer, "/ggout", 0, "lage.out"}, {&leer, "/dxfout", 0, "lage.dxf"},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(std::string(f.schalter) + (f.code ? " objects of unknown types" : " no objects"));
        for (const QString& n : Dateien())
            if (n != QLatin1String("cache"))
                QFile::remove(dir.filePath(n));
        QFile d(xml);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write(f.inhalt->toUtf8());
        d.close();
        EXPECT_EQ(Starten({QString::fromLatin1(f.schalter), QStringLiteral("/still")}), f.code);
        const QString ausgabe = QString::fromLatin1(f.ausgabe);
        EXPECT_EQ(Dateien().contains(ausgabe), f.code == 0) << Dateien().join(' ').toStdString();
        EXPECT_EQ(Dateien().contains(ausgabe + QStringLiteral(".err")), f.code != 0) << Dateien().join(' ').toStdString();
        if (f.code != 0) {
            QFile err(dir.filePath(ausgabe + QStringLiteral(".err")));
            ASSERT_TRUE(err.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromLatin1(err.readAll()).contains(QStringLiteral("Nichts exportiert, die NAS-Datei enthält ")));
        }
    }
}

// A /txt-sch run that fails (nothing drawn of a file with objects) leaves beside the
// delivery only its error protocol, as every failed run does: no text extract, no hidden
// temporary. The outputs of an earlier successful run stay as they were.
TEST_F(Batch, AFailedTextExtractRunLeavesOnlyItsErrorProtocol)
{
    QFile q(Quellordner("/samples/bestandsdatenauszug.xml"));
    ASSERT_TRUE(q.open(QIODevice::ReadOnly));
    QByteArray fremd = q.readAll();
    fremd.replace("<AX_", "<AY_").replace("</AX_", "</AY_").replace("<AP_", "<AY_").replace("</AP_", "</AY_")
        .replace("AY_Bestandsdatenauszug", "AX_Bestandsdatenauszug");
    {
        QFile d(xml);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write(fremd);
    }
    const QStringList schalter = {QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")};
    const auto alles = [this] {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(Starten(schalter), 1);
    EXPECT_EQ(alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out.err"), QStringLiteral("lage.xml")}));

    QFile::remove(dir.filePath(QStringLiteral("lage.out.err")));
    const QByteArray frühererAuszug = "* frueherer Auszug\r\n";
    {
        QFile a(dir.filePath(QStringLiteral("lage_TxtSchraff.out")));
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        a.write(frühererAuszug);
    }
    EXPECT_EQ(Starten(schalter), 1);
    EXPECT_EQ(Lesen(dir.filePath(QStringLiteral("lage_TxtSchraff.out"))), frühererAuszug);
    EXPECT_EQ(alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out.err"), QStringLiteral("lage.xml"),
                                    QStringLiteral("lage_TxtSchraff.out")}));
}

// Outputs found beside the delivery stay byte for byte through a run that fails after its
// export (nothing drawn of a file with objects): it adds only its error protocol and leaves
// no temporary. A successful run then replaces them as before, the GRAFBAT file with its text
// extract and the drawing, whose list of refused points of the run before goes, and the error
// protocol of the failed run goes with that success.
TEST_F(Batch, AFailedRunKeepsTheOutputsOfAnEarlierRun)
{
    QFile q(Quellordner("/samples/bestandsdatenauszug.xml"));
    ASSERT_TRUE(q.open(QIODevice::ReadOnly));
    const QByteArray probe = q.readAll();
    QByteArray fremd = probe;
    fremd.replace("<AX_", "<AY_").replace("</AX_", "</AY_").replace("<AP_", "<AY_").replace("</AP_", "</AY_")
        .replace("AY_Bestandsdatenauszug", "AX_Bestandsdatenauszug");
    const auto schreiben = [this](const QString& name, const QByteArray& inhalt) {
        QFile d(dir.filePath(name));
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write(inhalt);
    };
    const auto alles = [this] {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QByteArray kopf("* Nachfolgende EPSG-Zuordnungsfehler sind Fehler beim NAS-Import. Bitte informieren Sie den "
                          "Support!\r\n");
    const struct {
        QStringList schalter;
        QMap<QString, QByteArray> früher;   // the earlier run's outputs
        QString fehler;
        QStringList nachErfolg;              // what stands beside the delivery after a success
        QByteArray vollständig;              // in the new main output: it is complete
    } fälle[] = {
        {{QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")},
         {{QStringLiteral("lage.out"), "Typ: GRAFBAT V4\r\n* frueherer Lauf\r\n"},
          {QStringLiteral("lage_TxtSchraff.out"), "* frueherer Auszug\r\n"}},
         QStringLiteral("lage.out.err"),
         {QStringLiteral("cache"), QStringLiteral("lage.out"), QStringLiteral("lage.xml"), QStringLiteral("lage_TxtSchraff.out")},
         "\r\n* GG-Export: "},
        {{QStringLiteral("/dxfout"), QStringLiteral("/still")},
         {{QStringLiteral("lage.dxf"), "  0\r\nSECTION\r\n  0\r\nEOF\r\n"},
          {QStringLiteral("lage.dxf.out"), kopf + "* EPSG-Zuordnungsfehler: 25833_33 <> Bez: LOKAL, YX: 1.000,2.000\r\n"}},
         QStringLiteral("lage.dxf.err"),
         {QStringLiteral("cache"), QStringLiteral("lage.dxf"), QStringLiteral("lage.xml")},
         "ENTITIES\r\n"},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.schalter.join(' ').toStdString());
        for (const QString& n : Dateien())
            if (n != QLatin1String("cache"))
                QFile::remove(dir.filePath(n));
        schreiben(QStringLiteral("lage.xml"), fremd);
        for (auto i = f.früher.begin(); i != f.früher.end(); ++i)
            schreiben(i.key(), i.value());

        EXPECT_EQ(Starten(f.schalter), 1);
        QStringList erwartet = QStringList{QStringLiteral("cache"), QStringLiteral("lage.xml"), f.fehler} + f.früher.keys();
        erwartet.sort();
        EXPECT_EQ(alles(), erwartet);
        for (auto i = f.früher.begin(); i != f.früher.end(); ++i)
            EXPECT_EQ(Lesen(dir.filePath(i.key())), i.value()) << i.key().toStdString();

        schreiben(QStringLiteral("lage.xml"), probe);
        EXPECT_EQ(Starten(f.schalter), 0);
        EXPECT_EQ(alles(), f.nachErfolg);
        for (auto i = f.früher.begin(); i != f.früher.end(); ++i) {
            if (QFile::exists(dir.filePath(i.key()))) {
                EXPECT_NE(Lesen(dir.filePath(i.key())), i.value()) << i.key().toStdString();
            }
        }
        EXPECT_TRUE(Lesen(dir.filePath(f.früher.firstKey())).contains(f.vollständig));
    }
}

// A success removes the error protocol beside its output only as a regular file of the
// user's own with one name: a link planted at that name, and a file that has a second name,
// stay as they are, the file behind them too.
TEST_F(Batch, ASuccessLeavesALinkOrASecondNameAtItsErrorProtocolsName)
{
    QFile::remove(xml);
    ASSERT_TRUE(QFile::copy(Quellordner("/samples/bestandsdatenauszug.xml"), xml));
    const QString woanders = dir.filePath(QStringLiteral("woanders.txt"));
    const struct { const char* schalter; const char* protokoll; bool link; } fälle[] = {
        {"/ggout", "lage.out.err", true}, {"/dxfout", "lage.dxf.err", false}};
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.schalter);
        {
            QFile w(woanders);
            ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
            w.write("fremd");
        }
        const QString protokoll = dir.filePath(QLatin1String(f.protokoll));
        if (f.link)
            ASSERT_TRUE(QFile::link(woanders, protokoll));
        else
            ASSERT_EQ(::link(QFile::encodeName(woanders).constData(), QFile::encodeName(protokoll).constData()), 0);
        EXPECT_EQ(Starten({QString::fromLatin1(f.schalter), QStringLiteral("/still")}), 0);
        EXPECT_EQ(QFileInfo(protokoll).isSymLink(), f.link);
        EXPECT_EQ(Lesen(protokoll), QByteArray("fremd"));
        EXPECT_EQ(Lesen(woanders), QByteArray("fremd"));
        QFile::remove(protokoll);
    }
}

constexpr unsigned kArch = kFilterArch;

// A run killed as it places its output (the watch on its renaming calls kills it at the first
// that names "lage.out") leaves its hidden temporary and the note of its way back beside the
// delivery; the next complete run there leaves only the delivery and its outputs.
TEST_F(Batch, TheNextRunRemovesWhatAKilledRunLeftBesideTheDelivery)
{
    if (kArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const QStringList schalter = {QStringLiteral("/ggout"), QStringLiteral("/still")};
    const auto alles = [this] {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    {
        Umbenennwache wache("lage.out");
        const Stapelergebnis e = Laufen(schalter, wache.Filter(OhneKerndatei));
        ASSERT_TRUE(e.beendet);
        ASSERT_EQ(e.status, QProcess::CrashExit) << "exit code " << e.code;
        ASSERT_TRUE(wache.Getötet());
    }
    const QStringList danach = alles();
    ASSERT_EQ(danach.size(), 4) << danach.join(' ').toStdString();
    const QString temp = danach.filter(QRegularExpression(QStringLiteral("^\\.lage\\.out\\.\\d+\\.[0-9a-f]{16}\\.tmp$"))).value(0);
    ASSERT_FALSE(temp.isEmpty()) << danach.join(' ').toStdString();
    EXPECT_TRUE(Lesen(dir.filePath(temp)).contains("Typ: GRAFBAT V4\r\n"));
    EXPECT_EQ(danach.filter(QRegularExpression(QStringLiteral("^\\.katavo\\.\\d+\\.[0-9a-f]{16}\\.rueckweg$"))).size(), 1)
        << danach.join(' ').toStdString();

    EXPECT_EQ(Starten(schalter), 0);
    EXPECT_EQ(alles(), (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out"), QStringLiteral("lage.xml")}));
}

// A run whose last output cannot take its place (the text extract's name is one byte too
// long for the folder, while the GRAFBAT file's and the protocol's fit) has not succeeded:
// exit 1, no word of success on any channel, its ".err" protocol naming the file and the
// system's reason, and beside the delivery nothing else of the run, the GRAFBAT file it
// placed first included.
TEST_F(Batch, ARunWhoseLastOutputCannotTakeItsPlaceFails)
{
    // 245 + ".out" and + ".out.err" fit into a name of 255 bytes, + "_TxtSchraff.out" does not.
    const QString stamm(245, QLatin1Char('n'));
    const QString lang = dir.filePath(stamm + QStringLiteral(".xml"));
    ASSERT_TRUE(QFile::rename(xml, lang));
    xml = lang;
    QString fehlerausgabe;
    EXPECT_EQ(Starten({QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")}, &fehlerausgabe), 1);
    const auto alles = [this] {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(alles(), (QStringList{QStringLiteral("cache"), stamm + QStringLiteral(".out.err"), stamm + QStringLiteral(".xml")}));
    const QString protokoll = QString::fromLatin1(Lesen(dir.filePath(stamm + QStringLiteral(".out.err"))));
    EXPECT_TRUE(protokoll.contains(stamm + QStringLiteral("_TxtSchraff.out kann nicht ersetzt werden: ") +
                                   QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))))
        << protokoll.toStdString();
    for (const QString& kanal : {protokoll, fehlerausgabe})
        EXPECT_FALSE(kanal.contains(QStringLiteral("erfolgreich"))) << kanal.toStdString();
    EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("Der ALKIS Export wurde abgebrochen!"))) << fehlerausgabe.toStdString();
}

// In the child before the program starts: every write(2) of `von` to `bis` bytes fails with
// `fehler` (ENOSPC: as on a full disk). The outputs go out in blocks of 4096 bytes or more;
// the protocol, the messages and the databases (which write with pwrite) do not meet a filter
// from 4096 bytes on.
void SchreibenScheitert(unsigned von, unsigned bis, int fehler)
{
    const sock_filter regeln[] = {
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // the count, the third argument: its high half (none of our writes has one), then its low half
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2]) + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 4),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, von, 0, 2),
        BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, bis, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(fehler) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    FilterSetzen(regeln);
}

// The reasons a full disk is named by: the system's text, or the file layer's in the program's
// German (Qt's own text for this error, in its translation).
QStringList VolleFestplatteGründe()
{
    QTranslator qt;
    EXPECT_TRUE(qt.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    return {QString::fromLocal8Bit(std::strerror(ENOSPC)), qt.translate("QIODevice", "No space left on device")};
}

// On a full disk both unattended forms fail with exit 1, and the protocol and the error output
// name the file and the system's reason, as the drawing's run always did in its protocol; the
// GRAFBAT writer's failure is no "Pfad/Dateiname zu lang" and no unknown error. Nothing but
// the protocol is left beside the delivery.
TEST_F(Batch, AFullDiskIsNamedInTheProtocol)
{
    if (kArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    QFile::remove(xml);
    ASSERT_TRUE(QFile::copy(Quellordner("/samples/bestandsdatenauszug.xml"), xml));
    const QStringList gründe = VolleFestplatteGründe();
    // The file named: the GRAFBAT file, or the drawing's intermediate GRAFBAT file in the
    // working folder, the first file its run writes.
    const struct { const char* schalter; QString datei; } fälle[] = {
        {"/ggout", dir.filePath(QStringLiteral("lage.out"))}, {"/dxfout", QStringLiteral("#ggdxf.tmp")}};
    for (const auto& f : fälle) {
        const char* schalter = f.schalter;
        SCOPED_TRACE(schalter);
        const QString fehler =
            QStringLiteral("lage.") + QString::fromLatin1(std::strcmp(schalter, "/ggout") == 0 ? "out" : "dxf") + QStringLiteral(".err");
        for (const char* alt : {"lage.out.err", "lage.dxf.err"})
            QFile::remove(dir.filePath(QString::fromLatin1(alt)));
        const Stapelergebnis e =
            Laufen({QString::fromLatin1(schalter), QStringLiteral("/still")}, [] { SchreibenScheitert(4096, 0xffffffffu, ENOSPC); });
        ASSERT_TRUE(e.beendet);
        ASSERT_EQ(e.status, QProcess::NormalExit);
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("cache"), fehler, QStringLiteral("lage.xml")}));
        const QString protokoll = QString::fromLatin1(Lesen(dir.filePath(fehler)));
        const QString& fehlerausgabe = e.fehlerausgabe;
        for (const QString& kanal : {protokoll, fehlerausgabe})
            EXPECT_TRUE(kanal.contains(PfadText(f.datei) + QStringLiteral(" kann nicht geschrieben werden: ") + gründe[0]) ||
                        kanal.contains(PfadText(f.datei) + QStringLiteral(" kann nicht geschrieben werden: ") + gründe[1]))
                << kanal.toStdString();
        for (const char* falsch : {"Pfad/Dateiname zu lang", "Unbekannter Fehler", "Unknown error"})
            EXPECT_FALSE(protokoll.contains(QString::fromUtf8(falsch))) << protokoll.toStdString();
    }
}

// A write of the GRAFBAT file that fails is numbered in the protocol by its kind: a full disk
// (no space, the quota used up) is error 61, any other failure 57.
TEST_F(Batch, AFailedWriteOfTheGrafbatFileIsNumberedByItsKind)
{
    if (kArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    QFile::remove(xml);
    ASSERT_TRUE(QFile::copy(Quellordner("/samples/bestandsdatenauszug.xml"), xml));
    const struct { int fehler; const char* nummer; } fälle[] = {
        {ENOSPC, "61"}, {EDQUOT, "61"}, {EIO, "57"}, {EFBIG, "57"}};
    for (const auto& f : fälle) {
        SCOPED_TRACE(std::strerror(f.fehler));
        QFile::remove(dir.filePath(QStringLiteral("lage.out.err")));
        const Stapelergebnis e = Laufen({QStringLiteral("/ggout"), QStringLiteral("/still")},
                                        [fehler = f.fehler] { SchreibenScheitert(4096, 0xffffffffu, fehler); });
        ASSERT_TRUE(e.beendet);
        EXPECT_EQ(e.code, 1);
        EXPECT_FALSE(Dateien().contains(QStringLiteral("lage.out")));
        const QString protokoll = QString::fromLatin1(Lesen(dir.filePath(QStringLiteral("lage.out.err"))));
        EXPECT_TRUE(protokoll.contains(QStringLiteral(", PositionNachGG: Err: ") + QLatin1String(f.nummer) + QLatin1Char(' ')))
            << protokoll.toStdString();
    }
}

// An extract asked for that cannot be written (a folder stands at its name; the disk has room
// for the GRAFBAT file but not for the extract) fails the run as an output that cannot take
// its place does: exit 1, the extract and the reason on the error output and in the ".err"
// protocol, no word of success, and nothing of the run beside the delivery. A good run first
// gives the extract's size, so that the filter refuses the extract's write alone.
TEST_F(Batch, AnExtractThatCannotBeWrittenFailsTheRun)
{
    if (kArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    QFile::remove(xml);
    ASSERT_TRUE(QFile::copy(Quellordner("/samples/bestandsdatenauszug.xml"), xml));
    const QStringList schalter = {QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")};
    const QString auszug = dir.filePath(QStringLiteral("lage_TxtSchraff.out"));
    ASSERT_EQ(Starten(schalter), 0);
    const qint64 größe = QFileInfo(auszug).size(), grafbat = QFileInfo(dir.filePath(QStringLiteral("lage.out"))).size();
    ASSERT_TRUE(größe > 64 && größe + 64 < grafbat) << größe << " " << grafbat;
    const auto alles = [this] {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    for (const bool ordner : {true, false}) {
        SCOPED_TRACE(ordner ? "a folder at the extract's name" : "no room for the extract");
        for (const QString& n : {QStringLiteral("lage.out"), QStringLiteral("lage_TxtSchraff.out"), QStringLiteral("lage.out.err")})
            QFile::remove(dir.filePath(n));
        std::function<void()> filter;
        if (ordner)
            ASSERT_TRUE(QDir().mkdir(auszug));
        else
            filter = [von = unsigned(größe - 16), bis = unsigned(größe + 16)] { SchreibenScheitert(von, bis, ENOSPC); };
        const Stapelergebnis e = Laufen(schalter, filter);
        ASSERT_TRUE(e.beendet);
        EXPECT_EQ(e.code, 1);
        const QString& fehlerausgabe = e.fehlerausgabe;
        QStringList erwartet = {QStringLiteral("cache"), QStringLiteral("lage.out.err"), QStringLiteral("lage.xml")};
        if (ordner)
            erwartet << QStringLiteral("lage_TxtSchraff.out");
        EXPECT_EQ(alles(), erwartet);
        const QString protokoll = QString::fromLatin1(Lesen(dir.filePath(QStringLiteral("lage.out.err"))));
        const QString vorn = QStringLiteral("Fehler: [") + PfadText(auszug) + QStringLiteral(" kann nicht geschrieben werden: ");
        const QStringList gründe = ordner ? QStringList{PfadText(auszug) + QStringLiteral(" ist ein Ordner")} : VolleFestplatteGründe();
        for (const QString& kanal : {protokoll, fehlerausgabe}) {
            EXPECT_TRUE(kanal.contains(vorn + gründe.value(0) + QLatin1Char(']')) ||
                        kanal.contains(vorn + gründe.value(1) + QLatin1Char(']')))
                << kanal.toStdString();
            EXPECT_FALSE(kanal.contains(QStringLiteral("erfolgreich"))) << kanal.toStdString();
        }
        if (ordner)
            QDir().rmdir(auszug);
    }
}

// In the child before the program starts: no descriptor can be copied with fcntl (EMFILE, as
// when the process has used up its descriptors). A held output keeps a copy of its descriptor
// to be read back by.
void KopierenScheitert()
{
    const sock_filter regeln[] = {
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fcntl, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_DUPFD_CLOEXEC, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(EMFILE) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    FilterSetzen(regeln);
}

// The extract is read from the GRAFBAT file that waits for its place. One that cannot be read
// back fails the run: exit 1, the GRAFBAT file named on the error output and in the ".err"
// protocol, no word of success, and neither the GRAFBAT file nor an extract beside the delivery.
TEST_F(Batch, AGrafbatFileThatCannotBeReadBackForTheExtractFailsTheRun)
{
    if (kArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    const Stapelergebnis e = Laufen({QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")}, KopierenScheitert);
    ASSERT_TRUE(e.beendet);
    EXPECT_EQ(e.code, 1) << e.fehlerausgabe.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("cache"), QStringLiteral("lage.out.err"), QStringLiteral("lage.xml")}));
    const QString protokoll = QString::fromLatin1(Lesen(dir.filePath(QStringLiteral("lage.out.err"))));
    for (const QString& kanal : {protokoll, e.fehlerausgabe}) {
        EXPECT_TRUE(kanal.contains(QStringLiteral("Fehler: [") + PfadText(dir.filePath(QStringLiteral("lage.out"))) +
                                   QStringLiteral(" kann nicht gelesen werden]")))
            << kanal.toStdString();
        EXPECT_FALSE(kanal.contains(QStringLiteral("erfolgreich"))) << kanal.toStdString();
    }
}

const QString kBezugsstrich = Testdaten("/exchange/nasexport/bezugsstrich.xml");

// Both unattended runs on one delivery text (written as lage.xml): the GRAFBAT file without
// the header line that names the run's time, the drawing, and each run's exit code and
// error file. Neither run may change the delivery.
struct Läufe
{
    int gg = -1, dxf = -1;
    QStringList grafbat;
    QByteArray zeichnung, ggFehler, dxfFehler;
};

Läufe BeideLäufe(Batch& b, const QByteArray& inhalt)
{
    for (const QString& n : b.Dateien())
        if (n != QLatin1String("cache"))
            QFile::remove(b.dir.filePath(n));
    QFile d(b.xml);
    EXPECT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(inhalt);
    d.close();
    Läufe l;
    l.gg = b.Starten({QStringLiteral("/ggout"), QStringLiteral("/still")});
    const QByteArray grafbat = Lesen(b.dir.filePath(QStringLiteral("lage.out")));
    if (!grafbat.isEmpty())
        l.grafbat = QString::fromLatin1(grafbat).split(QStringLiteral("\r\n"));
    l.grafbat.removeIf([](const QString& z) { return z.startsWith(QLatin1String("* Erstellung:")); });
    l.ggFehler = Lesen(b.dir.filePath(QStringLiteral("lage.out.err")));
    l.dxf = b.Starten({QStringLiteral("/dxfout"), QStringLiteral("/still")});
    l.zeichnung = Lesen(b.dir.filePath(QStringLiteral("lage.dxf")));
    l.dxfFehler = Lesen(b.dir.filePath(QStringLiteral("lage.dxf.err")));
    EXPECT_EQ(Lesen(b.xml), inhalt) << "the delivery was changed";
    return l;
}

// A parcel number's leader (AP_LPO) is drawn by the number's text, which takes both its
// ends: it stands once in the GRAFBAT file (the text record, no line record of its own) and
// once in the drawing, whatever form the delivery has (CR LF, LF, one line, GeoInfoDok 6
// with every element prefixed).
TEST_F(Batch, ALeaderStandsOnceInGrafbatAndDrawingInEveryFormOfTheFile)
{
    const QByteArray crlf = Lesen(kBezugsstrich);
    ASSERT_FALSE(crlf.isEmpty());
    const Läufe l = BeideLäufe(*this, crlf);
    ASSERT_EQ(l.gg, 0) << l.ggFehler.toStdString();
    ASSERT_EQ(l.dxf, 0) << l.dxfFehler.toStdString();

    // the point records at the leader's ends, and every record that joins them
    const QStringList& zeilen = l.grafbat;
    QString von, bis;
    for (const QString& z : zeilen) {
        const QString element = z.section(QLatin1Char(':'), 0, 0).mid(2);
        if (z.startsWith(QLatin1String("PK")) && z.contains(QLatin1String(",3412502.942,5712515.318,")))
            von = element;
        if (z.startsWith(QLatin1String("PK")) && z.contains(QLatin1String(",3412512.875,5712521.607,")))
            bis = element;
    }
    ASSERT_FALSE(von.isEmpty() || bis.isEmpty()) << l.grafbat.join('\n').toStdString();
    QStringList verbindungen;
    for (const QString& z : zeilen)
        if ((z.startsWith(QLatin1String("TE")) && z.contains(QLatin1String(",3412512.875,5712521.607,3412502.942,5712515.318,"))) ||
            (z.startsWith(QLatin1String("LI")) &&
             (z.contains(QStringLiteral(": PK=") + von + QStringLiteral(",PK=") + bis + QLatin1Char(',')) ||
              z.contains(QStringLiteral(": PK=") + bis + QStringLiteral(",PK=") + von + QLatin1Char(',')))))
            verbindungen << z;
    EXPECT_EQ(verbindungen,
              QStringList{QStringLiteral("TE4: ,0001.0233,3412512.875,5712521.607,3412502.942,5712515.318,100,0,0,1,0,,0,,,,,,")});
    EXPECT_FALSE(zeilen.contains(QStringLiteral("* AP_LPO")));

    // in the drawing: one line between the ends, the number's own, on the layer of the parcel texts
    const QString pfad = dir.filePath(QStringLiteral("lage.dxf"));
    const PeerErgebnis ogr = OgrLesen(pfad);
    ASSERT_EQ(ogr.exitCode, 0) << ogr.aus.toStdString();
    static const QRegularExpression schicht(QStringLiteral("\n  Layer \\(String\\) = ([^\n]*)"));
    QStringList schichten;
    for (const QString& f : ogr.aus.split(QStringLiteral("OGRFeature(")))
        if (f.contains(QLatin1String("LINESTRING (3412512.875 5712521.607,3412502.942 5712515.318)")) ||
            f.contains(QLatin1String("LINESTRING (3412502.942 5712515.318,3412512.875 5712521.607)")))
            schichten << schicht.match(f).captured(1);
    EXPECT_EQ(schichten, QStringList{QStringLiteral("AMTLTXT_FLURSTUECK")}) << ogr.aus.left(3000).toStdString();

    QByteArray lf = crlf, eineZeile;
    lf.replace("\r\n", "\n");
    for (const QByteArray& z : crlf.split('\n'))
        eineZeile += z.trimmed();
    QByteArray gid6 = Lesen(Testdaten("/exchange/nasexport/bezugsstrich_gid6.xml"));
    ASSERT_TRUE(gid6.contains("<adv:AP_LPO ") && gid6.contains("gml:featureMember") && !gid6.contains("\r\n"));
    for (const auto& [name, inhalt] : {std::pair{"LF", &lf}, std::pair{"one line", &eineZeile}, std::pair{"GeoInfoDok 6", &gid6}}) {
        SCOPED_TRACE(name);
        const Läufe f = BeideLäufe(*this, *inhalt);
        EXPECT_EQ(f.gg, 0) << f.ggFehler.toStdString();
        EXPECT_EQ(f.grafbat, l.grafbat);
        EXPECT_EQ(f.dxf, 0) << f.dxfFehler.toStdString();
        EXPECT_TRUE(f.zeichnung == l.zeichnung);
    }
}

// The delivery with every coordinate (each of the form digits "." digits) spelled anew.
QByteArray Umschreiben(const QByteArray& nas, const std::function<QString(const QString&, const QString&)>& schreibweise)
{
    static const QRegularExpression koordinaten(QStringLiteral("(<(?:\\w+:)?pos(?:List)?\\b[^>]*>)([^<]*)<"));
    const QString text = QString::fromUtf8(nas);
    QString aus;
    qsizetype ende = 0;
    for (auto it = koordinaten.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QStringList werte;
        for (const QString& w : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype punkt = w.indexOf(QLatin1Char('.'));
            EXPECT_GT(punkt, 0) << w.toStdString();
            werte << schreibweise(w.left(punkt), w.mid(punkt + 1));
        }
        aus += text.mid(ende, m.capturedStart(2) - ende) + werte.join(QLatin1Char(' '));
        ende = m.capturedEnd(2);
    }
    return (aus + text.mid(ende)).toUtf8();
}

// A coordinate is a number however the delivery spells it (XML allows a sign, leading zeros,
// an exponent, no decimals, no digit on one side of the point): every record, the objects
// and texts among them, stands where the plain spelling puts it, byte for byte in both
// outputs. A leader's end that is no number is refused by both runs, with the value in the
// message.
TEST_F(Batch, CoordinateSpellingsGiveThePlainFilesBytes)
{
    const QByteArray plain = Lesen(kBezugsstrich);
    const Läufe erwartet = BeideLäufe(*this, plain);
    ASSERT_EQ(erwartet.gg, 0) << erwartet.ggFehler.toStdString();
    ASSERT_EQ(erwartet.dxf, 0) << erwartet.dxfFehler.toStdString();
    ASSERT_TRUE(erwartet.grafbat.join('\n').contains(QStringLiteral("\nOO4: \"12345600100030000000\",0000.0000,3412502.942,5712515.318,")));

    using S = std::function<QString(const QString&, const QString&)>;
    const std::pair<const char*, S> schreibweisen[] = {
        {"sign", [](const QString& g, const QString& b) { return QLatin1Char('+') + g + QLatin1Char('.') + b; }},
        {"exponent", [](const QString& g, const QString& b) {   // 412502.942 as 4.12502942E5
             return g.left(1) + QLatin1Char('.') + g.mid(1) + b + QLatin1Char('E') + QString::number(g.size() - 1);
         }},
        {"small exponent with sign", [](const QString& g, const QString& b) {
             return g.left(1) + QLatin1Char('.') + g.mid(1) + b + QStringLiteral("e+") + QString::number(g.size() - 1);
         }},
        {"whole mantissa", [](const QString& g, const QString& b) {   // 412502942E-3
             return g + b + QStringLiteral("E-") + QString::number(b.size());
         }},
        {"leading zeros", [](const QString& g, const QString& b) { return QStringLiteral("00") + g + QLatin1Char('.') + b; }},
        {"trailing zeros", [](const QString& g, const QString& b) { return g + QLatin1Char('.') + b + QStringLiteral("000"); }},
        {"no decimals where they are zero",
         [](const QString& g, const QString& b) { return b == QLatin1String("000") ? g : g + QLatin1Char('.') + b; }},
        {"a point without decimals where they are zero",
         [](const QString& g, const QString& b) { return b == QLatin1String("000") ? g + QLatin1Char('.') : g + QLatin1Char('.') + b; }},
        {"no digit before the point", [](const QString& g, const QString& b) {   // 412502.942 as .412502942E6
             return QLatin1Char('.') + g + b + QLatin1Char('E') + QString::number(g.size());
         }},
    };
    for (const auto& [name, schreibweise] : schreibweisen) {
        SCOPED_TRACE(name);
        const QByteArray nas = Umschreiben(plain, schreibweise);
        ASSERT_NE(nas, plain);
        const Läufe l = BeideLäufe(*this, nas);
        EXPECT_EQ(l.gg, 0) << l.ggFehler.toStdString();
        EXPECT_EQ(l.grafbat, erwartet.grafbat);
        EXPECT_EQ(l.dxf, 0) << l.dxfFehler.toStdString();
        EXPECT_TRUE(l.zeichnung == erwartet.zeichnung);
    }

    QByteArray kaputt = plain;
    ASSERT_EQ(kaputt.count("<gml:posList>412502.942 "), 1);
    kaputt.replace("<gml:posList>412502.942 ", "<gml:posList>412502.94x ");
    const Läufe l = BeideLäufe(*this, kaputt);
    EXPECT_EQ(l.gg, 1);
    EXPECT_EQ(l.dxf, 1);
    EXPECT_TRUE(l.grafbat.isEmpty() && l.zeichnung.isEmpty());
    for (const QByteArray* fehler : {&l.ggFehler, &l.dxfFehler})
        EXPECT_TRUE(fehler->contains("Fehler: [Koordinatenwert ist keine Zahl: \"412502.94x\"]")) << fehler->toStdString();
}

// A pretty-printed delivery (its positions' numbers on lines of their own, in LF or CR LF,
// indented or not, or separated by TABs) gives the one-line file's outputs byte for byte in every unattended form:
// the GRAFBAT file, its text and hatch extract and the drawing.
TEST_F(Batch, PrettyPrintedPositionsGiveTheOneLineFilesBytes)
{
    auto läufe = [&](const QString& quelle, Positionsform* form) {
        for (const QString& n : Dateien())   // a failed run keeps the outputs of the run before
            if (n != QLatin1String("cache"))
                QFile::remove(dir.filePath(n));
        if (form)
            EXPECT_TRUE(PositionenUmbrechen(quelle, xml, *form));
        else
            EXPECT_TRUE(QFile::copy(quelle, xml));
        QStringList aus;
        for (const QStringList& schalter : {QStringList{QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")},
                                            QStringList{QStringLiteral("/dxfout"), QStringLiteral("/still")}}) {
            QString fehlerausgabe;
            EXPECT_EQ(Starten(schalter, &fehlerausgabe), 0) << schalter.join(' ').toStdString() << "\n" << fehlerausgabe.toStdString();
        }
        for (const char* name : {"lage.out", "lage_TxtSchraff.out", "lage.dxf"}) {
            aus << QStringLiteral("== ") + QLatin1String(name);
            for (const QString& z : QString::fromLatin1(Lesen(dir.filePath(QLatin1String(name)))).split(QStringLiteral("\r\n")))
                if (!z.startsWith(QLatin1String("* Erstellung:")))
                    aus << z;
        }
        return aus;
    };
    const QString sample = Quellordner("/samples/bestandsdatenauszug.xml");
    const QStringList einzeilig = läufe(sample, nullptr);
    const QString alles = einzeilig.join('\n');
    // a parcel's corner as a point record and as the start of a line in the drawing, and texts
    for (const char* teil : {"\nPK4: 4,0001.0001,3413000.000,5713000.000,", "\nTE", "\n== lage_TxtSchraff.out\n",
                             "\n 10\n3413000\n 20\n5713000\n 11\n3413060\n"})
        EXPECT_TRUE(alles.contains(QLatin1String(teil))) << teil;
    for (Positionsform form : kPositionsformen) {
        SCOPED_TRACE(Name(form));
        EXPECT_EQ(läufe(sample, &form).join('\n').toStdString(), alles.toStdString());
    }
}

}  // namespace
