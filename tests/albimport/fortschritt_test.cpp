// The progress texts of status panel 3 while the ALB readers run: the passes of the quick
// WLDGE read and the features of the XML extracts, recorded as the window would show them.
#include "albimport/alb_einlesen.h"
#include "albimport/wldge_komplett.h"
#include "common/datagrid.h"
#include "common/global.h"
#include "mainwindow/hauptzustand.h"
#include "support/testhilfe.h"
#include "alb_optionen.h"
#include "zeilen_finden.h"
#include "support/pfade.h"
#include "support/testordner.h"

#include <QTemporaryDir>

namespace {

QString Datei(const char* name) { return Testdaten("/albimport/") + QString::fromUtf8(name); }

// Every text panel 3 receives, in order.
AlbUmgebung Mitschrift(QStringList* texte)
{
    AlbUmgebung u;
    u.status = [texte](int panel, const QString& t) {
        if (panel == 3)
            *texte << t;
    };
    return u;
}

class Fortschritt : public ::testing::Test
{
protected:
    void SetUp() override { AlbOptionenZurücksetzen(); }
};

QStringList Eingelesen(const QStringList& texte)
{
    return texte.filter(QStringLiteral("% eingelesen"));
}

}  // namespace

TEST_F(Fortschritt, QuickWldgePassesInTheirOrder)
{
    // Format 32, 86 lines (the last is the DOS end-of-file byte): lines 20, 40, 60 and 80 are
    // 23.26, 46.51, 69.77 and 93.02 per cent; row 20 of the 31 grid rows is 64.52 per cent.
    QStringList texte;
    DataGrid grid;
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format32.wldge"), grid, Mitschrift(&texte)));
    EXPECT_EQ(Eingelesen(texte),
              (QStringList{U("14% eingelesen  "), U("28% eingelesen  "), U("28%/23% eingelesen  "), U("28%/47% eingelesen  "),
                           U("28%/70% eingelesen  "), U("28%/93% eingelesen  "), U("43% eingelesen  "), U("57% eingelesen  "),
                           U("57%/23% eingelesen  "), U("57%/47% eingelesen  "), U("57%/70% eingelesen  "),
                           U("57%/93% eingelesen  "), U("85% eingelesen  "), U("85%/65% eingelesen  "),
                           U("100% eingelesen  ")}));
    EXPECT_EQ(texte.last(), QString());

    // Format 35, 49 lines: 40.82 and 81.63 per cent; its rows are too few for a row text.
    texte.clear();
    DataGrid g35;
    ASSERT_TRUE(WLDGESchnellEinlesen(Datei("format35.wldge"), g35, Mitschrift(&texte)));
    EXPECT_EQ(Eingelesen(texte),
              (QStringList{U("14% eingelesen  "), U("28% eingelesen  "), U("28%/41% eingelesen  "), U("28%/82% eingelesen  "),
                           U("57% eingelesen  "), U("57%/41% eingelesen  "), U("57%/82% eingelesen  "),
                           U("71% eingelesen  "), U("71%/41% eingelesen  "), U("71%/82% eingelesen  "),
                           U("85% eingelesen  "), U("100% eingelesen  ")}));
}

