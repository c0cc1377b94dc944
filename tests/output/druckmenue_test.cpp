// The print menu: the plot-box question, the routes and variants, the A3 factor rule; and
// the outputs wired into a real map window.
#include "kartendruckhilfe.h"
#include "nachweishilfe.h"
#include "output/kartendruck_anbinden.h"
#include "output/kartenpdf.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTimer>

#include "map/fenster/FormMap.h"
#include "map/web/kartenebenen.h"
#include "map/kartentest.h"
#include "support/pfade.h"
#include "support/testordner.h"

namespace {

const QString Frage = U("Auswahl mit Plotbox \"A4 hoch\"! Weiter?   ");

TEST(Druckmenü, OhneFormatFragtNeinLässtAllesStehen)
{
    Kartenumgebung u;
    Dienst().antworten.push_back(Antwort::Nein);
    u.druck.Druckmenü(U("btnMapPDFDruckZA"));
    EXPECT_EQ(u.Meldungstexte(), QStringList{Frage});
    EXPECT_TRUE(MapDruckArt.isEmpty());
    EXPECT_EQ(u.druck.comboMapFormat, U("frei"));
    EXPECT_FALSE(MapPlotbox);
    EXPECT_TRUE(QDir(u.ordner.path()).entryList({U("Tessaro_*")}).isEmpty());
}

TEST(Druckmenü, JaWähltA4HochUndSchreibtDasBlatt)
{
    Kartenumgebung u;
    MapTitel = U("Objekt Lindenweg");
    Dienst().antworten.push_back(Antwort::Ja);
    QString geöffnet;
    u.druck.öffnen = [&](const QString& p) { geöffnet = p; };
    u.druck.Druckmenü(U("btnMapPDFDruckZA"));
    EXPECT_EQ(u.druck.comboMapFormat, U("A4 hoch"));
    EXPECT_TRUE(MapPlotbox);
    EXPECT_EQ(MapDruckArt, U("btnMapDruckenZA"));
    EXPECT_TRUE(PDFDatei.startsWith(tempArbeitsverzeichnis + U("Tessaro_")));
    EXPECT_TRUE(QFileInfo(PDFDatei).fileName().contains(QRegularExpression(U("^Tessaro_[0-9]{14}_") + EigenerProzess() + U("\\.pdf$"))));
    EXPECT_EQ(PDFBildDatei, tempArbeitsverzeichnis + U("#MapSpeichernAsBitmap#_") + EigenerProzess() + U(".png"));
    EXPECT_EQ(PDFLogoDatei, ProgrammOrdner + U("/config/logo.png"));
    EXPECT_EQ(PDFMaßstab, U("1:1000"));
    ASSERT_EQ(geöffnet, PDFDatei);
    EXPECT_EQ(Peer(U("qpdf"), {U("--check"), PDFDatei}).code, 0);
    const std::vector<PdfWort> w = PdfWörter(PDFDatei);
    bool objekt = false;
    for (const PdfWort& x : w)
        objekt = objekt || x.text == U("Lindenweg");
    EXPECT_TRUE(objekt);
    EXPECT_EQ(u.ausgabe.aufrufe, 0);   // the view: no new build
    EXPECT_EQ(u.aufbauten, 0);
}

TEST(Druckmenü, A3FaktorRegel)
{
    struct Fall
    {
        const char *format, *faktor, *danach;
        int aufbauten;
    };
    const std::vector<Fall> fälle = {{"A3 quer", "1.5", "1.25", 1}, {"A3 hoch", "1", "1", 0}, {"A4 hoch", "3", "3", 0},
                                     {"A3 hoch", "x", "x", 0}};
    for (const Fall& f : fälle) {
        Kartenumgebung u(2000, 1600);
        QDir().mkpath(u.Pfad(U("config")));
        Anlegen(u.Pfad(U("config/Katavo.dat")), "MapBitmapFaktor_allgemein=1.25\r\n");
        u.druck.comboMapFormat = U(f.format);
        u.druck.comboMapFormat_Click();
        MapBitmapFaktor = U(f.faktor);
        u.druck.öffnen = nullptr;
        u.druck.Druckmenü(U("btnMapPDFDruckZA"));
        EXPECT_EQ(MapBitmapFaktor, U(f.danach)) << f.format << f.faktor;
        EXPECT_EQ(u.aufbauten, f.aufbauten) << f.format << f.faktor;
        EXPECT_TRUE(u.Meldungstexte().isEmpty());   // a chosen format asks nothing
    }
}

TEST(Druckmenü, NurDiensteBautVorherImDruckUndDanachAmBildschirm)
{
    Kartenumgebung u(2000, 1600);
    u.druck.comboMapFormat = U("A4 quer");
    u.druck.comboMapFormat_Click();
    u.druck.öffnen = nullptr;
    u.druck.Druckmenü(U("btnMapPDFDruckPNG"));
    EXPECT_EQ(MapDruckArt, U("btnMapDruckenPNG"));
    EXPECT_EQ(u.ausgabe.aufrufe, 1);
    EXPECT_TRUE(u.ausgabe.druckPNGWährend);
    EXPECT_FALSE(MapDruckPNG);
    EXPECT_EQ(u.ausgabe.letztePunkte, u.druck.DruckPictureMap.size());
    EXPECT_TRUE(QFile::exists(PDFBildDatei));
    EXPECT_EQ(u.aufbauten, 1);   // the screen map afterwards
    const PeerErgebnis l = Peer(U("pdfimages"), {U("-list"), PDFDatei});
    EXPECT_TRUE(l.aus.contains("   939   573 ")) << l.aus.toStdString();

    // Word, services only: also rebuilt afterwards; the view: not.
    QDir().mkpath(u.Pfad(U("config")));
    ASSERT_TRUE(QFile::copy(Quellordner("/config/Auszug_LayoutA4_quer.docx"), u.Pfad(U("config/Auszug_LayoutA4_quer.docx"))));
    u.druck.Druckmenü(U("btnMapDruckenPNG"));
    EXPECT_EQ(u.aufbauten, 2);
    u.druck.Druckmenü(U("btnMapDruckenZA"));
    EXPECT_EQ(u.aufbauten, 2);
    // Two documents, also when the prints fell into one second.
    EXPECT_EQ(QDir(u.ordner.path()).entryList({U("Tessaro_*.docx")}).size(), 2);
    u.druck.Druckmenü(U("btnUnbekannt"));
    EXPECT_TRUE(MapDruckArt.isEmpty());
}

TEST(Kartenfenster, PapierformatDruckenUndSpeichernAngebunden)
{
    Testordner ordner;
    tempArbeitsverzeichnis = ordner.path() + U("/");
    KartendruckAnbinden();
    FormMap f;
    FormMap::Erweiterungen.clear();
    Kartendruck* d = KartendruckVon(f);
    ASSERT_TRUE(d);
    QString geöffnet;
    d->öffnen = [&](const QString& p) { geöffnet = p; };
    d->FormPDFZeigen = [](Kartendruck& k) {
        FormPDF dialog(k);
        dialog.cmdGo_Click();
    };
    f.Form_Load();
    kartentest::ErstenAufbauStarten(f, 1400, 1100);

    QComboBox* combo = comboMapFormatVon(f);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->currentText(), U("frei"));
    EXPECT_TRUE(f.Knopf(U("btnMapDrucken"))->isEnabled());
    EXPECT_TRUE(f.Knopf(U("btnMapSpeichern"))->isEnabled());
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_TRUE(MapPlotbox);
    EXPECT_TRUE(f.Werkzeuge().MapPlotbox);
    EXPECT_EQ(f.findChild<QLabel*>(U("lblPlotboxGröße"))->text(), U("22.73 x 16.35"));
    EXPECT_EQ(f.findChild<QLabel*>(U("xpStatusBar1Panel5"))->text(), U("Plotbox: A4 hoch   "));
    // A new map keeps its plot box: the build ends with the paper-format routine.
    f.MapLoad();
    EXPECT_EQ(f.Leinwand().Karte().Image().Bild().pixel(int(std::lround((f.Leinwand().Breite() - 617) / 2.0)) - 1,
                                                         f.Leinwand().Höhe() / 2),
              qRgb(255, 0, 0));

