// The information clicks on the map (survey-point descriptions, feature information) and
// the registry through which other parts' windows reach the map toolbar.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "database/dao.h"
#include "database/xmlfortschritt.h"
#include "database/xmltabelle.h"
#include "kartentest.h"
#include "map/fenster/FormMap.h"
#include "map/druckzustand.h"
#include "map/fenster/kartenanbindungen.h"
#include "map/info/infoklick.h"
#include "map/info/infodokument.h"
#include "map/web/featureinfo.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

using namespace kartentest;

namespace {

struct Punktordner
{
    Testordner dir;
    QString db() const { return dir.filePath("punkte.sqlite"); }
    QString ordner() const { return dir.filePath("beschreibungen"); }

    Punktordner()
    {
        QDir(dir.path()).mkdir("beschreibungen");
        Datenbank d = Datenbank::Erstellen(db());
        d.Ausführen("CREATE TABLE QGIS (y_utm TEXT, x_utm TEXT, rev_pnr TEXT)");
        for (auto [y, x, n] : {std::tuple{"3412345.5", "5812300", "P1"}, {"3412400", "5812400", "../geheim"},
                               {"3412500", "5812500", "Ohne"}, {"3412602", "5812600", "Rand"}})
            d.Ausführen("INSERT INTO QGIS VALUES (?1, ?2, ?3)", {Wert(QString(y)), Wert(QString(x)), Wert(QString(n))});
        d.Schließen();
        Anlegen(ordner() + "/P1.pdf", "%PDF-1.4");
        Anlegen(dir.filePath("geheim.pdf"), "%PDF-1.4");
        Anlegen(ordner() + "/Rand.pdf", "%PDF-1.4");
    }
    Punktbeschreibungen hooks(QString* status)
    {
        Punktbeschreibungen p;
        p.An = [] { return true; };
        p.Datenbank = [this] { return db(); };
        p.Ordner = [this] { return ordner(); };
        p.Status = [status](const QString& t) { *status = t; };
        return p;
    }
};

}  // namespace

TEST(Infoklick, BeschreibungsdateiNurMitSchlichtemNamen)
{
    Testordner d;
    const QString o = d.path();
    EXPECT_EQ(BeschreibungsDatei(o, "P 17"), o + "/P 17.pdf");
    for (const char* n : {"", " ", ".", "..", "../x", "a/b", "a\\b", "c:x", "/etc/passwd", "x\ny"})
        EXPECT_EQ(BeschreibungsDatei(o, QString::fromUtf8(n)), QString()) << n;
    EXPECT_EQ(BeschreibungsDatei(QString(), "P1"), QString());
    // A link inside the folder that points out of it.
    Testordner außen;
    Anlegen(außen.filePath("x.pdf"), "x");
    ASSERT_TRUE(QFile::link(außen.filePath("x.pdf"), o + "/Link.pdf"));
    EXPECT_EQ(BeschreibungsDatei(o, "Link"), QString());
}

TEST(Infoklick, Punktbeschreibung)
{
    Punktordner p;
    QString status;
    const Punktbeschreibungen h = p.hooks(&status);
    QStringList geöffnet;
    auto öffnen = [&](const QString& f) { geöffnet << f; };
    // 1:1000 on paper: 2 m either side, strictly inside.
    EXPECT_EQ(PunktbeschreibungÖffnen(h, "412345.4", "5812300.2", "25833", 1000, öffnen), "Beschreibung gefunden  ");
    EXPECT_EQ(status, "Beschreibung gefunden  ");
    EXPECT_EQ(geöffnet, QStringList{p.ordner() + "/P1.pdf"});
    // A point name leading out of the folder opens nothing.
    EXPECT_EQ(PunktbeschreibungÖffnen(h, "412400", "5812400", "25833", 1000, öffnen), "keine Beschreibung gefunden  ");
    EXPECT_EQ(PunktbeschreibungÖffnen(h, "412500", "5812500", "25833", 1000, öffnen), "keine Beschreibung gefunden  ");
    // Exactly 2 m away is outside; 1.9 m inside.
    EXPECT_EQ(PunktbeschreibungÖffnen(h, "412600", "5812600", "25833", 1000, öffnen), "keine Punktinfo gefunden  ");
    EXPECT_EQ(PunktbeschreibungÖffnen(h, "412601", "5812600", "25833", 1000, öffnen), "Beschreibung gefunden  ");
    EXPECT_EQ(PunktbeschreibungÖffnen(h, "412345", "5812300", "25832", 1000, öffnen), "keine Punktinfo gefunden  ");
    EXPECT_EQ(geöffnet.size(), 2);

    Punktbeschreibungen fehlt = h;
    fehlt.Datenbank = [] { return QStringLiteral("/nicht/da.sqlite"); };
    EXPECT_THROW(PunktbeschreibungÖffnen(fehlt, "1", "1", "25833", 1000, öffnen), std::exception);
}

