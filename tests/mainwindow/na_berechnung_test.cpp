// The area computation reached through the NAS window: its compilation commands ask the
// parcel choice and run the intersection in the compilation.
#include "support/testhilfe.h"
#include "support/echte_fragen.h"
#include "support/takte.h"
#include "hauptfenster_hilfe.h"
#include "nasfenster_hilfe.h"
#include "support/pfade.h"

#include "common/datagrid.h"
#include "database/dao.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/datenladen.h"
#include "mainwindow/werkzeuge.h"
#include "nasimport/areas/flaechen.h"
#include "nasimport/nasstatus.h"
#include "nasimport/zusammenstellung.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

class NABerechnungFenster : public ::testing::Test
{
public:
    void SetUp() override
    {
        SchalterZurücksetzen();
        HauptfensterAnbindungen() = Anbindungen();
        DatenLadenAnbinden();
        ConfigTabellenKopieren(p.pfad + QStringLiteral("/config"), {"ALKIS_Knoten.dat", "ALKIS_Werteart.dat", "ALKIS_EPSG.dat", "ALKIS_Zuordnung.dat",
                              "ALKIS_Amtsgerichte.dat", "ALB_ALKISImport.dat", "ALKIS_Nutzungsart.dat"});
        fenster = std::make_unique<FormDatenbank>();
        ASSERT_TRUE(fenster->Form_Load(p.Umgebung()).ok);
        const QString daten = p.dir.path() + QStringLiteral("/daten/");
        QDir().mkpath(daten);
        const QString nas = daten + QStringLiteral("auszug.xml");
        QFile::copy(Quellordner("/samples/bestandsdatenauszug.xml"), nas);
        // Only into the NAS window, or (the dialog's default) on into the main grid.
        NASDialogAusführer = [this](QDialog& d) {
            if (auto* o = qobject_cast<FormNasDarstellung*>(&d)) {
                if (NurNASFenster())
                    o->NASOption[3]->click();
                if (MitFlächen())
                    o->chkNaBerechnung->click();
                o->FormNasEinlesen_Click();
            }
            return int(QDialog::Accepted);
        };
        DienstLeeren();
        Dienst().filterIndizes.clear();
        Dienst().texte.push_back(nas);
        Dienst().filterIndizes.push_back(4);
        HauptfensterAnbindungen().ALBDatenLaden_Click();
        f = FormALKISInstanz();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(NASAuftragGeben(*f));
        ASSERT_TRUE(ALKISDatenbank.IstOffen());
        if (NurNASFenster()) {
            ASSERT_EQ(f->ComboTbl->currentText(), QStringLiteral("AX_Flurstueck"));
            ASSERT_GT(f->GridDAO->ZeilenAnzahl(), 1);
        }
    }
    virtual bool NurNASFenster() const { return true; }
    virtual bool MitFlächen() const { return false; }
    void TearDown() override
    {
        NASFensterAufräumen(fenster);
        ZusammenstellungFenster().LstAuswFkzKatavo.clear();
        ALKISOhneNachfrage = false;
        ALKISNaBerechnen = true;
    }
    long long Berechnet()
    {
        return ALKISDatenbank
            .Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\" WHERE \"AlkisFlaeche\" <> ''"))
            .Ganzzahl();
    }

    Programmordner p;
    std::unique_ptr<FormDatenbank> fenster;
    FormALKIS* f = nullptr;
};

}  // namespace

TEST_F(NABerechnungFenster, ZuordnungFragtNachAllenFlurstueckenUndRechnet)
{
    Setzen01(f->chkMitNaBerechnung, 1);
    DienstLeeren();
    f->Coolbar2_ButtonClick(QStringLiteral("btnSQLZuordnung"));
    EXPECT_TRUE(Texte().contains(
        QStringLiteral("Sollen für alle Flurstücke zusätzlich Flächenverschneidungen durchgeführt werden?   ")))
        << Texte().join('\n').toStdString();
    const long long alle =
        ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\"")).Ganzzahl();
    EXPECT_EQ(Berechnet(), alle);
    EXPECT_GT(ALKISDatenbank
                  .Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\" WHERE \"AlkisNA\" <> ''"))
                  .Ganzzahl(),
              0);
}

