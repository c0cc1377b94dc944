// The catalogue window: loading, closing with and without saving, the login edit, the
// format check, the layer panel, opening a text list, the manual request, and the map's
// "btnMapService" hand-over.
#include "common/datagrid.h"
#include "common/dialognamen.h"
#include "common/codepage.h"
#include "common/global.h"
#include "common/verwuerfeln.h"
#include "common/zitat.h"
#include "common/dienste/adresse.h"
#include "common/dienste/dienstliste.h"
#include "services/FormWebService.h"
#include "support/echte_fragen.h"
#include "support/rohnamen.h"
#include "services/webservice_liste.h"
#include "support/testhilfe.h"
#include "support/testserver.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QApplication>
#include <QToolBar>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString Daten = Testdaten("/services/katalog/");

struct Fenster
{
    Testordner dir;
    QString liste;
    std::unique_ptr<FormWebService> f;
    explicit Fenster(bool mitListe = true)
    {
        liste = dir.filePath(QStringLiteral("WebService.fil"));
        if (mitListe) {
            // The shipped columns without the shipped services.
            DataGrid g;
            EXPECT_TRUE(g.DateiLaden(Quellordner("/config/WebService.fil")));
            g.ZeilenLeeren();
            EXPECT_TRUE(g.DateiSpeichern(liste));
        }
        tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
        // A map of an earlier test that found no list leaves its word for the next window.
        WebServiceFensterTitel.clear();
        f = std::make_unique<FormWebService>(nullptr, liste);
        Dienst().einträge.clear();
        f->Form_Load();
    }
    DataGrid& g() { return *f->GridWebService; }
    int Zeile(const QString& name)
    {
        const int r = NeueDienstZeile(g(), true);
        g().SetzeZelle(r, QStringLiteral("Web-Service"), name);
        return r;
    }
};

struct ZugangOrt
{
    Testordner config, zugang;
    WfsSpeicherOrt alt = DienstZugangVorlage();
    ZugangOrt()
    {
        DienstZugangVorlage().configOrdner = config.path();
        DienstZugangVorlage().zugangsDatei = zugang.path() + QStringLiteral("/vorlage");
        DienstZugangVorlage().schlüsselbund = false;
    }
    ~ZugangOrt() { DienstZugangVorlage() = alt; }
};

}  // namespace

TEST(KatalogFenster, LadenUndSchließen)
{
    {
        Fenster ohne(false);
        EXPECT_EQ(ohne.f->windowTitle(), QStringLiteral("Bearbeitung"));
        EXPECT_TRUE(Dienst().einträge.empty());
    }
    Fenster w;
    EXPECT_EQ(w.f->windowTitle(), QStringLiteral("WMS-Bearbeitung Map-Service: ") + PfadText(w.liste));
    EXPECT_FALSE(w.f->FrameListDienst->isVisible());
    const QByteArray vorher = Bytes(w.liste);
    w.Zeile(QStringLiteral("Neu"));

    // No: closes, the list file stays as it was.
    Dienst().antworten = {Antwort::Nein};
    EXPECT_TRUE(w.f->WebServiceSchließen());
    EXPECT_EQ(Bytes(w.liste), vorher);

    // An unwritable list: the message, the window stays open, nothing is lost.
    FormWebService kaputt(nullptr, QStringLiteral("/proc/katavo-nicht/WebService.fil"));
    kaputt.Form_Load();
    NeueDienstZeile(*kaputt.GridWebService, true);
    Dienst().antworten = {Antwort::Ja};
    Dienst().einträge.clear();
    EXPECT_FALSE(kaputt.WebServiceSchließen());
    EXPECT_EQ(kaputt.result(), 0);
    ASSERT_FALSE(Dienst().einträge.empty());
    EXPECT_TRUE(Dienst().LetzterText().startsWith(QStringLiteral("Fehler: [")));
    EXPECT_EQ(kaputt.GridWebService->ZeilenAnzahl(), 1);

    // Yes: the list file holds the new row, with its id.
    Dienst().antworten = {Antwort::Ja};
    EXPECT_TRUE(w.f->WebServiceSchließen());
    DataGrid zurück;
    ASSERT_TRUE(zurück.DateiLaden(w.liste));
    ASSERT_EQ(zurück.ZeilenAnzahl(), 1);
    EXPECT_EQ(zurück.Zelle(1, QStringLiteral("Web-Service")), QStringLiteral("Neu"));
    EXPECT_EQ(zurück.Zelle(1, QStringLiteral("id")), QStringLiteral("1"));
}

// Return on the question of "Ende" saves: the real question box, the key where its focus is.
TEST(KatalogFenster, ReturnAufDerSpeicherfrageSpeichert)
{
    Fenster w;
    w.Zeile(QStringLiteral("Neu"));
    w.f->show();
    std::vector<EchteFragen::Box> boxen;
    {
        EchteFragen echt;
        w.f->Knopf(QStringLiteral("btnEnde"))->trigger();
        boxen = echt.boxen;
    }
    ASSERT_EQ(boxen.size(), 1u);
    EXPECT_EQ(boxen[0].titel, QStringLiteral("Web-Service"));
    EXPECT_EQ(boxen[0].text, QStringLiteral("Möchten Sie den Web-Service speichern?   "));
    EXPECT_EQ(boxen[0].standard, QStringLiteral("Ja"));
    EXPECT_EQ(boxen[0].geklickt, QStringLiteral("Ja"));
    EXPECT_EQ(w.f->result(), int(QDialog::Accepted));
    DataGrid zurück;
    ASSERT_TRUE(zurück.DateiLaden(w.liste));
    ASSERT_EQ(zurück.ZeilenAnzahl(), 1);
    EXPECT_EQ(zurück.Zelle(1, QStringLiteral("Web-Service")), QStringLiteral("Neu"));
}

// Every cell of the list, row by row.
QStringList Zellen(const DataGrid& g)
{
    QStringList z;
    for (int r = 1; r <= g.ZeilenAnzahl(); ++r) {
        QStringList zeile;
        for (int s = 1; s <= g.SpaltenAnzahl(); ++s)
            zeile << g.Zelle(r, s);
        z << zeile.join(QLatin1Char('|'));
    }
    return z;
}

