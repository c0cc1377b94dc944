// The shell script that exports several NAS files: every path reaches the program intact.
#include "nastools_hilfe.h"
#include "common/global.h"
#include "nasimport/tools/werkzeugdialoge.h"
#include "support/rohnamen.h"
#include "support/testhilfe.h"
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

// The folder is read by its names' bytes: a NAS file whose name is no text is left out of the
// script (its run would refuse it) and named as its bytes are in one warning before the
// question; the script names the others and nothing under a name with U+FFFD. Hidden files
// are no part of the folder's listing: neither taken nor named, whatever their names.
TEST(GGOutBatch, DateienOhneTextnamenWerdenGenanntUndNichtAufgenommen)
{
    Testordner d;
    RohnamenWeg weg(d.path());
    const QByteArray o = QFile::encodeName(d.path());
    for (const QByteArray& n : {QByteArray("a.xml"), QByteArray("b.XML"), kLatin1Müller + ".xml", QByteArray("\x1b\xe4.xml"),
                                kLatin1Müller + ".txt", QByteArray(".versteckt.xml"), QByteArray(".V.XML"), "." + kLatin1Müller + ".xml"})
        ASSERT_TRUE(RohAnlegen(o + "/" + n, "<x/>"));
    QStringList übergangen;
    const QStringList dateien = XMLDateienImOrdner(d.path(), &übergangen);
    EXPECT_EQ(dateien, (QStringList{d.path() + "/a.xml", d.path() + "/b.XML"}));
    EXPECT_EQ(übergangen, (QStringList{"\"&#x1B;\\xE4.xml\"", "\"M\\xFCller.xml\""}));

    // Through the tool's dialogue: no files chosen, all of the folder taken.
    Dienst().einträge.clear();
    Dienst().antworten.clear();
    Dienst().texte.clear();
    const QString vorher = DialogOrdner;
    DialogOrdner = d.path();
    GGOutBatchAusführen({}, "/usr/bin/katavo");
    DialogOrdner = vorher;
    QStringList texte;
    for (const auto& e : Dienst().einträge)
        texte << e.text;
    // the file dialog, the question for the whole folder, the warning, the question, the result
    ASSERT_EQ(texte.size(), 5) << texte.join("|").toStdString();
    EXPECT_EQ(texte[2], QStringLiteral("2 XML-Datei(en) des Ordners werden nicht aufgenommen, ihr Name ist kein UTF-8-Text: "
                                       "\"&#x1B;\\xE4.xml\", \"M\\xFCller.xml\".\nDer Stapellauf legt Ausgaben nach dem "
                                       "Namen seiner Datei an und lehnt sie ab. Bitte benennen Sie die Dateien um.   "));
    EXPECT_EQ(texte[3], QStringLiteral("Wollen Sie für 2 Dateien eine Batch-Datei erstellen?   "));
    const QByteArray skript = Lesen(d.path() + "/GG-Out-Batch.sh");
    EXPECT_FALSE(skript.contains("\xef\xbf\xbd"));
    // Judged by the names the lines end with, not by the folder's path, which may hold anything.
    QList<QByteArray> zeilen = skript.split('\n');
    ASSERT_EQ(zeilen.size(), 4) << skript.toStdString();
    EXPECT_EQ(zeilen[0], QByteArray("#!/bin/sh"));
    EXPECT_TRUE(zeilen[1].endsWith("/a.xml' /ggout /still")) << skript.toStdString();
    EXPECT_TRUE(zeilen[2].endsWith("/b.XML' /ggout /still")) << skript.toStdString();
    EXPECT_EQ(zeilen[3], QByteArray());
}

}  // namespace
