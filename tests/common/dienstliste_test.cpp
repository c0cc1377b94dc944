// The map window's service list: loading keeps the old list on a bad file, rows are found
// by name, cells outside the list are refused, and each row's access data lie in a store
// of their own by `ZugangKey`.
#include "common/datagrid.h"
#include "common/dienste/dienstliste.h"
#include "common/global.h"
#include "support/echte_fragen.h"
#include "support/frist.h"
#include "support/namenstausch.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
    Testordner d;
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
    // Nor does a named pipe at the list's name: refused at once, never waited on.
    {
        Frist frist(60, "loading a named pipe as the list", Fristmaß::Uhr);
        ASSERT_EQ(mkfifo(QFile::encodeName(d.path() + "/pipe.fil").constData(), 0600), 0);
        EXPECT_FALSE(DienstListeLaden(d.path() + "/pipe.fil", &fehler));
        EXPECT_TRUE(fehler.contains("keine gewöhnliche Datei")) << fehler.toStdString();
        EXPECT_EQ(DienstAnzahl(), 3);
        QFile::remove(d.path() + "/pipe.fil");
    }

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
    Testordner d;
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
    // Not bound yet: no row that uses the key binds it, not even its own; each asks, and the
    // default "Nein" sends nothing.
    for (int zeile : {2, 1}) {
        ASSERT_TRUE(DienstZugangFürAdresse(zeile, DienstZelle(zeile, "URL") + "?REQUEST=GetMap", &z));
        EXPECT_EQ(z, WfsZugangDaten{}) << zeile;
    }
    EXPECT_EQ(Dienst().einträge.size(), 2u);
    Dienst().einträge.clear();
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