TEST_F(Fortschritt, XmlExtractEveryTwentiethFeatureAndFile)
{
    // One extract of 45 features: the two of the fixture, repeated.
    QFile vorlage(Datei("auszug_gml.xml"));
    ASSERT_TRUE(vorlage.open(QIODevice::ReadOnly));
    const QList<QByteArray> zeilen = vorlage.readAll().split('\n');
    QByteArray kopf, objekt, schluss;
    int teil = 0;
    for (int i = 0; i < zeilen.size(); ++i) {
        const QByteArray z = zeilen[i] + (i + 1 < zeilen.size() ? "\n" : "");
        if (teil == 0 && z.contains("<gml:featureMember>"))
            teil = 1;
        (teil == 0 ? kopf : teil == 1 ? objekt : schluss) += z;
        if (teil == 1 && z.contains("</wfs:FeatureCollection>"))
            teil = 2;
    }
    const qsizetype ende = objekt.indexOf("</wfs:FeatureCollection>");
    ASSERT_GT(ende, 0);
    schluss = objekt.mid(ende) + schluss;
    objekt = objekt.left(ende);
    ASSERT_EQ(objekt.count("</gml:featureMember>"), 2);
    QByteArray inhalt = kopf;
    for (int i = 0; i < 22; ++i)
        inhalt += objekt;
    const qsizetype erstes = objekt.indexOf("</gml:featureMember>") + qsizetype(strlen("</gml:featureMember>\n"));
    inhalt += objekt.left(erstes) + schluss;
    Testordner dir;
    const QString datei = dir.filePath(QStringLiteral("auszug45.xml"));
    Anlegen(datei, inhalt);

    QStringList texte;
    {
        DataGrid grid;
        ASSERT_TRUE(XMLDatenLaden({datei}, grid, Mitschrift(&texte)));
    }
    EXPECT_EQ(texte.filter(QStringLiteral("erzeugt")),
              (QStringList{U("44% von Datenbank erzeugt   "), U("89% von Datenbank erzeugt   "),
                           U("100% von Datenbank erzeugt   ")}));

    // As the third of four files: its share of all files (of 99) in front.
    texte.clear();
    {
        DataGrid grid;
        ASSERT_TRUE(XMLDatenLaden({Datei("auszug_gml.xml"), Datei("auszug_utf8.xml"), datei, Datei("auszug_gml.xml")}, grid,
                                  Mitschrift(&texte)));
    }
    EXPECT_EQ(texte.filter(QStringLiteral("erzeugt")),
              (QStringList{U("74%/44% von Datenbank erzeugt   "), U("74%/89% von Datenbank erzeugt   "),
                           U("100% von Datenbank erzeugt   ")}));
}

TEST_F(Fortschritt, CompleteWldgeJoinRunsToFiftyThenToHundred)
{
    // The format-32 fixture with 38 more owners on the sheet of parcel 00012/000: 45 joined
    // rows. Rows 20 and 40 are 22.2 and 44.4 per cent of the first half, 72.2 and 94.4 of
    // the second; both ways of applying the key tables show the same points.
    Testordner dir;
    QList<QByteArray> zeilen = Bytes(Datei("format32.wldge")).split('\n');
    int nach = ZeileFinden(zeilen, [](const QByteArray& z) { return z.startsWith("2120001-000456 0003"); });
    ASSERT_GE(nach, 0);
    for (int k = 2; k <= 39; ++k) {
        zeilen.insert(nach++, "2120001-000456          7 1" + QByteArray::number(k).rightJustified(4, '0') +
                                  ".01.00000.00030 0 01 1/1                                       0001\r");
        zeilen.insert(nach++, "2120001-000456            1                    1Name" + QByteArray::number(k) + "\r");
    }
    const QString datei = dir.filePath(QStringLiteral("viele.wldge"));
    Anlegen(datei, zeilen.join('\n'));
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    ALBKomplett = 1;
    WLDGEFortschrittAbstand = 0;
    for (bool imSpeicher : {true, false}) {
        SCOPED_TRACE(imSpeicher ? "direkt verbunden" : "Anweisungen");
        WLDGESchlüsselImSpeicher = imSpeicher;
        QStringList texte;
        DataGrid grid;
        ASSERT_TRUE(WLDGESchnellEinlesen(datei, grid, Mitschrift(&texte)));
        ASSERT_EQ(grid.ZeilenAnzahl(), 45);
        EXPECT_EQ(texte.filter(QStringLiteral("erzeugt")),
                  (QStringList{U("22% von Datenbank erzeugt   "), U("44% von Datenbank erzeugt   "),
                               U("72% von Datenbank erzeugt   "), U("94% von Datenbank erzeugt   ")}));
    }
    WLDGEFortschrittAbstand = 50;
    WLDGESchlüsselImSpeicher = true;
    ALBKomplett = 0;
    tempArbeitsverzeichnis.clear();
}
