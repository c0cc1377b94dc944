// The NAS window's save-as types "ACAD (*.dxf)" (NAS to GRAFBAT to DXF) and "ACAD-out (*.dxf)"
// (a GRAFBAT file chosen by the user) with the DXF export plugged in, and the data file of
// the main window after the exports.
#include "common/zitat.h"
#include "support/testhilfe.h"
#include "dxf_hilfe.h"
#include "schraffurzeilen.h"
#include "nasimport/hoehenort.h"
#include "mainwindow/hauptfenster_hilfe.h"
#include "mainwindow/nasfenster_hilfe.h"
#include "support/pfade.h"
#include "support/takte.h"
#include "support/testordner.h"

#include "common/einstellungen.h"
#include "common/zahlenformat.h"
#include "exchange/geograf_registrieren.h"
#include "gridtools/hauptfenster.h"
#include "gridtools/speichernunter.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/datenladen.h"
#include "mainwindow/werkzeuge.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"
#include "nasimport/window/naszustand.h"

#include <functional>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {

class DxfFenster : public ::testing::Test
{
public:
    void SetUp() override
    {
        SchalterZurücksetzen();
        NASFensterEinrichten(p);
        GridWerkzeugeAnbinden();
        GeografRegistrieren();
        ConfigTabellenKopieren(p.pfad + QStringLiteral("/config"), {"ALKIS_GG.dat"});
        fenster = std::make_unique<FormDatenbank>();
        ASSERT_TRUE(fenster->Form_Load(p.Umgebung()).ok);
        daten = p.dir.path() + QStringLiteral("/daten/");
        QDir().mkpath(daten);
        const QString nas = daten + QStringLiteral("auszug.xml");
        QFile::copy(lieferung, nas);
        DienstLeeren();
        Dienst().filterIndizes.clear();
        if (!MitImport())
            return;
        Dienst().texte.push_back(nas);
        Dienst().filterIndizes.push_back(4);
        HauptfensterAnbindungen().ALBDatenLaden_Click();
        f = FormALKISInstanz();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(NASAuftragGeben(*f));
        ASSERT_TRUE(ALKISDatenbank.IstOffen());
        DienstLeeren();
        Dienst().filterIndizes.clear();
    }
    // The delivery is read into the grid before each test.
    virtual bool MitImport() const { return true; }
    // The import options answered with "Export direkt nach DXF" and "weiter".
    static void DirektNachDxf()
    {
        NASDialogAusführer = [](QDialog& d) {
            if (auto* o = qobject_cast<FormNasDarstellung*>(&d)) {
                o->NASOption[1]->click();
                o->FormNasEinlesen->click();
            }
            return int(QDialog::Accepted);
        };
    }
    // An entry of the main window's marking menu, chosen with the mouse.
    void MarkierungWählen(const QString& schlüssel)
    {
        QMenu* menü = fenster->Coolbar2->Menü(QStringLiteral("btnMarkierung"));
        QAction* eintrag = fenster->Coolbar2->Eintrag(QStringLiteral("btnMarkierung"), schlüssel);
        ASSERT_TRUE(menü && eintrag);
        menü->popup(fenster->Coolbar2->mapToGlobal(QPoint(0, fenster->Coolbar2->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menü));
        QTest::mouseClick(menü, Qt::LeftButton, {}, menü->actionGeometry(eintrag).center());
    }
    void TearDown() override { NASFensterAufräumen(fenster); }
    // A click on the NAS window's save-as button, the window shown.
    void SpeichernUnterKlicken()
    {
        f->show();
        auto* knopf = qobject_cast<QToolButton*>(
            f->Coolbar2->widgetForAction(f->findChild<QAction*>(QStringLiteral("btnDbSpeichernUnter"))));
        ASSERT_NE(knopf, nullptr);
        QTest::mouseMove(knopf, QPoint(3, 3));
        QTest::mouseClick(knopf, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    // A save-as job into `ziel` that fails, run once beside an earlier run's error protocol
    // and once beside a link at its name: the protocol goes as a regular file of the user's
    // own with one name, the link and the file behind it stay; `prüfen` sees the rest.
    void FehlschlagBeimFrüherenProtokoll(const QString& ziel, const std::deque<Antwort>& antworten,
                                         const std::function<void()>& prüfen)
    {
        const QString err = ziel + QStringLiteral(".err");
        Testordner anderer;
        const QString draußen = anderer.filePath(QStringLiteral("fremd.err"));
        DateiAnlegen(draußen, "fremd\r\n");
        for (const bool link : {false, true}) {
            SCOPED_TRACE(link ? "a link at the protocol's name" : "the earlier run's protocol");
            if (link) {
                ASSERT_TRUE(QFile::link(draußen, err));
            } else {
                DateiAnlegen(err, "10:00:00, Datei: \"auszug.xml\"\r\n");
            }
            DienstLeeren();
            Dienst().texte.push_back(ziel);
            Dienst().filterIndizes.push_back(5);
            Dienst().antworten = antworten;
            SpeichernUnterKlicken();
            prüfen();
            EXPECT_EQ(QFileInfo(err).isSymLink(), link);
            EXPECT_EQ(QFileInfo::exists(err) || QFileInfo(err).isSymLink(), link);
            EXPECT_EQ(DateiZeilen(draußen), QStringList{QStringLiteral("fremd")});
            QFile::remove(err);
            QFile::remove(ziel);
        }
    }
    // Both peers read the drawing with every entity.
    static void PeersLesen(const QString& dxf)
    {
        const QStringList z = DateiZeilen(dxf);
        ASSERT_FALSE(z.isEmpty());
        EXPECT_EQ(z.count(QStringLiteral("ENTITIES")), 1);
        EXPECT_EQ(z.last(), QStringLiteral("EOF"));
        const PeerErgebnis e = EzdxfLesen(dxf);
        ASSERT_EQ(e.exitCode, 0) << e.aus;
        EXPECT_TRUE(e.aus.contains(QLatin1String("AUDIT_ERRORS 0\n"))) << e.aus;
        const PeerErgebnis og = OgrLesen(dxf);
        ASSERT_EQ(og.exitCode, 0) << og.aus;
        QStringList texte;
        EXPECT_EQ(OgrTypen(og.aus, &texte), EzdxfTypen(e.aus));
    }

    QString lieferung = Quellordner("/samples/bestandsdatenauszug.xml");
    Programmordner p;
    std::unique_ptr<FormDatenbank> fenster;
    FormALKIS* f = nullptr;
    QString daten;
};

TEST_F(DxfFenster, AcadWritesTheDrawingAndGivesTheWindowBack)
{
    const QString ziel = daten + QStringLiteral("plan.dxf");
    Dienst().texte.push_back(ziel);
    Dienst().filterIndizes.push_back(5);
    ALKISExportMeldung = QStringLiteral("ALKIS Export erfolgreich...");
    f->ALKISspeichernUnter();
    ASSERT_TRUE(QFile::exists(ziel)) << Texte().join('\n').toStdString();
    PeersLesen(ziel);
    EXPECT_EQ(ALKISExportMeldung, QStringLiteral("DXF exportiert nach \"plan.dxf\"..."));
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->txtALKISErr->toPlainText().contains(QStringLiteral(", DXF-Export nach \"plan.dxf\" komplett...")));
    // The intermediate GRAFBAT file is gone; only the NAS file and the drawing are left.
    EXPECT_EQ(QDir(daten).entryList(QDir::Files), (QStringList{QStringLiteral("auszug.xml"), QStringLiteral("plan.dxf")}));
}

TEST_F(DxfFenster, AcadOutConvertsAChosenGrafbatFileAndABadOneKeepsTheOlderDrawing)
{
    const QString quelle = daten + QStringLiteral("export.out");
    ASSERT_TRUE(QFile::copy(Testdaten("/exchange/dxf/export.out"), quelle));
    const QString ziel = daten + QStringLiteral("akt.dxf");
    Dienst().texte = {ziel, quelle};
    Dienst().filterIndizes.push_back(6);
    f->ALKISspeichernUnter();
    ASSERT_TRUE(QFile::exists(ziel)) << Texte().join('\n').toStdString();
    PeersLesen(ziel);
    EXPECT_TRUE(f->isEnabled());

    // A record that cannot be read: the drawing from before stays, the log names the fault.
    const QByteArray vorher = [&] {
        QFile d(ziel);
        d.open(QIODevice::ReadOnly);
        return d.readAll();
    }();
    const QString schlecht = daten + QStringLiteral("schlecht.out");
    DateiAnlegen(schlecht, "PK1: 10x 20\r\n");
    DienstLeeren();
    Dienst().texte = {ziel, schlecht};
    Dienst().filterIndizes.push_back(6);
    Dienst().antworten = {Antwort::Ja};   // replace the drawing
    f->ALKISspeichernUnter();
    QFile d(ziel);
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    EXPECT_EQ(d.readAll(), vorher);
    EXPECT_TRUE(f->txtALKISErr->toPlainText().contains(QStringLiteral("Error DXF-Export: "))) << f->txtALKISErr->toPlainText().toStdString();
    EXPECT_TRUE(ALKISExportMeldung.isEmpty());
    EXPECT_TRUE(f->isEnabled());
}

// The export chosen in the import options of the NAS window ("öffnen" the delivery, "Export
// direkt nach Geograf" or "Export direkt nach DXF", "weiter", "Ja") writes its file beside
// the delivery, and the program's data file is afterwards the delivery the user opened, not
// the export's file: the main window's status bar names it, and "Markierung/Marker
// speichern" writes "<delivery>.lst".
TEST_F(DxfFenster, NachDemDirektenExportIstDieDatendateiDieGeöffnete)
{
    const QString nas = daten + QStringLiteral("auszug.xml");
    const struct
    {
        int option;
        const char* ausgabe;
        const char* frage;
    } fälle[] = {{0, "auszug.out", "Export-Optionen ausgewählt? GG-Export ausführen?   "},
                 {1, "auszug.dxf", "Export-Optionen ausgewählt? DXF-Export ausführen?   "}};
    fenster->TimerStatus->setInterval(200);
    for (const auto& fall : fälle) {
        SCOPED_TRACE(fall.ausgabe);
        for (const QString& n : QDir(daten).entryList(QDir::Files))
            if (n != QLatin1String("auszug.xml"))
                QFile::remove(daten + n);
        NASDialogAusführer = [option = fall.option](QDialog& d) {
            if (auto* o = qobject_cast<FormNasDarstellung*>(&d)) {
                o->NASOption[option]->click();
                o->FormNasEinlesen->click();
            }
            return int(QDialog::Accepted);
        };
        DienstLeeren();
        Dienst().filterIndizes.clear();
        Dienst().texte.push_back(nas);
        Dienst().filterIndizes.push_back(1);
        Dienst().antworten = {Antwort::Ja, Antwort::Ja};   // the NAS database is replaced; the export runs
        f = FormALKISInstanz();
        ASSERT_NE(f, nullptr);
        f->show();
        // "weiter" arms the job driver, and the export runs at its tick: the open command yields
        // to the event loop after the options, so the tick is counted from them on.
        NASAuftragsTakt auftrag;
        QTest::mouseClick(f->Coolbar2->widgetForAction(f->Knopf(QStringLiteral("btnDbÖffnen"))), Qt::LeftButton);
        ASSERT_TRUE(auftrag.gestartet) << Texte().join('\n').toStdString();
        ASSERT_TRUE(auftrag.Abwarten()) << Texte().join('\n').toStdString();
        EXPECT_EQ(auftrag.Anzahl(), 1);
        ASSERT_TRUE(QFile::exists(daten + QLatin1String(fall.ausgabe))) << Texte().join('\n').toStdString();
        EXPECT_TRUE(Texte().contains(QString::fromUtf8(fall.frage))) << Texte().join('\n').toStdString();
        EXPECT_EQ(ImportDatei, nas);

        // The main window, which the export left in front, names the delivery; "Markierung/Marker
        // speichern", chosen with the mouse in its marking menu, writes the delivery's list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == fenster.get(); }, 30000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return fenster->Panel(2) == PfadText(nas) + QStringLiteral("  "); }, 30000))
            << fenster->Panel(2).toStdString();
        MarkierungWählen(QStringLiteral("btnDbMarkierungSpeichern"));
        EXPECT_EQ(Dienst().LetzterText(),
                  QStringLiteral("Markierte Daten wurden unter: ") + PfadText(nas) + QStringLiteral(".lst abgespeichert!   "));
        EXPECT_EQ(QDir(daten).entryList(QDir::Files),
                  (QStringList{QLatin1String(fall.ausgabe), QStringLiteral("auszug.xml"), QStringLiteral("auszug.xml.lst")}));
    }
}

// An Excel export of the selected rows from the main window's save-as ("auswahl.xlsx") is no
// data file either: the status bar gives its passing text back to the delivery the grid was
// read from, and the marks list is written beside the delivery under its name.
TEST_F(DxfFenster, NachDemExcelExportDerAuswahlIstDieDatendateiDieGeöffnete)
{
    const QString nas = daten + QStringLiteral("auszug.xml");
    ASSERT_GT(fenster->GridKatavo->ZeilenAnzahl(), 1);
    fenster->TimerStatus->setInterval(200);
    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    // The first row selected with the mouse
    DataGrid* tabelle = fenster->GridKatavo;
    int spalte = 0;
    while (spalte < tabelle->model()->columnCount() &&
           (tabelle->isColumnHidden(spalte) || tabelle->visualRect(tabelle->model()->index(0, spalte)).isEmpty()))
        ++spalte;
    const QRect erste = tabelle->visualRect(tabelle->model()->index(0, spalte));
    ASSERT_FALSE(erste.isEmpty());
    QTest::mouseClick(tabelle->viewport(), Qt::LeftButton, {}, erste.center());
    ASSERT_EQ(fenster->GridKatavo->AnzahlAusgewählt(), 1);
    const QString ziel = daten + QStringLiteral("auswahl.xlsx");
    Dienst().texte.push_back(ziel);
    Dienst().filterIndizes.push_back(int(SpeichernArt::Excel));
    Dienst().antworten = {Antwort::Ja, Antwort::Ja};   // all visible columns; the selected row
    QTest::mouseClick(fenster->Coolbar2->KnopfWidget(QStringLiteral("btnDbSpeichernUnter")), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(ziel)) << Texte().join('\n').toStdString();
    EXPECT_TRUE(Texte().contains(QStringLiteral("Es werden alle (1) selektierten Datenzeilen ausgegeben! Weiter?   ")))
        << Texte().join('\n').toStdString();
    EXPECT_EQ(ImportDatei, nas);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fenster->Panel(2) == PfadText(nas) + QStringLiteral("  "); }, 30000))
        << fenster->Panel(2).toStdString();
    MarkierungWählen(QStringLiteral("btnDbMarkierungSpeichern"));
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Markierte Daten wurden unter: ") + PfadText(nas) + QStringLiteral(".lst abgespeichert!   "));
    EXPECT_EQ(QDir(daten).entryList(QDir::Files),
              (QStringList{QStringLiteral("auswahl.xlsx"), QStringLiteral("auszug.xml"), QStringLiteral("auszug.xml.lst")}));
}

