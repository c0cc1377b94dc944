// The map window's service list: loading keeps the old list on a bad file, rows are found
// by name, cells outside the list are refused, and each row's access data lie in a store
// of their own by `ZugangKey`.
#include "common/datagrid.h"
#include "common/dienste/dienstliste.h"
#include "common/global.h"
#include "support/testhilfe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString ListeSchreiben(const QString& pfad, const QStringList& namen)
{
    DataGrid g;
    for (const char* k : {"id", "Web-Service", "URL", "Zugang", "ZugangKey"})
        g.SpalteHinzufügen(k, k, 1000);
    for (int i = 0; i < namen.size(); ++i) {
        const int z = g.ZeileHinzufügen();
        g.SetzeZelle(z, "id", QString::number(i + 1));
        g.SetzeZelle(z, "Web-Service", namen[i]);
        g.SetzeZelle(z, "URL", "http://127.0.0.1/" + namen[i]);
    }
    EXPECT_TRUE(g.DateiSpeichern(pfad));
    return pfad;
}

TEST(DienstListe, LadenSuchenSchreibenZugang)
{
    QTemporaryDir d;
    ASSERT_TRUE(DienstListeLaden(ListeSchreiben(d.path() + "/a.fil", {"BB-ALKIS", "BB-TOP", "BB-DOP20c"})));
    EXPECT_EQ(DienstNamen(), (QStringList{"BB-ALKIS", "BB-TOP", "BB-DOP20c"}));
    EXPECT_EQ(DienstZeile("BB-TOP"), 2);
    EXPECT_EQ(DienstZeile("BB-top"), 0);
    EXPECT_EQ(DienstZelle(3, "URL"), "http://127.0.0.1/BB-DOP20c");
    EXPECT_EQ(DienstZelle(4, "URL"), "");
    EXPECT_FALSE(DienstZelleSetzen(4, "URL", "x"));
    EXPECT_FALSE(DienstZelleSetzen(1, "Unbekannt", "x"));

    // A file that is no grid file leaves the list as it was.
    QFile kaputt(d.path() + "/kaputt.fil");
    ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
    kaputt.write("<html>kein Grid</html>");
    kaputt.close();
    QString fehler;
    EXPECT_FALSE(DienstListeLaden(kaputt.fileName(), &fehler));
    EXPECT_FALSE(fehler.isEmpty());
    EXPECT_EQ(DienstAnzahl(), 3);
    EXPECT_EQ(DienstListeDatei(), d.path() + "/a.fil");

    ASSERT_TRUE(DienstZelleSetzen(2, "URL", "http://neu"));
    ASSERT_TRUE(DienstListeSpeichern());
    ASSERT_TRUE(DienstListeLaden(d.path() + "/a.fil"));
    EXPECT_EQ(DienstZelle(2, "URL"), "http://neu");
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files).size(), 2);   // no temporary file left

    for (const auto& [text, wahr] : std::vector<std::pair<QString, bool>>{
             {"True", true}, {"wahr", true}, {"-1", true}, {"1", true}, {"", false}, {"False", false}, {"0", false}})
        EXPECT_EQ(BoolText(text), wahr) << text.toStdString();

    // Access data: one entry per key; a row without "Zugang" needs none; a crafted key is refused.
    WfsSpeicherOrt& v = DienstZugangVorlage();
    v.configOrdner = d.path() + "/config";
    v.zugangsDatei = d.path() + "/zugang/vorlage";
    v.schlüsselbund = false;
    ASSERT_TRUE(DienstZelleSetzen(1, "Zugang", "True"));
    ASSERT_TRUE(DienstZelleSetzen(1, "ZugangKey", "bb.key"));
    ASSERT_TRUE(DienstZelleSetzen(2, "Zugang", "True"));
    ASSERT_TRUE(DienstZelleSetzen(2, "ZugangKey", "../../etc/passwd"));
    ASSERT_TRUE(DienstZugangSchreiben(1, {"nutzer", "geheim"}));
    WfsZugangDaten z;
    ASSERT_TRUE(DienstZugangLesen(1, &z));
    EXPECT_EQ(z, (WfsZugangDaten{"nutzer", "geheim"}));
    EXPECT_TRUE(QFile::exists(d.path() + "/zugang/bb.key"));
    EXPECT_FALSE(DienstZugangLesen(2, &z, &fehler));
    EXPECT_TRUE(fehler.contains("ZugangKey"));
    EXPECT_FALSE(DienstZugangSchreiben(2, {"a", "b"}));
    ASSERT_TRUE(DienstZugangLesen(3, &z));
    EXPECT_EQ(z, WfsZugangDaten{});
    DienstZugangVorlage() = WfsStandardOrt();
}

