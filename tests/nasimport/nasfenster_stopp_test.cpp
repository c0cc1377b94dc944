// An import stopped with ESC in the NAS window: the part of the file read is given in one
// rounding while the file is read and at the end, and the protocol that the compilation then
// starts anew begins with the stop; a delivery on one line stops there too. What an import
// found of several systems is not said again by the next import in the same window.
#include "common/zitat.h"
#include "support/testhilfe.h"
#include "support/echte_fragen.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include "common/datagrid.h"
#include "common/global.h"
#include "common/steuerelemente.h"
#include "common/textdatei.h"
#include "database/dao.h"
#include "nasimport/naseinlesen.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"
#include "nasimport/window/naszustand.h"
#include "support/takte.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>

namespace {

// Worked by hand: the nearest whole per cent, a half to the even number.
TEST(NasProzent, GelesenerTeilDerDateiInGanzenProzent)
{
    const struct
    {
        long long gelesen;
        double größe;
        int prozent;
    } fälle[] = {
        {2999, 10000, 30}, {2949, 10000, 29}, {2950, 10000, 30}, {2850, 10000, 28}, {2851, 10000, 29},
        {7250, 10000, 72}, {7251, 10000, 73}, {0, 10000, 0},     {50, 10000, 0},     {150, 10000, 2},
        {10000, 10000, 100}, {0, 0, 0},     {5, 0, 0},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(ProzentGelesen(f.gelesen, f.größe), f.prozent) << f.gelesen << " of " << f.größe;
}

// `anzahl` parcels, each one object of the same length, in the system the file declares.
QByteArray Flurstücke(int anzahl)
{
    QByteArray t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<AX_Bestandsdatenauszug xmlns=\"http://www.adv-online.de/namespaces/adv/gid/7.1\" "
                   "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                   "xmlns:wfs=\"http://www.opengis.net/wfs/2.0\">\n<koordinatenangaben>\n"
                   "<AA_Koordinatenreferenzsystemangaben>\n<crs xlink:href=\"urn:adv:crs:ETRS89_UTM33\"/>\n"
                   "<standard>true</standard>\n</AA_Koordinatenreferenzsystemangaben>\n</koordinatenangaben>\n"
                   "<enthaelt>\n<wfs:FeatureCollection>\n";
    for (int n = 1; n <= anzahl; ++n) {
        const QByteArray nr = QByteArray::number(n).rightJustified(10, '0');
        t += "<wfs:member>\n<AX_Flurstueck gml:id=\"DEBBFS" + nr + "\">\n<flurnummer>1</flurnummer>\n"
             "<istGebucht xlink:href=\"urn:adv:oid:DEBBBS" + nr + "\"/>\n</AX_Flurstueck>\n</wfs:member>\n";
    }
    return t + "</wfs:FeatureCollection>\n</enthaelt>\n</AX_Bestandsdatenauszug>\n";
}

// What stands before the parcels of a delivery.
struct Vorab
{
    int personen = 0, punkte = 0;
    QByteArray punktSystem;       // the system of the points' positions; empty: the file's
    bool punkteZuerst = false;    // the points before the persons
    int flurstücke = 3;
};

// A delivery in the system `system` whose persons and points with a position come first,
// then its parcels.
QByteArray PersonenPunkteFlurstücke(const QByteArray& system, const Vorab& v)
{
    QByteArray t = Flurstücke(v.flurstücke);
    t.replace("urn:adv:crs:ETRS89_UTM33", "urn:adv:crs:" + system);
    QByteArray personen, punkte;
    for (int n = 1; n <= v.personen; ++n)
        personen += "<wfs:member>\n<AX_Person gml:id=\"DEBBPE" + QByteArray::number(n).rightJustified(10, '0') +
                    "\">\n<nachnameOderFirma>Name</nachnameOderFirma>\n</AX_Person>\n</wfs:member>\n";
    for (int n = 1; n <= v.punkte; ++n) {
        const QByteArray id = "DEBBPU" + QByteArray::number(n).rightJustified(10, '0');
        punkte += "<wfs:member>\n<AX_PunktortAU gml:id=\"" + id + "\">\n<position>\n<gml:Point gml:id=\"" + id +
                  "_p\" srsName=\"urn:adv:crs:" + (v.punktSystem.isEmpty() ? system : v.punktSystem) +
                  "\">\n<gml:pos>412000.000 5712000.000</gml:pos>\n</gml:Point>\n</position>\n</AX_PunktortAU>\n"
                  "</wfs:member>\n";
    }
    const qsizetype erstes = t.indexOf("<wfs:member>");
    return t.insert(erstes, v.punkteZuerst ? punkte + personen : personen + punkte);
}
QByteArray PersonenPunkteFlurstücke(const QByteArray& system, int personen, int punkte)
{
    Vorab v;
    v.personen = personen;
    v.punkte = punkte;
    return PersonenPunkteFlurstücke(system, v);
}

// ESC pressed from the import's own event processing as soon as `bereit` holds for the
// window's progress label. The timer, and with it the connection, ends with this frame,
// whichever way the test ends. True once the key was pressed.
bool EscBei(FormALKIS& f, const std::function<bool(const QString&)>& bereit)
{
    QTimer taste;
    bool gedrückt = false;
    QObject::connect(&taste, &QTimer::timeout, &taste, [&] {
        if (!gedrückt && bereit(f.Label1->text())) {
            gedrückt = true;
            taste.stop();
            QTest::keyClick(&f, Qt::Key_Escape);
        }
    });
    taste.start(0);
    f.Timer1_Timer();
    return gedrückt;
}

QStringList BoxTexte(const EchteFragen& echt)
{
    QStringList texte;
    for (const auto& b : echt.boxen)
        texte << b.text;
    return texte;
}

// `name` + ".xml" with `anzahl` parcels (or `inhalt`) in the test's folder, which holds the
// working folder too, as the file to import, with the import's switches at their defaults:
// its path.
QString NasDateiVorbereiten(const Testordner& dir, const char* name, const QByteArray& inhalt)
{
    ProgrammOrdner = Quellordner("/");
    tempArbeitsverzeichnis = dir.path() + QStringLiteral("/arbeit/");
    QDir().mkpath(tempArbeitsverzeichnis);
    const QString nas = dir.path() + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".xml");
    Anlegen(nas, inhalt);
    ImportDatei = nas;
    ALKISDatenbankDatei = QStringLiteral("_tmpDAOdbFile_") + QString::fromUtf8(name) + QStringLiteral(".sqlite");
    NASDirektNachKatavo = NASDirektExport = false;
    NASDatenUnvollständig.clear();
    return nas;
}

// The NAS window on such a file, its questions answered by Return in the real boxes, with
// no protocol file of its own; the grid of its main window is `grid`.
struct NasLauf
{
    NasLauf(const char* name, int anzahl) : NasLauf(name, Flurstücke(anzahl)) {}
    NasLauf(const char* name, const QByteArray& inhalt)
        : nas(NasDateiVorbereiten(dir, name, inhalt)), prn(nas + QStringLiteral(".prn"))
    {
        Setzen01(f.chkWriteAlkisProtokolldatei, 0);
        f.show();
    }
    // What the import leaves in the shared state goes with the test, however the test ends.
    ~NasLauf()
    {
        NASDatenUnvollständig.clear();
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
    }
    static NASHauptfensterZugang Zugang(DataGrid& grid)
    {
        NASHauptfensterZugang z;
        z.grid = &grid;
        return z;
    }
    Testordner dir;
    QString nas, prn;
    EchteFragen echt;
    DataGrid grid;
    FormALKIS f{Zugang(grid)};
};

// The per cent a label names before "% eingelesen" or "% der Datei"; -1 when it names none.
int Prozent(const QString& text)
{
    static const QRegularExpression muster(QStringLiteral(" (\\d+)% (eingelesen|der Datei)"));
    const QRegularExpressionMatch m = muster.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// ESC pressed in the window once the progress names 30 per cent, the question answered "Ja"
// with Return in the real box: the box stands over the same per cent that the end of the
// import then names. "Zusammenstellung" on the toolbar, clicked afterwards, starts the
// protocol anew, with the stop as its first line.
TEST(NasFensterStopp, DerStoppNenntEinenProzentwertUndDasProtokollDerZusammenstellungBeginntMitIhm)
{
    NasLauf l("stopp", 40000);
    // What the window shows as the question comes up.
    QString beiDerFrage;
    struct Beobachter : QObject
    {
        FormALKIS* f;
        QString* text;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && qobject_cast<QMessageBox*>(o) && text->isEmpty())
                *text = f->Label1->text();
            return false;
        }
    } beobachter;
    beobachter.f = &l.f;
    beobachter.text = &beiDerFrage;
    qApp->installEventFilter(&beobachter);
    const bool gedrückt = EscBei(l.f, [](const QString& label) { return Prozent(label) >= 30; });
    qApp->removeEventFilter(&beobachter);
    ASSERT_TRUE(gedrückt);
    ASSERT_EQ(l.echt.boxen.size(), 1u);
    EXPECT_EQ(l.echt.boxen[0].text, QStringLiteral("Wollen Sie den Import wirklich abbrechen?   "));
    EXPECT_EQ(l.echt.boxen[0].geklickt, l.echt.boxen[0].standard);
    const int prozent = Prozent(beiDerFrage);
    ASSERT_GE(prozent, 30) << beiDerFrage.toStdString();
    ASSERT_LT(prozent, 100) << "the read stopped before the end";
    const QString ende = l.f.Label1->text();
    EXPECT_TRUE(ende.startsWith(QStringLiteral("ALKIS-Daten unvollständig eingelesen: Import mit [ESC] bei "))) << ende.toStdString();
    EXPECT_EQ(Prozent(ende), prozent) << beiDerFrage.toStdString() << " / " << ende.toStdString();
    // After "Ja" the reading thread ends its loop at its next line: it goes no further than to
    // the end of the parcel it was cutting (one parcel of the file is 169 bytes).
    EXPECT_TRUE(l.f.importErgebnis.abgebrochen);
    EXPECT_LT(l.f.importErgebnis.nachDemStopp, 169) << "bytes read behind the stop";