// A program that made nothing but a direct export since its start: "öffnen" in the main
// window, "Export direkt nach DXF" and "weiter" in the import options. The main window is in
// front afterwards and its status bar names the delivery; a passing text there ("alle Marker
// erzeugt", from the marking menu) gives way to the delivery again.
class DxfFensterDirekt : public DxfFenster
{
public:
    bool MitImport() const override { return false; }
};

TEST_F(DxfFensterDirekt, DerDirekteExportEndetImHauptfensterMitDerDatendatei)
{
    const QString nas = daten + QStringLiteral("auszug.xml");
    const QString dxf = daten + QStringLiteral("auszug.dxf");
    DirektNachDxf();
    // "weiter" hands the export to the NAS window's timer: it has not run when the options
    // close, and it runs at the timer's one tick. The open command yields to the event loop
    // afterwards, so the tick is counted from the options on.
    bool übergeben = false;
    const auto optionen = NASDialogAusführer;
    NASDialogAusführer = [&](QDialog& d) {
        const int r = optionen(d);
        übergeben = !QFile::exists(dxf);
        return r;
    };
    NASAuftragsTakt auftrag;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    ASSERT_EQ(fenster->Panel(2), QString());
    Dienst().texte.push_back(nas);
    Dienst().filterIndizes.push_back(4);
    QTest::mouseClick(fenster->Coolbar2->KnopfWidget(QStringLiteral("btnDbÖffnen")), Qt::LeftButton);
    f = FormALKISInstanz();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(übergeben && auftrag.gestartet) << Texte().join('\n').toStdString();
    ASSERT_TRUE(auftrag.Abwarten()) << Texte().join('\n').toStdString();
    EXPECT_EQ(auftrag.Anzahl(), 1);
    EXPECT_FALSE(f->Timer1->isActive());
    ASSERT_TRUE(QFile::exists(dxf)) << Texte().join('\n').toStdString();
    EXPECT_EQ(fenster->GridKatavo->ZeilenAnzahl(), 0);
    EXPECT_TRUE(f->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == fenster.get(); }, 30000));
    EXPECT_TRUE(fenster->isEnabled());
    EXPECT_EQ(fenster->Panel(2), PfadText(nas) + QStringLiteral("  ")) << fenster->Panel(2).toStdString();

    // The passing text arms the panel's timer, whose tick gives the panel back to the data
    // file; it runs now instead of after its seconds, unless the command's yields took them.
    Takt zurück(fenster->TimerStatus);
    MarkierungWählen(QStringLiteral("btnDbMarkerErzeugen"));
    if (zurück.Anzahl() == 0) {
        EXPECT_EQ(fenster->Panel(2), QStringLiteral("alle Marker erzeugt  "));
        ASSERT_TRUE(fenster->TimerStatus->isActive());
        fenster->TimerStatus->start(0);
    }
    ASSERT_TRUE(zurück.Abwarten(1, 30000));
    EXPECT_EQ(zurück.Anzahl(), 1);
    EXPECT_EQ(fenster->Panel(2), PfadText(nas) + QStringLiteral("  "));
}

