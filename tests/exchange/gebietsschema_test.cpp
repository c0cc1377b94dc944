// The files the program writes keep every byte whatever locale the system names (C, or
// German with its decimal comma), and their dates read German where it names none. The
// writers run in processes of their own, started with the locale in their environment: the
// unattended runs of the program for GRAFBAT and DXF, and this test program for the NAS
// window's table text.
#include "mainwindow/hauptfenster_hilfe.h"
#include "mainwindow/nasfenster_hilfe.h"
#include "support/gebietsschema.h"
#include "support/takte.h"
#include "support/kindprozess.h"
#include "support/pfade.h"
#include "support/programmlauf.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include "common/datagrid.h"
#include "common/datei.h"
#include "exchange/geograf_registrieren.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/datenladen.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"
#include "nasimport/window/naszustand.h"

#include <QComboBox>
#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include <unistd.h>

namespace {

const char* const kOrtsvariablen[] = {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_CTYPE", "LC_MESSAGES", "LANG", "LANGUAGE"};

// The sample delivery with every coordinate moved by 0.125 m, so that each number has digits
// behind the point that a reader or writer going by the locale would lose or write with ",".
QByteArray Lieferung()
{
    return Bytes(Quellordner("/samples/bestandsdatenauszug.xml")).replace(".000", ".125");
}

// The locale variables of the environment replaced by `ort` ("NAME=value"; the others unset).
QProcessEnvironment Umgebung(const QStringList& ort)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* n : kOrtsvariablen)
        e.remove(QString::fromLatin1(n));
    for (const QString& v : ort)
        e.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
    return e;
}

// One unattended run of the program on a fresh copy of the delivery ("lage.xml"), with the
// bytes of the files it wrote and the date and time of its "* Erstellung:" line.
struct Lauf
{
    int code = -1;
    bool eingabeGleich = false;
    QString datum, uhrzeit;
    QString ausgabe;   // what the run said
    QMap<QString, QByteArray> dateien;
    QString trenner;   // 1.5 as the C library of the run's process wrote it, when asked for
};

// The run's process writes 1.5 by its C library (coreutils' printf takes the locale from the
// environment as the program's start does) into `probe` and then becomes the program, so
// that the environment the program got is the one the probe proves.
const char* const OhneKomma = "the run's process did not write 1.5 with its locale's separator: the locale it "
                              "names is missing or changed meanwhile, so the run would prove nothing";
const char* const kProbeUndProgramm = "/usr/bin/printf '%.1f' 1.5 > \"$1\"; shift; exec \"$@\"";

Lauf Starten(const QStringList& ort, const QStringList& schalter, const QString& programm = kKatavo,
             bool mitProbe = false)
{
    Lauf l;
    Testordner dir;
    const QByteArray lieferung = Lieferung();
    const QString xml = dir.filePath(QStringLiteral("lage.xml"));
    Anlegen(xml, lieferung);
    QProcess p;
    p.setProcessEnvironment(StapelUmgebung(dir.path(), Umgebung(ort)));
    p.setWorkingDirectory(dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    Testordner probeOrdner;
    const QString probe = probeOrdner.filePath(QStringLiteral("trenner"));
    if (mitProbe)
        p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), QString::fromLatin1(kProbeUndProgramm),
                                                       QStringLiteral("sh"), probe, programm, xml} +
                                               schalter);
    else
        p.start(programm, QStringList{xml} + schalter);
    EXPECT_TRUE(p.waitForFinished(300000));   // nothing may wait for an answer
    l.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    l.ausgabe = QString::fromLocal8Bit(p.readAll());
    l.eingabeGleich = Bytes(xml) == lieferung;
    if (mitProbe)
        l.trenner = QString::fromLatin1(Bytes(probe));
    for (const QString& n : QDir(dir.path()).entryList(QDir::Files))
        if (n != QLatin1String("lage.xml"))
            l.dateien[n] = Bytes(dir.filePath(n));
    static const QRegularExpression zeile(QStringLiteral("\\* Erstellung: Datum ([^\\r]*), Uhrzeit ([^\\r]*)\\r\\n"));
    const auto m = zeile.match(QString::fromLatin1(l.dateien.value(QStringLiteral("lage.out"))));
    if (m.hasMatch()) {
        l.datum = m.captured(1);
        l.uhrzeit = m.captured(2);
    }
    return l;
}