TEST_F(NABerechnungFenster, ListeUndTabelleNennenDieZeilenDesGrids)
{
    const QString fkz =
        ALKISDatenbank.Einzelwert(QStringLiteral("SELECT \"flurstueckskennzeichen\" FROM \"AX_Flurstueck\" LIMIT 1")).Text();
    ZusammenstellungFenster().LstAuswFkzKatavo = {fkz};
    Setzen01(f->chkMitNaBerechnung, 1);
    const int zeilen = f->GridDAO->ZeilenAnzahl();
    DienstLeeren();
    Dienst().antworten.push_back(Antwort::Ja);
    f->Coolbar2_ButtonClick(QStringLiteral("btnSQLZuordnung"));
    ASSERT_FALSE(Dienst().einträge.empty());
    EXPECT_EQ(Dienst().einträge.front().text,
              QStringLiteral("Sollen für %1 Flurstücke zusätzlich Flächenverschneidungen durchgeführt werden?   ").arg(zeilen));
    EXPECT_EQ(Berechnet(), 1);
    EXPECT_FALSE(ALKISDatenbank
                     .Einzelwert(QStringLiteral("SELECT \"AlkisFlaeche\" FROM \"AX_Flurstueck\" WHERE "
                                                "\"flurstueckskennzeichen\" = ?"),
                                 {fkz})
                     .Text()
                     .isEmpty());
}

TEST_F(NABerechnungFenster, OhneHakenKeineFrageUndKeineVerschneidung)
{
    Setzen01(f->chkMitNaBerechnung, 0);
    DienstLeeren();
    f->Coolbar2_ButtonClick(QStringLiteral("btnSQLZuordnung"));
    for (const QString& t : Texte())
        EXPECT_FALSE(t.contains(QStringLiteral("Flächenverschneidungen"))) << t.toStdString();
    EXPECT_EQ(Berechnet(), 0);
}

class NABerechnungHauptfenster : public NABerechnungFenster
{
public:
    bool NurNASFenster() const override { return false; }
};

// The main window's land-use command for the marked rows: no parcel-choice question, only
// the marked parcels are intersected.
TEST_F(NABerechnungHauptfenster, MarkierteZeilenOhneNachfrage)
{
    DataGrid* g = fenster->GridKatavo;
    ASSERT_GT(g->ZeilenAnzahl(), 1);
    ALKISDatenbank.Ausführen(QStringLiteral("UPDATE \"AX_Flurstueck\" SET \"AlkisFlaeche\" = ''"));
    g->AuswahlAufheben();
    g->SetzeAusgewählt(1, true);
    const QString markiert = g->Zelle(1, QStringLiteral("Flurstückskennzeichen"));
    DienstLeeren();
    Dienst().antworten.push_back(Antwort::Ja);   // "Sollen zu 1 Flurstücken ..."
    fenster->Coolbar2_ButtonClick(QStringLiteral("btnNABerechnung"));
    ASSERT_FALSE(Dienst().einträge.empty());
    EXPECT_EQ(Dienst().einträge.front().text,
              QStringLiteral("Sollen zu 1 Flurstücken die Nutzungsartenflächen berechnet werden?   "));
    for (const QString& t : Texte())
        EXPECT_FALSE(t.contains(QStringLiteral("zusätzlich Flächenverschneidungen"))) << t.toStdString();
    EXPECT_EQ(Berechnet(), 1);
    EXPECT_EQ(ALKISDatenbank
                  .Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\" WHERE \"AlkisFlaeche\" <> '' AND "
                                             "\"flurstueckskennzeichen\" = ?"),
                              {markiert})
                  .Ganzzahl(),
              1)
        << markiert.toStdString();
}