// The decimal separator of the process (its C library) turned into the comma while an export
// of the save-as ran (GRAFBAT, DXF through GRAFBAT, DXF from a GRAFBAT file): the end of the
// export says so once, and its file stays. A separator that stays as it was, the point or
// the comma of a locale never switched, gives no message.
TEST_F(DxfFenster, EinWährendDesExportsGeänderterDezimaltrennerWirdGemeldet)
{
    const QString meldung = QStringLiteral("Die Ländereinstellungen wurden während der Datenbearbeitung geändert!\r\n"
                                           "Die Ergebnisse sind wahrscheinlich nicht korrekt!\r\n"
                                           "Bitte führen Sie den Export der Daten erneut durch!");
    const QString quelle = daten + QStringLiteral("export.out");
    ASSERT_TRUE(QFile::copy(Testdaten("/exchange/dxf/export.out"), quelle));
    QString zahl;
    bool wechseln = false;
    ZahlenformatUmgebungSetzen({[&] { return zahl; }, [](const QString&) { return true; }});
    const auto zurück = qScopeGuard([] { ZahlenformatUmgebungSetzen({}); });
    f->show();
    // The separator turns once the export works: the wait frame is up while it runs.
    QTimer wechsel;
    QObject::connect(&wechsel, &QTimer::timeout, [&] {
        if (wechseln && f->xpFrameBitteWarten->isVisible())
            zahl = QStringLiteral("1,1");
    });
    wechsel.start(0);
    struct Fall
    {
        int typ;
        const char* ziel;
        const char* vorher;
        bool wechselt;
    };
    const Fall fälle[] = {{4, "a.out", "1.1", true},  {5, "b.dxf", "1.1", true},  {6, "c.dxf", "1.1", true},
                          {4, "d.out", "1.1", false}, {5, "e.dxf", "1.1", false}, {6, "f.dxf", "1.1", false},
                          {4, "g.out", "1,1", false}, {5, "h.dxf", "1,1", false}, {6, "i.dxf", "1,1", false}};
    for (const Fall& fall : fälle) {
        SCOPED_TRACE(std::to_string(fall.typ) + " " + fall.vorher + (fall.wechselt ? " turns" : " stays"));
        zahl = QString::fromLatin1(fall.vorher);
        wechseln = fall.wechselt;
        const QString ziel = daten + QLatin1String(fall.ziel);
        DienstLeeren();
        Dienst().filterIndizes.clear();
        Dienst().texte = {ziel, quelle};
        Dienst().filterIndizes.push_back(fall.typ);
        QTest::mouseClick(f->Coolbar2->widgetForAction(f->Knopf(QStringLiteral("btnDbSpeichernUnter"))), Qt::LeftButton);
        EXPECT_TRUE(QFile::exists(ziel)) << Texte().join('\n').toStdString();
        EXPECT_EQ(Texte().count(meldung), fall.wechselt ? 1 : 0) << Texte().join('\n').toStdString();
        for (const auto& e : Dienst().einträge) {
            if (e.text == meldung) {
                EXPECT_EQ(e.titel, QStringLiteral("Katavo"));
            }
        }
    }
}