// Return on each of the catalogue's questions takes the default button of the real box, and
// the command does what that answer means: reading a list over the presets, asking a service
// or all of them again (both overwrite the presets) and deleting a stored login keep the list
// and the login; appending a list and converting the scale hints go on.
TEST(KatalogFenster, ReturnAufDenFragenNimmtIhreVorgabe)
{
    ZugangOrt ort;
    struct Fall
    {
        const char* was;
        std::function<void(Fenster&, EchteFragen&)> befehl;
        QStringList fragen;     // the boxes' texts, in order
        QStringList gedrückt;   // what Return pressed on each: its default button
        std::function<void(Fenster&, const QStringList& vorher)> prüfen;
    };
    Testordner d;
    const QString dat = d.filePath(QStringLiteral("WebService.dat"));
    Anlegen(dat, "Web-Service;URL\r\nAus der Datei;http://127.0.0.1:9/datei\r\n");
    const auto knopf = [](const char* k) {
        return [k](Fenster& w, EchteFragen&) { w.f->Knopf(QString::fromUtf8(k))->trigger(); };
    };
    const auto mitDatei = [&dat](const char* k) {
        return [&dat, k](Fenster& w, EchteFragen& echt) {
            echt.Eingaben().texte = {dat};
            echt.Eingaben().filterIndizes = {1};
            w.f->Knopf(QString::fromUtf8(k))->trigger();
        };
    };
    const auto unverändert = [](Fenster& w, const QStringList& vorher) { EXPECT_EQ(Zellen(w.g()), vorher); };
    const QString key = ZugangKeyAusName(QStringLiteral("Erster"));
    const Fall fälle[] = {
        {"read a list over the presets", mitDatei("btnDbÖffnen"),
         {QStringLiteral("Datei \"") + PfadText(dat) + QStringLiteral("\" neu einlesen?\r\nAchtung: Alle Voreinstellungen werden überschrieben!   ")},
         {QStringLiteral("Nein")}, unverändert},
        {"append a list", mitDatei("btnDbAnfügen"),
         {QStringLiteral("Soll die Datei <") + PfadText(dat) + QStringLiteral("> an die vorhandenen WMS-Daten anhängt werden?   "),
          QStringLiteral("Es wurden 1 Datenzeilen angehängt!   ")},
         {QStringLiteral("Ja"), QStringLiteral("OK")},
         [](Fenster& w, const QStringList& vorher) {
             ASSERT_EQ(w.g().ZeilenAnzahl(), 2);
             EXPECT_EQ(Zellen(w.g()).first(), vorher.first());
             EXPECT_EQ(w.g().Zelle(2, QStringLiteral("Web-Service")), QStringLiteral("Aus der Datei"));
             EXPECT_EQ(w.g().Zelle(2, QStringLiteral("URL")), QStringLiteral("http://127.0.0.1:9/datei"));
         }},
        // "Ja" would ask the service (nobody listens there) and report that it failed
        {"ask one service again", knopf("btnDienstEinzeln"), {QStringLiteral("Möchten Sie \"Erster\" neu einlesen?   ")},
         {QStringLiteral("Nein")}, unverändert},
        {"ask all services again", knopf("btnDienstAlle"),
         {QStringLiteral("Möchten Sie alle Dienste neu anfragen?\r\nAchtung: Alle Voreinstellungen werden dann überschrieben!   ")},
         {QStringLiteral("Nein")}, unverändert},
        {"convert the scale hints",
         [](Fenster& w, EchteFragen&) {
             w.g().SetzeZelle(1, QStringLiteral("Maßstab"), QStringLiteral("ScaleHint: min=\"0.5\" max=\"100\""));
             w.f->Knopf(QStringLiteral("btnMaßstabUmrechnung"))->trigger();
         },
         {QStringLiteral("Sollen alle ScaleHint-Angaben in Maßstab 1:? umgerechnet werden?   ")}, {QStringLiteral("Ja")},
         [](Fenster& w, const QStringList&) {
             EXPECT_EQ(w.g().Zelle(1, QStringLiteral("Maßstab")), QStringLiteral("von 1:1400 bis 1:267300"));
         }},
        // the click on the ticked login cell takes the tick off and asks
        {"delete the stored login",
         [&key](Fenster& w, EchteFragen&) {
             const int spalte = w.g().SpaltenNummer(QStringLiteral("Zugang"));
             ASSERT_TRUE(DienstZugangSchreibenKey(key, WfsZugangDaten{QStringLiteral("anna"), QStringLiteral("x"),
                                                                      AdresseUrsprung(QStringLiteral("http://127.0.0.1:9/wms"))}));
             w.g().SetzeZelle(1, QStringLiteral("ZugangKey"), key);
             w.g().SetzeHäkchen(1, spalte, true);
             w.g().SetzeSpalteSichtbar(spalte, true);
             const QModelIndex zelle = w.g().model()->index(0, spalte - 1);
             w.g().scrollTo(zelle);
             QTest::mouseClick(w.g().viewport(), Qt::LeftButton, {}, w.g().visualRect(zelle).center());
         },
         {QStringLiteral("Soll der vorhandene Zugang gelöscht werden?   ")}, {QStringLiteral("Nein")},
         [&key](Fenster& w, const QStringList&) {
             EXPECT_TRUE(DienstZugangVorhanden(key));
             EXPECT_TRUE(w.g().Häkchen(1, w.g().SpaltenNummer(QStringLiteral("Zugang"))));
             EXPECT_EQ(w.g().Zelle(1, QStringLiteral("ZugangKey")), key);
         }},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.was);
        Fenster w;
        const int r = w.Zeile(QStringLiteral("Erster"));
        w.g().SetzeZelle(r, QStringLiteral("URL"), QStringLiteral("http://127.0.0.1:9/wms"));
        w.g().SetzeZelle(r, QStringLiteral("Layer"), QStringLiteral("l1~Eins"));
        w.g().SetzeAktuelleZeile(r);
        w.f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.f.get()));
        const QStringList vorher = Zellen(w.g());
        std::vector<EchteFragen::Box> boxen;
        {
            EchteFragen echt;
            f.befehl(w, echt);
            boxen = echt.boxen;
        }
        QStringList fragen, gedrückt;
        for (const EchteFragen::Box& b : boxen) {
            fragen << b.text;
            gedrückt << b.geklickt;
            EXPECT_EQ(b.geklickt, b.standard) << b.text.toStdString();
        }
        EXPECT_EQ(fragen, f.fragen);
        EXPECT_EQ(gedrückt, f.gedrückt);
        f.prüfen(w, vorher);
    }
}