    QAction* zusammenstellen = l.f.Knopf(QStringLiteral("btnSQLZuordnung"));
    ASSERT_NE(zusammenstellen, nullptr);
    QTest::mouseClick(l.f.Coolbar2->widgetForAction(zusammenstellen), Qt::LeftButton);
    const QStringList zeilen = DateiZeilenLesen(l.prn);
    ASSERT_GE(zeilen.size(), 3) << zeilen.join('\n').toStdString();
    EXPECT_TRUE(zeilen[0].endsWith(QStringLiteral(", Daten unvollständig: Import von \"stopp.xml\" bei ") +
                                   QString::number(prozent) + QStringLiteral("% abgebrochen...")))
        << zeilen.join('\n').toStdString();
    EXPECT_TRUE(zeilen[1].endsWith(QStringLiteral(", ALKIS-Zusammenstellung für \"") + PfadText(l.nas) + QLatin1Char('"')))
        << zeilen.join('\n').toStdString();
    EXPECT_EQ(zeilen.filter(QStringLiteral("Daten unvollständig")).size(), 1) << "the stop is named once";
}

// The same stop in a delivery written on one line, without a line break: the line is read in
// pieces and cut into its objects, and after "Ja" the reading thread cuts no further object of
// it (one parcel of the line is 163 bytes); the import ends before the end of the file.
TEST(NasFensterStopp, DerStoppHältAuchInEinerZeile)
{
    QByteArray zeile = Flurstücke(40000);
    zeile.replace('\n', QByteArray());
    NasLauf l("eine_zeile", zeile);
    ASSERT_TRUE(EscBei(l.f, [](const QString& label) { return Prozent(label) >= 30; }));
    EXPECT_EQ(BoxTexte(l.echt), QStringList{QStringLiteral("Wollen Sie den Import wirklich abbrechen?   ")});
    const QString ende = l.f.Label1->text();
    EXPECT_TRUE(ende.startsWith(QStringLiteral("ALKIS-Daten unvollständig eingelesen: Import mit [ESC] bei "))) << ende.toStdString();
    EXPECT_GE(Prozent(ende), 30) << ende.toStdString();
    EXPECT_LT(Prozent(ende), 100) << ende.toStdString();
    EXPECT_TRUE(l.f.importErgebnis.abgebrochen);
    EXPECT_LT(l.f.importErgebnis.nachDemStopp, 164) << "bytes read behind the stop";
}

