#pragma once
// The NAS window in a main-window test: the import's config tables in the program folder, the
// options dialog that starts the import with its defaults (straight into the grid), and at the
// end the window, its database and the bindings gone.
#include "hauptfenster_hilfe.h"

#include "albimport/alb_registrieren.h"
#include "database/dao.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/anbindung.h"
#include "mainwindow/datenladen.h"
#include "nasimport/nasstatus.h"
#include "nasimport/window/FormALKIS.h"
#include "nasimport/window/FormNasDarstellung.h"
#include "support/testhilfe.h"

#include <QDialog>

#include <memory>

inline void NASFensterEinrichten(const Programmordner& p)
{
    HauptfensterAnbindungen() = Anbindungen();
    DatenLadenAnbinden();
    ConfigTabellenKopieren(p.pfad + QStringLiteral("/config"),
                           {"ALKIS_Knoten.dat", "ALKIS_Werteart.dat", "ALKIS_EPSG.dat", "ALKIS_Zuordnung.dat",
                            "ALKIS_Amtsgerichte.dat", "ALB_ALKISImport.dat"});
    NASDialogAusführer = [](QDialog& d) {
        if (auto* o = qobject_cast<FormNasDarstellung*>(&d))
            o->FormNasEinlesen_Click();
        return int(QDialog::Accepted);
    };
}

// A main window's test with the NAS window and the ALB readers, and a folder "daten" for the
// files it opens; answers that folder.
inline QString NASHauptfensterEinrichten(const Programmordner& p)
{
    SchalterZurücksetzen();
    NASFensterEinrichten(p);
    AlbLeserRegistrieren();
    const QString daten = p.dir.path() + QStringLiteral("/daten");
    EXPECT_TRUE(QDir().mkpath(daten));
    return daten;
}

inline void NASFensterAufräumen(std::unique_ptr<FormDatenbank>& fenster)
{
    if (FormALKIS* f = FormALKISInstanz())
        delete f;
    NASDialogAusführer = nullptr;
    ALKISDatenbank.Schließen();
    ALKISDatenbank = Datenbank();
    fenster.reset();
    HauptfensterAnbindungen() = Anbindungen();
    FormALKISNurInitialisieren = false;
}

// A started main window with the NAS window's bindings, and the sample NAS file in a folder
// "daten" of the program folder (`nas`), for the open command to take.
class NASHauptfensterTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        SchalterZurücksetzen();
        NASFensterEinrichten(p);
        fenster = std::make_unique<FormDatenbank>();
        const StartErgebnis r = fenster->Form_Load(p.Umgebung());
        ASSERT_TRUE(r.ok);
        daten = p.dir.path() + QStringLiteral("/daten/");
        QDir().mkpath(daten);
        nas = daten + QStringLiteral("auszug.xml");
        QFile::copy(Quellordner("/samples/bestandsdatenauszug.xml"), nas);
        DienstLeeren();
        Dienst().filterIndizes.clear();
    }
    void TearDown() override { NASFensterAufräumen(fenster); }
    // The open command with the dialog answering `datei` on filter entry `index`.
    void Öffnen(const QString& datei, int index)
    {
        Dienst().texte.push_back(datei);
        Dienst().filterIndizes.push_back(index);
        HauptfensterAnbindungen().ALBDatenLaden_Click();
    }

    Programmordner p;
    std::unique_ptr<FormDatenbank> fenster;
    QString daten, nas;
};
