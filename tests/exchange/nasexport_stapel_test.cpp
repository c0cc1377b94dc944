// The unattended run inside the test process, with the real writers, met at the moment its
// export starts: what another run or the user puts beside the delivery from there on is not
// the run's, and the run's end leaves it as it is.
#include "common/zitat.h"
#include "support/pfade.h"
#include "support/programmlauf.h"
#include "support/stapellauf.h"

#include "schraffurzeilen.h"

#include "exchange/geograf_registrieren.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLieferung = Testdaten("/exchange/nasexport/export_faelle.xml");

// The delivery with a coordinate that is no number: a run on it fails in its export.
QByteArray FehlerhafteLieferung()
{
    QByteArray text = Bytes(kLieferung);
    const QByteArray linie = "<gml:posList>414100.000 5714000.000 414140.000";
    EXPECT_EQ(text.count(linie), 1);
    return text.replace(linie, "<gml:posList>0x1p3 5714000.000 414140.000");
}

ino_t Knoten(const QString& pfad)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(pfad).constData(), &st) == 0 ? st.st_ino : 0;
}

class StapelImProzess : public StapellaufImProzess
{
protected:
    void SetUp() override
    {
        StapellaufImProzess::SetUp();
        GeografRegistrieren();
    }
    // One unattended run of `nas` ("/ggout /still" or "/dxfout /still"); `beimExport` runs as
    // its export starts. With `protokoll` the run writes the import's protocol beside the
    // delivery (its box unticked). Answers the exit code.
    int Lauf(const QString& nas, bool dxf, const std::function<void()>& beimExport, bool protokoll = false)
    {
        ImportDatei = nas;
        NASDirektExportDXF = dxf;
        const auto echt = NasExporte().grafbat;
        NasExporte().grafbat = [&](const QString& datei, Datenbank& db, bool fürDxf) {
            beimExport();
            return echt(datei, db, fürDxf);
        };
        Starten([protokoll](FormALKIS& f) {
            if (protokoll)
                Setzen01(f.chkWriteAlkisProtokolldatei, 0);
        });
        NasExporte().grafbat = echt;
        return code;
    }
    QString Ziel(const QString& stamm, bool dxf) const
    {
        return dir.filePath(stamm + (dxf ? QStringLiteral(".dxf") : QStringLiteral(".out")));
    }
};

// Two runs in one folder with one output name ("f.xml" and "f.zwei.xml" both give "f.out"):
// the second, on a good delivery, starts and ends while the first exports; the first then
// fails. The second run's output stays as it placed it, in both forms.
TEST_F(StapelImProzess, EinFehlgeschlagenerLaufLässtDieAusgabeEinesZweitenLaufs)
{
    const QString nas = dir.filePath(QStringLiteral("f.xml")), zweite = dir.filePath(QStringLiteral("f.zwei.xml"));
    Anlegen(nas, FehlerhafteLieferung());
    ASSERT_TRUE(QFile::copy(kLieferung, zweite));
    for (const bool dxf : {false, true}) {
        SCOPED_TRACE(dxf ? "/dxfout" : "/ggout");
        const QString ziel = Ziel(QStringLiteral("f"), dxf);
        QByteArray ausgabe;
        QString fehlerausgabe;
        int zweiterCode = -1;
        const int c = Lauf(nas, dxf, [&] {
            // the second run is the program itself, started from where this test runs
            QProcess p;
            p.setProcessEnvironment(StapelUmgebung(dir.path()));
            p.start(kKatavo, {zweite, dxf ? QStringLiteral("/dxfout") : QStringLiteral("/ggout"), QStringLiteral("/still")});
            ASSERT_TRUE(p.waitForFinished(120000));
            zweiterCode = p.exitCode();
            fehlerausgabe = QString::fromLocal8Bit(p.readAllStandardError());
            ausgabe = Bytes(ziel);
        });
        EXPECT_EQ(zweiterCode, 0) << fehlerausgabe.toStdString();
        EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("ALKIS Export erfolgreich..."))) << fehlerausgabe.toStdString();
        ASSERT_NE(ausgabe, QByteArray("<fehlt>"));
        EXPECT_EQ(c, 1);
        EXPECT_TRUE(QFile::exists(ziel + QStringLiteral(".err")));
        EXPECT_EQ(Bytes(ziel), ausgabe);
        QFile::remove(ziel);
        QFile::remove(ziel + QStringLiteral(".err"));
    }
}

