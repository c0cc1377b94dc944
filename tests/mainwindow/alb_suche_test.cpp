// The ALB readers through the open command's registration in a started main window, and
// the search on what they loaded: a parcel and a sheet found by a prefix for each kind.
#include "albimport/alb_registrieren.h"
#include "mainwindow/oeffnen.h"
#include "common/datagrid.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/FormLadeoptionen.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/hauptfenster_hilfe.h"
#include "mainwindow/suche.h"
#include "support/pfade.h"

#include <QCheckBox>
#include <QDialog>

namespace {

QString Datei(const char* name) { return Testdaten("/albimport/") + QString::fromUtf8(name); }

class AlbÖffnen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SchalterZurücksetzen();
        // the readers are called here without the open dialog, which would replace the list
        // of files an earlier test chose
        ÖffnenDateiliste().clear();
        HauptfensterAnbindungen() = {};
        ALBKomplett = 0;
        AlbLeserRegistrieren();
        fenster = std::make_unique<FormDatenbank>();
        OhneWirkungNachAußen(*fenster);
        ASSERT_TRUE(fenster->Form_Load(p.Umgebung()).ok) << Texte().join("|").toStdString();
        // The load options dialog: partial read, one row per owner.
        ModalerDialogAusführer = [](QDialog& d) {
            if (auto* o = dynamic_cast<FormDatenbankDarstellung*>(&d)) {
                o->chkAlbTeilweise->setChecked(true);
                o->chkAlbTeilweise_Click();
                o->CmdEigentümerJeFlurstück_Click();
            }
            return int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        fenster.reset();
        ÖffnenDateiliste().clear();
        SchalterZurücksetzen();
    }

    bool Öffnen(int filter, const QString& datei)
    {
        const ÖffnenLeser* leser = ÖffnenLeserFür(filter);
        EXPECT_NE(leser, nullptr);
        return leser && (*leser)(datei);
    }

    // Searches the term in the field; answers the Flurstück and sheet cells of the first hit.
    QStringList Suchen(const QString& feld, const QString& begriff)
    {
        SuchEingabe e;
        e.begriff = begriff;
        e.suchenInFeld = feld;
        e.sortierenNachFeld = feld;
        SuchZustand z;
        DataGrid& g = *fenster->GridKatavo;
        if (!GridSuchen(g, e, z, fenster->FrameAlbSuchen->stellen))
            return {};
        return {g.Zelle(z.GefundeneZeile, QStringLiteral("Flurstück")),
                g.Zelle(z.GefundeneZeile, QStringLiteral("Grundbuchblatt"))};
    }

    Programmordner p;
    std::unique_ptr<FormDatenbank> fenster;
};

}  // namespace

TEST_F(AlbÖffnen, JedeArtLädtUndIstDurchsuchbar)
{
    struct Fall
    {
        int filter;
        const char* datei;
        int zeilen;
        const char* flurstück;   // as typed
        const char* blatt;       // as typed
        const char* blattZelle;  // as stored
    };
    const Fall fälle[] = {
        {1, "format32.wldge", 9, "12", "45", "00045"},
        {1, "format35_lf.wldge", 4, "12", "123", "123"},
        {3, "auszug_wfs.xml", 3, "12/3", "12", "00012"},
    };
    for (const Fall& f : fälle) {
        DienstLeeren();
        ASSERT_TRUE(Öffnen(f.filter, Datei(f.datei))) << f.datei << Texte().join("|").toStdString();
        EXPECT_EQ(fenster->GridKatavo->ZeilenAnzahl(), f.zeilen) << f.datei;
        const QStringList flst = Suchen(QStringLiteral("Flurstück"), QString::fromUtf8(f.flurstück));
        ASSERT_EQ(flst.size(), 2) << f.datei;
        EXPECT_TRUE(flst[0].startsWith(QStringLiteral("00012/"))) << f.datei << flst[0].toStdString();
        const QStringList blatt = Suchen(QStringLiteral("Grundbuchblatt"), QString::fromUtf8(f.blatt));
        ASSERT_EQ(blatt.size(), 2) << f.datei;
        EXPECT_EQ(blatt[1], QString::fromUtf8(f.blattZelle)) << f.datei;
    }
    EXPECT_EQ(fenster->FrameAlbSuchen->stellen.grundbuchblatt, 5);   // the last file, an ALB XML extract
}

TEST_F(AlbÖffnen, AbgebrochenerDialogLässtDasGridStehen)
{
    ASSERT_TRUE(Öffnen(1, Datei("format32.wldge")));
    ModalerDialogAusführer = [](QDialog& d) {
        d.reject();
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(Öffnen(1, Datei("format35.wldge")));
    EXPECT_EQ(fenster->GridKatavo->ZeilenAnzahl(), 9);
}