// A drawing made through a GRAFBAT file is one export: the separator that turns once the
// GRAFBAT file is written, before the drawing is begun, is told at the drawing's end, once.
TEST_F(DxfFenster, EinNachDerGrafbatDateiGeänderterDezimaltrennerWirdAmEndeDerZeichnungGemeldet)
{
    const QString meldung = QStringLiteral("Die Ländereinstellungen wurden während der Datenbearbeitung geändert!\r\n"
                                           "Die Ergebnisse sind wahrscheinlich nicht korrekt!\r\n"
                                           "Bitte führen Sie den Export der Daten erneut durch!");
    QString zahl = QStringLiteral("1.1");
    ZahlenformatUmgebungSetzen({[&] { return zahl; }, [](const QString&) { return true; }});
    const NasExportDienste echt = NasExporte();
    const auto zurück = qScopeGuard([echt] {
        ZahlenformatUmgebungSetzen({});
        NasExporte() = echt;
    });
    int grafbatSchritte = 0, meldungenBeimDxfSchritt = -1;
    NasExporte().grafbat = [&](const QString& datei, Datenbank& db, bool fürDxf) {
        ++grafbatSchritte;
        const bool ok = echt.grafbat(datei, db, fürDxf);
        zahl = QStringLiteral("1,1");
        return ok;
    };
    NasExporte().dxf = [&](const QString& grafbat, const QString& dxf) {
        meldungenBeimDxfSchritt = int(Texte().count(meldung));
        return echt.dxf(grafbat, dxf);
    };
    const QString ziel = daten + QStringLiteral("plan.dxf");
    Dienst().texte = {ziel};
    Dienst().filterIndizes.push_back(5);
    ASSERT_NO_FATAL_FAILURE(SpeichernUnterKlicken());
    EXPECT_TRUE(QFile::exists(ziel)) << Texte().join('\n').toStdString();
    EXPECT_EQ(grafbatSchritte, 1);
    EXPECT_EQ(meldungenBeimDxfSchritt, 0);
    EXPECT_EQ(Texte().count(meldung), 1) << Texte().join('\n').toStdString();
}