// The import's protocol beside the delivery goes at the end of a successful run only when the
// run made it and its name still holds that file: a protocol the user's own import of the
// delivery writes meanwhile stays, whether the run writes none (as an unattended run does) or
// wrote its own, which the user's then replaced.
TEST_F(StapelImProzess, EinProtokollNebenDerLieferungGehtNurAlsEigenesDesLaufs)
{
    const QString nas = dir.filePath(QStringLiteral("f.xml")), prn = nas + QStringLiteral(".prn");
    ASSERT_TRUE(QFile::copy(kLieferung, nas));
    const QByteArray benutzer = "12:00:00, Datei: \"f.xml\"\r\n";
    const struct
    {
        bool dxf, protokoll, benutzerSchreibt;
    } fälle[] = {
        {false, false, true}, {true, false, true},    // the run writes none, the user's appears
        {false, true, true},  {true, true, true},     // the run's own, replaced by the user's
        {false, true, false}, {true, true, false},    // the run's own alone: it goes
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(std::string(f.dxf ? "/dxfout" : "/ggout") + (f.protokoll ? ", with its protocol" : "") +
                     (f.benutzerSchreibt ? ", the user's appears" : ""));
        QFile::remove(prn);
        const int c = Lauf(
            nas, f.dxf,
            [&] {
                if (!f.benutzerSchreibt)
                    return;
                // a new file put in place of the name, as a program writes its file (while the
                // old one still stands, so the new one is another file)
                Anlegen(prn + QStringLiteral(".neu"), benutzer);
                ASSERT_EQ(std::rename(QFile::encodeName(prn + QStringLiteral(".neu")).constData(),
                                      QFile::encodeName(prn).constData()),
                          0);
            },
            f.protokoll);
        EXPECT_EQ(c, 0);
        EXPECT_TRUE(QFile::exists(Ziel(QStringLiteral("f"), f.dxf)));
        if (f.benutzerSchreibt) {
            EXPECT_EQ(Bytes(prn), benutzer);
        } else {
            EXPECT_FALSE(QFile::exists(prn));
        }
        QFile::remove(Ziel(QStringLiteral("f"), f.dxf));
    }
}

// The import's protocol beside the delivery is the run's own only while nothing but the
// program wrote it. Each of these stays with its bytes through a successful run of either
// form: a protocol an earlier import left there before the run; a file made at the name while
// the run exports, after the user removed the run's own (ext4 gives a new file the inode just
// freed); the run's own protocol to which another writer appended a line meanwhile.
TEST_F(StapelImProzess, EinProtokollDasNichtNurDerLaufSchriebBleibt)
{
    const QString nas = dir.filePath(QStringLiteral("f.xml")), prn = nas + QStringLiteral(".prn");
    ASSERT_TRUE(QFile::copy(kLieferung, nas));
    const QByteArray früher = "11:00:00, Datei: \"f.xml\"\r\n11:00:01, ALKIS importiert...\r\n";
    const QByteArray benutzer = "12:00:00, Datei: \"f.xml\"\r\n", fremd = "12:00:01, fremde Zeile\r\n";
    enum class Art { Vorher, NeuAmNamen, Angehängt };
    for (const bool dxf : {false, true}) {
        for (const Art art : {Art::Vorher, Art::NeuAmNamen, Art::Angehängt}) {
            SCOPED_TRACE(std::string(dxf ? "/dxfout" : "/ggout") +
                         (art == Art::Vorher ? ", laid down before the run"
                                             : art == Art::NeuAmNamen ? ", made anew at the name" : ", lines appended"));
            QFile::remove(prn);
            if (art == Art::Vorher)
                Anlegen(prn, früher);
            const int c = Lauf(
                nas, dxf,
                [&] {
                    if (art == Art::NeuAmNamen) {
                        // The new file is written as a program writes its file (under a name of
                        // its own, then renamed), and the writer's next files take the freed
                        // inode when the system gives it again.
                        const ino_t eigen = Knoten(prn);
                        ASSERT_TRUE(QFile::remove(prn));
                        QStringList neue;
                        for (int i = 0; i < 100 && !QFile::exists(prn); ++i) {
                            neue << prn + QStringLiteral(".neu%1").arg(i);
                            Anlegen(neue.last(), benutzer);
                            if (Knoten(neue.last()) == eigen) {
                                ASSERT_TRUE(QFile::rename(neue.takeLast(), prn));
                            }
                        }
                        for (const QString& n : neue)
                            QFile::remove(n);
                        if (!QFile::exists(prn))
                            Anlegen(prn, benutzer);
                    } else if (art == Art::Angehängt) {
                        QFile a(prn);
                        ASSERT_TRUE(a.open(QIODevice::Append));
                        ASSERT_EQ(a.write(fremd), fremd.size());
                    }
                },
                true);
            EXPECT_EQ(c, 0);
            EXPECT_TRUE(QFile::exists(Ziel(QStringLiteral("f"), dxf)));
            const QByteArray bleibt = Bytes(prn);
            if (art == Art::Vorher) {
                EXPECT_TRUE(bleibt.startsWith(früher)) << bleibt.toStdString();
                EXPECT_TRUE(bleibt.mid(früher.size()).contains(", Datei: \"f.xml\"")) << "the run appended its lines";
            } else if (art == Art::NeuAmNamen) {
                EXPECT_EQ(bleibt, benutzer);
            } else {
                EXPECT_TRUE(bleibt.contains(", Datei: \"f.xml\"")) << bleibt.toStdString();
                EXPECT_TRUE(bleibt.endsWith(fremd)) << bleibt.toStdString();
            }
            QFile::remove(Ziel(QStringLiteral("f"), dxf));
        }
    }
}