TEST(Infoklick, Merkmalsinformation)
{
    Merkmalsinformation m;
    QStringList seiten, dienste;
    QList<QStringList> antworten;
    QList<QList<bool>> beantwortet;
    m.Zeigen = [&](const QList<FeatureInfoAntwort>& a, const QString& d) {
        QStringList texte;
        QList<bool> flags;
        for (const FeatureInfoAntwort& t : a) {
            texte << t.text;
            flags << t.beantwortet;
        }
        antworten << texte;
        beantwortet << flags;
        seiten << texte.join("");
        dienste << d;
        return texte.join("");
    };
    MerkmalsinfoAbfragen(m, 10, 20, 1, "BB-ALKIS");  // no query registered: nothing
    EXPECT_TRUE(seiten.isEmpty());

    QStringList fragen;
    // Whether the shared progress window stood open while each service was asked.
    QList<bool> fortschrittOffen;
    m.WMSGetFeatureInfo = [&](int z, int x, int y, bool lc) {
        fragen << QString("%1:%2,%3:%4").arg(z).arg(x).arg(y).arg(lc);
        FormXMLReaderFortschritt* f = FortschrittsfensterGeladen();
        fortschrittOffen << (f && f->isVisible() && !f->isModal() && !f->parentWidget());
        // Row 1 gets no answer: what the request knows travels with its text to the window.
        return FeatureInfoAntwort{QString("<p>%1</p>").arg(z), z != 1};
    };
    MerkmalsinfoAbfragen(m, 10, 20, 4, "BB-ALKIS");
    EXPECT_EQ(fragen, QStringList{"4:10,20:0"});
    EXPECT_EQ(fortschrittOffen, QList<bool>{false});  // one service: no progress window
    ASSERT_EQ(seiten.size(), 1);
    EXPECT_TRUE(seiten[0].startsWith("<table > <td># Anfrage vom "));
    EXPECT_TRUE(seiten[0].endsWith("</td> </table><p>4</p>"));
    EXPECT_EQ(dienste[0], "BB-ALKIS");
    EXPECT_EQ(FeatureInfoText, seiten[0]);

    // The layer control's three services in its order, one heading.
    fragen.clear();
    m.LayerControlZeilen = [] { return std::optional<std::vector<int>>({3, 1, 2}); };
    MerkmalsinfoAbfragen(m, 5, 6, 4, "BB-ALKIS");
    EXPECT_EQ(fragen, (QStringList{"3:5,6:1", "1:5,6:1", "2:5,6:1"}));
    EXPECT_TRUE(seiten[1].endsWith("</table><p>3</p><p>1</p><p>2</p>"));
    // Each answer apart, so that each is read on its own; the heading before the first.
    ASSERT_EQ(antworten[1].size(), 3);
    EXPECT_TRUE(antworten[1][0].startsWith("<table > <td># Anfrage vom "));
    EXPECT_EQ(antworten[1][1], "<p>1</p>");
    EXPECT_EQ(antworten[1][2], "<p>2</p>");
    EXPECT_EQ(beantwortet[1], (QList<bool>{true, false, true}));
    EXPECT_EQ(seiten[1].count("Anfrage vom"), 1);
    EXPECT_EQ(dienste[1], "");
    EXPECT_EQ(fortschrittOffen, (QList<bool>{false, true, true, true}));
    EXPECT_EQ(FortschrittsfensterGeladen(), nullptr);  // unloaded after the answers

    // A progress window another load holds open stays open and loaded.
    FormXMLReaderFortschritt& fremd = XMLReaderFortschritt();
    fremd.show();
    fortschrittOffen.clear();
    MerkmalsinfoAbfragen(m, 5, 6, 4, "BB-ALKIS");
    EXPECT_EQ(fortschrittOffen, (QList<bool>{true, true, true}));
    EXPECT_EQ(FortschrittsfensterGeladen(), &fremd);
    EXPECT_TRUE(fremd.isVisible());
    delete &fremd;
}