// A delivery whose points lie in a system other than the file's, imported in the NAS window,
// warns of the two systems; a delivery of one system, imported next in the same window through
// its open button, does not.
TEST(NasFensterStopp, DieWarnungVorMehrerenSystemenGiltNurIhrerLieferung)
{
    Vorab v;
    v.punkte = 20;
    v.punktSystem = "ETRS89_UTM32";
    NasLauf l("systeme", PersonenPunkteFlurstücke("ETRS89_UTM33", v));
    const QString eine = l.dir.path() + QStringLiteral("/ein_system.xml");
    Anlegen(eine, PersonenPunkteFlurstücke("ETRS89_UTM33", 0, 20));
    l.f.Timer1_Timer();
    EXPECT_EQ(BoxTexte(l.echt),
              QStringList{QStringLiteral("Koordinatenreferenzsystem: ETRS89_UTM33   \nKoordinatensystem lokal: ETRS89_UTM32\n"
                                         "In den XML-Daten sind mehrere Koordinatensysteme hinterlegt!   \n"
                                         "Beim Export nach Geograf oder DXF kann es zu Problemen kommen!   ")});
    ASSERT_GT(l.f.GridDAO->ZeilenAnzahl(), 0);
    l.echt.boxen.clear();

    const auto zurück = qScopeGuard([vorher = NASDialogAusführer] { NASDialogAusführer = vorher; });
    NASDialogAusführer = [](QDialog& d) {
        if (auto* o = qobject_cast<FormNasDarstellung*>(&d)) {
            o->NASOption[3]->click();   // only into the NAS window
            o->FormNasEinlesen_Click();
        }
        return int(QDialog::Accepted);
    };
    NASAuftragsTakt takt;
    l.echt.Eingaben().texte = {eine};
    l.echt.Eingaben().filterIndizes = {1};
    QTest::mouseClick(l.f.Coolbar2->widgetForAction(l.f.Knopf(QStringLiteral("btnDbÖffnen"))), Qt::LeftButton);
    ASSERT_TRUE(takt.gestartet);
    ASSERT_TRUE(NASAuftragGeben(l.f));
    EXPECT_EQ(BoxTexte(l.echt), QStringList{QStringLiteral("Soll die vorhandene NAS-Datenbank überschrieben werden?   ")});
    EXPECT_EQ(l.f.Label1->text(), QStringLiteral("ALKIS-Daten komplett eingelesen"));
    EXPECT_FALSE(l.f.importErgebnis.abgebrochen);
}