    // A picture another window puts into the map (the layer run's composition) gets the box
    // through the window's hook, and the print picture is the new map under it.
    ASSERT_TRUE(f.comboMapFormat_Click);
    f.Leinwand().Karte().Leinwand().fill(qRgb(0, 0, 200));
    f.Leinwand().SicherungAnlegen();
    f.comboMapFormat_Click();
    EXPECT_EQ(f.Leinwand().Karte().Image().Bild().pixel(int(std::lround((f.Leinwand().Breite() - 617) / 2.0)) - 1,
                                                         f.Leinwand().Höhe() / 2),
              qRgb(255, 0, 0));
    EXPECT_EQ(d->DruckPictureMap.pixel(300, 300), qRgb(0, 0, 200));

    // The label tool keeps the mouse on the map after a build with "frei".
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_TRUE(f.MovePictureSichtbar());
    f.Knopf(U("btnMapAlbAlkisBeschriftung"))->setChecked(true);
    f.MapLoad();
    EXPECT_FALSE(f.MovePictureSichtbar());
    f.Knopf(U("btnMapAlbAlkisBeschriftung"))->setChecked(false);
    combo->setCurrentIndex(1);
    emit combo->activated(1);

    f.Menüeintrag(U("btnMapDrucken"), U("btnMapPDFDruckZA"))->trigger();
    ASSERT_FALSE(geöffnet.isEmpty());
    EXPECT_EQ(Peer(U("qpdf"), {U("--check"), geöffnet}).code, 0);

