// The complete WLDGE read in a started main window: chosen in the load options, from the
// open command's filter and from the command line; the view, the search widths, the
// land-use list and the Gemarkung/Flur list it leaves, and the search on its rows.
#include "albimport/alb_registrieren.h"
#include "mainwindow/oeffnen.h"
#include "common/datagrid.h"
#include "common/rohname.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/FormLadeoptionen.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/datenladen.h"
#include "mainwindow/hauptfenster_hilfe.h"
#include "mainwindow/suche.h"
#include "support/pfade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

namespace {

QString Datei(const char* name) { return Testdaten("/albimport/") + QString::fromUtf8(name); }

// The fixture starts a real main window for each test and answers its modal load options dialog
// through ModalerDialogAusführer, so a test only has to trigger the load and then call
// GeladenPrüfen. The switches, bindings and dialog hook are globals shared by all tests, which is
// why SetUp puts them in a known state before the window exists.
class KomplettImFenster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SchalterZurücksetzen();
        HauptfensterAnbindungen() = {};
        AlbLeserRegistrieren();
        fenster = std::make_unique<FormDatenbank>();
        OhneWirkungNachAußen(*fenster);
        // A fatal failure here ends SetUp; gtest then skips the test body but still runs TearDown.
        // The joined texts show what the program reported.
        ASSERT_TRUE(fenster->Form_Load(p.Umgebung()).ok) << Texte().join("|").toStdString();
        // The load options dialog: the complete read.
        ModalerDialogAusführer = [](QDialog& d) {
            // Other dialogs fail this cast and are simply accepted unchanged.
            if (auto* o = dynamic_cast<FormDatenbankDarstellung*>(&d)) {
                o->chkAlbKomplett->setChecked(true);
                // setChecked does not emit clicked(), so the click handler has to be called by
                // hand.
                o->chkAlbKomplett_Click();
            }
            return int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        // The window goes first, while the globals it worked with still hold their values.
        fenster.reset();
        ÖffnenDateiliste().clear();
        SchalterZurücksetzen();
        ALBKomplett = 0;
    }

    // Returns parcel and sheet of the row found, or an empty list when nothing matches, so callers
    // must check the size before indexing.
    QStringList Suchen(const QString& feld, const QString& begriff)
    {
        SuchEingabe e;
        e.begriff = begriff;
        e.suchenInFeld = feld;
        e.sortierenNachFeld = feld;
        // A fresh state per call keeps one search from continuing at the hit of the one before.
        SuchZustand z;
        DataGrid& g = *fenster->GridKatavo;
        // The widths come from the window's own search frame, so the result also depends on what
        // the load left there: "13/2" has to reach "00013/002".
        if (!GridSuchen(g, e, z, fenster->FrameAlbSuchen->stellen))
            return {};
        return {g.Zelle(z.GefundeneZeile, QStringLiteral("Flurstück")),
                g.Zelle(z.GefundeneZeile, QStringLiteral("Grundbuchblatt"))};
    }

    // A failed ASSERT only leaves this helper, not the calling test, so call it as the last step.
    void GeladenPrüfen()
    {
        DataGrid& g = *fenster->GridKatavo;
        ASSERT_EQ(g.ZeilenAnzahl(), 7) << Texte().join("|").toStdString();
        EXPECT_EQ(fenster->ComboSpaltenansicht->currentText(), QStringLiteral("Kataster"));
        EXPECT_TRUE(g.SpalteSichtbar(g.SpaltenNummer(QStringLiteral("Flurstück"))));
        EXPECT_FALSE(g.SpalteSichtbar(g.SpaltenNummer(QStringLiteral("IDKeyFlst"))));
        EXPECT_EQ(fenster->FrameAlbSuchen->stellen.grundbuchblatt,
                  SuchStellenFür(Datenart::WLDGEVollständig).grundbuchblatt);
        EXPECT_EQ(fenster->sevGridNA->ZeilenAnzahl(), 2);
        EXPECT_EQ(fenster->sevGridNA->Zelle(1, QStringLiteral("Code")), QStringLiteral("21-001"));
        EXPECT_EQ(fenster->FrameAlbSuchen->KatavoSuchbegriffGemarkung->count(), 2);
        // A parcel and a sheet found by a prefix.
        const QStringList flst = Suchen(QStringLiteral("Flurstück"), QStringLiteral("13/2"));
        ASSERT_EQ(flst.size(), 2) << Texte().join("|").toStdString();
        EXPECT_EQ(flst[0], QStringLiteral("00013/002"));
        const QStringList blatt = Suchen(QStringLiteral("Grundbuchblatt"), QStringLiteral("456"));
        ASSERT_EQ(blatt.size(), 2);
        EXPECT_EQ(blatt[1], QStringLiteral("000456"));
        // Nothing left in the working directory but the instance's own lock.
        for (const QString& d : QDir(tempArbeitsverzeichnis).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(d.startsWith(QStringLiteral("_tmp_katavo_"))) << d.toStdString();
    }

    // Declared before the window, so it is destroyed after it.
    Programmordner p;
    std::unique_ptr<FormDatenbank> fenster;
};

}  // namespace

