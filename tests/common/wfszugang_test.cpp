// The WFS access data: the user-only file where no keyring runs, and the migration of an
// old scrambled key file.
#include "common/zitat.h"
#include "support/testhilfe.h"

#include "common/codepage.h"
#include "common/datagrid.h"
#include "common/verwuerfeln.h"
#include "common/dienste/wfszugang.h"
#include "common/zitat.h"
#include "support/kindprozess.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

void DienstLeeren()
{
    Dienst().einträge.clear();
    Dienst().antworten.clear();
    Dienst().texte.clear();
}

class WfsZugangTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DienstLeeren();
        ort.configOrdner = dir.path() + "/config";
        ort.zugangsDatei = dir.path() + "/benutzer/wfs-zugang";
        ort.schlüsselbund = false;
        QDir().mkpath(ort.configOrdner);
    }
    Testordner dir;
    WfsSpeicherOrt ort;
};

TEST_F(WfsZugangTest, SpeichernUndLesenNurFürDenBenutzer)
{
    WfsZugangDaten leer;
    ASSERT_TRUE(WfsZugangLaden(ort, &leer));
    EXPECT_EQ(leer, WfsZugangDaten{});
    const WfsZugangDaten d{QStringLiteral("müller"), QStringLiteral("gEh;eim\"=1")};
    // a folder whose name holds a terminal's controls, a line feed and a right-to-left
    // override: the message names the key file through the escape
    ort.zugangsDatei = dir.path() + QString::fromUtf16(u"/benutzer\x1b]0;t\x07\n\x202e/wfs-zugang");
    ASSERT_TRUE(sevGridPW_Event23(ort, d));
    EXPECT_EQ(Dienst().LetzterText(), QStringLiteral("Key \"") + PfadText(dir.path()) +
                                          QStringLiteral("/benutzer&#x1B;]0;t&#x7;&#xA;&#x202E;/wfs-zugang\" neu erstellt und eingelesen!"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(ort.zugangsDatei).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);   // nothing for group or others
    WfsZugangDaten gelesen;
    ASSERT_TRUE(WfsZugangLaden(ort, &gelesen));
    EXPECT_EQ(gelesen, d);

    // A place that cannot be written: the failure, not the success message.
    DienstLeeren();
    WfsSpeicherOrt schlecht = ort;
    schlecht.zugangsDatei = "/proc/katavo/wfs-zugang";
    EXPECT_FALSE(sevGridPW_Event23(schlecht, d));
    EXPECT_TRUE(Dienst().LetzterText().startsWith("Fehler: ["));
}

// An old key file in the grid-file format, its two cells scrambled with the built-in key.
void AlteDateiSchreiben(const QString& pfad)
{
    DataGrid alt;
    alt.SpalteHinzufügen("user", "user", 1200);
    alt.SpalteHinzufügen("pw", "pw", 1200);
    alt.ZeileHinzufügen();
    alt.SetzeZelle(1, "user", TextVerwürfeln("wfsnutzer", WfsSchlüssel()));
    alt.SetzeZelle(1, "pw", TextVerwürfeln("Passwort!", WfsSchlüssel()));
    ASSERT_TRUE(alt.DateiSpeichern(pfad));
}

// The scrambled files can be undone by anyone who has the program: once the values are in
// the store, none of them stays behind.
TEST_F(WfsZugangTest, AlteVerwürfelteDateiWirdEinmalGelesenUndGelöscht)
{
    AlteDateiSchreiben(ort.configOrdner + "/wfs.key");
    AlteDateiSchreiben(ort.configOrdner + "/wfs.key.migriert");
    WfsZugangDaten d;
    ASSERT_TRUE(WfsZugangLaden(ort, &d));
    EXPECT_EQ(d, (WfsZugangDaten{"wfsnutzer", "Passwort!"}));
    EXPECT_FALSE(QFile::exists(ort.configOrdner + "/wfs.key"));
    EXPECT_FALSE(QFile::exists(ort.configOrdner + "/wfs.key.migriert"));
    // The next start reads the new store.
    WfsZugangDaten wieder;
    ASSERT_TRUE(WfsZugangLaden(ort, &wieder));
    EXPECT_EQ(wieder, d);

    // A file set aside by an earlier version goes as soon as the store holds the values ...
    AlteDateiSchreiben(ort.configOrdner + "/wfs.key.migriert");
    ASSERT_TRUE(WfsZugangLaden(ort, &wieder));
    EXPECT_FALSE(QFile::exists(ort.configOrdner + "/wfs.key.migriert"));
    // ... and when it is all that is left, its values move into the store first.
    QFile::remove(ort.zugangsDatei);
    AlteDateiSchreiben(ort.configOrdner + "/wfs.key.migriert");
    ASSERT_TRUE(WfsZugangLaden(ort, &wieder));
    EXPECT_EQ(wieder, d);
    EXPECT_FALSE(QFile::exists(ort.configOrdner + "/wfs.key.migriert"));
    ASSERT_TRUE(WfsZugangLaden(ort, &wieder));
    EXPECT_EQ(wieder, d);
}

// Where the store cannot take the values, the old file stays: nothing is lost.
TEST_F(WfsZugangTest, AlteDateiBleibtWennDerSpeicherNichtSchreibbarIst)
{
    AlteDateiSchreiben(ort.configOrdner + "/wfs.key");
    ort.zugangsDatei = "/proc/katavo/wfs-zugang";
    WfsZugangDaten d;
    ASSERT_TRUE(WfsZugangLaden(ort, &d));
    EXPECT_EQ(d, (WfsZugangDaten{"wfsnutzer", "Passwort!"}));
    EXPECT_TRUE(QFile::exists(ort.configOrdner + "/wfs.key"));
}

TEST_F(WfsZugangTest, UnlesbareAlteDateiMeldetUndBleibt)
{
    Anlegen(ort.configOrdner + "/wfs.key", "kein Grid");
    WfsZugangDaten d;
    QString fehler;
    EXPECT_FALSE(WfsZugangLaden(ort, &d, &fehler));
    EXPECT_EQ(fehler, QStringLiteral("Fehler beim Einlesen der Key-Datei ") + PfadText(ort.configOrdner) + "/wfs.key!   ");
    EXPECT_EQ(d, WfsZugangDaten{});
    EXPECT_TRUE(QFile::exists(ort.configOrdner + "/wfs.key"));
}

}  // namespace

