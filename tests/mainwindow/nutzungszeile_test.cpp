// The usage line of every start (unattended ones too) in the shared usage-log folder: another
// user may plant anything at "katavo_statistik.dat" there, before the start or while it runs.
// Nothing planted is read: the line starts a new file in its place, the start says so in its
// protocol, and the private file a link or a second name leads to stays as it was.
#include "hauptfenster_hilfe.h"

#include "common/codepage.h"
#include "common/datei.h"
#include "common/textdatei.h"
#include "common/zitat.h"
#include "support/testordner.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plants at the usage file's name while the start runs: just before the usage line is written.
struct PflanzendesFenster : StartFenster
{
    std::function<void()> pflanzen;
    void WfsZugang(const WfsZugangDaten&) override
    {
        if (pflanzen)
            pflanzen();
    }
};

class Nutzungszeile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SchalterZurücksetzen();
        ASSERT_TRUE(QDir().mkpath(privat));
        ASSERT_TRUE(QDir().mkpath(geteilt));
        ASSERT_EQ(chmod(QFile::encodeName(privat).constData(), 0700), 0);
        ASSERT_EQ(chmod(QFile::encodeName(geteilt).constData(), 0777), 0);
        Anlegen(login, "nutzer|geheim\r\n");
        ASSERT_EQ(chmod(QFile::encodeName(login).constData(), 0600), 0);
    }
    void TearDown() override
    {
        VoranstellenZwischenschritt = nullptr;
        SchalterZurücksetzen();
    }

    StartErgebnis Starten(const std::function<void()>& währendDesLaufs = {})
    {
        Programmordner p(geteilt);
        PflanzendesFenster f;
        f.pflanzen = währendDesLaufs;
        const StartErgebnis r = StartAusführen(p.Umgebung(), f);
        EXPECT_TRUE(r.ok) << Texte().join("|").toStdString();
        InstanzSperre().Freigeben();
        return r;
    }

    // The usage file is a regular file of the user's own, one name, holding `zeilen` usage
    // lines (newest first) and the old lines `alt` after them.
    void NeueDatei(int zeilen, const QStringList& alt = {})
    {
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(datei).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_nlink, nlink_t(1));
        const QStringList inhalt = VonAnsi(Bytes(datei)).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_EQ(inhalt.size(), zeilen + alt.size()) << inhalt.join("|").toStdString();
        for (int i = 0; i < zeilen; ++i)
            EXPECT_TRUE(inhalt[i].endsWith(", " + Computername())) << inhalt[i].toStdString();
        EXPECT_EQ(inhalt.mid(zeilen), alt);
    }

    void PrivatUnberührt()
    {
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(login).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
        EXPECT_EQ(st.st_nlink, nlink_t(1));
        EXPECT_EQ(Bytes(login), "nutzer|geheim\r\n");
    }

    Testordner dir;
    const QString privat = dir.path() + "/privat";
    const QString geteilt = dir.path() + "/geteilt";
    const QString login = privat + "/login.key";
    const QString datei = geteilt + "/katavo_statistik.dat";
};

}  // namespace

// Planted before the start, and planted while it runs: the same outcome for each kind.
TEST_F(Nutzungszeile, NurEineEigeneDateiWirdFortgeschrieben)
{
    struct Fall
    {
        const char* name;
        std::function<bool()> pflanzen;   // false: cannot be made here
    };
    const QByteArray d = QFile::encodeName(datei);
    const Fall fälle[] = {
        {"Link auf eine private Datei", [&] { return QFile::link(login, datei); }},
        {"FIFO", [&] { return mkfifo(d.constData(), 0666) == 0; }},
        {"zweiter Name einer privaten Datei", [&] { return ::link(QFile::encodeName(login).constData(), d.constData()) == 0; }},
        // Giving a file away needs root (as the tests run here): the last case.
        {"Datei eines anderen Benutzers",
         [&] {
             Anlegen(datei, "fremd\r\n");
             return chown(d.constData(), 65534, 65534) == 0;
         }},
    };
    for (const Fall& f : fälle) {
        for (const bool währendDesLaufs : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (währendDesLaufs ? ", im Lauf" : ", vor dem Start"));
            QFile::remove(datei);
            bool gepflanzt = true;
            auto pflanzen = [&] { gepflanzt = f.pflanzen(); };
            if (!währendDesLaufs)
                pflanzen();
            const StartErgebnis r = Starten(währendDesLaufs ? std::function<void()>(pflanzen) : nullptr);
            if (!gepflanzt) {
                ASSERT_STREQ(f.name, "Datei eines anderen Benutzers");
                GTEST_SKIP() << "another user's file needs root to be made (chown); the other cases ran";
            }
            NeueDatei(1);
            ASSERT_EQ(r.protokoll.size(), 1) << r.protokoll.join("|").toStdString();
            EXPECT_TRUE(r.protokoll[0].startsWith("Nutzungszeile: " + PfadZitat(datei) + " war keine eigene Datei ("))
                << r.protokoll[0].toStdString();
            PrivatUnberührt();
            // The next start goes on with the new file and says nothing.
            EXPECT_TRUE(Starten().protokoll.isEmpty());
            NeueDatei(2);
        }
    }
}

// The user's own file swapped for a link to the private file after its lines were read: the
// link is replaced, and the new file holds only what the user's own file held.
TEST_F(Nutzungszeile, EinLinkNachDemLesenWirdErsetztNichtBeschrieben)
{
    Anlegen(datei, "01.01.2025, 08:00:00, PC1\r\n\r\n");
    VoranstellenZwischenschritt = [&](const QString& pfad) {
        EXPECT_EQ(pfad, datei);
        ASSERT_TRUE(QFile::remove(pfad));
        ASSERT_TRUE(QFile::link(login, pfad));
    };
    const StartErgebnis r = Starten();
    EXPECT_TRUE(r.protokoll.isEmpty()) << r.protokoll.join("|").toStdString();
    NeueDatei(1, {"01.01.2025, 08:00:00, PC1"});
    PrivatUnberührt();
}

// The usage-log folder's name as the protocol names it: escaped, so that a name holding the
// escape's own "&" or a terminal's controls stands for that folder alone. (A settings line
// holds no line break and no character outside Windows-1252.)
TEST_F(Nutzungszeile, DerOrdnerWirdEscaptGenannt)
{
    const QString ordner = dir.path() + QStringLiteral("/a&b\x1b]0;x\x07");
    ASSERT_TRUE(QDir().mkpath(ordner));
    ASSERT_EQ(chmod(QFile::encodeName(ordner).constData(), 0777), 0);
    ASSERT_TRUE(QFile::link(login, ordner + "/katavo_statistik.dat"));
    Programmordner p(ordner);
    PflanzendesFenster f;
    const StartErgebnis r = StartAusführen(p.Umgebung(), f);
    InstanzSperre().Freigeben();
    ASSERT_EQ(r.protokoll.size(), 1) << r.protokoll.join("|").toStdString();
    const QString erwartet = "Nutzungszeile: \"" + PfadText(dir.path()) +
                             "/a&amp;b&#x1B;]0;x&#x7;/katavo_statistik.dat\" war keine eigene Datei (";
    EXPECT_TRUE(r.protokoll[0].startsWith(erwartet)) << r.protokoll[0].toStdString();
    PrivatUnberührt();
}