TEST_F(KomplettImFenster, ÜberDenFilterDesÖffnenBefehls)
{
    const ÖffnenLeser* leser = ÖffnenLeserFür(1);
    ASSERT_NE(leser, nullptr);
    ASSERT_TRUE((*leser)(Datei("format32.wldge"))) << Texte().join("|").toStdString();
    // Shows that the tick made in the dialog hook reached the global switch.
    EXPECT_EQ(ALBKomplett, 1);
    GeladenPrüfen();
}

TEST_F(KomplettImFenster, VonDerBefehlszeile)
{
    // StartDatei takes the file's extension here, while the path itself goes into Befehlszeile.
    StartDatei = QStringLiteral("wldge");
    ::Befehlszeile = Datei("format32.wldge");
    StartDateiLaden = true;
    Dienst().antworten.push_back(Antwort::Ja);   // "Soll die Eingabedatei ... eingelesen werden?"
    ALBDatenLaden_Click(*fenster);
    GeladenPrüfen();
}

TEST_F(KomplettImFenster, JedeArtVonDerBefehlszeile)
{
    // One expected result per read. The same format-32 file gives 7 rows when read completely and
    // 9 otherwise, so the row count tells the two readers apart.
    struct Fall
    {
        const char* datei;
        const char* endung;
        bool komplett;
        int zeilen;
        Datenart art;
    };
    const Fall fälle[] = {
        {"format32.wldge", "wldge", true, 7, Datenart::WLDGEVollständig},
        {"format32.wldge", "wldge", false, 9, Datenart::WLDGE},
        {"auszug_gml.xml", "xml", false, 3, Datenart::ALBXML},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.datei);
        fenster->GridKatavo->AllesLeeren();
        // Copied because the hook is global and outlives this loop and the table; it must not hold
        // a reference to either.
        const bool komplett = f.komplett;
        ModalerDialogAusführer = [komplett](QDialog& d) {
            if (auto* o = dynamic_cast<FormDatenbankDarstellung*>(&d)) {
                o->chkAlbKomplett->setChecked(komplett);
                o->chkAlbKomplett_Click();
                if (!komplett)
                    o->CmdEigentümerJeFlurstück_Click();
            }
            return int(QDialog::Accepted);
        };
        DienstLeeren();
        ImportDatei.clear();
        // The first two cases load the same file, so without emptying the panel the second could
        // pass on the text left by the first.
        fenster->Statustext(2, QString());
        StartDatei = QString::fromUtf8(f.endung);
        ::Befehlszeile = Datei(f.datei);
        StartDateiLaden = true;
        // Queued after DienstLeeren and before the load, which asks its question while it runs.
        Dienst().antworten.push_back(Antwort::Ja);
        ALBDatenLaden_Click(*fenster);
        EXPECT_EQ(fenster->GridKatavo->ZeilenAnzahl(), f.zeilen) << Texte().join("|").toStdString();
        EXPECT_EQ(fenster->FrameAlbSuchen->stellen.grundbuchblatt, SuchStellenFür(f.art).grundbuchblatt);
        // panel 2 names the data file, whichever reader took it
        EXPECT_EQ(fenster->Panel(2), PfadAnzeige(Datei(f.datei)) + QStringLiteral("  "));
    }
}