// The land-use command through the toolbar, its question answered with a click on "Ja" of
// the real box: the run computes the selected parcel without asking more. The next delivery
// opened with rows in the grid asks again whether it extends or overwrites, and Return on
// that real box keeps the rows of both deliveries.
TEST_F(NABerechnungHauptfenster, DerNächsteImportFragtWiederUndReturnErweitert)
{
    DataGrid* g = fenster->GridKatavo;
    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    g->AuswahlAufheben();
    Klick(g->verticalHeader()->viewport(), Zeilennummer(*g, 1));
    ASSERT_EQ(g->AnzahlAusgewählt(), 1);
    ALKISDatenbank.Ausführen(QStringLiteral("UPDATE \"AX_Flurstueck\" SET \"AlkisFlaeche\" = ''"));
    {
        EchteFragen echt;
        echt.klicks = {QStringLiteral("Ja")};
        QTest::mouseClick(fenster->Coolbar2->KnopfWidget(QStringLiteral("btnNABerechnung")), Qt::LeftButton);
        ASSERT_EQ(echt.boxen.size(), 1u) << Texte().join('\n').toStdString();
        EXPECT_EQ(echt.boxen[0].text, QStringLiteral("Sollen zu 1 Flurstücken die Nutzungsartenflächen berechnet werden?   "));
        EXPECT_EQ(echt.boxen[0].geklickt, QStringLiteral("Ja"));
    }
    EXPECT_EQ(Berechnet(), 1);
    const int erste = g->ZeilenAnzahl();
    ASSERT_GT(erste, 0);

    const QString zweite = p.dir.path() + QStringLiteral("/daten/zweite.xml");
    ASSERT_TRUE(QFile::copy(Testdaten("/mainwindow/zwei_eigentuemer.xml"), zweite));
    {
        EchteFragen echt;
        echt.Eingaben().texte.push_back(zweite);
        echt.Eingaben().filterIndizes.push_back(4);
        // The options arm the job driver, and the import runs at its tick: the open command
        // yields to the event loop after the options, so the tick is counted from them on.
        NASAuftragsTakt auftrag;
        QTest::mouseClick(fenster->Coolbar2->KnopfWidget(QStringLiteral("btnDbÖffnen")), Qt::LeftButton);
        FormALKIS* neu = FormALKISInstanz();
        ASSERT_NE(neu, nullptr);
        ASSERT_TRUE(auftrag.gestartet) << Texte().join('\n').toStdString();
        ASSERT_TRUE(auftrag.Abwarten()) << Texte().join('\n').toStdString();
        EXPECT_EQ(auftrag.Anzahl(), 1);
        ASSERT_EQ(echt.boxen.size(), 1u) << Texte().join('\n').toStdString();
        EXPECT_EQ(echt.boxen[0].titel, QStringLiteral("Auswahl Import NAS-Daten"));
        EXPECT_EQ(echt.boxen[0].text, QStringLiteral("<Ja> vorliegende Datenbank wird erweitert   \n<Nein> vorliegende "
                                                     "Datenbank wird überschrieben   "));
        EXPECT_EQ(echt.boxen[0].geklickt, QStringLiteral("Ja"));
    }
    const long long dazu =
        ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"Alkis\"")).Ganzzahl();
    ASSERT_GT(dazu, 0);
    EXPECT_EQ(g->ZeilenAnzahl(), erste + dazu);
}