// "Maßstab" converts every row it can and names the refused ones in one box: an unreadable
// hint in the middle of the list and a range turned round keep their text.
TEST(KatalogFenster, MaßstabUmrechnenNenntDieAbgelehntenZeilen)
{
    Fenster w;
    const char* hinweise[][2] = {{"Erster", "ScaleHint: min=\"0.5\" max=\"100\""},
                                 {"Kaputt", "ScaleHint: min=\"\" max=\"100\""},
                                 {"Dritter", "ScaleHint: min=\"0\" max=\"1000\""},
                                 {"Verdreht", "ScaleHint: min=\"100.0\" max=\"-1e308\""},
                                 {"Fünfter", "ScaleHint: min=\"100.0\" max=\"50000.0\""}};
    for (const auto& [name, hinweis] : hinweise)
        w.g().SetzeZelle(w.Zeile(QString::fromUtf8(name)), QStringLiteral("Maßstab"), QString::fromUtf8(hinweis));
    Dienst().einträge.clear();
    w.f->Coolbar2_ButtonClick(QStringLiteral("btnMaßstabUmrechnung"));
    QStringList spalte;
    for (int r = 1; r <= w.g().ZeilenAnzahl(); ++r)
        spalte << w.g().Zelle(r, QStringLiteral("Maßstab"));
    EXPECT_EQ(spalte, (QStringList{QStringLiteral("von 1:1400 bis 1:267300"), QStringLiteral("ScaleHint: min=\"\" max=\"100\""),
                                   QStringLiteral("von 1:1 bis 1:2672600"),
                                   QStringLiteral("ScaleHint: min=\"100.0\" max=\"-1e308\""),
                                   QStringLiteral("von 1:100.0 bis 1:50000.0")}));
    ASSERT_EQ(Dienst().einträge.size(), 2u);   // the question, then one box
    EXPECT_EQ(Dienst().einträge[1].text,
              QStringLiteral("Fehler: [Maßstab nicht umrechenbar (keine zwei Zahlen, oder der Bereich ist verdreht):\n"
                             "Zeile 2 \"Kaputt\": ScaleHint: min=\"\" max=\"100\"\n"
                             "Zeile 4 \"Verdreht\": ScaleHint: min=\"100.0\" max=\"-1e308\"]\n"
                             "Bitte tragen Sie dort den Bereich von Hand als 'von 1:... bis 1:...' ein!   "));
    // All rows readable: no box after the question.
    w.g().SetzeZelle(2, QStringLiteral("Maßstab"), QStringLiteral("frei"));
    w.g().SetzeZelle(4, QStringLiteral("Maßstab"), QStringLiteral("1000-50000"));
    Dienst().einträge.clear();
    w.f->Coolbar2_ButtonClick(QStringLiteral("btnMaßstabUmrechnung"));
    EXPECT_EQ(Dienst().einträge.size(), 1u);
}

TEST(KatalogFenster, FormatPrüfung)
{
    Fenster w;
    const int r = w.Zeile(QStringLiteral("A"));
    const int spalte = w.g().SpaltenNummer(QStringLiteral("Format"));
    for (const char* t : {"png", "jpeg", "PNG", "jpg", ""}) {
        QString text = QString::fromUtf8(t);
        int aktion = 0;
        Dienst().einträge.clear();
        w.f->GridWebService_ValidateEdit(r, spalte, &text, &aktion);
        const bool gut = text == QLatin1String("png") || text == QLatin1String("jpeg");
        EXPECT_EQ(aktion, gut ? 0 : 1) << t;
        EXPECT_EQ(Dienst().einträge.empty(), gut) << t;
    }
    QString text = QStringLiteral("x");
    int aktion = 0;
    w.f->GridWebService_ValidateEdit(r, w.g().SpaltenNummer(QStringLiteral("URL")), &text, &aktion);
    EXPECT_EQ(aktion, 0);
}