// ESC in the window while the import reads the persons at the head of a delivery, whose points
// of an unknown system and its parcels follow, with the import's option "Import direkt in den
// Katavo": the stop question comes before anything else asks or is written, and after "Ja" by
// Return nothing more is asked (no reference system for the points), nothing after the stop is
// kept, and the compilation's one box says that there are no data (no second box of the
// transfer).
TEST(NasFensterStopp, EinStoppVorDemErstenFlurstückFragtNichtsMehrUndMeldetEinmal)
{
    NasLauf l("vorab", PersonenPunkteFlurstücke("UNBEKANNT", 300, 200));
    NASDirektNachKatavo = true;
    const auto zurück = qScopeGuard([] { NASDirektNachKatavo = false; });
    ASSERT_TRUE(EscBei(l.f, [](const QString& label) { return label.endsWith(QStringLiteral("AX_Person")); }));
    const QStringList texte = BoxTexte(l.echt);
    EXPECT_EQ(texte.join(QStringLiteral(" | ")).toStdString(),
              "Wollen Sie den Import wirklich abbrechen?    | Keine Daten vorhanden!   ");
    ASSERT_FALSE(l.echt.boxen.empty());
    EXPECT_EQ(l.echt.boxen[0].geklickt, QStringLiteral("Ja"));
    QStringList eingaben;
    for (const auto& e : l.echt.Eingaben().einträge)
        eingaben << e.text;
    EXPECT_TRUE(eingaben.isEmpty()) << eingaben.join('\n').toStdString();
    ASSERT_TRUE(ALKISDatenbank.IstOffen());
    for (const char* tabelle : {"AX_PunktortAU", "AX_Flurstueck"}) {
        const QString t = QString::fromLatin1(tabelle);
        EXPECT_TRUE(!DAO_TableExists(ALKISDatenbank, t) ||
                    ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM ") + Bezeichner(t)).Ganzzahl() == 0)
            << tabelle;
    }
    const long long personen = ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Person\"")).Ganzzahl();
    EXPECT_GT(personen, 0);
    EXPECT_LT(personen, 300);
    EXPECT_EQ(l.grid.ZeilenAnzahl(), 0);
}