    Dienst().texte.push_back(ordner.path() + U("/Karte.png"));
    Dienst().filterIndizes.push_back(3);
    f.Knopf(U("btnMapSpeichern"))->trigger();
    EXPECT_TRUE(QFile::exists(ordner.path() + U("/Karte.png")));
    EXPECT_TRUE(QFile::exists(ordner.path() + U("/Karte.pgw")));
    EXPECT_TRUE(QFile::exists(ordner.path() + U("/Karte.out")));
    EXPECT_EQ(combo->currentText(), U("A4 hoch"));
    MapPlotbox = false;
    tempArbeitsverzeichnis.clear();
}

// Two instances print in one working folder: the map print's picture is this process's,
// another instance's picture (and a fixed-named one of an older version) stays as it was,
// and the sheets are kept side by side under names of their own, also within one second.
TEST(Kartenfenster, DruckSchreibtUnterDemEigenenProzessUndLässtAndereStehen)
{
    Testordner ordner;
    tempArbeitsverzeichnis = ordner.path() + U("/");
    const QString selbst = EigenerProzess();
    const QString anderer = QString::number(QCoreApplication::applicationPid() + 1);
    const QStringList fremd = {U("#MapSpeichernAsBitmap#_") + anderer + U(".png"), U("#MapSpeichernAsBitmap#.png")};
    for (const QString& n : fremd)
        Anlegen(tempArbeitsverzeichnis + n, "fremd");
    KartendruckAnbinden();
    FormMap f;
    FormMap::Erweiterungen.clear();
    Kartendruck* d = KartendruckVon(f);
    ASSERT_TRUE(d);
    QStringList geöffnet;
    d->öffnen = [&](const QString& p) { geöffnet << p; };
    d->FormPDFZeigen = [](Kartendruck& k) {
        FormPDF dialog(k);
        dialog.cmdGo_Click();
    };
    kartentest::MitStummemDienstLaden(f);
    kartentest::ErstenAufbauStarten(f, 1000, 800);
    QComboBox* combo = comboMapFormatVon(f);
    combo->setCurrentIndex(1);
    emit combo->activated(1);

    f.Menüeintrag(U("btnMapDrucken"), U("btnMapPDFDruckPNG"))->trigger();
    f.Menüeintrag(U("btnMapDrucken"), U("btnMapPDFDruckPNG"))->trigger();
    ASSERT_EQ(geöffnet.size(), 2);
    EXPECT_NE(geöffnet[0], geöffnet[1]);
    for (const QString& pdf : geöffnet) {
        EXPECT_TRUE(QFileInfo(pdf).fileName().contains(QRegularExpression(U("^Tessaro_[0-9]{14}_") + selbst + U("(_1)?\\.pdf$"))))
            << pdf.toStdString();
        EXPECT_EQ(Peer(U("qpdf"), {U("--check"), pdf}).code, 0);
    }
    for (const QString& n : fremd)
        EXPECT_EQ(Bytes(tempArbeitsverzeichnis + n), QByteArray("fremd")) << n.toStdString();
    const QString bild = tempArbeitsverzeichnis + U("#MapSpeichernAsBitmap#_") + selbst + U(".png");
    EXPECT_FALSE(QImage(bild).isNull());
    EXPECT_EQ(QDir(ordner.path()).entryList({U("#MapSpeichernAsBitmap*")}, QDir::Files | QDir::Hidden).size(), 3);
    MapPlotbox = false;
    tempArbeitsverzeichnis.clear();
}