// The box of the information request from a service's range: only numbers count, each held
// between 1:1 and 1:1,000,000,000, and the substitute scale too. Centre 3456000 / 5812000,
// 800 x 400 points at 750 (q = 1000): 800 points are 0.282222 m, so at scale number k the
// half width is 0.141111 x 0.75 k and the half height half of it.
TEST(Infoklick, KastenNurAusMaßstäbenImBereich)
{
    const QString eigener = "3455894.16667,5811947.08333,3456105.83333,5812052.91667";   // k = 1000
    const QString eins = "3455999.89417,5811999.94708,3456000.10583,5812000.05292";      // k = 1
    // k = 1e9: half width 105833333.33333 m, half height 52916666.66667 m
    const QString höchst = "-102377333.33333,-47104666.66667,109289333.33333,58728666.66667";
    const std::pair<const char*, QString> fälle[] = {
        {"von 1:100.0 bis 1:1e103", eigener},    // 1e103 is the upper bound: q lies inside
        {"von 1:100.0 bis 1:-1e308", eigener},   // turned round: no range, the map's own scale
        {"von 1:1000000000 bis 1:5", eigener},
        {"von 1:2000 bis 1:1999", eigener},
        {"von 1:500 bis 1:500", eins},           // one scale is a range: 500 - 1000 is held at 1
        {"von 1:0.5 bis 1:900", eins},           // 900 - 1000 < 1
        {"von 1:1e103 bis 1:1e103", höchst},     // (1e9 + 1000) is held at 1e9
        {"von 1:1000000001 bis 1:2000000000", höchst},
        {"von 1:999999000 bis 1:1000000000", höchst},   // 999999000 + 1000 is the bound itself
        {"von 1:100.0 bis 1:nan", eigener},      // no number: the map's own scale
        {"von 1:nan bis 1:25000", eigener},
        {"von 1:500 bis 1:inf", eigener},
        {"von 1:500 bis 1:1e400", eigener},      // beyond double
        {"von 1:100.0 bis 1:", eigener},
    };
    FeatureInfoEingabe e;
    e.dienst.url = "wms";
    e.mitteRechts = 3456000;
    e.mitteHoch = 5812000;
    e.meterJePunkt = 750;
    e.bildBreite = 800;
    e.bildHöhe = 400;
    e.epsg = "25833";
    for (const auto& [maßstab, bbox] : fälle) {
        e.dienst.maßstab = QString::fromUtf8(maßstab);
        const QString a = FeatureInfoAnfrageBilden(e).anfrage;
        EXPECT_EQ(a.section("&BBOX=", 1).section('&', 0, 0).toStdString(), bbox.toStdString()) << maßstab;
    }
}

TEST(Infoklick, SeiteLädtNichtsNach)
{
    Infoseite s;
    InfoSeiteZeigen(&s, "<p>Flurstück</p><img src=\"http://127.0.0.1:9/x.png\"><img src=\"file:///etc/hostname\">"
                        "<link rel=stylesheet href=\"http://127.0.0.1:9/a.css\"><script>document.write('x')</script>");
    s.resize(300, 200);
    s.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.toPlainText(), U("Flurstück"));
    // The page written anew names none of them: nothing is even asked for.
    EXPECT_TRUE(s.abgelehnt.isEmpty());
    EXPECT_FALSE(s.openLinks());
}

