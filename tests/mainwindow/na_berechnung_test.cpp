// The area computation reached through the NAS window: its compilation commands ask the
// parcel choice and run the intersection in the compilation.
#include "support/testhilfe.h"
#include "hauptfenster_hilfe.h"
#include "support/pfade.h"

#include "common/datagrid.h"
#include "database/dao.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/datenladen.h"
#include "nasimport/nasstatus.h"
#include "nasimport/zusammenstellung.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTimer>
#include <memory>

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
        f->Timer1_Timer();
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
        if (FormALKIS* g = FormALKISInstanz())
            delete g;
        NASDialogAusführer = nullptr;
        ALKISDatenbank.Schließen();
        ALKISDatenbank = Datenbank();
        fenster.reset();
        HauptfensterAnbindungen() = Anbindungen();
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