// However the land-use run ends, the NAS window's steps ask again afterwards: after a
// compilation that stops with its message (no mapping script) and after Escape pressed in
// the intersection (its question answered with Return, which goes on).
TEST_F(NABerechnungHauptfenster, NachFehlerUndEscapeFragtDasNASFensterWieder)
{
    DataGrid* g = fenster->GridKatavo;
    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    const QString skript = p.pfad + QStringLiteral("/config/ALKIS_Zuordnung.dat");
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Fehler");
        if (!escape)
            ASSERT_TRUE(QFile::rename(skript, skript + QStringLiteral(".weg")));
        else
            ASSERT_TRUE(QFile::rename(skript + QStringLiteral(".weg"), skript));
        g->AlleAuswählen();
        ASSERT_GT(g->AnzahlAusgewählt(), 1);
        // Escape in the NAS window once the intersection shows its first parcel.
        QTimer taste;
        bool gedrückt = false;
        QObject::connect(&taste, &QTimer::timeout, [&] {
            FormALKIS* nas = FormALKISInstanz();
            if (escape && nas && nas->Label1->text().contains(QStringLiteral("Abbruch Flächenverschneidung mit [ESC]; 1/"))) {
                taste.stop();
                gedrückt = true;
                QTest::keyClick(nas, Qt::Key_Escape);
            }
        });
        taste.start(0);
        {
            EchteFragen echt;
            echt.klicks = {QStringLiteral("Ja")};
            QTest::mouseClick(fenster->Coolbar2->KnopfWidget(QStringLiteral("btnNABerechnung")), Qt::LeftButton);
            QStringList texte;
            for (const auto& b : echt.boxen)
                texte << b.text;
            EXPECT_TRUE(texte.contains(escape ? QStringLiteral("Wollen Sie die Berechnungen wirklich abbrechen?   ")
                                              : QStringLiteral("ERR: Knotendatei \"ALKIS_Zuordnung.dat\" nicht "
                                                               "vorhanden!\nAbbruch Funktion!")))
                << texte.join('\n').toStdString();
        }
        EXPECT_EQ(gedrückt, escape);
        EXPECT_FALSE(ALKISOhneNachfrage);
    }
}

// A land-use run over a delivery that had one before: the earlier run's drawings go while
// the new run works, and afterwards the folder holds the new run's drawings only, and nothing
// of the old ones is left in the working folder.
TEST_F(NABerechnungHauptfenster, DieZeichnungenDesLetztenLaufsGehenOhneDasFensterAufzuhalten)
{
    const QString ordner = NaZeichnungsOrdner();
    ASSERT_TRUE(QDir().mkpath(ordner));
    constexpr int Alte = 300;
    for (int i = 1; i <= Alte; ++i)
        Anlegen(ordner + QStringLiteral("4711.5_00001-0000_AX_Wald_Nr.%1.svg").arg(i), "<svg/>");
    DataGrid* g = fenster->GridKatavo;
    fenster->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster.get()));
    g->AlleAuswählen();
    DienstLeeren();
    Dienst().antworten.push_back(Antwort::Ja);   // "Sollen zu ... Flurstücken ..."
    QTest::mouseClick(fenster->Coolbar2->KnopfWidget(QStringLiteral("btnNABerechnung")), Qt::LeftButton);
    const QStringList neue = QDir(ordner).entryList({QStringLiteral("*.svg")}, QDir::Files);
    EXPECT_FALSE(neue.isEmpty());
    EXPECT_TRUE(neue.filter(QStringLiteral("4711.5_")).isEmpty());
    QString ohneStrich = ordner;
    ohneStrich.chop(1);
    EXPECT_EQ(QDir(tempArbeitsverzeichnis).entryList({QFileInfo(ohneStrich).fileName() + QStringLiteral("*")},
                                                     QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QFileInfo(ohneStrich).fileName()}));
}

class NABerechnungAuftrag : public NABerechnungFenster
{
public:
    bool NurNASFenster() const override { return false; }
    bool MitFlächen() const override { return true; }
};

// An import job with the area computation ticked computes every parcel without asking.
TEST_F(NABerechnungAuftrag, AlleFlurstueckeOhneFrage)
{
    for (const QString& t : Texte())
        EXPECT_FALSE(t.contains(QStringLiteral("zusätzlich Flächenverschneidungen"))) << t.toStdString();
    const long long alle =
        ALKISDatenbank.Einzelwert(QStringLiteral("SELECT count(*) FROM \"AX_Flurstueck\"")).Ganzzahl();
    EXPECT_GT(alle, 1);
    EXPECT_EQ(Berechnet(), alle);
    EXPECT_GT(fenster->GridKatavo->ZeilenAnzahl(), 0);
}