TEST(KatalogFenster, ZugangBearbeiten)
{
    ZugangOrt ort;
    Fenster w;
    const int r = w.Zeile(QStringLiteral("Geo Dienst: Süd"));
    const int z = w.g().SpaltenNummer(QStringLiteral("Zugang"));
    const QString key = QStringLiteral("GeoDienstSüd.key");

    // A cancelled input box takes the new tick back and stores nothing.
    w.g().SetzeHäkchen(r, z, true);
    Dienst().eingabeAbbrüche = {false, true};
    Dienst().texte = {QStringLiteral("anna"), QString()};
    w.f->GridWebService_CellClick(r, z, 1, 0);
    EXPECT_FALSE(w.g().Häkchen(r, z));
    EXPECT_EQ(w.g().Zelle(r, QStringLiteral("ZugangKey")), QString());
    EXPECT_FALSE(DienstZugangVorhanden(key));

    // Both answers: the login is stored under the key, the password box was masked.
    w.g().SetzeHäkchen(r, z, true);
    Dienst().texte = {QStringLiteral("anna"), QStringLiteral("s3cret")};
    Dienst().einträge.clear();
    w.f->GridWebService_CellClick(r, z, 1, 0);
    EXPECT_TRUE(w.g().Häkchen(r, z));
    EXPECT_EQ(w.g().Zelle(r, QStringLiteral("ZugangKey")), key);
    ASSERT_EQ(Dienst().einträge.size(), 2u);
    EXPECT_EQ(Dienst().einträge[1].art, QStringLiteral("Passwort"));
    WfsZugangDaten d;
    ASSERT_TRUE(DienstZugangLesenKey(key, &d));
    EXPECT_EQ(d, (WfsZugangDaten{QStringLiteral("anna"), QStringLiteral("s3cret")}));
    // Nothing secret in the list or the folder of the list.
    Dienst().antworten = {Antwort::Ja};
    ASSERT_TRUE(w.f->WebServiceSchließen());
    EXPECT_FALSE(Bytes(w.liste).contains("s3cret"));

    // Clearing the tick: No brings it back, Yes removes the login.
    FormWebService v(nullptr, w.liste);
    v.Form_Load();
    DataGrid& g = *v.GridWebService;
    ASSERT_EQ(g.ZeilenAnzahl(), 1);
    ASSERT_EQ(g.Zelle(1, QStringLiteral("ZugangKey")), key);
    g.SetzeHäkchen(1, z, false);
    Dienst().antworten = {Antwort::Nein};
    v.GridWebService_CellClick(1, z, 1, 0);
    EXPECT_TRUE(g.Häkchen(1, z));
    g.SetzeHäkchen(1, z, false);
    Dienst().antworten = {Antwort::Ja};
    v.GridWebService_CellClick(1, z, 1, 0);
    EXPECT_FALSE(g.Häkchen(1, z));
    EXPECT_EQ(g.Zelle(1, QStringLiteral("ZugangKey")), QString());
    EXPECT_FALSE(DienstZugangVorhanden(key));

    // A service without a stored login: clearing asks nothing.
    const int ohne = NeueDienstZeile(g, true);
    Dienst().einträge.clear();
    v.GridWebService_CellClick(ohne, z, 1, 0);
    EXPECT_TRUE(Dienst().einträge.empty());
}

TEST(KatalogFenster, LayerPanelSpeichertDieListe)
{
    Fenster w;
    const int r = w.Zeile(QStringLiteral("Karte"));
    w.g().SetzeZelle(r, QStringLiteral("Layer"), QStringLiteral("a~Alpha}{b~Beta}{c~Gamma"));
    w.g().SetzeZelle(r, QStringLiteral("LayerAuswahl"), QStringLiteral("true,false,true"));
    w.g().SetzeAktuelleZeile(r);
    QAction* knopf = w.f->Knopf(QStringLiteral("btnLayerAnzeigen"));
    knopf->setChecked(true);
    w.f->Coolbar2_ButtonClick(QStringLiteral("btnLayerAnzeigen"));
    ASSERT_EQ(w.f->ListDienst->count(), 3);
    EXPECT_TRUE(w.f->ListDienst->item(0)->isSelected());
    EXPECT_FALSE(w.f->ListDienst->item(1)->isSelected());
    EXPECT_EQ(w.f->LabelPlotmanCNF->text(), QStringLiteral("<Karte>"));
    w.f->cmdkListDienstAuswahl_Click(2);
    w.f->cmdListDienstÜbernehmen_Click();
    EXPECT_FALSE(knopf->isChecked());
    DataGrid zurück;
    ASSERT_TRUE(zurück.DateiLaden(w.liste));
    EXPECT_EQ(zurück.Zelle(r, QStringLiteral("LayerAuswahl")), QStringLiteral("false,true,false"));
}

// Layer titles of a service's answer that no list would show as themselves: the panel's
// list draws each through the escape, one line high as a plain title; the layer the user
// clicks there is the very one saved, the titles kept as they are.
TEST(KatalogFenster, LayerPanelZeigtTitelEscaptUndSpeichertDenGeklickten)
{
    Fenster w;
    const auto& fälle = FeindlicheNamen();
    QStringList layer;
    for (size_t i = 0; i < fälle.size(); ++i)
        layer << QStringLiteral("l%1~").arg(i) + fälle[i].roh;
    layer << QStringLiteral("p~Plan");
    const int r = w.Zeile(QStringLiteral("Karte"));
    w.g().SetzeZelle(r, QStringLiteral("Layer"), layer.join(QStringLiteral("}{")));
    w.g().SetzeZelle(r, QStringLiteral("LayerAuswahl"), QStringLiteral("false,false,false,false,false"));
    w.g().SetzeAktuelleZeile(r);
    w.f->show();
    w.f->Knopf(QStringLiteral("btnLayerAnzeigen"))->setChecked(true);
    w.f->Coolbar2_ButtonClick(QStringLiteral("btnLayerAnzeigen"));
    QListWidget* liste = w.f->ListDienst;
    ASSERT_EQ(liste->count(), 5);
    const auto* delegat = dynamic_cast<const NamenDelegat*>(liste->itemDelegate());
    ASSERT_NE(delegat, nullptr);
    const int höhe = liste->sizeHintForIndex(liste->model()->index(4, 0)).height();
    for (int i = 0; i < 4; ++i) {
        const QModelIndex eintrag = liste->model()->index(i, 0);
        EXPECT_EQ(delegat->Gezeigt(eintrag), fälle[size_t(i)].gezeigt);
        EXPECT_EQ(liste->sizeHintForIndex(eintrag).height(), höhe) << qPrintable(fälle[size_t(i)].gezeigt);
    }
    const QModelIndex foto = liste->model()->index(2, 0);
    liste->scrollTo(foto);
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(foto).center());
    w.f->cmdListDienstÜbernehmen_Click();
    DataGrid zurück;
    ASSERT_TRUE(zurück.DateiLaden(w.liste));
    EXPECT_EQ(zurück.Zelle(r, QStringLiteral("LayerAuswahl")), QStringLiteral("false,false,true,false,false"));
    EXPECT_EQ(zurück.Zelle(r, QStringLiteral("Layer")), layer.join(QStringLiteral("}{")));
}