// A login stored before logins had a host is bound by loading the user's own list only when
// no one else can have written that list (a co-user could have put their own address in a
// row); otherwise its first use asks, and only "Ja" sends it.
TEST(DienstListe, HostloserZugangNurDurchEineListeDieNurDerBenutzerSchreibt)
{
    Testordner d;
    WfsSpeicherOrt& v = DienstZugangVorlage();
    v.configOrdner = d.path() + "/config";
    v.zugangsDatei = d.path() + "/zugang/vorlage";
    v.schlüsselbund = false;
    const QString privat = d.path() + "/privat";
    ASSERT_TRUE(QDir().mkpath(privat));
    ASSERT_EQ(chmod(QFile::encodeName(privat).constData(), 0700), 0);

    // A list of one ticked row, and a login of the old kind under the row's key.
    auto liste = [&](const QString& pfad, const QString& key, const QString& url) {
        ListeSchreiben(pfad, {"Dienst"});
        EXPECT_TRUE(DienstListeLaden(pfad));
        DienstZelleSetzen(1, "Zugang", "True");
        DienstZelleSetzen(1, "ZugangKey", key);
        DienstZelleSetzen(1, "URL", url);
        EXPECT_TRUE(DienstListeSpeichern());
        EXPECT_TRUE(DienstZugangSchreibenKey(key, {"nutzer", "geheim"}));
    };
    struct Aufräumen
    {
        ~Aufräumen()
        {
            WebServiceBenutzerDatei.clear();
            Dienst().einträge.clear();
            Dienst().antworten.clear();
            DienstZugangVorlage() = WfsStandardOrt();
        }
    } aufräumen;

    // Asked and answered "Ja": the login goes to this host, is bound to it from now on and
    // the next use does not ask; the question names the host and the user, never the password.
    const QString geteilt = d.path() + "/geteilt";
    ASSERT_TRUE(QDir().mkpath(geteilt));
    liste(geteilt + "/PC2.fil", "ja.key", "http://127.0.0.1:8301/wms");
    ASSERT_EQ(chmod(QFile::encodeName(geteilt).constData(), 0777), 0);
    WebServiceBenutzerDatei = geteilt + "/PC2.fil";
    ASSERT_TRUE(DienstListeLaden());
    WebServiceBenutzerDatei.clear();
    Dienst().einträge.clear();
    Dienst().antworten = {Antwort::Ja};
    WfsZugangDaten login;
    ASSERT_TRUE(DienstZugangFürAdresse(1, "http://127.0.0.1:8301/wms?REQUEST=GetMap", &login));
    const WfsZugangDaten erwartet{"nutzer", "geheim", "http://127.0.0.1:8301"};
    EXPECT_EQ(login, erwartet);
    ASSERT_EQ(Dienst().einträge.size(), 1u);
    const QString frage = Dienst().einträge[0].text;
    EXPECT_TRUE(frage.contains("http://127.0.0.1:8301") && frage.contains("nutzer") && !frage.contains("geheim"))
        << frage.toStdString();
    WfsZugangDaten gebunden;
    ASSERT_TRUE(DienstZugangLesenKey("ja.key", &gebunden));
    EXPECT_EQ(gebunden, erwartet);
    ASSERT_TRUE(DienstZugangFürAdresse(1, "http://127.0.0.1:8301/wms?REQUEST=GetLegendGraphic", &login));
    EXPECT_EQ(login, erwartet);
    EXPECT_EQ(Dienst().einträge.size(), 1u);

    // Return in the real box answers "Nein": nothing is sent, the login stays unbound and is
    // not asked for again.
    DienstZelleSetzen(1, "ZugangKey", "nein.key");
    ASSERT_TRUE(DienstZugangSchreibenKey("nein.key", {"nutzer", "geheim"}));
    {
        EchteFragen echt;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(DienstZugangFürAdresse(1, "http://127.0.0.1:8301/wms", &login));
            EXPECT_EQ(login, WfsZugangDaten{});
        }
        ASSERT_EQ(echt.boxen.size(), 1u);
        EXPECT_EQ(echt.boxen[0].text, QStringLiteral("Der gespeicherte Zugang \"nein.key\" (User-Name \"nutzer\") gehört "
                                                     "noch zu keinem Server.\nSoll er an http://127.0.0.1:8301 gesendet "
                                                     "und künftig nur dort verwendet werden?   "));
        EXPECT_EQ(echt.boxen[0].standard, "Nein");
        EXPECT_EQ(echt.boxen[0].geklickt, "Nein");
    }
    ASSERT_TRUE(DienstZugangLesenKey("nein.key", &gebunden));
    EXPECT_TRUE(gebunden.host.isEmpty());

    struct Fall
    {
        const char* name;
        mode_t ordner, datei;
        bool link;     // the list is a link to a list of the user's own
        bool fremd;    // the list belongs to another user
        bool gebunden;
        mode_t oben;   // a folder above the list's folder (0: none)
    };
    // A sticky folder lets others remove only their own entries: the user's list stays the
    // user's. Giving a file away needs root (as the tests run here): that row is the last one.
    const Fall fälle[] = {
        {"eigen", 0755, 0644, false, false, true, 0},         {"ordner0700", 0700, 0600, false, false, true, 0},
        {"ordner0777", 0777, 0644, false, false, false, 0},   {"ordner1777", 01777, 0644, false, false, true, 0},
        {"ordner0775", 0775, 0644, false, false, false, 0},   {"datei0666", 0755, 0666, false, false, false, 0},
        {"datei0664", 0755, 0664, false, false, false, 0},    {"link", 0755, 0644, true, false, false, 0},
        {"oben0777", 0755, 0644, false, false, false, 0777},  {"oben0757", 0755, 0644, false, false, false, 0757},
        {"oben1777", 0755, 0644, false, false, true, 01777},  {"fremd", 0755, 0644, false, true, false, 0},
    };
    int port = 8200;
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.name);
        const QString ordner = d.path() + "/" + f.name + (f.oben ? "/liste" : "");
        ASSERT_TRUE(QDir().mkpath(ordner));
        if (f.oben) {
            ASSERT_EQ(chmod(QFile::encodeName(QFileInfo(ordner).path()).constData(), f.oben), 0);
        }
        const QString key = QString::fromUtf8(f.name) + ".key";
        const QString url = "http://127.0.0.1:" + QString::number(++port) + "/wms";
        const QString pfad = ordner + "/PC1.fil";
        if (f.link) {
            liste(privat + "/PC1.fil", key, url);
            ASSERT_TRUE(QFile::link(privat + "/PC1.fil", pfad));
        } else {
            liste(pfad, key, url);
            ASSERT_EQ(chmod(QFile::encodeName(pfad).constData(), f.datei), 0);
        }
        if (f.fremd && chown(QFile::encodeName(pfad).constData(), 65534, 65534) != 0)
            GTEST_SKIP() << "another user's file needs root to be made (chown); the other rows ran";
        ASSERT_EQ(chmod(QFile::encodeName(ordner).constData(), f.ordner), 0);

        WebServiceBenutzerDatei = pfad;
        ASSERT_TRUE(DienstListeLaden());
        WebServiceBenutzerDatei.clear();
        WfsZugangDaten gespeichert;
        ASSERT_TRUE(DienstZugangLesenKey(key, &gespeichert));
        EXPECT_EQ(gespeichert.host, f.gebunden ? "http://127.0.0.1:" + QString::number(port) : QString());

        // The first use: a bound login goes without a question; an unbound one asks, and the
        // default of an unattended run ("Nein") sends nothing.
        Dienst().einträge.clear();
        WfsZugangDaten z;
        ASSERT_TRUE(DienstZugangFürAdresse(1, url + "?REQUEST=GetMap", &z));
        if (f.gebunden) {
            EXPECT_EQ(z, (WfsZugangDaten{"nutzer", "geheim", "http://127.0.0.1:" + QString::number(port)}));
            EXPECT_TRUE(Dienst().einträge.empty());
        } else {
            EXPECT_EQ(z, WfsZugangDaten{});
            ASSERT_EQ(Dienst().einträge.size(), 1u);
            EXPECT_EQ(Dienst().einträge[0].titel, "Zugang");
        }
    }
}