// The save-as puts the separator back to the point before it exports, where the settings
// allow it on every use: a comma left by something else before the click is no change during
// the export, and the export's end says nothing.
TEST_F(DxfFenster, DasSpeichernSetztDenDezimaltrennerVorDemExportZurück)
{
    // The first line of a key holds: both switches on, ahead of the fixture's settings.
    QFile einstellungen(KatavoDatPfad());
    ASSERT_TRUE(einstellungen.open(QIODevice::ReadOnly));
    const QByteArray text = einstellungen.readAll();
    einstellungen.close();
    ASSERT_TRUE(einstellungen.open(QIODevice::WriteOnly | QIODevice::Truncate));
    einstellungen.write("Pr\xfc" "feNummerFormat = ja\r\nPr\xfc" "feNummerFormatBeiBenutzung = ja\r\n" + text);
    einstellungen.close();
    QString zahl = QStringLiteral("1,1");
    QStringList gesetzt;
    ZahlenformatUmgebungSetzen({[&] { return zahl; }, [&](const QString& d) {
                                    gesetzt << d;
                                    zahl = d == QStringLiteral(".") ? QStringLiteral("1.1") : QStringLiteral("1,1");
                                    return true;
                                }});
    const auto zurück = qScopeGuard([] { ZahlenformatUmgebungSetzen({}); });
    f->show();
    const QString ziel = daten + QStringLiteral("a.out");
    Dienst().texte = {ziel};
    Dienst().filterIndizes.push_back(4);
    QTest::mouseClick(f->Coolbar2->widgetForAction(f->Knopf(QStringLiteral("btnDbSpeichernUnter"))), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(ziel)) << Texte().join('\n').toStdString();
    EXPECT_EQ(gesetzt, QStringList{QStringLiteral(".")});
    EXPECT_EQ(zahl, QStringLiteral("1.1"));
    EXPECT_FALSE(Texte().join('\n').contains(QStringLiteral("Die Ländereinstellungen wurden"))) << Texte().join('\n').toStdString();
}