TEST(Kartenanbindungen, BefehleAndererFensterÜberDieRegistrierung)
{
    KartenfensterAnbindungen().Befehle.clear();
    FormMap f;
    QAction* kacheln = f.Menüeintrag("btnTools", "btnMapKacheln");
    EXPECT_FALSE(kacheln->isEnabled());
    EXPECT_TRUE(kacheln->toolTip().endsWith("(noch nicht verfügbar)"));
    EXPECT_FALSE(f.Knopf("btnMapDrucken")->isEnabled());
    EXPECT_FALSE(f.Knopf("btnOrtssuche")->isEnabled());
    f.Coolbar2_ButtonMenuClick("btnTools", "btnMapKacheln");  // nothing registered: nothing runs

    FormMap* gerufen = nullptr;
    KartenfensterAnbindungen().Befehle["btnMapKacheln"] = [&](FormMap& k) { gerufen = &k; };
    KartenfensterAnbindungen().Befehle["btnMapPDFDruckZA"] = [](FormMap&) {};
    KartenfensterAnbindungen().Befehle["btnOrtssuche"] = [&](FormMap& k) { gerufen = &k; };
    f.FremdbefehleAbgleichen();
    EXPECT_TRUE(kacheln->isEnabled());
    EXPECT_FALSE(kacheln->toolTip().contains("nicht verfügbar"));
    EXPECT_TRUE(f.Knopf("btnMapDrucken")->isEnabled());
    EXPECT_FALSE(f.Menüeintrag("btnMapDrucken", "btnMapDruckenPNG")->isEnabled());
    EXPECT_EQ(f.Knopf("btnOrtssuche")->toolTip(), U("Ortssuche für das Land Brandenburg"));
    f.Coolbar2_ButtonMenuClick("btnTools", "btnMapKacheln");
    EXPECT_EQ(gerufen, &f);
    gerufen = nullptr;
    f.Knopf("btnOrtssuche")->trigger();
    EXPECT_EQ(gerufen, &f);
    KartenfensterAnbindungen().Befehle.clear();
}

TEST(Kartenanbindungen, MerkmalsknopfUndDruckrahmen)
{
    KartenfensterAnbindungen() = {};
    KarteEinrichten();
    FormMap f;
    f.Form_Load();
    QAction* info = f.Knopf("btnMapInfo");
    QAction* alkis = f.Knopf("btnMapAlbAlkisBeschriftung");
    int entladen = 0;
    KartenfensterAnbindungen().Merkmale.FensterEntladen = [&] { ++entladen; };
    alkis->setChecked(true);
    info->setChecked(true);
    f.Coolbar2_ButtonClick("btnMapInfo");
    EXPECT_FALSE(alkis->isChecked() || alkis->isEnabled());
    EXPECT_TRUE(MapZoomFensterModus);
    info->setChecked(false);
    f.Coolbar2_ButtonClick("btnMapInfo");
    EXPECT_TRUE(alkis->isEnabled());
    EXPECT_FALSE(MapZoomFensterModus);
    EXPECT_EQ(entladen, 1);
    EXPECT_TRUE(info->isEnabled());   // the web map levels answer it

    // A print entry: every tool released, a paper frame asked for first.
    int gedruckt = 0;
    QString format;
    KartenfensterAnbindungen().Befehle["btnMapPDFDruckPNG"] = [&](FormMap&) {
        ++gedruckt;
        EXPECT_EQ(MapDruckArt, "btnMapDruckenPNG");
    };
    KartenfensterAnbindungen().PapierformatWählen = [&](FormMap&, const QString& p) { format = p; };
    f.FremdbefehleAbgleichen();
    f.Knopf("btnMapZoomFenster")->setChecked(true);
    Dienst().antworten.push_back(Antwort::Nein);
    f.Coolbar2_ButtonMenuClick("btnMapDrucken", "btnMapPDFDruckPNG");
    EXPECT_EQ(Dienst().LetzterText(), U("Auswahl mit Plotbox \"A4 hoch\"! Weiter?   "));
    EXPECT_EQ(gedruckt, 0);
    EXPECT_FALSE(f.Knopf("btnMapZoomFenster")->isChecked());
    Dienst().antworten.push_back(Antwort::Ja);
    f.Coolbar2_ButtonMenuClick("btnMapDrucken", "btnMapPDFDruckPNG");
    EXPECT_EQ(format, "A4 hoch");
    EXPECT_EQ(gedruckt, 1);
    KartenfensterAnbindungen() = {};
    MapZoomFensterModus = false;
}
