// The texts of the layer control window and its request run: switch cells, the scale
// display form, the time-out box, layer lists, style lists, GetMap addresses, layer file
// names, the request log and the source notice.
#include "services/layer_texte.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

TEST(EbenenTexte, SchalterUndMassstabUndZeitlimit)
{
    for (const auto& [t, w] : std::vector<std::pair<QString, bool>>{{"True", true}, {"TRUE", true}, {"true", true},
                                                                    {"False", false}, {"", false}, {" ", false},
                                                                    {"0", false}, {"1", true}, {"-1", true},
                                                                    {"2.5", true}, {"abc", false}})
        EXPECT_EQ(SchalterWahr(t), w) << t.toStdString();

    for (const auto& [t, w] : std::vector<std::pair<QString, QString>>{
             {"von 1:2500 bis 1:50000", "2500"},
             {"von 1:1 bis 1:5000", "frei"},
             {"", "frei"},
             {"frei", "frei"},
             {"2500-50000", "frei"},
             {U("<ScaleHint min=\"0.5\" max=\"12\"/>"), "!"},
             {U("<ScaleHint min=\"0\" max=\"12\"/>"), "frei"}})
        EXPECT_EQ(MaßstabAnzeige(t), w) << t.toStdString();

    for (const auto& [t, w] : std::vector<std::pair<QString, QString>>{{"12.7", "13"}, {"-5", "5"}, {"abc", "0"},
                                                                       {"08", "8"}, {"5 sec", "5"}, {"2.5", "2"},
                                                                       {"3.5", "4"}, {"", "0"}, {"-10", "10"}})
        EXPECT_EQ(ZeitlimitNormalisieren(t), w) << t.toStdString();
}

TEST(EbenenTexte, LayerlisteKlickUndStil)
{
    // Three flags, five entries: three rows; an entry without "~" is a name without title.
    auto e = LayerEinträge("a~Alpha}{b}{c~Gamma}{d~D}{e~E", "true,True,false");
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].wms, "a");
    EXPECT_EQ(e[0].titel, "Alpha");
    EXPECT_TRUE(e[0].an);
    EXPECT_EQ(e[1].wms, "b");
    EXPECT_EQ(e[1].titel, "");
    EXPECT_FALSE(e[1].an);   // only "true" chooses
    EXPECT_EQ(e[2].id, 3);
    // Four flags, three entries: a fourth row without name and title.
    e = LayerEinträge("a~A}{b~B}{c~C", "false,false,false,true");
    ASSERT_EQ(e.size(), 4u);
    EXPECT_TRUE(e[3].wms.isEmpty() && e[3].an);
    EXPECT_TRUE(LayerEinträge("a~A", "").empty());

    EXPECT_EQ(LayerAuswahlText(LayerKlick({true, false, true}, 2)), "true,true,true");
    EXPECT_EQ(LayerAuswahlText(LayerKlick({true, false, true}, 1)), "false,false,true");
    // Unticking the last chosen layer keeps the clicked one chosen, in display and text alike.
    EXPECT_EQ(LayerAuswahlText(LayerKlick({false, false, true}, 3)), "false,false,true");

    EXPECT_EQ(StilListe("Luftbild grau", "true,false,true"), "grau,grau");
    EXPECT_EQ(StilListe("Luftbild", "TRUE,false"), "Luftbild");
    EXPECT_EQ(StilListe("Luftbild grau", "false"), "");
}

TEST(EbenenTexte, GetMapAdresse)
{
    GetMapDaten d;
    d.url = "http://h/wms";
    d.getCapabilities = "?REQUEST=GetCapabilities&NODEID=AbC&SERVICE=WMS";
    d.epsg = "25833";
    d.bbox = "100.5,200,300,400";
    d.breite = "750";
    d.höhe = "500";
    d.layer = "a,b";
    d.format = "png";
    d.transparent = true;
    EXPECT_EQ(GetMapUrl(d), "http://h/wms?nodeid=abc&SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&SRS=EPSG:25833"
                            "&BBOX=100.5,200,300,400&WIDTH=750&HEIGHT=500&LAYERS=a,b&STYLES=&FORMAT=image/png"
                            "&BGCOLOR=0xFFFFFF&TRANSPARENT=TRUE");
    // A base address with "?" is continued with "&"; names cannot change the query.
    d.url = "http://h/wms?map=x";
    d.getCapabilities.clear();
    d.layer = U("Straßen & Wege,a=b");
    d.styles = "grau,x#y";
    d.transparent = false;
    const QString u = GetMapUrl(d);
    EXPECT_TRUE(u.startsWith("http://h/wms?map=x&SERVICE=WMS&")) << u.toStdString();
    EXPECT_TRUE(u.contains("&LAYERS=Stra%C3%9Fen%20%26%20Wege,a%3Db&STYLES=grau,x%23y&")) << u.toStdString();
    EXPECT_TRUE(u.endsWith("TRANSPARENT=FALSE"));
    const QUrlQuery q(QUrl(u).query());
    EXPECT_EQ(q.queryItemValue("LAYERS", QUrl::FullyDecoded), U("Straßen & Wege,a=b"));
}