// A delivery with two survey points in a local system, which the user does not assign to the
// file's system when asked.
class DxfFensterLokal : public DxfFenster
{
public:
    DxfFensterLokal() { lieferung = Testdaten("/nasimport/lokale_punkte.xml"); }
};

// The refused points are listed beside the drawing, which the log names; the intermediate
// GRAFBAT file that held them is gone.
TEST_F(DxfFensterLokal, AcadListsTheRefusedPointsBesideTheDrawing)
{
    const QString ziel = daten + QStringLiteral("plan.dxf");
    Dienst().texte.push_back(ziel);
    Dienst().filterIndizes.push_back(5);
    Dienst().antworten = {Antwort::Ja, Antwort::Nein};   // run the export; do not assign the local system
    ASSERT_NO_FATAL_FAILURE(SpeichernUnterKlicken());
    ASSERT_TRUE(QFile::exists(ziel)) << Texte().join('\n').toStdString();
    EXPECT_TRUE(Texte().contains(QStringLiteral("EPSG-Code unbekannt! Soll der EPSG-Code 25833_33 allen "
                                                "folgenden unbekannten Daten zugeordnet werden?   ")))
        << Texte().join('\n').toStdString();
    const QString log = f->txtALKISErr->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral(", 2 EPSG-Fehler, siehe OUT-Datei \"plan.dxf.out\"..."))) << log.toStdString();
    const QStringList liste = DateiZeilen(daten + QStringLiteral("plan.dxf.out"));
    EXPECT_EQ(liste.size(), 4) << liste.join('\n').toStdString();
    EXPECT_EQ(liste.filter(QStringLiteral("* EPSG-Zuordnungsfehler: 25833_33 <> Bez: LOKAL_Musterstadt, Layer: AX_PunktortAU, YX: "))
                  .size(),
              2);
    EXPECT_EQ(liste.value(3), QStringLiteral("* GG-Export Error: 2 EPSG-Fehler"));
    EXPECT_EQ(QDir(daten).entryList(QDir::Files),
              (QStringList{QStringLiteral("auszug.xml"), QStringLiteral("plan.dxf"), QStringLiteral("plan.dxf.out")}));
    EXPECT_EQ(ALKISExportMeldung, QStringLiteral("DXF exportiert nach \"plan.dxf\"..."));
}

// A file's reference system whose code holds "&", a line feed, a terminal's controls and a
// right-to-left override: the question names it escaped, and so does the log of an unattended
// run, which asks nobody.
TEST_F(DxfFensterLokal, DieFrageNenntDasBezugssystemEscapt)
{
    const auto zurück = qScopeGuard([alt = EPSG] {
        EPSG = alt;
        BatchStill = false;
    });
    EPSG = QString::fromUtf16(u"25&833\x1b]0;t\x07\n\x202e");
    const QString system = SatzText(EPSG + QLatin1Char('_') + EPSGZone);
    Dienst().texte.push_back(daten + QStringLiteral("plan.dxf"));
    Dienst().filterIndizes.push_back(5);
    Dienst().antworten = {Antwort::Ja, Antwort::Nein};
    ASSERT_NO_FATAL_FAILURE(SpeichernUnterKlicken());
    EXPECT_TRUE(Texte().contains(QStringLiteral("EPSG-Code unbekannt! Soll der EPSG-Code ") + system +
                                 QStringLiteral(" allen folgenden unbekannten Daten zugeordnet werden?   ")))
        << Texte().join('\n').toStdString();

    BatchStill = true;
    DienstLeeren();
    f->txtALKISErr->clear();
    Dienst().texte.push_back(daten + QStringLiteral("plan2.dxf"));
    Dienst().filterIndizes.push_back(5);
    f->ALKISspeichernUnter();
    const QString log = f->txtALKISErr->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral(", EPSG-Code unbekannt: ") + system + QStringLiteral(" keinen Daten"))) << log.toStdString();
}

