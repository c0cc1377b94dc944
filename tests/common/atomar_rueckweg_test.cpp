// Whose note of a held run the clean-up of a folder takes back: that of a run that has ended
// (its lock free), this process's own only at its exit, and that of an instance before this one
// under the same Kennung (this one holds that lock now); never that of a running or unjudgeable
// process, and never a note that is not the user's own regular file.
#include "common/atomar.h"
#include "common/atomar/rueckweg.h"
#include "common/global.h"
#include "common/prozesssperre.h"
#include "support/sperrhilfe.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(AtomarRückweg, WessenVermerkZurückgenommenWird)
{
    enum Wessen { Beendet, Läuft, Unbekannt, SelbstVorher, Selbst };
    enum Art { Datei, Verweis, Fremd };
    const struct
    {
        const char* name;
        Wessen wessen;
        bool amEnde;   // this process's exit (only its own Kennung)
        Art art;
        bool zurück;
    } fälle[] = {
        {"ein beendeter Lauf", Beendet, false, Datei, true},
        {"ein laufender", Läuft, false, Datei, false},
        {"einer ohne Sperrdatei", Unbekannt, false, Datei, false},
        {"eine Instanz vor dieser mit derselben Kennung", SelbstVorher, false, Datei, true},
        {"dieser Prozess", Selbst, false, Datei, false},
        {"dieser Prozess an seinem Ende", Selbst, true, Datei, true},
        {"ein Verweis auf einen Vermerk", Beendet, false, Verweis, false},
        {"der Vermerk eines anderen Benutzers", Beendet, false, Fremd, false},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.name);
        Testordner arbeit, aus, anderswo;
        const QString a = arbeit.path() + U("/"), o = aus.path() + U("/");
        const QString altesArbeitsverzeichnis = tempArbeitsverzeichnis;
        tempArbeitsverzeichnis = a;
        struct Zurück
        {
            QString ordner;
            ~Zurück() { tempArbeitsverzeichnis = ordner; }
        } zurücksetzen{altesArbeitsverzeichnis};
        Prozesssperre eigene;
        ASSERT_TRUE(eigene.Nehmen(a));
        const qint64 selbst = ProzessKennung();
        const qint64 kennung = f.wessen == Beendet ? 900001 : f.wessen == Läuft ? 900002 : f.wessen == Unbekannt ? 900003 : selbst;
        std::optional<FremdeSperre> sperre;
        if (f.wessen == Beendet || f.wessen == Läuft)
            sperre.emplace(a, kennung, f.wessen == Läuft);

        // The run had placed a.out: its new file stands there, the earlier one waits under the
        // new file's hidden name.
        const QString k = QString::number(kennung);
        const QString neu = o + U(".a.out.") + k + U(".0123456789abcdef.tmp");
        Anlegen(o + U("a.out"), "neu");
        Anlegen(neu, "alt");
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(o + U("a.out")).constData(), &st), 0);
        Rückweg r;
        r.ziel = o + U("a.out");
        r.neu = neu;
        r.alt = o + U(".a.out.") + k + U(".fedcba9876543210.tmp");
        r.neuGerät = st.st_dev;
        r.neuKnoten = st.st_ino;
        const QString vermerk = o + U(".katavo.") + k + U(".00000000000000aa.rueckweg");
        const QString inhalt = f.art == Verweis ? anderswo.filePath(U("vermerk")) : vermerk;
        Anlegen(inhalt, RückwegText(f.wessen == Selbst ? RückwegInstanz() : QByteArray("fedcba9876543210"), {r}));
        ASSERT_EQ(chmod(QFile::encodeName(inhalt).constData(), 0600), 0);
        if (f.art == Verweis) {
            ASSERT_TRUE(QFile::link(inhalt, vermerk));
        }
        if (f.art == Fremd && chown(QFile::encodeName(vermerk).constData(), 65534, 65534) != 0)
            GTEST_SKIP() << "another user's file needs root to be made (chown)";

        ZurückgelasseneTemporäreLöschen(aus.path(), nullptr, f.amEnde ? selbst : -1);
        if (f.zurück) {
            EXPECT_EQ(Bytes(o + U("a.out")), QByteArray("alt"));
            EXPECT_EQ(QDir(o).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QStringList{U("a.out")});
        } else {
            EXPECT_EQ(Bytes(o + U("a.out")), QByteArray("neu"));
            EXPECT_TRUE(QFileInfo(vermerk).exists() || QFileInfo(vermerk).isSymLink());
        }
        eigene.Freigeben(true);
    }
}


// A note is read as it was written, and a name in it that is no UTF-8 (which no text of the
// program holds, so no run of it wrote) makes it no note of the program's: written again it
// would name another file. Found by the fuzzer, its inputs stay in the corpus.
TEST(AtomarRückweg, EinVermerkLiestSichWieErGeschriebenWurde)
{
    const QString ordner = QStringLiteral("/ordner/der ausgaben/");
    const auto hex = [](const QByteArray& b) { return b.toHex(); };
    const QByteArray neu = hex(".lage.out.4711.0123456789abcdef.tmp"), alt = hex(".lage.out.4711.fedcba9876543210.tmp");
    const auto vermerk = [&](const QByteArray& ziel) {
        return QByteArray("katavo-rueckweg 1\n0123456789abcdef\nA ") + hex(ziel) + ' ' + neu + ' ' + alt + " 2049 131073\n";
    };
    const std::optional<Rückwegvermerk> v = RückwegLesen(vermerk("lage.out"), ordner, 4711);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->wege.size(), 1u);
    EXPECT_EQ(v->wege[0].ziel, ordner + QStringLiteral("lage.out"));
    EXPECT_EQ(v->wege[0].neu, ordner + QStringLiteral(".lage.out.4711.0123456789abcdef.tmp"));
    EXPECT_EQ(v->wege[0].alt, ordner + QStringLiteral(".lage.out.4711.fedcba9876543210.tmp"));
    EXPECT_EQ(v->wege[0].neuGerät, dev_t(2049));
    EXPECT_EQ(v->wege[0].neuKnoten, ino_t(131073));
    EXPECT_EQ(RückwegText(v->instanz, v->wege), vermerk("lage.out"));
    EXPECT_TRUE(RückwegLesen(vermerk("l\xc3\xa4ge.out"), ordner, 4711));
    for (const QByteArray& keinUtf8 : {QByteArray("lage\xbb.out"), QByteArray("\x99\x99"), QByteArray("l\xc3ge.out")}) {
        SCOPED_TRACE(keinUtf8.toHex().toStdString());
        EXPECT_FALSE(RückwegLesen(vermerk(keinUtf8), ordner, 4711));
    }
}

}  // namespace
