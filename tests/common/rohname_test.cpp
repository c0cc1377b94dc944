// Names as the system gives them: which ones the program's texts hold, a file under another
// one read through the descriptor the program holds, nothing ever created beside that
// descriptor's path, and what the user is told to do.
#include "common/atomar.h"
#include "common/rohname.h"
#include "common/textdatei.h"
#include "common/zitat.h"
#include "support/kindprozess.h"
#include "support/rohnamen.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(Rohname, NurUtf8IstText)
{
    EXPECT_TRUE(NameIstText("M\xc3\xbcller.xml"));
    EXPECT_TRUE(NameIstText("/a b/\xef\xbf\xbd.xml"));   // a U+FFFD of the name's own
    EXPECT_TRUE(NameIstText(""));
    EXPECT_FALSE(NameIstText("M\xfcller.xml"));
    EXPECT_FALSE(NameIstText("\xc0\xaf"));
    EXPECT_FALSE(NameIstText("\xed\xa0\x80"));
    EXPECT_FALSE(NameIstText("x\xe2\x82"));
}

TEST(Rohname, UmbenennenNenntDenErstenTeilDerKeinTextIst)
{
    EXPECT_EQ(UmbenennenHinweis("/daten/M\xfcller.xml"),
              QStringLiteral("Bitte benennen Sie die Datei um, etwa in \"Müller.xml\"."));
    EXPECT_EQ(UmbenennenHinweis("/d\xe4ten/Kreis \x80/a.xml"),
              QStringLiteral("Bitte benennen Sie ihren Ordner \"d\\xE4ten\" um, etwa in \"däten\"."));
    // a byte that Windows-1252 leaves free stays visible as a control's reference
    EXPECT_EQ(UmbenennenHinweis("/a/\x81.xml"), QStringLiteral("Bitte benennen Sie die Datei um, etwa in \"&#x81;.xml\"."));
    EXPECT_EQ(UmbenennenHinweis("/a/b.xml"), QString());
    EXPECT_EQ(EingabeKeinText("/daten/M\xfcller.xml"),
              QStringLiteral("Der Name der Eingabedatei \"/daten/M\\xFCller.xml\" ist kein UTF-8-Text"));
    EXPECT_EQ(EingabeKeinText("/d\xe4ten/a.xml"),
              QStringLiteral("Der Pfad der Eingabedatei \"/d\\xE4ten/a.xml\" ist kein UTF-8-Text"));
}

// The proposal is a name, shown as the refused name is shown (a backslash of it doubled in
// both, so that it reads as the name to type), and a free one: a file, a link (even one that
// leads nowhere) or a folder at the proposed name makes it the next numbered name; the
// numbers go before the extension, after the whole of a name without one. When all are
// taken it says so instead of proposing a taken name.
TEST(Rohname, DerVorschlagIstEinFreierNameWieEinNameGezeigt)
{
    Testordner dir;
    const QString o = dir.path() + QStringLiteral("/");
    const QByteArray ob = QFile::encodeName(o);
    EXPECT_EQ(UmbenennenHinweis(ob + "a\\M\xfcller.xml"),
              QStringLiteral("Bitte benennen Sie die Datei um, etwa in \"a\\\\Müller.xml\"."));
    EXPECT_EQ(EingabeKeinText(ob + "a\\M\xfcller.xml"),
              QStringLiteral("Der Name der Eingabedatei \"") + PfadText(o) +
                  QStringLiteral("a\\\\M\\xFCller.xml\" ist kein UTF-8-Text"));
    const QString datei = QStringLiteral("Bitte benennen Sie die Datei um, etwa in ");
    ASSERT_TRUE(QFile::link(o + QStringLiteral("nirgends"), o + QStringLiteral("Müller.xml")));
    EXPECT_EQ(UmbenennenHinweis(ob + kLatin1Müller + ".xml"), datei + QStringLiteral("\"Müller_2.xml\"."));
    Anlegen(o + QStringLiteral("Müller_2.xml"), "x");
    ASSERT_TRUE(QDir(o).mkdir(QStringLiteral("Müller_3.xml")));
    EXPECT_EQ(UmbenennenHinweis(ob + kLatin1Müller + ".xml"), datei + QStringLiteral("\"Müller_4.xml\"."));
    // without an extension, and a folder of the path that is taken as its proposal
    Anlegen(o + QStringLiteral("Müller"), "x");
    EXPECT_EQ(UmbenennenHinweis(ob + kLatin1Müller), datei + QStringLiteral("\"Müller_2\"."));
    EXPECT_EQ(UmbenennenHinweis(ob + kLatin1Müller + "/a.xml"),
              QStringLiteral("Bitte benennen Sie ihren Ordner \"M\\xFCller\" um, etwa in \"Müller_2\"."));
    for (int n = 2; n <= 99; ++n)
        Anlegen(o + QStringLiteral("Müller_%1").arg(n), "x");
    EXPECT_EQ(UmbenennenHinweis(ob + kLatin1Müller),
              QStringLiteral("Bitte benennen Sie die Datei um; die Namen \"Müller\" bis \"Müller_99\" sind dort schon "
                             "vergeben."));

    // the open dialog's words about a folder propose a free name in that folder too
    Testordner zwei;
    RohnamenWeg weg(zwei.path());
    const QByteArray z = QFile::encodeName(zwei.path()) + '/';
    ASSERT_TRUE(RohAnlegen(z + "Gr\xfc\xdf.xml", "x") && RohAnlegen(z + "K\xf6ln.xml", "x"));
    Anlegen(zwei.filePath(QStringLiteral("Grüß.xml")), "x");
    EXPECT_TRUE(OrdnerHinweisOhneText(zwei.path())
                    .endsWith(QStringLiteral(" Bitte benennen Sie die Dateien um, etwa \"Gr\\xFC\\xDF.xml\" in \"Grüß_2.xml\".")))
        << OrdnerHinweisOhneText(zwei.path()).toStdString();
    ASSERT_EQ(::unlink((z + "K\xf6ln.xml").constData()), 0);
    EXPECT_TRUE(OrdnerHinweisOhneText(zwei.path() + QStringLiteral("/"))
                    .endsWith(QStringLiteral(" Bitte benennen Sie die Datei um, etwa in \"Grüß_2.xml\".")))
        << OrdnerHinweisOhneText(zwei.path()).toStdString();
}