TEST(KatalogFenster, TextlisteÖffnenUndAnfügen)
{
    Fenster w;
    w.Zeile(QStringLiteral("alt"));
    Dienst().texte = {Daten + QStringLiteral("kopf_reihenfolge.dat")};
    Dienst().filterIndizes = {1};
    Dienst().antworten = {Antwort::Ja};
    w.f->WebServiceDateiÖffnen();
    ASSERT_EQ(w.g().ZeilenAnzahl(), 2);
    EXPECT_EQ(w.g().Zelle(1, QStringLiteral("Web-Service")), QStringLiteral("Topo Bund"));
    EXPECT_EQ(w.g().Zelle(2, QStringLiteral("id")), QStringLiteral("2"));

    Dienst().texte = {Daten + QStringLiteral("url_web_service.dat")};
    Dienst().antworten = {Antwort::Ja};
    Dienst().einträge.clear();
    w.f->WebServiceDateiAnfügen();
    EXPECT_EQ(w.g().ZeilenAnzahl(), 4);
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Es wurden 2 Datenzeilen angehängt!   "));

    // A value holding ";" gives a line longer than its header: it is taken and reported.
    Dienst().texte = {Daten + QStringLiteral("semikolon.dat")};
    Dienst().antworten = {Antwort::Ja};
    Dienst().einträge.clear();
    w.f->WebServiceDateiAnfügen();
    const auto& e = Dienst().einträge;
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(e[e.size() - 2].text, QStringLiteral("Es wurden 2 Datenzeilen angehängt!   "));
    EXPECT_TRUE(e.back().text.startsWith(QStringLiteral("2 Zeile(n) mit abweichender Feldzahl")));
    const int nachSemikolon = w.g().ZeilenAnzahl();

    // A missing file changes nothing.
    Dienst().texte = {Daten + QStringLiteral("fehlt.dat")};
    Dienst().einträge.clear();
    w.f->WebServiceDateiÖffnen();
    EXPECT_EQ(w.g().ZeilenAnzahl(), nachSemikolon);
    EXPECT_TRUE(Dienst().LetzterText().endsWith(QStringLiteral("nicht gefunden! Abbruch!   ")));
}

// A list under a name that holds the escape's "&", a backslash, a terminal's controls and a
// right-to-left override: the questions and refusals of opening and appending it, and the
// window's title on a service list in such a folder, name it escaped, so that it reads as no
// other name.
TEST(KatalogFenster, FragenHinweiseUndTitelNennenDieDateiEscapt)
{
    const QString name = QString::fromUtf16(u"a&b\\c\x1b]0;t\x07\x202e" u"d");
    const QString gezeigt = QStringLiteral("a&amp;b\\\\c&#x1B;]0;t&#x7;&#x202E;d");
    Testordner d;
    const QString ordner = d.filePath(name);
    ASSERT_TRUE(QDir().mkpath(ordner));
    const QString dat = ordner + QStringLiteral("/WebService.dat");
    Anlegen(dat, "Web-Service;URL\r\nAus der Datei;http://127.0.0.1:9/datei\r\n");
    const QString fehlt = ordner + QStringLiteral("/fehlt.dat");
    const QString vorn = PfadText(d.path()) + QLatin1Char('/') + gezeigt;
    Fenster w;
    const struct
    {
        const char* was;
        QString datei;
        void (FormWebService::*befehl)();
        QString text;
    } fälle[] = {
        {"read a list", dat, &FormWebService::WebServiceDateiÖffnen,
         QStringLiteral("Datei \"") + vorn + QStringLiteral("/WebService.dat\" neu einlesen?\r\n")},
        {"append a list", dat, &FormWebService::WebServiceDateiAnfügen,
         QStringLiteral("Soll die Datei <") + vorn + QStringLiteral("/WebService.dat> an die vorhandenen")},
        {"read a missing list", fehlt, &FormWebService::WebServiceDateiÖffnen,
         QStringLiteral("Web-Service \"") + vorn + QStringLiteral("/fehlt.dat\" nicht gefunden! Abbruch!   ")},
        {"append a missing list", fehlt, &FormWebService::WebServiceDateiAnfügen,
         QStringLiteral("Web-Service \"") + vorn + QStringLiteral("/fehlt.dat\" nicht gefunden! Abbruch!   ")},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.was);
        Dienst().einträge.clear();
        Dienst().texte = {f.datei};
        Dienst().filterIndizes = {1};
        Dienst().antworten = {Antwort::Nein};
        (w.f.get()->*f.befehl)();
        QStringList texte;
        for (const auto& e : Dienst().einträge)
            texte << e.text;
        EXPECT_TRUE(!texte.isEmpty() && texte.back().startsWith(f.text)) << texte.join("|").toStdString();
    }

    const QString liste = ordner + QStringLiteral("/WebService.fil");
    ASSERT_TRUE(QFile::copy(w.liste, liste));
    FormWebService titel(nullptr, liste);
    titel.Form_Load();
    EXPECT_EQ(titel.windowTitle(), QStringLiteral("WMS-Bearbeitung Map-Service: ") + vorn + QStringLiteral("/WebService.fil"));
}

// An imported list brings services, never logins: its rows could name any file of the config
// folder (the settings file) or another service's login as their key.
TEST(KatalogFenster, ImportierteZeilenOhneZugang)
{
    ZugangOrt o;
    Anlegen(o.config.filePath(QStringLiteral("Katavo.dat")), "StartMapWebService =BB-ALKIS\r\n");
    Fenster w;
    const QString dat = w.dir.filePath(QStringLiteral("fremd.dat"));
    Anlegen(dat, "id;Web-Service;URL;Zugang;ZugangKey\r\n1;Fremd;https://fremd.example.net/wms;True;Katavo.dat\r\n"
                 "2;Zweit;https://fremd.example.net/b;-1;Eigen.key\r\n");
    DataGrid fil;
    ASSERT_TRUE(fil.DateiLaden(w.liste));
    NeueDienstZeile(fil, true);
    fil.SetzeZelle(1, QStringLiteral("Web-Service"), QStringLiteral("Fil"));
    fil.SetzeHäkchen(1, fil.SpaltenNummer(QStringLiteral("Zugang")), true);
    fil.SetzeZelle(1, QStringLiteral("ZugangKey"), QStringLiteral("Katavo.dat"));
    const QString filDatei = w.dir.filePath(QStringLiteral("fremd.fil"));
    ASSERT_TRUE(fil.DateiSpeichern(filDatei));

    auto ohneZugang = [&](int zeilen) {
        ASSERT_EQ(w.g().ZeilenAnzahl(), zeilen);
        for (int r = 1; r <= zeilen; ++r) {
            EXPECT_FALSE(w.g().Häkchen(r, w.g().SpaltenNummer(QStringLiteral("Zugang")))) << r;
            EXPECT_EQ(w.g().Zelle(r, QStringLiteral("ZugangKey")), QString()) << r;
        }
    };
    Dienst().texte = {dat};
    Dienst().filterIndizes = {1};
    Dienst().antworten = {Antwort::Ja};
    w.f->WebServiceDateiÖffnen();
    ohneZugang(2);
    Dienst().texte = {dat};
    Dienst().antworten = {Antwort::Ja};
    w.f->WebServiceDateiAnfügen();
    ohneZugang(4);
    Dienst().texte = {filDatei};
    Dienst().filterIndizes = {2};
    Dienst().antworten = {Antwort::Ja};
    w.f->WebServiceDateiÖffnen();
    ohneZugang(1);
    EXPECT_EQ(Bytes(o.config.filePath(QStringLiteral("Katavo.dat"))), QByteArray("StartMapWebService =BB-ALKIS\r\n"));
}