// A login goes to its service's own scheme, host and port only, and is bound to the host it
// was given for: a list that names a foreign address under a known key gets nothing.
TEST(DienstListe, ZugangNurFürSeinenHost)
{
    QTemporaryDir d;
    const QString liste = ListeSchreiben(d.path() + "/a.fil", {"Eigen", "Fremd"});
    ASSERT_TRUE(DienstListeLaden(liste));
    WfsSpeicherOrt& v = DienstZugangVorlage();
    v.configOrdner = d.path() + "/config";
    v.zugangsDatei = d.path() + "/zugang/vorlage";
    v.schlüsselbund = false;
    for (int z : {1, 2}) {
        ASSERT_TRUE(DienstZelleSetzen(z, "Zugang", "True"));
        ASSERT_TRUE(DienstZelleSetzen(z, "ZugangKey", "eigen.key"));   // the list borrows row 1's key
    }
    ASSERT_TRUE(DienstZelleSetzen(1, "URL", "http://127.0.0.1:8080/wms"));
    ASSERT_TRUE(DienstZelleSetzen(2, "URL", "http://127.0.0.1:9090/wms"));
    // Stored by an older version: no host yet.
    ASSERT_TRUE(DienstZugangSchreibenKey("eigen.key", {"nutzer", "geheim"}));

    Dienst().einträge.clear();
    WfsZugangDaten z;
    // Not bound yet: no row that uses the key binds it, not even its own.
    for (int zeile : {2, 1}) {
        ASSERT_TRUE(DienstZugangFürAdresse(zeile, DienstZelle(zeile, "URL") + "?REQUEST=GetMap", &z));
        EXPECT_EQ(z, WfsZugangDaten{}) << zeile;
    }
    WfsZugangDaten gespeichert;
    ASSERT_TRUE(DienstZugangLesenKey("eigen.key", &gespeichert));
    EXPECT_EQ(gespeichert, (WfsZugangDaten{"nutzer", "geheim"}));
    // Loading a list that is not the user's own binds nothing either.
    ASSERT_TRUE(DienstListeSpeichern());
    ASSERT_TRUE(DienstListeLaden(liste));
    ASSERT_TRUE(DienstZugangLesenKey("eigen.key", &gespeichert));
    EXPECT_TRUE(gespeichert.host.isEmpty());
    // The user's own list binds it to the first ticked row that names it, and says so in the store.
    WebServiceBenutzerDatei = liste;
    ASSERT_TRUE(DienstListeLaden());
    WebServiceBenutzerDatei.clear();
    ASSERT_TRUE(DienstZugangLesenKey("eigen.key", &gespeichert));
    EXPECT_EQ(gespeichert.host, "http://127.0.0.1:8080");
    // Another port of the same machine is another service: nothing.
    ASSERT_TRUE(DienstZugangFürAdresse(1, "http://127.0.0.1:9090/legende", &z));
    EXPECT_EQ(z, WfsZugangDaten{});
    ASSERT_TRUE(DienstZugangFürAdresse(1, "http://127.0.0.1:8080/wms?REQUEST=GetMap", &z));
    EXPECT_EQ(z, (WfsZugangDaten{"nutzer", "geheim", "http://127.0.0.1:8080"}));
    EXPECT_TRUE(Dienst().einträge.empty());
    // The checked login serves further addresses of the same run only on its host.
    EXPECT_EQ(ZugangFürAdresse(z, "http://127.0.0.1:8080/andere?x").passwort, "geheim");
    EXPECT_EQ(ZugangFürAdresse(z, "http://127.0.0.1:8081/andere?x"), WfsZugangDaten{});
    EXPECT_EQ(ZugangFürAdresse(WfsZugangDaten{"a", "b"}, "http://127.0.0.1:8080/"), WfsZugangDaten{});

    // The foreign row with the borrowed key: asked again (masked), cancelled: no login, the
    // stored one unchanged, and not asked again in this run.
    Dienst().eingabeAbbrüche = {true};
    ASSERT_TRUE(DienstZugangFürAdresse(2, "http://127.0.0.1:9090/wms", &z));
    EXPECT_EQ(z, WfsZugangDaten{});
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    EXPECT_TRUE(Dienst().einträge[0].text.contains("http://127.0.0.1:9090"));
    ASSERT_TRUE(DienstZugangFürAdresse(2, "http://127.0.0.1:9090/wms", &z));
    EXPECT_EQ(z, WfsZugangDaten{});
    EXPECT_EQ(Dienst().einträge.size(), 1u);
    ASSERT_TRUE(DienstZugangLesenKey("eigen.key", &gespeichert));
    EXPECT_EQ(gespeichert, (WfsZugangDaten{"nutzer", "geheim", "http://127.0.0.1:8080"}));
    Dienst().einträge.clear();
    Dienst().eingabeAbbrüche.clear();
    Dienst().texte.clear();

    // The foreign row's login, typed this time: stored under the row's own key ("Fremd.key"),
    // which the row names from now on; row 1 keeps its login and is not asked.
    Dienst().texte = {"fremd", "fremdgeheim"};
    ASSERT_TRUE(DienstListeLaden(liste));
    for (int z : {1, 2}) {
        ASSERT_TRUE(DienstZelleSetzen(z, "Zugang", "True"));
        ASSERT_TRUE(DienstZelleSetzen(z, "ZugangKey", "eigen.key"));
    }
    ASSERT_TRUE(DienstZelleSetzen(1, "URL", "http://127.0.0.1:8080/wms"));
    ASSERT_TRUE(DienstZelleSetzen(2, "URL", "http://127.0.0.1:9091/wms"));
    ASSERT_TRUE(DienstZugangFürAdresse(2, "http://127.0.0.1:9091/wms", &z));
    EXPECT_EQ(z, (WfsZugangDaten{"fremd", "fremdgeheim", "http://127.0.0.1:9091"}));
    EXPECT_EQ(DienstZelle(2, "ZugangKey"), "Fremd.key");
    ASSERT_TRUE(DienstZugangLesenKey("Fremd.key", &gespeichert));
    EXPECT_EQ(gespeichert, z);
    ASSERT_TRUE(DienstZugangLesenKey("eigen.key", &gespeichert));
    EXPECT_EQ(gespeichert, (WfsZugangDaten{"nutzer", "geheim", "http://127.0.0.1:8080"}));
    ASSERT_TRUE(DienstZugangFürAdresse(1, "http://127.0.0.1:8080/wms", &z));
    EXPECT_EQ(z.benutzer, "nutzer");
    // A list that still names the borrowed key finds the row's own login without asking.
    ASSERT_TRUE(DienstZelleSetzen(2, "ZugangKey", "eigen.key"));
    Dienst().einträge.clear();
    ASSERT_TRUE(DienstZugangFürAdresse(2, "http://127.0.0.1:9091/wms", &z));
    EXPECT_EQ(z.benutzer, "fremd");
    EXPECT_TRUE(Dienst().einträge.empty());
    Dienst().texte.clear();

    // A service that really moved: the login typed for the new host is stored for it.
    ASSERT_TRUE(DienstZelleSetzen(1, "URL", "https://geo.example.org/wms"));
    ASSERT_TRUE(DienstZelleSetzen(1, "Web-Service", "eigen"));   // its own key is the one it names
    Dienst().texte = {"neu", "neugeheim"};
    ASSERT_TRUE(DienstZugangFürAdresse(1, "https://geo.example.org/wms?x", &z));
    EXPECT_EQ(z, (WfsZugangDaten{"neu", "neugeheim", "https://geo.example.org:443"}));
    ASSERT_TRUE(DienstZugangLesenKey("eigen.key", &gespeichert));
    EXPECT_EQ(gespeichert, z);
    EXPECT_EQ(Dienst().einträge.size(), 2u);   // user name, then the masked password
    EXPECT_EQ(Dienst().einträge[1].art, "Passwort");
    Dienst().einträge.clear();
    Dienst().texte.clear();
    DienstZugangVorlage() = WfsStandardOrt();
}

}  // namespace