namespace {

// A web map service's access data by its `ZugangKey`: a plain name only, one entry per key,
// and an old key file ("user|password" scrambled under the services' key) taken over once.
TEST(DienstZugang, ProSchlüsselUndAlteDateiÜbernommen)
{
    Testordner dir;
    WfsSpeicherOrt ort;
    for (const char* schlecht : {"", ".", "..", "../wfs.key", "a/b", "a\\b", "c:x", "a\tb"})
        EXPECT_FALSE(DienstZugangOrt(QString::fromUtf8(schlecht), &ort)) << schlecht;

    WfsSpeicherOrt a, b;
    ASSERT_TRUE(DienstZugangOrt("bb.key", &a));
    ASSERT_TRUE(DienstZugangOrt("sn.key", &b));
    for (WfsSpeicherOrt* o : {&a, &b}) {
        o->configOrdner = dir.path() + "/config";
        o->zugangsDatei = dir.path() + "/benutzer/" + o->alteDatei;
        o->schlüsselbund = false;
    }
    QDir().mkpath(a.configOrdner);
    {
        QFile alt(a.configOrdner + "/bb.key");
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write(NachAnsi(TextVerwürfeln("kata|geh|eim|", DienstSchlüssel())) + "\r\n");
    }
    WfsZugangDaten d;
    ASSERT_TRUE(WfsZugangLaden(a, &d));
    EXPECT_EQ(d, (WfsZugangDaten{"kata", "geh|eim"}));
    EXPECT_FALSE(QFile::exists(a.configOrdner + "/bb.key"));   // taken over, not left in config
    ASSERT_TRUE(WfsZugangLaden(a, &d));
    EXPECT_EQ(d.benutzer, "kata");

    ASSERT_FALSE(WfsZugangSpeichern(b, {"sn", "pw"}).isEmpty());
    ASSERT_TRUE(WfsZugangLaden(b, &d));
    EXPECT_EQ(d, (WfsZugangDaten{"sn", "pw"}));
    ASSERT_TRUE(WfsZugangLaden(a, &d));
    EXPECT_EQ(d.benutzer, "kata");   // the entries stay apart
}

// A key that an imported list names is no licence to read a file: only names that the old
// versions wrote are taken over, and only a file that reads as a login; anything else of
// the config folder is neither read as a login, nor stored, nor deleted.
TEST(DienstZugang, NurAlteKeyDateienWerdenÜbernommen)
{
    Testordner dir;
    const QString config = dir.path() + "/config";
    QDir().mkpath(config);
    auto ort = [&](const QString& key) {
        WfsSpeicherOrt o;
        EXPECT_TRUE(DienstZugangOrt(key, &o)) << key.toStdString();
        o.configOrdner = config;
        o.zugangsDatei = dir.path() + "/benutzer/" + key;
        o.schlüsselbund = false;
        return o;
    };
    const QByteArray einstellungen = "tempArbeitsverzeichnis =/tmp/\r\nStartMapWebService =BB-ALKIS\r\n";
    Anlegen(config + "/Katavo.dat", einstellungen);
    Anlegen(config + "/WebService.key.bak", NachAnsi(TextVerwürfeln("u|p|", DienstSchlüssel())) + "\r\n");
    AlteDateiSchreiben(config + "/wfs.key");
    // Named like a key file, but no login: a settings file, a line without the closing "|",
    // one with control characters, and a long file.
    Anlegen(config + "/kopie.key", einstellungen);
    Anlegen(config + "/halb.key", NachAnsi(TextVerwürfeln("u|p", DienstSchlüssel())));
    Anlegen(config + "/steuer.key", NachAnsi(TextVerwürfeln("u\x01|p|", DienstSchlüssel())));
    Anlegen(config + "/lang.key", QByteArray(5000, 'a'));
    for (const char* key : {"Katavo.dat", "WebService.key.bak", "wfs.key", "WFS.key", "kopie.key", "halb.key",
                            "steuer.key", "lang.key"}) {
        const QString k = QString::fromUtf8(key);
        const QByteArray vorher = Bytes(config + "/" + k);
        WfsZugangDaten d{"x", "y"};
        ASSERT_TRUE(WfsZugangLaden(ort(k), &d)) << key;
        EXPECT_EQ(d, WfsZugangDaten{}) << key;
        EXPECT_EQ(Bytes(config + "/" + k), vorher) << key;
        EXPECT_FALSE(QFile::exists(dir.path() + "/benutzer/" + k)) << key;   // nothing stored
    }

    // A named pipe under a key file's name is not opened (the open would wait for a writer).
    Rohrwache rohr(config + "/rohr.key");
    ASSERT_TRUE(rohr.Angelegt());
    EXPECT_EQ(TestImNeuenProzess("DienstZugang.DISABLED_RohrAlsKeyDateiImEigenenProzess",
                                 {"KATAVO_KIND_CONFIG=" + config, "KATAVO_KIND_BENUTZER=" + dir.path() + "/benutzer"}, 30),
              0);
    EXPECT_FALSE(rohr.Geöffnet());

    // The name the old versions wrote ("BB ALKIS" -> "BBALKIS.key"): taken over and deleted.
    Anlegen(config + "/BBALKIS.key", NachAnsi(TextVerwürfeln("kata|geheim|", DienstSchlüssel())) + "\r\n");
    WfsZugangDaten d;
    ASSERT_TRUE(WfsZugangLaden(ort("BBALKIS.key"), &d));
    EXPECT_EQ(d, (WfsZugangDaten{"kata", "geheim"}));
    EXPECT_FALSE(QFile::exists(config + "/BBALKIS.key"));
}

// The pipe of the test above read as the key "rohr.key" of the config folder it is given: no
// login, and the read ends.
TEST(DienstZugang, DISABLED_RohrAlsKeyDateiImEigenenProzess)
{
    WfsSpeicherOrt o;
    ASSERT_TRUE(DienstZugangOrt("rohr.key", &o));
    o.configOrdner = qEnvironmentVariable("KATAVO_KIND_CONFIG");
    o.zugangsDatei = qEnvironmentVariable("KATAVO_KIND_BENUTZER") + "/rohr.key";
    o.schlüsselbund = false;
    ASSERT_FALSE(o.configOrdner.isEmpty());
    WfsZugangDaten d;
    EXPECT_TRUE(WfsZugangLaden(o, &d));
    EXPECT_EQ(d, WfsZugangDaten{});
}

}  // namespace