TEST(EbenenTexte, DateinamenUndBildmass)
{
    const QString url = "http://h/wms?LAYERS=a";
    const QString n = EbenenDateiname("3", url, "nutzer", "png");
    const QString sha =
        QCryptographicHash::hash((url + "\nnutzer").toUtf8(), QCryptographicHash::Sha1).toHex();
    EXPECT_EQ(n, "#e03#" + sha + ".png");
    EXPECT_EQ(EbenenDateiname("3", url, "nutzer", "png"), n);           // equal requests, equal files
    EXPECT_NE(EbenenDateiname("3", url, "anderer", "png"), n);          // another login, another file
    EXPECT_NE(EbenenDateiname("3", url + "x", "nutzer", "png"), n);
    EXPECT_TRUE(EbenenDateiname("12", url, "", "../../x/JPEG").endsWith("#e12#" +
        QCryptographicHash::hash((url + "\n").toUtf8(), QCryptographicHash::Sha1).toHex() + ".xjpeg"));
    EXPECT_TRUE(EbenenDateiname("a/../b", url, "", "").startsWith("#eab#"));
    // Long layer names do not lengthen the name.
    EXPECT_EQ(EbenenDateiname("1", url + QString(2000, 'x'), "", "png").size(), n.size());

    Testordner d;
    const QString w = d.path() + "/";
    EXPECT_TRUE(IstEbenenDatei(w + "#e01#abc.png", w));
    EXPECT_FALSE(IstEbenenDatei(w + "liste.fil", w));
    EXPECT_FALSE(IstEbenenDatei(w + "sub/#e01.png", w));
    EXPECT_FALSE(IstEbenenDatei("/etc/#e01.png", w));
    EXPECT_FALSE(IstEbenenDatei(w + "../#e01.png", w));

    for (const auto& [innen, faktor, w2] : std::vector<std::tuple<double, QString, QString>>{
             {500, "1.5", "750"}, {401, "1.5", "602"}, {403, "1.5", "604"}, {500, "1,5", "500"}, {500, "x", "0"}})
        EXPECT_EQ(BildMaß(innen, faktor), w2);
}

TEST(EbenenTexte, AnfrageprotokollUndQuelle)
{
    Testordner d;
    const QString p = d.path() + "/_MAP-Anfrage.prn";
    AnfrageProtokollVoranstellen(p, {"u1", "n1"});
    // a character outside Windows-1252 as its reference: "Dvořák" is no "Dvo?ák"
    AnfrageProtokollVoranstellen(p, {"u2", U("n2 Dvořák Dvo?ák")});
    EXPECT_EQ(Bytes(p), "n2 Dvo&#x159;\xE1k Dvo?\xE1k\r\nu2\r\nn1\r\nu1\r\n");
    // The log keeps its newest lines up to the limit, cut at a line end.
    AnfrageProtokollVoranstellen(p, {QString(30, 'a'), QString(30, 'b')}, 40);
    EXPECT_EQ(Bytes(p), QByteArray(30, 'b') + "\r\n");
    // A line that missed its escape moves no terminal's cursor: its controls are references.
    AnfrageProtokollVoranstellen(p, {QString::fromUtf16(u"Ebene: Name: x\x1b]0;t\x07\x202e")});
    EXPECT_TRUE(Bytes(p).startsWith("Ebene: Name: x&#x1B;]0;t&#x7;&#x202E;\r\n")) << Bytes(p).toStdString();

    const QDate t(2026, 12, 15);
    QString q = QuelleAnfügen("", U("©GeoBasis-DE/LGB"), t);
    q = QuelleAnfügen(q, "OSM", t);
    q = QuelleAnfügen(q, U("©GeoBasis-DE/LGB"), t);
    EXPECT_EQ(q, U("©GeoBasis-DE/LGB (2026) | OSM (2026)"));
}

}  // namespace
