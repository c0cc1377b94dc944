// The shell script that exports several NAS files: every path reaches the program intact.
#include "nastools_hilfe.h"
#include "support/testordner.h"

#include <sys/stat.h>
#include <utility>

using namespace naswerkzeuge;
using namespace nastools_test;

namespace {

TEST(GGOutBatch, PfadeKommenUnversehrtAn)
{
    Testordner d;
    // the program and the files in folders whose names a shell would otherwise act on
    const QString ordner = d.path() + "/NAS Daten 'neu' $HOME & co; x";
    const QString progOrdner = d.path() + "/Pro gramm's";
    ASSERT_TRUE(QDir().mkpath(ordner));
    ASSERT_TRUE(QDir().mkpath(progOrdner));
    const QString protokoll = d.path() + "/argumente.txt";
    const QString programm = progOrdner + "/Katavo";
    Schreiben(programm, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> " + ShellWort(protokoll).toUtf8() + "\n");
    QFile::setPermissions(programm, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList namen = {"a b.xml", "x; touch geknackt.XML", "`id`$(id)\"q\".xml", "ü'€.xml"};
    for (const QString& n : namen)
        Schreiben(ordner + "/" + n, "<x/>");
    Schreiben(ordner + "/keine.xmlx", "");
    Schreiben(ordner + "/notiz.txt", "");

    const QStringList dateien = XMLDateienImOrdner(ordner);
    ASSERT_EQ(dateien.size(), 4);
    // A new script has the mode of any new file of the user, and whoever may read it may run
    // it: umask 022 gives 0755, umask 077 gives 0700.
    Ergebnis e;
    for (const auto& [maske, modus] : {std::pair<mode_t, mode_t>{022, 0755}, {077, 0700}}) {
        QFile::remove(ordner + "/GG-Out-Batch.sh");
        const mode_t alteMaske = umask(maske);
        e = GGOutBatchErstellen(ordner, dateien, programm);
        umask(alteMaske);
        ASSERT_TRUE(e.ok) << e.fehler.toStdString();
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(e.ausgabe).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, modus) << std::oct << std::showbase << "umask " << maske << ": mode "
                                            << (st.st_mode & 0777) << " instead of " << modus;
    }
    EXPECT_EQ(e.ausgabe, ordner + "/GG-Out-Batch.sh");
    EXPECT_EQ(e.objekte, 4);
    const QByteArray skript = Lesen(e.ausgabe);
    EXPECT_FALSE(skript.contains('\r'));
    EXPECT_EQ(skript.count('\n'), 5);

    Lauf l = Starten("sh", {"-n", e.ausgabe});
    EXPECT_EQ(l.code, 0) << l.ausgabe.toStdString();
    l = Starten("sh", {e.ausgabe}, d.path());
    EXPECT_EQ(l.code, 0) << l.ausgabe.toStdString();
    QStringList erwartet;
    for (const QString& datei : dateien)
        erwartet << datei << "/ggout" << "/still";
    QStringList erhalten = QString::fromUtf8(Lesen(protokoll)).split('\n');
    erhalten.removeLast();
    EXPECT_EQ(erhalten, erwartet);
    EXPECT_FALSE(QFile::exists(d.path() + "/geknackt.XML"));
    EXPECT_FALSE(QFile::exists(ordner + "/geknackt.XML"));
}

TEST(GGOutBatch, LeereListeUndUnschreibbarerOrdner)
{
    Testordner d;
    Ergebnis e = GGOutBatchErstellen(d.path(), XMLDateienImOrdner(d.path()), "/usr/bin/katavo");
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.objekte, 0);
    EXPECT_EQ(Lesen(e.ausgabe), QByteArray("#!/bin/sh\n"));
    e = GGOutBatchErstellen(d.path() + "/fehlt", {d.path() + "/a.xml"}, "/usr/bin/katavo");
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.fehler.contains("kann nicht geschrieben werden")) << e.fehler.toStdString();
}

}  // namespace