// The export cases with a height-only location (srsDimension="1") of the survey point
// 334125714000101, imported through the window.
class GrafbatFensterHöhe : public DxfFenster
{
public:
    GrafbatFensterHöhe()
    {
        lieferung = p.dir.filePath(QStringLiteral("hoehe.xml"));
        DateiAnlegen(lieferung, MitHöhenort(true));
    }
};

// The window's save-as to a GRAFBAT file gives the survey point's record its height; read
// as no dimension, the import ended with "Typen unverträglich" and wrote nothing.
TEST_F(GrafbatFensterHöhe, SaveAsGrafbatGivesTheSurveyPointItsHeight)
{
    const QString ziel = daten + QStringLiteral("plan.out");
    Dienst().texte.push_back(ziel);
    Dienst().filterIndizes.push_back(4);
    Dienst().antworten = {Antwort::Ja};   // run the export
    ASSERT_NO_FATAL_FAILURE(SpeichernUnterKlicken());
    const QStringList zeilen = DateiZeilen(ziel);
    EXPECT_EQ(zeilen.filter(QStringLiteral("PK10: 334125714000101,0021.0001,3414100.000,5714000.000,45.250,,0,3,")).size(), 1)
        << zeilen.join('\n').toStdString() << Texte().join('\n').toStdString();
    EXPECT_EQ(ALKISExportMeldung, QStringLiteral("GG exportiert nach \"plan.out\"..."));
}

// A hatch row of ALKIS_GG.dat whose spacing, angle or type is no number ends the window's
// GRAFBAT export with the error box naming the row (and no file is left); a good row writes
// its hatches.
TEST_F(DxfFenster, EineSchraffurzeileOhneZahlBeendetDenExportMitMeldung)
{
    const QString gg = p.pfad + QStringLiteral("/config/ALKIS_GG.dat");
    const QByteArray geliefert = Bytes(gg);
    ASSERT_NE(geliefert, QByteArray("<fehlt>"));
    const QString ziel = daten + QStringLiteral("plan.out");
    for (const Schraffurzeile& fall : Schraffurzeilen("AX_Flurstueck")) {
        SCOPED_TRACE(fall.zeile.toStdString());
        DateiAnlegen(gg, fall.zeile + "\r\n" + geliefert);   // the row of parcels is the first
        QFile::remove(ziel);
        DienstLeeren();
        Dienst().filterIndizes.clear();
        Dienst().texte.push_back(ziel);
        Dienst().filterIndizes.push_back(4);
        Dienst().antworten = {Antwort::Ja};   // run the export
        ALKISExportMeldung.clear();
        ASSERT_NO_FATAL_FAILURE(SpeichernUnterKlicken());
        const QString log = f->txtALKISErr->toPlainText();
        if (fall.Gut()) {
            const QStringList z = DateiZeilen(ziel);
            EXPECT_GT(z.count(QStringLiteral("* Schraffur AX_Flurstueck")), 0) << Texte().join('\n').toStdString();
            EXPECT_EQ(z.filter(QRegularExpression(QStringLiteral("^SCH\\d+: 0082\\.0001,0,2\\.5,50,1,000000$"))).size(),
                      z.count(QStringLiteral("* Schraffur AX_Flurstueck")));
            EXPECT_EQ(ALKISExportMeldung, QStringLiteral("GG exportiert nach \"plan.out\"..."));
            EXPECT_TRUE(Texte().filter(QStringLiteral("ALKIS-Export")).isEmpty()) << Texte().join('\n').toStdString();
            continue;
        }
        const QString grund = fall.Grund();
        QStringList boxen;
        for (const auto& e : Dienst().einträge)
            if (e.titel == QLatin1String("ALKIS-Export"))
                boxen << e.text;
        ASSERT_EQ(boxen.size(), 1) << Texte().join('\n').toStdString();
        EXPECT_TRUE(boxen[0].startsWith(QStringLiteral("PositionNachGG: Err: 13 ") + grund +
                                        QStringLiteral(", AX_Flurstueck, Schraffur, ID: DE")))
            << boxen[0].toStdString();
        EXPECT_TRUE(boxen[0].endsWith(QStringLiteral(", ... und Abbruch..."))) << boxen[0].toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral(", ERR: ") + grund + QStringLiteral(", AX_Flurstueck, yx"))) << log.toStdString();
        EXPECT_FALSE(QFile::exists(ziel));
        EXPECT_TRUE(ALKISExportMeldung.isEmpty());
        EXPECT_TRUE(f->isEnabled());
    }
}