// A GRAFBAT file that is cut short while it waits for its place (another writer truncates the
// hidden file as the export reports its end) is not read back in full for the text extract:
// the run fails with exit 1, names the file and how far it went, and places nothing.
TEST_F(StapelImProzess, EineGekürzteGrafbatDateiLässtDenLaufMitTextauszugScheitern)
{
    const QString nas = dir.filePath(QStringLiteral("f.xml"));
    ASSERT_TRUE(QFile::copy(kLieferung, nas));
    ImportDatei = nas;
    NASDirektExportDXF = false;
    BatchGGTextSchraffur = true;
    qint64 vorher = -1;
    Starten([&](FormALKIS& f) {
        QObject::connect(f.txtALKISErr, &QPlainTextEdit::textChanged, f.txtALKISErr, [&, log = f.txtALKISErr] {
            if (vorher >= 0 || !log->toPlainText().contains(QStringLiteral(", GG-Export komplett...")))
                return;
            const QStringList versteckt =
                QDir(dir.path()).entryList({QStringLiteral(".f.out.*.tmp")}, QDir::Files | QDir::Hidden);
            ASSERT_EQ(versteckt.size(), 1);
            const QString pfad = dir.filePath(versteckt.first());
            vorher = QFileInfo(pfad).size();
            ASSERT_EQ(::truncate(QFile::encodeName(pfad).constData(), vorher / 2), 0);
        });
    });
    BatchGGTextSchraffur = false;
    ASSERT_GT(vorher, 0) << "the file was cut short";
    EXPECT_EQ(code, 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("arbeit"), QStringLiteral("f.out.err"), QStringLiteral("f.xml")}));
    const QString grund = QStringLiteral("Fehler: [") + PfadText(dir.filePath(QStringLiteral("f.out"))) +
                          QStringLiteral(" kann nicht gelesen werden: sie endet nach ") + QString::number(vorher / 2) +
                          QStringLiteral(" von ") + QString::number(vorher) + QStringLiteral(" Bytes]");
    EXPECT_TRUE(QString::fromLatin1(Bytes(dir.filePath(QStringLiteral("f.out.err")))).contains(grund))
        << Bytes(dir.filePath(QStringLiteral("f.out.err"))).toStdString();
}

// A drawing's run that fails after its export (a folder stands at the drawing's name when
// the outputs are to take their places) places no list of the coordinates it refused: the
// list stands only with the drawing it belongs to.
TEST_F(StapelImProzess, EinFehlgeschlagenerDxfLaufSetztKeineListeAbgewiesenerPunkte)
{
    const QString nas = dir.filePath(QStringLiteral("lage.xml")), zeichnung = Ziel(QStringLiteral("lage"), true);
    ASSERT_TRUE(QFile::copy(Testdaten("/nasimport/lokale_punkte.xml"), nas));
    const auto echt = NasExporte().dxf;
    bool gezeichnet = false;
    NasExporte().dxf = [&](const QString& grafbat, const QString& dxf) {
        gezeichnet = echt(grafbat, dxf);
        EXPECT_TRUE(QDir().mkdir(zeichnung));
        return gezeichnet;
    };
    EXPECT_EQ(Lauf(nas, true, [] {}), 1);
    EXPECT_TRUE(gezeichnet);
    EXPECT_TRUE(Bytes(zeichnung + QStringLiteral(".err")).contains("EPSG-Fehler")) << "the run refused points";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("arbeit"), QStringLiteral("lage.dxf"), QStringLiteral("lage.dxf.err"),
                           QStringLiteral("lage.xml")}));
}