// The bytes without the header lines that name the run's time and with the run's date (it
// stands in the records too) as a mark, so that runs on either side of midnight compare.
QByteArray OhneZeit(QByteArray b, const QString& datum)
{
    static const QRegularExpression zeile(QStringLiteral("\\* Erstellung: [^\\r]*\\r\\n"));
    QString t = QString::fromLatin1(b).remove(zeile);
    if (!datum.isEmpty())
        t.replace(datum, QStringLiteral("<Datum>"));
    return t.toLatin1();
}

// The date of the run: the day the test began or the day it ended.
bool IstHeute(const QString& datum, const QString& format, const QDate& vorher)
{
    return datum == vorher.toString(format) || datum == QDate::currentDate().toString(format);
}

TEST(Gebietsschema, GrafbatUndDxfGleichUnterCUndDeutsch)
{
    if (!QFile::exists(kKatavo))
        GTEST_SKIP() << "the program is not built";
    const QDate heute = QDate::currentDate();
    std::map<QString, Lauf> gg, dxf;
    for (const QString& ort : {QStringLiteral("C"), QStringLiteral("de_DE.UTF-8")}) {
        SCOPED_TRACE(ort.toStdString());
        gg[ort] = Starten({QStringLiteral("LANG=") + ort}, {QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")});
        dxf[ort] = Starten({QStringLiteral("LANG=") + ort}, {QStringLiteral("/dxfout"), QStringLiteral("/still")});
        for (const Lauf* l : {&gg[ort], &dxf[ort]}) {
            EXPECT_EQ(l->code, 0) << l->ausgabe.toStdString();
            EXPECT_TRUE(l->eingabeGleich);
        }
        EXPECT_EQ(gg[ort].dateien.keys(), (QStringList{QStringLiteral("lage.out"), QStringLiteral("lage_TxtSchraff.out")}));
        EXPECT_EQ(dxf[ort].dateien.keys(), QStringList{QStringLiteral("lage.dxf")});
        // German where the system names no locale, as where it names German.
        EXPECT_TRUE(IstHeute(gg[ort].datum, QStringLiteral("dd.MM.yyyy"), heute)) << gg[ort].datum.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(gg[ort].uhrzeit).hasMatch())
            << gg[ort].uhrzeit.toStdString();
    }
    const QString c = QStringLiteral("C"), de = QStringLiteral("de_DE.UTF-8");
    for (const QString& n : {QStringLiteral("lage.out"), QStringLiteral("lage_TxtSchraff.out")})
        EXPECT_EQ(OhneZeit(gg[c].dateien[n], gg[c].datum), OhneZeit(gg[de].dateien[n], gg[de].datum)) << n.toStdString();
    EXPECT_EQ(dxf[c].dateien[QStringLiteral("lage.dxf")], dxf[de].dateien[QStringLiteral("lage.dxf")]);
    // The moved coordinates keep their digits behind the zone digit: the first parcel's label
    // point (412020.125, 5712015.125 in the delivery) and the drawing's lowest easting.
    EXPECT_TRUE(gg[de].dateien[QStringLiteral("lage.out")].contains(",3412020.125,5712015.125,"));
    EXPECT_TRUE(dxf[de].dateien[QStringLiteral("lage.dxf")].contains("\r\n3412000.125\r\n"));
}

// The program in a folder of the test's with the shipped config beside it (Programmkopie):
// its settings lie there. Einrichten puts each of `einstellungen` ("Key = value") into
// Katavo.dat in place of the shipped line of its key.
struct EigenesProgramm
{
    Testordner dir;
    QString programm;

    void Einrichten(const QStringList& einstellungen)
    {
        const Programmkopie kopie(dir.path());
        programm = kopie.programm;
        const QString config = kopie.config;
        QByteArray dat = Bytes(config + QStringLiteral("/Katavo.dat"));
        for (const QString& e : einstellungen) {
            const QByteArray schlüssel = e.section(QLatin1Char('='), 0, 0).trimmed().toLatin1();
            const qsizetype a = dat.indexOf("\n" + schlüssel + " ") + 1;
            ASSERT_GT(a, 0) << schlüssel.constData();
            dat.replace(a, dat.indexOf('\r', a) - a, e.toLatin1());
        }
        QFile f(config + QStringLiteral("/Katavo.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dat);
    }
};

// The user keeps the German locale for the whole run ("PrüfeNummerFormat = nein", every
// category German, LC_ALL included): the C library of the process writes and reads numbers
// with "," throughout, and the program's files still keep every byte they have under C.
TEST(Gebietsschema, GrafbatUndDxfOhneUmstellungGleichUnterCUndDeutsch)
{
    if (!QFile::exists(kKatavo))
        GTEST_SKIP() << "the program is not built";
    {
        // Without the German locale the program would keep the C locale, and its files would
        // equal those of C for that reason alone.
        ProzessGebietsschema probe(DeutschesGebietsschema);
        if (!probe.Gesetzt())
            GTEST_SKIP() << probe.Gesetzt().message() << ": the comma locale cannot be tested here";
    }
    const QString de = QString::fromLatin1(DeutschesGebietsschema);
    const QStringList deutsch{QStringLiteral("LANG=") + de, QStringLiteral("LC_ALL=") + de};
    {
        // The settings are read beside this program: with the check on, the comma locale is
        // found and switched (the message is asked for, so that the run says so).
        EigenesProgramm mitPrüfung;
        ASSERT_NO_FATAL_FAILURE(mitPrüfung.Einrichten({QString::fromUtf8("PrüfeNummerFormatMitMeldung = ja")}));
        const Lauf l = Starten(deutsch, {QStringLiteral("/dxfout"), QStringLiteral("/still")}, mitPrüfung.programm, true);
        ASSERT_EQ(l.trenner, QStringLiteral("1,5")) << OhneKomma;
        ASSERT_EQ(l.code, 0) << l.ausgabe.toStdString();
        ASSERT_TRUE(l.ausgabe.contains(QStringLiteral("Das Dezimaltrennzeichen wurde von 'Komma' nach 'Punkt' geändert!")))
            << l.ausgabe.toStdString();
    }
    EigenesProgramm ohne;
    ASSERT_NO_FATAL_FAILURE(ohne.Einrichten({QString::fromUtf8("PrüfeNummerFormat = nein"),
                                             QString::fromUtf8("PrüfeNummerFormatMitMeldung = ja")}));
    std::map<QString, Lauf> gg, dxf;
    for (const QStringList& ort : {QStringList{QStringLiteral("LANG=C")}, deutsch}) {
        SCOPED_TRACE(ort.join(QLatin1Char(' ')).toStdString());
        const QString name = ort.first().section(QLatin1Char('='), 1);
        gg[name] = Starten(ort, {QStringLiteral("/ggout"), QStringLiteral("/still"), QStringLiteral("/txt-sch")}, ohne.programm,
                           true);
        dxf[name] = Starten(ort, {QStringLiteral("/dxfout"), QStringLiteral("/still")}, ohne.programm, true);
        // Each run's own process proves the separator it ran under: equal files of a run that
        // never had the comma would prove nothing.
        const QString trenner = name == de ? QStringLiteral("1,5") : QStringLiteral("1.5");
        for (const Lauf* l : {&gg[name], &dxf[name]})
            ASSERT_EQ(l->trenner, trenner) << OhneKomma;
        for (const Lauf* l : {&gg[name], &dxf[name]}) {
            EXPECT_EQ(l->code, 0) << l->ausgabe.toStdString();
            EXPECT_TRUE(l->eingabeGleich);
            EXPECT_FALSE(l->ausgabe.contains(QStringLiteral("Dezimaltrennzeichen"))) << l->ausgabe.toStdString();
        }
        EXPECT_EQ(gg[name].dateien.keys(), (QStringList{QStringLiteral("lage.out"), QStringLiteral("lage_TxtSchraff.out")}));
        EXPECT_EQ(dxf[name].dateien.keys(), QStringList{QStringLiteral("lage.dxf")});
    }
    const QString c = QStringLiteral("C");
    for (const QString& n : {QStringLiteral("lage.out"), QStringLiteral("lage_TxtSchraff.out")})
        EXPECT_EQ(OhneZeit(gg[c].dateien[n], gg[c].datum), OhneZeit(gg[de].dateien[n], gg[de].datum)) << n.toStdString();
    EXPECT_EQ(dxf[c].dateien[QStringLiteral("lage.dxf")], dxf[de].dateien[QStringLiteral("lage.dxf")]);
    EXPECT_TRUE(gg[de].dateien[QStringLiteral("lage.out")].contains(",3412020.125,5712015.125,"));
    EXPECT_TRUE(dxf[de].dateien[QStringLiteral("lage.dxf")].contains("\r\n3412000.125\r\n"));
}

// The date line follows the locale the system names; where it names none the German one is
// taken, LC_ALL=C included.
TEST(Gebietsschema, DatumszeileFolgtDemSystem)
{
    if (!QFile::exists(kKatavo))
        GTEST_SKIP() << "the program is not built";
    const QString deutsch = QStringLiteral("dd.MM.yyyy"), us = QStringLiteral("M/d/yyyy");
    struct Fall
    {
        const char* was;
        QStringList ort;
        QString datum;
        const char* uhrzeit;
    } fälle[] = {
        {"nothing named", {}, deutsch, "^\\d\\d:\\d\\d:\\d\\d$"},
        {"POSIX", {QStringLiteral("LANG=POSIX")}, deutsch, "^\\d\\d:\\d\\d:\\d\\d$"},
        {"LC_ALL=C over en_US", {QStringLiteral("LC_ALL=C"), QStringLiteral("LANG=en_US.UTF-8")}, deutsch, "^\\d\\d:\\d\\d:\\d\\d$"},
        {"en_US", {QStringLiteral("LANG=en_US.UTF-8")}, us, "^\\d\\d?:\\d\\d:\\d\\d [AP]M$"},
        {"LC_TIME=en_US under C", {QStringLiteral("LC_TIME=en_US.UTF-8"), QStringLiteral("LANG=C")}, us, "^\\d\\d?:\\d\\d:\\d\\d [AP]M$"},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.was);
        const QDate heute = QDate::currentDate();
        const Lauf l = Starten(f.ort, {QStringLiteral("/ggout"), QStringLiteral("/still")});
        EXPECT_EQ(l.code, 0) << l.ausgabe.toStdString();
        EXPECT_TRUE(IstHeute(l.datum, f.datum, heute)) << l.datum.toStdString();
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(f.uhrzeit)).match(l.uhrzeit).hasMatch()) << l.uhrzeit.toStdString();
    }
}