// A hatch row without ";" gives the window's GRAFBAT export no hatch of its table, and the
// window's log says so once for the table's three parcels; the export succeeds.
TEST_F(DxfFenster, EineSchraffurzeileOhneSemikolonStehtImProtokollDesFensters)
{
    const QString gg = p.pfad + QStringLiteral("/config/ALKIS_GG.dat");
    DateiAnlegen(gg, "SCH=0=0082.0001=AX_Flurstueck\r\n" + Bytes(gg));
    const QString ziel = daten + QStringLiteral("plan.out");
    Dienst().texte.push_back(ziel);
    Dienst().filterIndizes.push_back(4);
    Dienst().antworten = {Antwort::Ja};   // run the export
    ALKISExportMeldung.clear();
    ASSERT_NO_FATAL_FAILURE(SpeichernUnterKlicken());
    EXPECT_EQ(ALKISExportMeldung, QStringLiteral("GG exportiert nach \"plan.out\"..."));
    const QStringList z = DateiZeilen(ziel);
    EXPECT_EQ(z.count(QStringLiteral("* Schraffur AX_Flurstueck")), 0);
    EXPECT_GT(z.filter(QRegularExpression(QStringLiteral("^LI\\d+: "))).size(), 0) << "the parcels are drawn";
    const QString log = f->txtALKISErr->toPlainText();
    EXPECT_EQ(log.count(QStringLiteral(", Schraffur AX_Flurstueck: Zeile ohne gültige Werte (ALKIS_GG.dat, Zeile 1 "
                                          "\"SCH=0=0082.0001=AX_Flurstueck\"), keine Schraffur\n")), 1)
        << log.toStdString();
}

// A job that fails (a folder stands at the name of the list of refused points) outdates the
// error protocol an earlier failed unattended run left beside the drawing, as a job that
// succeeds does: it goes as a regular file of the user's own with one name, a link there stays.
TEST_F(DxfFensterLokal, EinFehlgeschlagenerAuftragEntferntDasFehlerprotokollEinesFrüherenLaufs)
{
    const QString ziel = daten + QStringLiteral("plan.dxf");
    ASSERT_TRUE(QDir().mkdir(daten + QStringLiteral("plan.dxf.out")));
    // run the export; do not assign the local system
    FehlschlagBeimFrüherenProtokoll(ziel, {Antwort::Ja, Antwort::Nein}, [&] {
        EXPECT_TRUE(Texte().contains(QStringLiteral("Export-Optionen ausgewählt? DXF-Export ausführen?   ")))
            << Texte().join('\n').toStdString();
        EXPECT_TRUE(f->txtALKISErr->toPlainText().contains(QStringLiteral("Die Liste der EPSG-Fehler \"plan.dxf.out\" ist "
                                                                           "nicht beschreibbar")))
            << f->txtALKISErr->toPlainText().toStdString();
        EXPECT_TRUE(ALKISExportMeldung.isEmpty()) << "the job failed";
    });
}

// A job whose GRAFBAT part fails (a geometry without value) outdates that protocol too: it
// goes as a regular file of the user's own with one name, a link there stays; no drawing is
// written and the intermediate GRAFBAT file is gone from the working folder.
TEST_F(DxfFenster, EinAmGrafbatTeilGescheiterterAuftragEntferntDasFehlerprotokollEinesFrüherenLaufs)
{
    ALKISDatenbank.Ausführen(QStringLiteral("CREATE TABLE AX_Zzz (id TEXT, position TEXT, srsName TEXT)"));
    ALKISDatenbank.Ausführen(QStringLiteral("INSERT INTO AX_Zzz VALUES ('zz1', NULL, 'urn:adv:crs:ETRS89_UTM33')"));
    const QString ziel = daten + QStringLiteral("plan.dxf");
    FehlschlagBeimFrüherenProtokoll(ziel, {Antwort::Ja}, [&] {   // run the export
        EXPECT_TRUE(Texte().contains(QStringLiteral("PositionNachGG: Err: 94 Unzulässige Verwendung von Null "
                                                    "(position), AX_Zzz, Datenbank umstrukturieren (Koordinaten), ID: zz1, "
                                                    "... und Abbruch...")))
            << Texte().join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(ziel));
        EXPECT_TRUE(QDir(tempArbeitsverzeichnis).entryList({QStringLiteral("*#ggdxf.tmp*")}, QDir::AllEntries | QDir::System).isEmpty())
            << QDir(tempArbeitsverzeichnis).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    });
}

}  // namespace