// A hatch row of the installation's ALKIS_GG.dat whose spacing, angle or type is no number
// fails the unattended run in either form: exit 1, no output, the closing box says that the
// export was stopped, and the ".err" protocol names the table's row and the object. The same
// table with a good row hatches and succeeds.
TEST_F(StapelImProzess, EineSchraffurzeileOhneZahlLässtDenLaufScheitern)
{
    // The program's folder: the config tables of the sources, the hatch row of forests first.
    const auto zurück = qScopeGuard([alt = ProgrammOrdner] { ProgrammOrdner = alt; });
    ProgrammOrdner = dir.filePath(QStringLiteral("programm"));
    const QString config = ProgrammOrdner + QStringLiteral("/config");
    ASSERT_TRUE(ConfigKopieren(config));
    const QByteArray geliefert = Bytes(config + QStringLiteral("/ALKIS_GG.dat"));
    const QString nas = dir.filePath(QStringLiteral("f.xml"));
    ASSERT_TRUE(QFile::copy(kLieferung, nas));
    for (const bool dxf : {false, true}) {
        for (const Schraffurzeile& fall : Schraffurzeilen("AX_Wald")) {
            SCOPED_TRACE(std::string(dxf ? "/dxfout " : "/ggout ") + fall.zeile.toStdString());
            Anlegen(config + QStringLiteral("/ALKIS_GG.dat"), fall.zeile + "\r\n" + geliefert);
            const QString ziel = Ziel(QStringLiteral("f"), dxf), err = ziel + QStringLiteral(".err");
            QFile::remove(ziel);
            QFile::remove(err);
            Dienst().einträge.clear();
            const int c = Lauf(nas, dxf, [] {});
            QStringList schluss;
            for (const auto& e : Dienst().einträge)
                if (e.art == QStringLiteral("Selbstschließend"))
                    schluss << e.text;
            ASSERT_EQ(schluss.size(), 1);
            if (fall.Gut()) {
                EXPECT_EQ(c, 0);
                EXPECT_TRUE(schluss[0].startsWith(QStringLiteral("ALKIS Export erfolgreich..."))) << schluss[0].toStdString();
                EXPECT_FALSE(QFile::exists(err));
                if (!dxf) {
                    const QByteArray text = Bytes(ziel);
                    EXPECT_TRUE(text.contains("\r\n* Schraffur AX_Wald\r\n")) << text.toStdString();
                    EXPECT_TRUE(QRegularExpression(QStringLiteral("\r\nSCH\\d+: 0082\\.0001,0,2\\.5,50,1,000000\r\n"))
                                    .match(QString::fromLatin1(text))
                                    .hasMatch());
                } else {
                    EXPECT_TRUE(QFile::exists(ziel));
                }
                continue;
            }
            EXPECT_EQ(c, 1);
            EXPECT_TRUE(schluss[0].startsWith(QStringLiteral("Der ALKIS Export wurde abgebrochen!"))) << schluss[0].toStdString();
            EXPECT_FALSE(QFile::exists(ziel));
            const QString protokoll = QString::fromLatin1(Bytes(err));   // Windows-1252
            const QString grund = fall.Grund();
            EXPECT_TRUE(protokoll.contains(QStringLiteral(", ERR: ") + grund + QStringLiteral(", AX_Wald, yx")))
                << protokoll.toStdString();
            EXPECT_TRUE(protokoll.contains(QStringLiteral("PositionNachGG: Err: 13 (siehe ERR), AX_Wald, Schraffur, ID: ")))
                << protokoll.toStdString();
            EXPECT_FALSE(protokoll.contains(QStringLiteral("erfolgreich"))) << protokoll.toStdString();
        }
    }
}

}  // namespace
