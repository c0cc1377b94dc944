// The open command's "FKZ (*.fkz)" entry in a started main window: a list chosen in the
// dialog, a dropped list and a list from the command line run the batch lookup in the wait
// frame and write "<list>.csv".
#include "common/zitat.h"
#include "services/gazetteer_server.h"
#include "common/dialognamen.h"
#include "common/zitat.h"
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
#include <QListWidget>

namespace {

// A started main window whose open command knows the parcel lists, on the loopback gazetteer.
class GazetteerÖffnen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SchalterZurücksetzen();
        OrtssucheAnbinden();
        fenster = std::make_unique<FormDatenbank>();
        OhneWirkungNachAußen(*fenster);
        ASSERT_TRUE(fenster->Form_Load(p.Umgebung()).ok) << Texte().join("|").toStdString();
        EinstellungenAnhängen(p.pfad, QStringLiteral("GazetteerBasisadresse = ") + QString::fromStdString(g.server.Basis()));
    }
    void TearDown() override
    {
        fenster.reset();
        delete FormMapsSucheInstanz();
        OrtssucheÖffnen = nullptr;
        OrtssucheStartsuche = nullptr;
        SchalterZurücksetzen();
    }
    GazetteerUmgebung g;
    Programmordner p;
    std::unique_ptr<FormDatenbank> fenster;
};

}  // namespace

TEST_F(GazetteerÖffnen, DialogDroppedAndCommandLineLists)
{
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

}

// A list's parcel key with a terminal's controls and the escape's "&": the wait frame's label
// names it through the escape while its line runs (seen at the next line's box), and the key
// asked for is the list's own. The last line's hits, a Gemarkung name with controls, a line
// feed and a right-to-left override, stand in the search window's hit list through the escape,
// and the box at the end names the list's result file so.
TEST_F(GazetteerÖffnen, DerWartetextZeigtDasKennzeichenEscapt)
{
    // the list's own name with them too, and a line feed and a right-to-left override
    const QString liste = g.ordner.filePath(QString::fromUtf16(u"auf\x1b]0;t\x07\n\x202e" u"gart.fkz"));
    Anlegen(liste, "A-1;12192700\x1b[31m\x07&x\r\nkaputt\r\nB-2;FEIND\r\n");
    QStringList beimKasten;   // the label's text at each box
    DienstLeeren();
    Dienst().protokoll = [&](const QString&) { beimKasten << fenster->LabelBitteWarten->text(); };
    fenster->CommonDialog1DateiName = liste;
    ALBDatenLaden_Click(*fenster);
    Dienst().protokoll = nullptr;
    EXPECT_EQ(Dienst().LetzterText(), U("3 Gazetteer-Anfragen in Datei: \"") + PfadText(g.ordner.path()) +
                                          U("/auf&#x1B;]0;t&#x7;&#xA;&#x202E;gart.fkz.csv\" gespeichert!   "));
    EXPECT_TRUE(beimKasten.contains(U(" 0% erledigt, FKZ: 12192700&#x1B;[31m&#x7;&amp;x"))) << beimKasten.join(" | ").toStdString();
    ASSERT_FALSE(g.Suchanfragen().empty());
    EXPECT_EQ(Parameter(g.Suchanfragen().front(), "Filter"), U("12192700\x1b[31m\x07&x"));
    QListWidget* treffer = FormMapsSucheInstanz()->listSucheNach;
    ASSERT_EQ(treffer->count(), 1);
    const auto* delegat = dynamic_cast<const NamenDelegat*>(treffer->itemDelegate());
    ASSERT_NE(delegat, nullptr);
    const QString gezeigt = delegat->Gezeigt(treffer->model()->index(0, 0));
    EXPECT_TRUE(gezeigt.startsWith(U("Gemarkung: Nord&#x1B;[31m&#x7;&#x202E;dlef&#xA;Neu&amp;Alt, Gemeinde: ")))
        << gezeigt.toStdString();

}