// A Latin-1 name is read through the descriptor's path, which shows as the file's own path.
// Nothing is created beside that path, whichever way a file named after it is written:
// nothing lands beside the file under another name, the file stays as it was.
TEST(Rohname, GehalteneDateiWirdGelesenUndNebenIhrEntstehtNichts)
{
    Testordner dir;
    RohnamenWeg weg(dir.path());
    const QByteArray pfad = QFile::encodeName(dir.path()) + "/" + kLatin1Müller + ".wldge";
    ASSERT_TRUE(RohAnlegen(pfad, "Inhalt\r\n"));
    QString grund;
    const QString gehalten = DateiHalten(pfad, &grund);
    ASSERT_FALSE(gehalten.isEmpty()) << grund.toStdString();
    EXPECT_TRUE(gehalten.startsWith(QStringLiteral("/proc/self/fd/"))) << gehalten.toStdString();
    QFile f(gehalten);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Inhalt\r\n"));
    EXPECT_EQ(GehaltenerPfad(gehalten), pfad);
    EXPECT_EQ(PfadAnzeige(gehalten), PfadText(dir.path()) + QStringLiteral("/M\\xFCller.wldge"));
    // any other path is shown escaped as well: the bytes it names, the escape's introducers
    EXPECT_EQ(PfadAnzeige(QStringLiteral("/daten/E\x1b]0;T\a\n&.xml")), QStringLiteral("/daten/E&#x1B;]0;T&#x7;&#xA;&amp;.xml"));
    EXPECT_TRUE(GehaltenerPfad(dir.path()).isEmpty());

    EXPECT_THROW(DateiSchreiben(gehalten + QStringLiteral(".lst"), QStringLiteral("x")), DateiFehler);
    EXPECT_THROW(DateiAnhängen(gehalten + QStringLiteral(".prn"), QStringLiteral("x")), DateiFehler);
    QString fehler;
    EXPECT_TRUE(NeueDateiSchreiben(gehalten, QStringLiteral(".csv"), "x", &fehler).isEmpty());
    EXPECT_FALSE(DateiKopieren(gehalten, gehalten + QStringLiteral(".out"), &fehler));
    EXPECT_EQ(NamenImOrdner(dir.path()), std::vector<QByteArray>{kLatin1Müller + ".wldge"});
    QFile nochmal(gehalten);
    ASSERT_TRUE(nochmal.open(QIODevice::ReadOnly));
    EXPECT_EQ(nochmal.readAll(), QByteArray("Inhalt\r\n"));
}

// The child's half: what lies in the folder the parent names is tried.
TEST(Rohname, DISABLED_NurEineGewöhnlicheDateiImKind)
{
    const QByteArray o = qgetenv("KATAVO_ROHNAME_ORDNER") + "/" + kLatin1Müller;
    for (const QByteArray& pfad : {o, o + ".xml", o + ".fehlt"}) {
        SCOPED_TRACE(pfad.toStdString());
        QString grund;
        EXPECT_TRUE(DateiHalten(pfad, &grund).isEmpty());
        EXPECT_FALSE(grund.isEmpty());
    }
}

// What is not a regular file (a folder, a named pipe nobody writes to, nothing) is not held,
// and the pipe is not waited on: in a process of its own with a bound, a wait ends it.
TEST(Rohname, NurEineGewöhnlicheDateiWirdGehalten)
{
    Testordner dir;
    RohnamenWeg weg(dir.path());
    const QByteArray o = QFile::encodeName(dir.path()) + "/" + kLatin1Müller;
    ASSERT_EQ(::mkdir(o.constData(), 0700), 0);
    ASSERT_EQ(::mkfifo((o + ".xml").constData(), 0600), 0);
    EXPECT_EQ(TestImNeuenProzess(QStringLiteral("Rohname.DISABLED_NurEineGewöhnlicheDateiImKind"),
                                 {QStringLiteral("KATAVO_ROHNAME_ORDNER=") + dir.path()}, 60),
              0);
}

}  // namespace