TEST(KatalogFenster, ManuelleAnfrage)
{
    TestServer server([](const TestAnfrage& a, TestVerbindung& v) {
        if (a.Pfad() == "/wms")
            v.Antwort(200, "<ServiceExceptionReport/>", "text/xml");
        else
            v.Antwort(500, "", "text/plain");
    });
    Fenster w;
    QString gezeigt;
    w.f->AntwortAnzeigen = [&](const QString& datei) { gezeigt = datei; };
    const int r = w.Zeile(QStringLiteral("Manuell"));
    w.g().SetzeZelle(r, QStringLiteral("URL"), QString::fromStdString(server.Basis()) + QStringLiteral("/wms"));
    w.g().SetzeZelle(r, QStringLiteral("GetCapabilities"), QStringLiteral("?x=1"));
    w.g().SetzeAktuelleZeile(r);
    w.f->mnuPopUp_Click(9);
    EXPECT_EQ(gezeigt, w.dir.filePath(QStringLiteral("WebServiceAnfrage_") + EigenerProzess() + QStringLiteral(".dat")));
    EXPECT_EQ(Bytes(gezeigt), QByteArray("<ServiceExceptionReport/>\r\n"));
    EXPECT_EQ(server.Anfragen().back().pfad, "/wms?x=1");

    gezeigt.clear();
    w.g().SetzeZelle(r, QStringLiteral("URL"), QString::fromStdString(server.Basis()) + QStringLiteral("/weg"));
    Dienst().einträge.clear();
    w.f->mnuPopUp_Click(9);
    EXPECT_TRUE(gezeigt.isEmpty());
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Anfrage fehlgeschlagen!   "));

    // "Position" from the menu, and a new row from the menu has its id.
    const int neu = w.g().ZeilenAnzahl() + 1;
    w.f->mnuPopUp_Click(7);
    EXPECT_EQ(w.g().Zelle(neu, QStringLiteral("id")), QString::number(neu));
    Dienst().texte = {QStringLiteral("1")};
    w.f->mnuPopUp_Click(11);
    EXPECT_EQ(w.g().Zelle(1, QStringLiteral("id")), QStringLiteral("1"));
    EXPECT_EQ(w.g().Zelle(1, QStringLiteral("GetCapabilities")), NeueZeileGetCapabilities);
    EXPECT_EQ(w.g().AktuelleZeile(), 1);
}

// The manual request asks URL and request text as they stand and sends the stored login of
// a ticked row; a ticked row without a stored login is asked without one.
TEST(KatalogFenster, ManuelleAnfrageMitZugang)
{
    ZugangOrt ort;
    TestServer server([](const TestAnfrage&, TestVerbindung& v) { v.Antwort(200, "<WMT_MS_Capabilities/>", "text/xml"); });
    Fenster w;
    w.f->AntwortAnzeigen = [](const QString&) {};
    const int r = w.Zeile(QStringLiteral("Mit Login"));
    w.g().SetzeZelle(r, QStringLiteral("URL"), QString::fromStdString(server.Basis()) + QStringLiteral("/wms"));
    w.g().SetzeZelle(r, QStringLiteral("GetCapabilities"), QString());
    w.g().SetzeHäkchen(r, w.g().SpaltenNummer(QStringLiteral("Zugang")), true);
    w.g().SetzeAktuelleZeile(r);

    w.f->mnuPopUp_Click(9);
    ASSERT_EQ(server.Anfragen().size(), 1u);
    EXPECT_EQ(server.Anfragen().back().pfad, "/wms");
    EXPECT_EQ(server.Anfragen().back().Kopf("authorization"), "");

    const QString key = ZugangKeyAusName(QStringLiteral("Mit Login"));
    // Stored by the login edit: bound to the row's host.
    ASSERT_TRUE(DienstZugangSchreibenKey(key, WfsZugangDaten{QStringLiteral("otto"), QStringLiteral("p;w|1"),
                                                             AdresseUrsprung(w.g().Zelle(r, QStringLiteral("URL")))}));
    w.g().SetzeZelle(r, QStringLiteral("ZugangKey"), key);
    w.f->mnuPopUp_Click(9);
    ASSERT_EQ(server.Anfragen().size(), 2u);
    EXPECT_EQ(server.Anfragen().back().Kopf("authorization"), TestBasicKopf("otto:p;w|1"));
}