// ESC at the head of a delivery whose points lie in a system other than the file's (read on
// threads: more than one packet of the file), with "Import direkt in den Katavo", ESC
// pressed as the progress names the persons and the question answered "Ja" by Return: the
// end warns of several systems
// only when such a point lies before the stop, and the compilation says once that there are
// no data. Behind the stop the reading thread has cut the points already.
TEST(NasFensterStopp, MehrereSystemeNurAusDemTeilVorDemStopp)
{
    const QString frage = QStringLiteral("Wollen Sie den Import wirklich abbrechen?   ");
    const QString mehrere = QStringLiteral(
        "Koordinatenreferenzsystem: ETRS89_UTM33   \nKoordinatensystem lokal: ETRS89_UTM32\n"
        "In den XML-Daten sind mehrere Koordinatensysteme hinterlegt!   \n"
        "Beim Export nach Geograf oder DXF kann es zu Problemen kommen!   ");
    const QString keine = QStringLiteral("Keine Daten vorhanden!   ");
    const struct
    {
        const char* was;
        bool punkteZuerst;
        QStringList boxen;
        long long punkte;
    } fälle[] = {
        {"points behind the stop", false, {frage, keine}, 0},
        {"points before the stop", true, {frage, mehrere, keine}, 200},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.was);
        Vorab v;
        v.personen = 100;
        v.punkte = 200;
        v.punktSystem = "ETRS89_UTM32";
        v.punkteZuerst = f.punkteZuerst;
        v.flurstücke = 1000;
        NasLauf l("systeme", PersonenPunkteFlurstücke("ETRS89_UTM33", v));
        ASSERT_GT(QFileInfo(l.nas).size(), 128 * 1024);
        NASDirektNachKatavo = true;
        const auto zurück = qScopeGuard([] { NASDirektNachKatavo = false; });
        ASSERT_TRUE(EscBei(l.f, [](const QString& label) { return label.endsWith(QStringLiteral("AX_Person")); }));
        EXPECT_EQ(BoxTexte(l.echt), f.boxen);
        ASSERT_TRUE(ALKISDatenbank.IstOffen());
        const long long personen =
            ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Person\"")).Ganzzahl();
        EXPECT_GT(personen, 0);
        EXPECT_LT(personen, 100);
        const QString punkte = QStringLiteral("AX_PunktortAU");
        EXPECT_EQ(DAO_TableExists(ALKISDatenbank, punkte)
                      ? ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM ") + Bezeichner(punkte)).Ganzzahl()
                      : 0,
                  f.punkte);
    }
}

// A delivery that holds no parcel (as an import stopped before its first one leaves it): the
// compilation clicked in the window ends with the one message and one line in the log box
// and the protocol that says so, and no database error before it.
TEST(NasFensterStopp, OhneFlurstückeEineKlareZeile)
{
    NasLauf l("leer", 0);
    l.f.Timer1_Timer();
    l.echt.boxen.clear();
    QAction* zusammenstellen = l.f.Knopf(QStringLiteral("btnSQLZuordnung"));
    ASSERT_NE(zusammenstellen, nullptr);
    QTest::mouseClick(l.f.Coolbar2->widgetForAction(zusammenstellen), Qt::LeftButton);
    QStringList texte;
    for (const auto& b : l.echt.boxen)
        texte << b.text;
    EXPECT_EQ(texte.filter(QStringLiteral("Keine Daten vorhanden!")).size(), 1) << texte.join(" | ").toStdString();
    const QString log = l.f.txtALKISErr->toPlainText();
    const QString protokoll = DateiZeilenLesen(l.prn).join('\n');
    for (const QString& text : {log, protokoll}) {
        EXPECT_TRUE(text.contains(QStringLiteral(", Daten ordnen..."))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("ERR: 3021"))) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral(", ERR: keine Daten vorhanden, ALKIS-Zusammenstellung...")), 1)
            << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("ERR")), 1) << text.toStdString();
    }
}

}  // namespace
