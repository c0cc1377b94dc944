// Batch coordinates for parcel lists: line splitting, the golden CSVs against a gazetteer
// on loopback, the question, the progress texts and the failure paths.
#include "services/gazetteer_batch.h"
#include "services/gazetteer_anfrage.h"
#include "services/gazetteer_server.h"
#include "common/zitat.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

// A copy of a list fixture in the test's folder (the CSV is written beside the list).
QString ListeKopieren(GazetteerUmgebung& g, const char* name)
{
    const QString ziel = g.ordner.filePath(QString::fromUtf8(name));
    QFile::remove(ziel);
    QFile::copy(GazetteerFixtur(name), ziel);
    return ziel;
}

}  // namespace

TEST(GazetteerBatch, LineSplitting)
{
    struct { const char* zeile; const char* gb; const char* fkz; bool gültig; } fälle[] = {
        {"A-1;12192700500031005000", "A-1", "12192700500031005000", true},
        {" A-1 ; 1219 ;x", "A-1", "1219", true},
        {"A-1\t1219\tx", "A-1", "1219", true},
        {"A-1\t1219", "A-1", "1219", true},
        {"A-1   1219 x", "A-1", "1219", true},
        {"12192700500031005000", "", "", false},
        {"", "", "", false},
    };
    for (auto& f : fälle) {
        const FkzZeile z = FkzZeileZerlegen(U(f.zeile));
        EXPECT_EQ(z.gb, U(f.gb)) << f.zeile;
        EXPECT_EQ(z.fkz, U(f.fkz)) << f.zeile;
        EXPECT_EQ(z.gültig, f.gültig) << f.zeile;
    }
    EXPECT_EQ(FkzListeZeilen("a\r\nb\nc"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(FkzListeZeilen("a\r\n\r\nb\r\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(FkzListeZeilen(""), QStringList());
    EXPECT_EQ(FkzListeZeilen("\xfc;1\n"), QStringList{U("ü;1")});
}

TEST(GazetteerBatch, GoldenCsvs)
{
    GazetteerUmgebung g;
    EPSG = QStringLiteral("25832");   // the batch always asks in EPSG:325833
    for (const char* name : {"liste.fkz", "liste_lf.fkz"}) {
        Dienst().einträge.clear();
        g.server.AnfragenLeeren();
        const QString liste = ListeKopieren(g, name);
        const QByteArray vorher = Bytes(liste);
        Anlegen(liste + ".csv", "alt\r\n");   // an old result is replaced, not extended
        OrtssucheZustand z;
        QStringList texte;
        int zeigen = 0, verbergen = 0;
        FkzUmgebung u;
        u.text = [&](const QString& t) { texte << t; };
        u.warten = [&](bool ja) { ++(ja ? zeigen : verbergen); };
        easyToUseGazetteerKoordAusFKZ(liste, z, u);
        EXPECT_EQ(Bytes(liste + ".csv"), Bytes(GazetteerFixtur(name) + ".csv.golden")) << name;
        EXPECT_EQ(Bytes(liste), vorher);   // the list itself is never changed
        EXPECT_EQ(zeigen, 1);
        EXPECT_EQ(verbergen, 1);
        EXPECT_EQ(texte.last(), U("Bitte haben Sie einen Augenblick Geduld..."));
        for (const TestAnfrage& a : g.Suchanfragen()) {
            EXPECT_EQ(Parameter(a, "srsName"), QStringLiteral("EPSG:325833"));
            EXPECT_EQ(Parameter(a, "maxFeatures"), QStringLiteral("500"));
            EXPECT_EQ(Parameter(a, "Typename"), QStringLiteral("kataster"));
        }
        const QString letzte = QString::fromLatin1(Bytes(GazetteerFixtur(name) + ".csv.golden")).split("\r\n", Qt::SkipEmptyParts).last();
        EXPECT_EQ(OrtssucheErgebnisText, letzte);
        if (QByteArray(name) == "liste.fkz") {
            EXPECT_EQ(Dienst().einträge.front().text, U("Möchten Sie 9 Gazetteer-Anfragen starten?   "));
            ASSERT_EQ(Dienst().einträge.size(), 4u);
            EXPECT_EQ(Dienst().einträge[1].text, U("4. Zeile Datenformat nicht korrekt! Format: \"Auftragsnummer FKZ\""));
            EXPECT_TRUE(Dienst().einträge[2].text.startsWith(U("5. Zeile")));
            // Malformed lines are not sent: seven requests for nine lines.
            EXPECT_EQ(g.Suchanfragen().size(), 7u);
            EXPECT_EQ(texte.first(), U(" 0% erledigt, FKZ: 12192700500031005000"));
            EXPECT_EQ(texte[texte.size() - 2], U(" 100% erledigt, FKZ: 12192700500031005000"));
            // Halves go to the even neighbour: line 4 of 9 is 37.5 %, line 6 is 62.5 %.
            EXPECT_TRUE(texte.contains(U(" 38% erledigt, FKZ: ")));
            EXPECT_TRUE(texte.contains(U(" 62% erledigt, FKZ: 99999999999999999900")));
        } else {
            EXPECT_EQ(Dienst().einträge.front().text, U("Möchten Sie 3 Gazetteer-Anfragen starten?   "));
            EXPECT_EQ(Dienst().einträge.back().text,
                      U("3 Gazetteer-Anfragen in Datei: \"") + PfadText(liste + U(".csv")) + U("\" gespeichert!   "));
        }
    }
    Dienst().einträge.clear();
}

TEST(GazetteerBatch, CancelOneLineAndUnreadableList)
{
    GazetteerUmgebung g;
    Dienst().einträge.clear();
    const QString liste = g.ordner.filePath("eins.fkz");
    Anlegen(liste, "A-1;12192700500031005000");
    Anlegen(liste + ".csv", "alt\r\n");
    OrtssucheZustand z;
    Dienst().antworten.push_back(Antwort::Abbrechen);
    easyToUseGazetteerKoordAusFKZ(liste, z);
    EXPECT_EQ(Bytes(liste + ".csv"), QByteArray("alt\r\n"));   // Cancel keeps the old result
    EXPECT_TRUE(g.server.Anfragen().empty());

    QStringList texte;
    FkzUmgebung u;
    u.text = [&](const QString& t) { texte << t; };
    easyToUseGazetteerKoordAusFKZ(liste, z, u);
    EXPECT_EQ(texte.value(0), U(" 100% erledigt, FKZ: 12192700500031005000"));
    EXPECT_TRUE(Bytes(liste + ".csv").startsWith("GB;FKZ;"));

    Dienst().einträge.clear();
    easyToUseGazetteerKoordAusFKZ(g.ordner.filePath("fehlt.fkz"), z);
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.startsWith(U("Fehler: [Die Liste")));
    EXPECT_FALSE(QFileInfo::exists(g.ordner.filePath("fehlt.fkz.csv")));
    Dienst().einträge.clear();
}

TEST(GazetteerBatch, SlowFailingAndUnreachableAnswersGiveRowsAndTheRunGoesOn)
{
    GazetteerUmgebung g;
    Dienst().einträge.clear();
    const QString liste = g.ordner.filePath("stoer.fkz");
    Anlegen(liste, "L-1;langsam\r\nS-2;fehler500\r\nA-3;12192700500031005000\r\nK-4;NURKAPUTT\r\n"
                   "A-5;12192700500031005000\r\n");
    const QByteArray kopf = "GB;FKZ;Kreis;Gemeinde;Gemarkung;Flur;Flurst\xfc""ck;Schwerpunkt;BBox\r\n";
    GazetteerZeitlimitMs = 10000;   // the honest answers meet it, the held ones do not
    OrtssucheZustand z;
    easyToUseGazetteerKoordAusFKZ(liste, z);
    GazetteerZeitlimitMs = 60000;
    const QByteArray csv = Bytes(liste + ".csv");
    EXPECT_TRUE(csv.startsWith(kopf + "L-1;langsam;ohne Ergebnis\r\nS-2;fehler500;ohne Ergebnis\r\n"
                                      "A-3;121927005000310050;Potsdam\xf6Stadt;Potsdam;Bornim;005;00031/0050;"))
        << csv.toStdString();
    // The document that is not XML: the loader's box, a row, and the run goes on.
    EXPECT_TRUE(csv.contains("\r\nK-4;NURKAPUTT;ohne Ergebnis\r\nA-5;121927005000310050;Potsdam\xf6Stadt;"))
        << csv.toStdString();
    // No box for the failed answers; the loader's and the evaluation's for the broken document.
    QStringList boxen;
    for (const auto& e : Dienst().einträge)
        boxen << e.text.left(30);
    ASSERT_EQ(Dienst().einträge.size(), 4u) << boxen.join('|').toStdString();
    EXPECT_TRUE(Dienst().einträge[1].text.startsWith(U("Fehler beim Laden des Dokumentes")));
    EXPECT_TRUE(Dienst().einträge[3].text.startsWith(U("5 Gazetteer-Anfragen in Datei:")));

    // No server listening: every line gets its row.
    g.EinstellungenSchreiben(QStringLiteral("http://127.0.0.1:1"));
    Dienst().einträge.clear();
    easyToUseGazetteerKoordAusFKZ(liste, z);
    EXPECT_EQ(Bytes(liste + ".csv"), kopf + "L-1;langsam;ohne Ergebnis\r\nS-2;fehler500;ohne Ergebnis\r\n"
                                           "A-3;12192700500031005000;ohne Ergebnis\r\nK-4;NURKAPUTT;ohne Ergebnis\r\n"
                                           "A-5;12192700500031005000;ohne Ergebnis\r\n");
    EXPECT_EQ(Dienst().einträge.size(), 2u);
    Dienst().einträge.clear();
}

TEST(GazetteerBatch, EveryLineEvaluatedAfreshWhenDocumentsGivePointPositions)
{
    // The evaluation renames a "gml:pos" column of the working table; the next line's
    // documents must find the same table again as a fresh one.
    GazetteerUmgebung g;
    Dienst().einträge.clear();
    const QString liste = g.ordner.filePath("punkte.fkz");
    Anlegen(liste, "P-1;PUNKT\r\nP-2;PUNKT\r\nA-3;12192700500031005000\r\nP-4;PUNKT\r\n");
    OrtssucheZustand z;
    easyToUseGazetteerKoordAusFKZ(liste, z);
    const QList<QByteArray> zeilen = Bytes(liste + ".csv").split('\n');
    ASSERT_GE(zeilen.size(), 5);
    for (int i : {1, 2, 4})
        EXPECT_TRUE(zeilen[i].startsWith("P-") && zeilen[i].contains(";005;00031/0050;") &&
                    zeilen[i].endsWith(";366005 5807005\r"))
            << zeilen[i].toStdString();
    EXPECT_TRUE(zeilen[3].startsWith("A-3;121927005000310050;")) << zeilen[3].toStdString();
    EXPECT_TRUE(zeilen[3].contains("366005 5807005;366000 5807000 366010")) << zeilen[3].toStdString();
    Dienst().einträge.clear();
}

// The service's words in the CSV: a Gemeinde holding a line feed, a ";" and double quotes, an
// order number with quotes and the quoted line of a format error each stay one field of their
// row, as a CSV reader (python's csv) reads the file: every found row has the head's columns.
TEST(GazetteerBatch, DieWorteDerAntwortBleibenEinFeldIhrerZeile)
{
    GazetteerUmgebung g;
    Dienst().einträge.clear();
    const QString liste = g.ordner.filePath("worte.fkz");
    Anlegen(liste, "Q-1;CSVWORTE\r\n\"Q\"2;12192700500031005000\r\n12192700500031005000\r\n");
    OrtssucheZustand z;
    easyToUseGazetteerKoordAusFKZ(liste, z);
    Dienst().einträge.clear();

    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, delimiter=';', strict=True))))\n"),
                  liste + ".csv"});
    ASSERT_TRUE(python.waitForFinished(60000)) << python.errorString().toStdString();
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray zeilen = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(zeilen.size(), 4) << Bytes(liste + ".csv").toStdString();
    const QStringList kopf = FkzCsvKopf.split(';');
    auto feld = [&](int zeile, int spalte) { return zeilen[zeile].toArray()[spalte].toString(); };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(zeilen[i].toArray().size(), kopf.size()) << i;
    for (int spalte = 0; spalte < kopf.size(); ++spalte)
        EXPECT_EQ(feld(0, spalte), kopf[spalte]);
    EXPECT_EQ(feld(1, 0), U("Q-1"));
    EXPECT_EQ(feld(1, 3), U("Pots\ndam; \"Mitte\""));
    EXPECT_EQ(feld(1, 6), U("00031/0050"));
    EXPECT_EQ(feld(2, 0), U("\"Q\"2"));
    EXPECT_EQ(feld(2, 3), U("Potsdam"));
    EXPECT_EQ(feld(2, 6), U("00031/0050"));
    EXPECT_EQ(zeilen[3].toArray().size(), 3);
    EXPECT_EQ(feld(3, 2), U("ohne Ergebnis - Eingabeformatfehler: \"12192700500031005000\""));
}