// Escape or Enter reaching the window neither closes it (which would drop the unsaved list
// without the save question) nor presses a panel button ("speichern" writes the list file).
TEST(KatalogFenster, EscapeUndEnterSchließenNicht)
{
    Fenster w;
    const int r = w.Zeile(QStringLiteral("ungespeichert"));
    w.f->show();
    w.f->Coolbar2_ButtonClick(QStringLiteral("btnLayerAnzeigen"));
    const QDateTime vorher = QFileInfo(w.liste).lastModified();
    for (int taste : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        QKeyEvent e(QEvent::KeyPress, taste, Qt::NoModifier);
        QApplication::sendEvent(w.f.get(), &e);
        QKeyEvent g(QEvent::KeyPress, taste, Qt::NoModifier);
        QApplication::sendEvent(w.f->GridWebService, &g);
    }
    EXPECT_TRUE(w.f->isVisible());
    EXPECT_EQ(w.f->result(), 0);
    EXPECT_EQ(w.g().Zelle(r, QStringLiteral("Web-Service")), QStringLiteral("ungespeichert"));
    EXPECT_EQ(QFileInfo(w.liste).lastModified(), vorher);
    w.f->hide();
}

TEST(KatalogFenster, KarteLädtNachDemSchließenNeu)
{
    Testordner dir;
    const QString liste = dir.filePath(QStringLiteral("WebService.fil"));
    ASSERT_TRUE(QFile::copy(Quellordner("/config/WebService.fil"), liste));
    ASSERT_TRUE(DienstListeLaden(liste));
    const int vorher = DienstAnzahl();
    QString gezeigt;
    const auto alt = WebServiceFensterAufruf;
    WebServiceFensterAufruf = [&](QWidget*, const QString& datei) {
        gezeigt = datei;
        DataGrid g;
        ASSERT_TRUE(WebServiceListeLaden(g, datei));
        NeueDienstZeile(g, true);
        QString fehler;
        ASSERT_TRUE(WebServiceListeSpeichern(g, datei, &fehler));
    };
    EXPECT_TRUE(WebServiceKatalogÖffnen(nullptr));
    WebServiceFensterAufruf = alt;
    EXPECT_EQ(gezeigt, liste);
    EXPECT_EQ(DienstAnzahl(), vorher + 1);
}

// An old key file of a service, as the earlier program wrote it ("user|password|" scrambled
// under the services' key), is taken over once: the row request then carries its login.
TEST(KatalogFenster, AlteKeyDateiWirdÜbernommen)
{
    ZugangOrt ort;
    const QString key = QStringLiteral("AlterDienst.key");
    {
        QFile alt(ort.config.path() + QLatin1Char('/') + key);
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write(BytesVerwürfeln(NachAnsi(QStringLiteral("anna|geh|eim|")), NachAnsi(DienstSchlüssel())) + "\r\n");
    }
    WfsZugangDaten d;
    ASSERT_TRUE(DienstZugangLesenKey(key, &d));
    EXPECT_EQ(d, (WfsZugangDaten{QStringLiteral("anna"), QStringLiteral("geh|eim")}));
    EXPECT_FALSE(QFile::exists(ort.config.path() + QLatin1Char('/') + key));
    EXPECT_TRUE(DienstZugangVorhanden(key));
}

// "alle Dienste neu anfragen": every row in turn, then the scale conversion; an answer
// without capabilities keeps the row's legend address.
TEST(KatalogFenster, AlleDiensteAnfragen)
{
    TestServer server([](const TestAnfrage& a, TestVerbindung& v) {
        if (a.Pfad() == "/gut")
            v.Antwort(200, Bytes(Daten + QStringLiteral("caps111.xml")).toStdString(), "text/xml");
        else
            v.Antwort(200, Bytes(Daten + QStringLiteral("ausnahme.xml")).toStdString(), "text/xml");
    });
    Fenster w;
    const int gut = w.Zeile(QStringLiteral("Gut"));
    const int aus = w.Zeile(QStringLiteral("Ausnahme"));
    w.g().SetzeZelle(gut, QStringLiteral("URL"), QString::fromStdString(server.Basis()) + QStringLiteral("/gut"));
    w.g().SetzeZelle(aus, QStringLiteral("URL"), QString::fromStdString(server.Basis()) + QStringLiteral("/aus"));
    w.g().SetzeZelle(aus, QStringLiteral("URL-Legende"), QStringLiteral("http://alt/legende"));
    w.g().SetzeZelle(aus, QStringLiteral("Layer"), QStringLiteral("x~X"));
    Dienst().antworten = {Antwort::Ja};
    w.f->Coolbar2_ButtonClick(QStringLiteral("btnDienstAlle"));
    EXPECT_EQ(w.g().Zelle(gut, QStringLiteral("Anfrage")), QStringLiteral("erfolgt"));
    EXPECT_EQ(w.g().Zelle(gut, QStringLiteral("LayerAuswahl")), QStringLiteral("true,true,true"));
    EXPECT_EQ(w.g().Zelle(gut, QStringLiteral("Maßstab")), QStringLiteral("von 1:1400 bis 1:267300"));
    EXPECT_EQ(w.g().Zelle(aus, QStringLiteral("Anfrage")), QStringLiteral("ERROR"));
    EXPECT_EQ(w.g().Zelle(aus, QStringLiteral("Layer")), QString());
    EXPECT_EQ(w.g().Zelle(aus, QStringLiteral("URL-Legende")), QStringLiteral("http://alt/legende"));

    // The single request of the current row empties it.
    w.g().SetzeAktuelleZeile(aus);
    Dienst().antworten = {Antwort::Ja};
    w.f->Coolbar2_ButtonClick(QStringLiteral("btnDienstEinzeln"));
    EXPECT_EQ(w.g().Zelle(aus, QStringLiteral("URL-Legende")), QString());

    // "Nein" asks nothing of any service.
    const auto vorher = server.Anfragen().size();
    Dienst().antworten = {Antwort::Nein};
    w.f->Coolbar2_ButtonClick(QStringLiteral("btnDienstAlle"));
    EXPECT_EQ(server.Anfragen().size(), vorher);
}