// The NAS window's "speichern" as ";"-separated text of the compiled table and of the parcel
// table, after the whole road (import, compilation, hand-over to the main grid), run by
// this test program as a child with the locale in its environment. The child's C library
// then writes numbers as the locale does (the test settings leave the separator check off).
TEST(GebietsschemaKind, DISABLED_NasTabellenAlsText)
{
    const QString ziel = qEnvironmentVariable("KATAVO_TEXT_ZIEL");
    ASSERT_FALSE(ziel.isEmpty());
    DeutschesGebietsschemaVorgeben();   // as the program's start; the C library took LANG at the start
    SchalterZurücksetzen();
    Programmordner p;
    NASFensterEinrichten(p);
    GeografRegistrieren();
    auto fenster = std::make_unique<FormDatenbank>();
    ASSERT_TRUE(fenster->Form_Load(p.Umgebung()).ok);
    const QString nas = p.dir.filePath(QStringLiteral("lage.xml"));
    Anlegen(nas, Lieferung());
    DienstLeeren();
    Dienst().texte.push_back(nas);
    Dienst().filterIndizes = {4};
    HauptfensterAnbindungen().ALBDatenLaden_Click();
    FormALKIS* f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(NASAuftragGeben(*f));
    ASSERT_GT(fenster->GridKatavo->ZeilenAnzahl(), 0);
    for (const char* tabelle : {"Alkis", "AX_Flurstueck"}) {
        f->ComboTbl->setCurrentText(QString::fromLatin1(tabelle));
        f->ComboTbl_Click();
        for (const auto& [art, endung] : {std::pair{2, ".csv"}, std::pair{3, ".xlsx"}}) {
            DienstLeeren();
            Dienst().texte = {ziel + QLatin1Char('/') + QString::fromLatin1(tabelle) + QString::fromLatin1(endung)};
            Dienst().filterIndizes = {art};
            f->ALKISspeichernUnter();
        }
    }
    NASFensterAufräumen(fenster);
}

