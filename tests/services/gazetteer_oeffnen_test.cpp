// The open command's "FKZ (*.fkz)" entry in a started main window: a list chosen in the
// dialog, a dropped list and a list from the command line run the batch lookup in the wait
// frame and write "<list>.csv".
#include "common/zitat.h"
#include "services/gazetteer_server.h"
#include "services/FormMapsSuche.h"
#include "services/ortssuche_anbindung.h"
#include "map/fenster/FormMap.h"

#include "mainwindow/oeffnen.h"
#include "mainwindow/FormDatenbank.h"
#include "mainwindow/befehlszeile.h"
#include "mainwindow/datenladen.h"
#include "mainwindow/hauptfenster_hilfe.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>

TEST(GazetteerÖffnen, DialogDroppedAndCommandLineLists)
{
    GazetteerUmgebung g;
    SchalterZurücksetzen();
    OrtssucheAnbinden();
    Programmordner p;
    auto fenster = std::make_unique<FormDatenbank>();
    OhneWirkungNachAußen(*fenster);
    ASSERT_TRUE(fenster->Form_Load(p.Umgebung()).ok) << Texte().join("|").toStdString();
    EinstellungenAnhängen(p.pfad, QStringLiteral("GazetteerBasisadresse = ") + QString::fromStdString(g.server.Basis()));
    EXPECT_EQ(ÖffnenFilter().value(5), QStringLiteral("FKZ (*.fkz)"));
    EXPECT_TRUE(ÖffnenVerfügbar(6));

    const QString liste = g.ordner.filePath("auftrag.fkz");
    QFile::copy(GazetteerFixtur("liste_lf.fkz"), liste);
    // The wait frame is shown for the run (counted by its show events) and hidden after it.
    struct Zähler : QObject
    {
        int gezeigt = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            gezeigt += e->type() == QEvent::ShowToParent;
            return false;
        }
    } zähler;
    fenster->xpFrameBitteWarten->installEventFilter(&zähler);

    // Chosen in the open dialog under "FKZ (*.fkz)".
    DienstLeeren();
    Dienst().texte.push_back(liste);
    Dienst().filterIndizes.push_back(6);
    ALBDatenLaden_Click(*fenster);
    EXPECT_EQ(Bytes(liste + ".csv"), Bytes(GazetteerFixtur("liste_lf.fkz.csv.golden")));
    EXPECT_EQ(zähler.gezeigt, 1);
    EXPECT_FALSE(fenster->xpFrameBitteWarten->isVisible());

    // Dropped on the main window.
    QFile::remove(liste + ".csv");
    DienstLeeren();
    fenster->CommonDialog1DateiName = liste;
    ALBDatenLaden_Click(*fenster);
    EXPECT_EQ(Bytes(liste + ".csv"), Bytes(GazetteerFixtur("liste_lf.fkz.csv.golden")));
    EXPECT_EQ(zähler.gezeigt, 2);
    EXPECT_FALSE(fenster->xpFrameBitteWarten->isVisible());
    EXPECT_EQ(fenster->LabelBitteWarten->text(), U("Bitte haben Sie einen Augenblick Geduld..."));
    EXPECT_TRUE(Texte().contains(U("3 Gazetteer-Anfragen in Datei: \"") + PfadText(liste) + U(".csv\" gespeichert!   ")))
        << Texte().join("|").toStdString();

    // From the command line: the file's kind, the question, the same run.
    EXPECT_EQ(BefehlszeileAuswerten({liste}, g.ordner.path()).StartDatei, QStringLiteral("fkz"));
    QFile::remove(liste + ".csv");
    DienstLeeren();
    StartDatei = QStringLiteral("fkz");
    ::Befehlszeile = liste;
    StartDateiLaden = true;
    Dienst().antworten.push_back(Antwort::Ja);   // "Soll die Eingabedatei ... eingelesen werden?"
    ALBDatenLaden_Click(*fenster);
    EXPECT_EQ(Bytes(liste + ".csv"), Bytes(GazetteerFixtur("liste_lf.fkz.csv.golden")));

    fenster.reset();
    delete FormMapsSucheInstanz();
    OrtssucheÖffnen = nullptr;
    OrtssucheStartsuche = nullptr;
    SchalterZurücksetzen();
}