// "alle Dienste neu anfragen" clicked in the toolbar, with services that want a login: the
// rows keep "ohne" or "alte Anfrage" as any service out of reach, and one closing message
// names the row without a login and the row whose login was refused, and says how to give
// one; the public service and the one with its right login are read.
TEST(KatalogFenster, AlleDiensteNennenDieAnmeldungen)
{
    ZugangOrt ort;
    const std::string richtig = TestBasicKopf("otto:geheim");
    TestServer server([&](const TestAnfrage& a, TestVerbindung& v) {
        const bool geschützt = a.Pfad() != "/frei";
        if (geschützt && a.Kopf("authorization") != richtig) {
            v.Antwort(401, "<html><h1>401 Unauthorized</h1></html>", "text/html",
                      "WWW-Authenticate: Basic realm=\"wms\"\r\n");
            return;
        }
        v.Antwort(200, Bytes(Daten + QStringLiteral("caps111.xml")).toStdString(), "text/xml");
    });
    Fenster w;
    const QString basis = QString::fromStdString(server.Basis());
    struct Zeile
    {
        const char* name;
        const char* pfad;
        const char* login;   // stored login "user|password", nullptr: Zugang not ticked
        const char* alteLayer;
        const char* anfrage;   // the status after the run
    };
    const Zeile zeilen[] = {
        {"Frei", "/frei", nullptr, "", "erfolgt"},
        {"Ohne Login", "/a", nullptr, "", "ohne"},
        {"Falscher Login", "/b", "otto|falsch", "x~X", "alte Anfrage"},
        {"Mit Login", "/c", "otto|geheim", "", "erfolgt"},
    };
    for (const Zeile& z : zeilen) {
        const int r = w.Zeile(QString::fromUtf8(z.name));
        w.g().SetzeZelle(r, QStringLiteral("URL"), basis + QString::fromUtf8(z.pfad));
        w.g().SetzeZelle(r, QStringLiteral("Layer"), QString::fromUtf8(z.alteLayer));
        if (z.login) {
            const QString key = ZugangKeyAusName(QString::fromUtf8(z.name));
            const QStringList l = QString::fromUtf8(z.login).split('|');
            ASSERT_TRUE(DienstZugangSchreibenKey(key, WfsZugangDaten{l[0], l[1], AdresseUrsprung(basis + "/")}));
            w.g().SetzeHäkchen(r, w.g().SpaltenNummer(QStringLiteral("Zugang")), true);
            w.g().SetzeZelle(r, QStringLiteral("ZugangKey"), key);
        }
    }
    w.f->show();
    QWidget* knopf = w.f->Coolbar2->widgetForAction(w.f->Knopf(QStringLiteral("btnDienstAlle")));
    ASSERT_NE(knopf, nullptr);
    Dienst().einträge.clear();
    Dienst().antworten = {Antwort::Ja};
    QTest::mouseClick(knopf, Qt::LeftButton);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(w.g().Zelle(r, QStringLiteral("Anfrage")), QString::fromUtf8(zeilen[r - 1].anfrage)) << r;
    ASSERT_EQ(Dienst().einträge.size(), 2u);   // the question, then the closing message
    EXPECT_EQ(Dienst().einträge[1].titel, QStringLiteral("Web-Service"));
    EXPECT_EQ(Dienst().einträge[1].text,
              QStringLiteral("Folgende Dienste verlangen eine Anmeldung und wurden nicht neu eingelesen:   \n"
                             "Zeile 2 \"Ohne Login\": ohne Anmeldung\n"
                             "Zeile 3 \"Falscher Login\": Anmeldung abgelehnt\n"
                             "Bitte setzen Sie in der Spalte \"Zugang\" das Häkchen und geben Sie User-Name und "
                             "Passwort des Dienstes ein (ein abgelehnter Zugang wird so neu eingegeben)!   "));

    // The single request of that row says it as well.
    w.g().SetzeAktuelleZeile(2);
    Dienst().einträge.clear();
    Dienst().antworten = {Antwort::Ja};
    QTest::mouseClick(w.f->Coolbar2->widgetForAction(w.f->Knopf(QStringLiteral("btnDienstEinzeln"))), Qt::LeftButton);
    ASSERT_EQ(Dienst().einträge.size(), 2u);
    EXPECT_TRUE(Dienst().einträge[1].text.contains(QStringLiteral("\nZeile 2 \"Ohne Login\": ohne Anmeldung\nBitte")))
        << Dienst().einträge[1].text.toStdString();

    // All services read: no message after the question.
    w.g().SetzeZelle(2, QStringLiteral("URL"), basis + QStringLiteral("/frei"));
    w.g().SetzeZelle(3, QStringLiteral("URL"), basis + QStringLiteral("/frei"));
    Dienst().einträge.clear();
    Dienst().antworten = {Antwort::Ja};
    QTest::mouseClick(knopf, Qt::LeftButton);
    EXPECT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_EQ(w.g().Zelle(2, QStringLiteral("Anfrage")), QStringLiteral("erfolgt"));
}

// The toolbar's actions reach their commands by key; "Ende" stands last.
TEST(KatalogFenster, WerkzeugleisteVerdrahtet)
{
    Fenster w;
    w.f->show();
    w.f->Knopf(QStringLiteral("btnDienstneuanlegen"))->trigger();
    ASSERT_EQ(w.g().ZeilenAnzahl(), 1);
    EXPECT_EQ(w.g().Zelle(1, QStringLiteral("id")), QString());   // the toolbar's new row has no id yet
    w.g().SetzeZelle(1, QStringLiteral("vKontrast"), QString());
    w.f->Knopf(QStringLiteral("btnAnsicht"))->trigger();
    EXPECT_EQ(w.g().Zelle(1, QStringLiteral("vKontrast")), QStringLiteral("0"));
    EXPECT_EQ(w.f->Coolbar2->actions().last()->objectName(), QStringLiteral("btnEnde"));
    w.f->Knopf(QStringLiteral("btnLayerAnzeigen"))->trigger();
    EXPECT_TRUE(w.f->FrameListDienst->isVisible());
    w.f->Knopf(QStringLiteral("btnLayerAnzeigen"))->trigger();
    EXPECT_FALSE(w.f->FrameListDienst->isVisible());
    Dienst().antworten = {Antwort::Nein};
    w.f->Knopf(QStringLiteral("btnEnde"))->trigger();
    EXPECT_EQ(w.f->result(), int(QDialog::Accepted));
}