TEST(Gebietsschema, NasTabellenAlsTextGleichUnterCUndDeutsch)
{
    std::map<QString, Testordner> ziele;
    for (const QString& ort : {QStringLiteral("C"), QStringLiteral("de_DE.UTF-8")}) {
        SCOPED_TRACE(ort.toStdString());
        QStringList umgebung{QStringLiteral("LANG=") + ort, QStringLiteral("KATAVO_TEXT_ZIEL=") + ziele[ort].path()};
        for (const char* n : kOrtsvariablen)
            if (qstrcmp(n, "LANG") != 0)
                umgebung << QString::fromLatin1(n) + QLatin1Char('=');
        ASSERT_EQ(TestImNeuenProzess(QStringLiteral("GebietsschemaKind.DISABLED_NasTabellenAlsText"), umgebung, 300), 0);
    }
    for (const QString& n : {QStringLiteral("Alkis.csv"), QStringLiteral("AX_Flurstueck.csv")}) {
        SCOPED_TRACE(n.toStdString());
        const QByteArray c = Bytes(ziele[QStringLiteral("C")].filePath(n));
        EXPECT_EQ(c, Bytes(ziele[QStringLiteral("de_DE.UTF-8")].filePath(n)));
        EXPECT_GT(c.count("\r\n"), 1);
    }
    // The workbooks (the library prints their numbers with the C library): their sheets byte
    // for byte, and every number read back as the number it is.
    for (const QString& n : {QStringLiteral("Alkis.xlsx"), QStringLiteral("AX_Flurstueck.xlsx")}) {
        SCOPED_TRACE(n.toStdString());
        const QString c = MappeGelesen(ziele[QStringLiteral("C")].filePath(n));
        EXPECT_EQ(c, MappeGelesen(ziele[QStringLiteral("de_DE.UTF-8")].filePath(n)));
        EXPECT_TRUE(c.contains(QStringLiteral("rand left float 0.7\n"))) << c.toStdString();
    }
    // Worked from the delivery: parcel 12's area of 1200 m² in the compiled table's form, and
    // its first vertex moved by 0.125 m.
    const QByteArray alkis = Bytes(ziele[QStringLiteral("de_DE.UTF-8")].filePath(QStringLiteral("Alkis.csv")));
    EXPECT_TRUE(alkis.contains(";0001200.00;"));
    EXPECT_TRUE(alkis.contains("412000.125 5712000.125"));
}

}  // namespace