// The user's list lies in a folder of the user's own below a folder that others may write
// into. A co-user swaps that folder, again and again while the program loads the list, with
// a folder of theirs whose list names their own host under the same login. The list is read
// and judged through one descriptor and the folders of its path: the old login is never
// bound, neither to the user's host nor to the co-user's.
TEST(DienstListe, HostloserZugangNichtGebundenWährendEinOrdnerDarüberGetauschtWird)
{
    Frist frist(120, "loading the list while a second process swaps its folder");
    Testordner d;
    WfsSpeicherOrt& v = DienstZugangVorlage();
    v.configOrdner = d.path() + "/config";
    v.zugangsDatei = d.path() + "/zugang/vorlage";
    v.schlüsselbund = false;
    struct Aufräumen
    {
        ~Aufräumen()
        {
            WebServiceBenutzerDatei.clear();
            Dienst().einträge.clear();
            DienstZugangVorlage() = WfsStandardOrt();
        }
    } aufräumen;
    const QString geteilt = d.path() + "/geteilt";
    auto liste = [&](const QString& ordner, const QString& url) {
        ASSERT_TRUE(QDir().mkpath(ordner));
        ListeSchreiben(ordner + "/PC1.fil", {"Dienst"});
        ASSERT_TRUE(DienstListeLaden(ordner + "/PC1.fil"));
        DienstZelleSetzen(1, "Zugang", "True");
        DienstZelleSetzen(1, "ZugangKey", "alt.key");
        DienstZelleSetzen(1, "URL", url);
        ASSERT_TRUE(DienstListeSpeichern());
    };
    liste(geteilt + "/nutzer", "http://127.0.0.1:8401/wms");
    liste(geteilt + "/fremd", "http://127.0.0.1:8402/wms");
    ASSERT_EQ(chmod(QFile::encodeName(geteilt).constData(), 0777), 0);
    ASSERT_TRUE(DienstZugangSchreibenKey("alt.key", {"nutzer", "geheim"}));

    NamenTausch tausch(geteilt + "/nutzer", geteilt + "/fremd");
    QSet<QString> gelesen;
    // Until the second process has swapped often and both lists were read (on a busy machine
    // it may wait long for its turns).
    for (int i = 0; i < 20000 && (i < 100 || gelesen.size() < 2 || tausch.Bisher() < 30); ++i) {
        WebServiceBenutzerDatei = geteilt + "/nutzer/PC1.fil";
        ASSERT_TRUE(DienstListeLaden());
        gelesen << DienstZelle(1, "URL");
        WfsZugangDaten z;
        ASSERT_TRUE(DienstZugangLesenKey("alt.key", &z));
        ASSERT_TRUE(z.host.isEmpty()) << "bound to " << z.host.toStdString() << " in round " << i;
    }
    EXPECT_GE(tausch.Anhalten(), 30) << "the second process hardly ran";
    EXPECT_EQ(gelesen.size(), 2) << "the swap never met a load";
}

}  // namespace