// The map picture's smallest size follows the paper format (base size plus the format's
// differences), so a small window grows to hold it; the JPEG report has its own text box.
TEST(Kartenfenster, PlotboxVergrößertDieKleinsteKarteUndJPEGBerichtImFenster)
{
    Testordner ordner;
    tempArbeitsverzeichnis = ordner.path() + U("/");
    KartendruckAnbinden();
    FormMap f;
    FormMap::Erweiterungen.clear();
    Kartendruck* d = KartendruckVon(f);
    ASSERT_TRUE(d);
    kartentest::MitStummemDienstLaden(f);
    kartentest::ErstenAufbauStarten(f, 700, 520);
    const QSize eigene = f.PictureMap->minimumSize();

    QComboBox* combo = comboMapFormatVon(f);
    struct Fall
    {
        int index;
        QSize kleinst;   // (9375 + delta) / 15 pixels: the map field in points plus 20
    };
    for (const Fall& fall : {Fall{1, {483, 664}}, Fall{2, {724, 450}}, Fall{3, {724, 1022}}, Fall{4, {1084, 698}},
                             Fall{0, eigene}}) {
        combo->setCurrentIndex(fall.index);
        emit combo->activated(fall.index);
        EXPECT_EQ(f.PictureMap->minimumSize(), fall.kleinst) << combo->currentText().toStdString();
        QCoreApplication::processEvents();
        EXPECT_GE(f.PictureMap->width(), fall.kleinst.width()) << combo->currentText().toStdString();
        EXPECT_GE(f.PictureMap->height(), fall.kleinst.height()) << combo->currentText().toStdString();
    }
    // The map built at the grown size keeps its box; the frame's left edge lies inside.
    combo->setCurrentIndex(4);
    emit combo->activated(4);
    QCoreApplication::processEvents();
    f.Timer1->stop();
    f.MapLoad();
    EXPECT_EQ(f.Leinwand().Breite(), f.PictureMap->width());

    auto* bericht = f.findChild<QPlainTextEdit*>(U("txtResult"));
    ASSERT_TRUE(bericht);
    EXPECT_TRUE(bericht->toPlainText().isEmpty());
    Dienst().texte.push_back(ordner.path() + U("/Karte.jpg"));
    Dienst().filterIndizes.push_back(4);
    // The user is on the first level's page; the report asked for brings its own page up.
    f.WebEbenen->sevTabStripDienst->setCurrentIndex(0);
    f.sevTabStripOptionen->setCurrentIndex(1);
    f.Knopf(U("btnMapSpeichern"))->trigger();
    ASSERT_TRUE(QFile::exists(ordner.path() + U("/Karte.jpg")));
    EXPECT_EQ(bericht->toPlainText(), QString(d->txtResult).replace(U("\r\n"), U("\n")));
    EXPECT_TRUE(bericht->toPlainText().contains(U("---Comments in this file---")));
    EXPECT_TRUE(bericht->toPlainText().contains(U("New JPEG file is written!")));
    // Shown on the "Plotbox" page below the paper format, in the service tab strip's "Optionen".
    EXPECT_EQ(f.sevTabStripOptionen->currentWidget(), f.SeitePlotbox);
    EXPECT_TRUE(f.SeitePlotbox->isAncestorOf(bericht));
    EXPECT_TRUE(f.SeitePlotbox->isAncestorOf(combo));
    EXPECT_EQ(f.WebEbenen->sevTabStripDienst->currentIndex(), 3);
    EXPECT_TRUE(Peer(U("rdjpgcom"), {ordner.path() + U("/Karte.jpg")}).aus.startsWith("GEO-Information,"));

    MapPlotbox = false;
    tempArbeitsverzeichnis.clear();
}

}  // namespace
