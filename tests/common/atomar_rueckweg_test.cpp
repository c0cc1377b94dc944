// Whose note of a held run the clean-up of a folder takes back: that of a run that has ended
// (its lock free), this process's own only at its exit, and that of an instance before this one
// under the same Kennung (this one holds that lock now); never that of a running or unjudgeable
// process, and never a note that is not the user's own regular file.
#include "common/zitat.h"
#include "common/atomar.h"
#include "common/atomar_beobachter.h"
#include "common/atomar/rueckweg.h"
#include "common/atomar/rueckwegbericht.h"
#include "common/global.h"
#include "common/prozesssperre.h"
#include "common/schreibstand.h"
#include "support/sperrhilfe.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The entries of a folder, hidden ones too.
QStringList Einträge(const QString& ordner)
{
    return QDir(ordner).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The way back of an output a run placed at `ziel`: its new file stands there (`neu` bytes,
// mode `modus`), the earlier one (`alt` bytes) waits under the new file's hidden name.
Rückweg Platziert(const QString& o, qint64 kennung, const QByteArray& neu, const QByteArray& alt, mode_t modus = 0644)
{
    const QString k = QString::number(kennung);
    Rückweg r;
    r.ziel = o + U("a.out");
    r.neu = o + U(".a.out.") + k + U(".0123456789abcdef.tmp");
    r.alt = o + U(".a.out.") + k + U(".fedcba9876543210.tmp");
    Anlegen(r.ziel, neu);
    Anlegen(r.neu, alt);
    chmod(QFile::encodeName(r.ziel).constData(), modus);
    struct stat st {};
    EXPECT_EQ(lstat(QFile::encodeName(r.ziel).constData(), &st), 0);
    r.neuGerät = st.st_dev;
    r.neuKnoten = st.st_ino;
    r.neuStand = schreibstand::AbdruckVon(st);
    return r;
}

// The working folder of a test, with this process's lock in it.
struct Arbeitsordner
{
    Arbeitsordner()
    {
        vorher = tempArbeitsverzeichnis;
        tempArbeitsverzeichnis = pfad();
        EXPECT_TRUE(eigene.Nehmen(pfad()));
    }
    ~Arbeitsordner()
    {
        eigene.Freigeben(true);
        tempArbeitsverzeichnis = vorher;
    }
    QString pfad() const { return ordner.path() + U("/"); }
    Testordner ordner;
    QString vorher;
    Prozesssperre eigene;
};

// Whose note the clean-up takes back: that of a run that has ended (nobody holds the note's
// lock nor the run's lock; the lock file may be gone), this process's own only at its exit, and
// that of an instance before this one under the same Kennung; never one whose lock is held.
// A note that is no note of the program's (a link, another user's file, one with a second name
// or other rights) is never read: nothing of its run goes, its hidden files get visible names,
// the note goes (only the user's own entry) and the start says where they are.
TEST(AtomarRückweg, WessenVermerkZurückgenommenWird)
{
    enum Wessen { Beendet, Läuft, OhneSperrdatei, SelbstVorher, Selbst };
    enum Art { Datei, Verweis, Fremd, ZweiterName, Rechte, Gesperrt };
    enum Ausgang { Zurück, Bleibt, Sichtbar };
    const struct
    {
        const char* name;
        Wessen wessen;
        bool amEnde;   // this process's exit (only its own Kennung)
        Art art;
        Ausgang ausgang;
    } fälle[] = {
        {"ein beendeter Lauf", Beendet, false, Datei, Zurück},
        {"ein laufender", Läuft, false, Datei, Bleibt},
        {"einer, dessen Sperrdatei fort ist", OhneSperrdatei, false, Datei, Zurück},
        {"einer, der seinen Vermerk gesperrt hält", Beendet, false, Gesperrt, Bleibt},
        {"einer ohne Sperrdatei, der seinen Vermerk gesperrt hält", OhneSperrdatei, false, Gesperrt, Bleibt},
        {"eine Instanz vor dieser mit derselben Kennung", SelbstVorher, false, Datei, Zurück},
        {"dieser Prozess", Selbst, false, Datei, Bleibt},
        {"dieser Prozess an seinem Ende", Selbst, true, Datei, Zurück},
        {"ein Verweis auf einen Vermerk", Beendet, false, Verweis, Sichtbar},
        {"der Vermerk eines anderen Benutzers", Beendet, false, Fremd, Sichtbar},
        {"ein zweiter Name einer Datei des Benutzers (0664)", Beendet, false, ZweiterName, Sichtbar},
        {"ein Vermerk mit den Rechten 0644", Beendet, false, Rechte, Sichtbar},
        {"ein Verweis, dessen Lauf ohne Sperrdatei nicht zu beurteilen ist", OhneSperrdatei, false, Verweis, Bleibt},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.name);
        Arbeitsordner arbeit;
        Testordner aus, anderswo;
        const QString a = arbeit.pfad(), o = aus.path() + U("/");
        const qint64 selbst = ProzessKennung();
        const qint64 kennung = f.wessen == Beendet ? 900001 : f.wessen == Läuft ? 900002 : f.wessen == OhneSperrdatei ? 900003 : selbst;
        std::optional<FremdeSperre> sperre;
        if (f.wessen == Beendet || f.wessen == Läuft)
            sperre.emplace(a, kennung, f.wessen == Läuft);

        const Rückweg r = Platziert(o, kennung, "neu", "alt");
        const QString vermerk = o + U(".katavo.") + QString::number(kennung) + U(".00000000000000aa.rueckweg");
        const QString inhalt = f.art == Verweis || f.art == ZweiterName ? anderswo.filePath(U("vermerk")) : vermerk;
        Anlegen(inhalt, RückwegText(f.wessen == Selbst ? RückwegInstanz() : QByteArray("fedcba9876543210"), {r}));
        ASSERT_EQ(chmod(QFile::encodeName(inhalt).constData(), f.art == ZweiterName ? 0664 : f.art == Rechte ? 0644 : 0600), 0);
        if (f.art == Verweis) {
            ASSERT_TRUE(QFile::link(inhalt, vermerk));
        }
        if (f.art == ZweiterName) {
            ASSERT_EQ(link(QFile::encodeName(inhalt).constData(), QFile::encodeName(vermerk).constData()), 0);
        }
        if (f.art == Fremd && chown(QFile::encodeName(vermerk).constData(), 65534, 65534) != 0)
            GTEST_SKIP() << "another user's file needs root to be made (chown)";
        // the writer's lock on its note, held by an open of its own
        const int halt = open(QFile::encodeName(vermerk).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(halt, 0);
        struct flock l {};
        l.l_type = F_WRLCK;
        if (f.art == Gesperrt) {
            ASSERT_EQ(fcntl(halt, F_OFD_SETLK, &l), 0);
        }
        RückwegBerichteNehmen();

        ZurückgelasseneTemporäreLöschen(aus.path(), nullptr, f.amEnde ? selbst : -1);
        close(halt);
        const QStringList berichte = RückwegBerichteNehmen();
        switch (f.ausgang) {
        case Zurück:
            EXPECT_EQ(Bytes(o + U("a.out")), QByteArray("alt"));
            EXPECT_EQ(Einträge(o), QStringList{U("a.out")});
            EXPECT_TRUE(berichte.join(' ').contains(U("wieder wie vor ihm: ") + PfadText(o) + U("a.out"))) << berichte.join(' ').toStdString();
            break;
        case Bleibt:
            EXPECT_EQ(Bytes(o + U("a.out")), QByteArray("neu"));
            EXPECT_EQ(Bytes(r.neu), QByteArray("alt"));
            EXPECT_TRUE(QFileInfo(vermerk).exists() || QFileInfo(vermerk).isSymLink());
            EXPECT_TRUE(berichte.isEmpty()) << berichte.join(' ').toStdString();
            break;
        case Sichtbar:
            EXPECT_EQ(Bytes(o + U("a.out")), QByteArray("neu"));
            EXPECT_EQ(Bytes(o + U("a.out.gerettet")), QByteArray("alt"));
            EXPECT_EQ(Einträge(o), f.art == Fremd ? (QStringList{vermerk.mid(o.size()), U("a.out"), U("a.out.gerettet")})
                                                  : (QStringList{U("a.out"), U("a.out.gerettet")}));
            EXPECT_TRUE(berichte.join(' ').contains(U("Der Vermerk ") + PfadText(vermerk))) << berichte.join(' ').toStdString();
            EXPECT_TRUE(berichte.join(' ').contains(U("liegen jetzt unter:\n") + PfadText(o) + U("a.out.gerettet")))
                << berichte.join(' ').toStdString();
            if (f.art == ZweiterName || f.art == Verweis) {
                EXPECT_TRUE(QFileInfo::exists(inhalt));   // only the name in the folder went
            }
            // what became of the note itself
            EXPECT_TRUE(berichte.join(' ').contains(
                f.art == Verweis ? U("). An seinem Namen stand eine Verknüpfung; entfernt wurde nur sie, nicht, worauf sie zeigt;")
                : f.art == Fremd ? U("). Nichts davon wurde entfernt, auch der Vermerk bleibt;")
                                 : U("). Entfernt wurde nur der Vermerk selbst;")))
                << berichte.join(' ').toStdString();
            break;
        }
    }
}

// A note is read as it was written, the record of each new file (size, modification time to
// the nanosecond, the digest of its content where times cannot tell, its change time once
// placed) and of what stood at its target with it, and anything a run of this version (or,
// without those records, of the two before) did not write is no note: a name in it that is no
// UTF-8 (which no text of the program holds; written again it would name another file; found by
// the fuzzer, its inputs stay in the corpus), a note of another version, one cut inside its last
// line, a number out of its range, a second place or a new file's place that is no hidden
// temporary of the note's process. Its placement's place is of fixed width, before and after.
TEST(AtomarRückweg, EinVermerkLiestSichWieErGeschriebenWurde)
{
    const QString ordner = QStringLiteral("/ordner/der ausgaben/");
    const auto hex = [](const QByteArray& b) { return b.toHex(); };
    const QByteArray neu = hex(".lage.out.4711.0123456789abcdef.tmp"), alt = hex(".lage.out.4711.fedcba9876543210.tmp");
    // the new file, what stood at the target, the new file's content and its placement
    const QByteArray stand = " 2049 131073 5 1700000000 999999999", vorher = " 2049 131075 2400000 1690000000 5";
    const QByteArray summe = QByteArray(32, '\xab').toHex(), platz = " " + summe + " 0000000001700000001.000000042\n";
    const auto vermerk = [&](const QByteArray& ziel) {
        return QByteArray("katavo-rueckweg 4\n0123456789abcdef\nA ") + hex(ziel) + ' ' + neu + ' ' + alt + stand + vorher +
               platz;
    };
    const std::optional<Rückwegvermerk> v = RückwegLesen(vermerk("lage.out"), ordner, 4711);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->wege.size(), 1u);
    EXPECT_EQ(v->instanz, QByteArray("0123456789abcdef"));
    const Rückweg& r = v->wege[0];
    EXPECT_EQ(r.ziel, ordner + QStringLiteral("lage.out"));
    EXPECT_EQ(r.neu, ordner + QStringLiteral(".lage.out.4711.0123456789abcdef.tmp"));
    EXPECT_EQ(r.alt, ordner + QStringLiteral(".lage.out.4711.fedcba9876543210.tmp"));
    EXPECT_EQ(r.neuGerät, dev_t(2049));
    EXPECT_EQ(r.neuKnoten, ino_t(131073));
    EXPECT_EQ(r.neuStand.größe, off_t(5));
    EXPECT_EQ(r.neuStand.geändert.tv_sec, time_t(1700000000));
    EXPECT_EQ(r.neuStand.geändert.tv_nsec, 999999999L);
    EXPECT_EQ(r.vorher, Rückweg::Vorher::Datei);
    EXPECT_EQ(r.vorherGerät, dev_t(2049));
    EXPECT_EQ(r.vorherKnoten, ino_t(131075));
    EXPECT_EQ(r.vorherStand.größe, off_t(2400000));
    EXPECT_EQ(r.vorherStand.geändert.tv_sec, time_t(1690000000));
    EXPECT_EQ(r.vorherStand.geändert.tv_nsec, 5L);
    EXPECT_EQ(r.inhalt, QByteArray(32, '\xab'));
    EXPECT_EQ(r.platz, Rückweg::Platz::Gesetzt);
    EXPECT_EQ(r.platzVerändert.tv_sec, time_t(1700000001));
    EXPECT_EQ(r.platzVerändert.tv_nsec, 42L);
    std::vector<qsizetype> felder;
    const QByteArray geschrieben = RückwegText(v->instanz, v->wege, &felder);
    EXPECT_EQ(geschrieben, vermerk("lage.out"));
    ASSERT_EQ(felder.size(), 1u);
    EXPECT_EQ(geschrieben.mid(felder[0]), platz.mid(66));
    // not yet placed: a place of the same width that the placement fills
    Rückweg offen = r;
    offen.platz = Rückweg::Platz::Offen;
    EXPECT_EQ(PlatzText(offen), QByteArray(29, '-'));
    EXPECT_EQ(PlatzText(r).size(), PlatzText(offen).size());
    // no file stood there, or it was not known; the times told (no digest), not yet placed; a
    // note of a version before knows nothing of some, and is written again in this version
    const QByteArray ohne = QByteArray(vermerk("lage.out")).replace(vorher, " -");
    const QByteArray unbekannt = QByteArray(vermerk("lage.out")).replace(vorher, " ?");
    const QByteArray zeitenGenügen = QByteArray(vermerk("lage.out")).replace(summe, "-");
    const QByteArray nichtGesetzt = QByteArray(vermerk("lage.out")).replace("0000000001700000001.000000042", QByteArray(29, '-'));
    const QByteArray davor = QByteArray(vermerk("lage.out")).replace(platz, "\n").replace("rueckweg 4", "rueckweg 3");
    const QByteArray davorWieder = QByteArray(vermerk("lage.out")).replace(platz, " - ?\n");
    const QByteArray erster = QByteArray(davor).replace(vorher, "").replace("rueckweg 3", "rueckweg 2");
    const QByteArray ersterWieder = QByteArray(davorWieder).replace(vorher, " ?");
    using V = Rückweg::Vorher;
    using P = Rückweg::Platz;
    for (const auto& [text, art, gesetzt, wieder] :
         {std::tuple{ohne, V::Keine, P::Gesetzt, ohne}, std::tuple{unbekannt, V::Unbekannt, P::Gesetzt, unbekannt},
          std::tuple{zeitenGenügen, V::Datei, P::Gesetzt, zeitenGenügen},
          std::tuple{nichtGesetzt, V::Datei, P::Offen, nichtGesetzt}, std::tuple{davor, V::Datei, P::Ungeprüft, davorWieder},
          std::tuple{erster, V::Unbekannt, P::Ungeprüft, ersterWieder}}) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<Rückwegvermerk> w = RückwegLesen(text, ordner, 4711);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->wege[0].vorher, art);
        EXPECT_EQ(w->wege[0].platz, gesetzt);
        EXPECT_EQ(RückwegText(w->instanz, w->wege), wieder);
    }
    EXPECT_TRUE(RückwegLesen(vermerk("l\xc3\xa4ge.out"), ordner, 4711));
    const QByteArray e = "E " + hex("lage.dxf.out") + ' ' + hex(".lage.dxf.out.4711.fedcba9876543210.tmp") + '\n';
    const std::optional<Rückwegvermerk> entfernung = RückwegLesen(vermerk("lage.dxf") + e, ordner, 4711);
    ASSERT_TRUE(entfernung);
    ASSERT_EQ(entfernung->wege.size(), 2u);
    EXPECT_FALSE(entfernung->wege[1].Ausgabe());
    EXPECT_EQ(entfernung->wege[1].alt, ordner + QStringLiteral(".lage.dxf.out.4711.fedcba9876543210.tmp"));
    const QByteArray ganz = vermerk("lage.out");
    const struct
    {
        const char* fall;
        QByteArray text;
    } keine[] = {
        {"ein Name ohne UTF-8", vermerk("lage\xbb.out")},
        {"zwei Bytes ohne UTF-8", vermerk("\x99\x99")},
        {"ein abgeschnittenes Zeichen", vermerk("l\xc3ge.out")},
        {"eine Version vor den beiden davor", QByteArray(ganz).replace("katavo-rueckweg 4", "katavo-rueckweg 1")},
        {"eine Zeile einer Version vor den beiden davor", QByteArray(ganz).replace(stand + vorher + platz, " 2049 131073\n")},
        {"eine Zeile der Version davor in dieser", QByteArray(ganz).replace(platz, "\n")},
        {"eine Zeile der ersten Version in dieser", QByteArray(ganz).replace(vorher + platz, "\n")},
        {"die Version davor mit einer Zeile dieser", QByteArray(ganz).replace("rueckweg 4", "rueckweg 3")},
        {"die erste Version mit einer Zeile dieser", QByteArray(ganz).replace("rueckweg 4", "rueckweg 2")},
        {"ein anderes Zeichen für keine frühere Datei", QByteArray(ganz).replace(vorher, " x")},
        {"eine unvollständige frühere Datei", QByteArray(ganz).replace(vorher, " 2049 131075 2400000")},
        {"Nanosekunden der früheren Datei über der Sekunde",
         QByteArray(ganz).replace(vorher, " 2049 131075 2400000 1690000000 1000000000")},
        {"eine kurze Prüfsumme", QByteArray(ganz).replace(summe, summe.left(62))},
        {"eine Prüfsumme, die kein Hex ist", QByteArray(ganz).replace(summe, QByteArray(64, 'g'))},
        {"ohne Platz", QByteArray(ganz).replace(" 0000000001700000001.000000042", "")},
        {"ein halb geschriebener Platz", QByteArray(ganz).replace("0000000001700000001", "-------------------")},
        {"ein kurzer Platz", QByteArray(ganz).replace("0000000001700000001.000000042", "1700000001.000000042")},
        {"Nanosekunden des Platzes über der Sekunde",
         QByteArray(ganz).replace("0000000001700000001.000000042", "0000000001700000001.1000000000")},
        {"in der letzten Zeile abgeschnitten", ganz.left(ganz.size() - 3)},
        {"ohne das Ende der letzten Zeile", ganz.left(ganz.size() - 1)},
        {"in der Mitte abgeschnitten", ganz.left(ganz.size() / 2)},
        {"leer", QByteArray()},
        {"Nanosekunden über der Sekunde", QByteArray(ganz).replace(" 999999999 ", " 1000000000 ")},
        {"eine Größe über jeder Datei", QByteArray(ganz).replace(" 5 ", " 9223372036854775808 ")},
        {"ein zweiter Platz, der keine verborgene Datei ist",
         QByteArray(ganz).replace(alt, hex("lage_TxtSchraff.out"))},
        {"ein zweiter Platz eines anderen Prozesses",
         QByteArray(ganz).replace(alt, hex(".lage.out.4712.fedcba9876543210.tmp"))},
        {"ein Platz der neuen Datei, der keine verborgene Datei ist", QByteArray(ganz).replace(neu, hex("x.out"))},
        {"eine Entfernung an einen sichtbaren Namen", vermerk("lage.dxf") + "E " + hex("lage.dxf.out") + ' ' + hex("b") + '\n'},
    };
    for (const auto& k : keine) {
        SCOPED_TRACE(k.fall);
        EXPECT_FALSE(RückwegLesen(k.text, ordner, 4711));
    }
}

// A run's outputs in two folders get a note in each, naming that folder's outputs alone: each
// note is read in its own folder, and takes back only what lies there.
TEST(AtomarRückweg, JederOrdnerBekommtSeinenVermerk)
{
    Arbeitsordner arbeit;
    Testordner eins, zwei;
    const qint64 selbst = ProzessKennung();
    const Rückweg a = Platziert(eins.path() + U("/"), selbst, "neu1", "alt1");
    const Rückweg b = Platziert(zwei.path() + U("/"), selbst, "neu2", "alt2");
    Rückwegvermerke vermerke;
    QString grund;
    ASSERT_TRUE(vermerke.Schreiben({a, b}, &grund)) << grund.toStdString();
    for (const auto& [ordner, r] : {std::pair{eins.path(), a}, std::pair{zwei.path(), b}}) {
        const QStringList notiz = Einträge(ordner).filter(U(".rueckweg"));
        ASSERT_EQ(notiz.size(), 1);
        EXPECT_EQ(QFile::permissions(ordner + U("/") + notiz[0]) & 0x0777, 0x0600);
        const std::optional<Rückwegvermerk> v = RückwegLesen(Bytes(ordner + U("/") + notiz[0]), ordner, selbst);
        ASSERT_TRUE(v);
        ASSERT_EQ(v->wege.size(), 1u);
        EXPECT_EQ(v->wege[0].ziel, r.ziel);
        EXPECT_EQ(v->wege[0].neuStand.größe, off_t(4));
        // the writer holds the note's lock while it lives
        const int fd = open(QFile::encodeName(ordner + U("/") + notiz[0]).constData(), O_RDWR | O_CLOEXEC);
        struct flock l {};
        l.l_type = F_WRLCK;
        EXPECT_NE(fcntl(fd, F_OFD_SETLK, &l), 0);
        close(fd);
    }
    EXPECT_TRUE(vermerke.Entfernen());
    EXPECT_EQ(Einträge(eins.path()).filter(U(".rueckweg")), QStringList());
}

// What a take-back finds at the target, and what it says of it. The new file as it was goes
// and the earlier one comes back; a file written since (in place, appended to, also with the
// recorded time on a file system whose clock steps coarsely, made anew at the freed inode) is
// the user's and stays, the earlier one beside it as "<name>.gerettet"; an empty output is no
// reservation of the name; a file that comes to the name just before the exchange gets it
// back. When the user removed the placed output, the earlier one comes back to its free name.
// Without an earlier output the name is free again, and a file that came to it while the new
// file was moved aside to go gets it back. An output that never took its place leaves the
// earlier file where it stands.
TEST(AtomarRückweg, NurDieNeueDateiWieSieWarGehtZurück)
{
    enum Vorher { Getauscht, OhneFrühere, NieGesetzt };
    enum Nachher { Nichts, Überschrieben, Angehängt, AngehängtGleicheZeit, NeuAngelegt, Entfernt, Verknüpft,
                   VorDemTausch, BeimEntfernen };
    using A = Rücknahmeart;
    const struct
    {
        const char* fall;
        Vorher vorher;
        QByteArray neu;
        Nachher nachher;
        QByteArray ziel, gerettet;   // what stands at the end at "a.out" and "a.out.gerettet"
        A art;
        const char* worte;           // after "An <o>a.out " for a kept one
    } fälle[] = {
        {"die neue Datei, wie sie war", Getauscht, "neu", Nichts, "alt", "<fehlt>", A::WieVorher, ""},
        {"eine leere neue Datei", Getauscht, "", Nichts, "alt", "<fehlt>", A::WieVorher, ""},
        {"in die neue Datei geschrieben", Getauscht, "neu", Überschrieben, "meine Datei", "alt", A::Behalten,
         "bleibt Ihre Datei; die frühere Ausgabe liegt jetzt unter "},
        {"an die neue Datei angehängt", Getauscht, "neu", Angehängt, "neu und meins", "alt", A::Behalten,
         "bleibt Ihre Datei; die frühere Ausgabe liegt jetzt unter "},
        {"angehängt, mit der vermerkten Zeit", Getauscht, "neu", AngehängtGleicheZeit, "neu und meins", "alt",
         A::Behalten, "bleibt Ihre Datei; die frühere Ausgabe liegt jetzt unter "},
        {"gleich groß überschrieben", Getauscht, "neu", Überschrieben, "xyz", "alt", A::Behalten,
         "bleibt Ihre Datei; die frühere Ausgabe liegt jetzt unter "},
        {"entfernt und neu angelegt", Getauscht, "neu", NeuAngelegt, "meine neue", "alt", A::Behalten,
         "bleibt Ihre Datei; die frühere Ausgabe liegt jetzt unter "},
        {"vom Benutzer entfernt", Getauscht, "neu", Entfernt, "alt", "<fehlt>", A::WieVorher, ""},
        {"entfernt, eine Verknüpfung an ihrer Stelle", Getauscht, "neu", Verknüpft, "<Verknüpfung>", "alt",
         A::Behalten, "steht inzwischen eine Verknüpfung, die bleibt; die frühere Ausgabe liegt jetzt unter "},
        {"vor dem Tausch an den Namen gekommen", Getauscht, "neu", VorDemTausch, "hergekommen", "alt", A::Behalten,
         "bleibt Ihre Datei; die frühere Ausgabe liegt jetzt unter "},
        {"ohne frühere, wie sie war", OhneFrühere, "neu", Nichts, "<fehlt>", "<fehlt>", A::WieVorher, ""},
        {"ohne frühere, überschrieben", OhneFrühere, "neu", Überschrieben, "meine Datei", "<fehlt>", A::Behalten,
         "bleibt Ihre Datei; vor dem Lauf stand dort keine Datei"},
        {"ohne frühere, beim Entfernen an den Namen gekommen", OhneFrühere, "neu", BeimEntfernen, "hergekommen",
         "<fehlt>", A::Behalten, "bleibt Ihre Datei; vor dem Lauf stand dort keine Datei"},
        {"nie an ihren Platz gekommen", NieGesetzt, "neu", Nichts, "alt", "<fehlt>", A::WieVorher, ""},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.fall);
        Testordner aus;
        const QString o = aus.path() + U("/");
        Rückweg r = Platziert(o, 4711, f.neu, "alt");
        const QByteArray z = QFile::encodeName(r.ziel);
        if (f.vorher == OhneFrühere) {
            ASSERT_TRUE(QFile::remove(r.neu));
        } else if (f.vorher == NieGesetzt) {
            // the new file waits under its hidden name, the earlier one stands at the target
            ASSERT_EQ(renameat2(AT_FDCWD, z.constData(), AT_FDCWD, QFile::encodeName(r.neu).constData(), RENAME_EXCHANGE), 0);
        }
        const auto herkommen = [&] {
            Anlegen(o + U("her"), "hergekommen");
            ASSERT_EQ(rename(QFile::encodeName(o + U("her")).constData(), z.constData()), 0);
        };
        if (f.nachher == Überschrieben) {
            // written in place with a timestamp the record cannot hold (the clock's own step may
            // be coarser than a test's writes)
            Anlegen(r.ziel, f.ziel);
            const struct timespec zeiten[2] = {{0, UTIME_OMIT}, {r.neuStand.geändert.tv_sec + 1, 0}};
            utimensat(AT_FDCWD, z.constData(), zeiten, AT_SYMLINK_NOFOLLOW);
        } else if (f.nachher == Angehängt || f.nachher == AngehängtGleicheZeit) {
            QFile d(r.ziel);
            ASSERT_TRUE(d.open(QIODevice::Append));
            d.write(" und meins");
            d.close();
            if (f.nachher == AngehängtGleicheZeit) {
                // a file system whose times are coarser than the append: only the size tells
                const struct timespec zeiten[2] = {{0, UTIME_OMIT}, r.neuStand.geändert};
                ASSERT_EQ(utimensat(AT_FDCWD, z.constData(), zeiten, AT_SYMLINK_NOFOLLOW), 0);
            }
        } else if (f.nachher == NeuAngelegt) {
            ASSERT_EQ(unlink(z.constData()), 0);
            Anlegen(r.ziel, f.ziel);
        } else if (f.nachher == Entfernt) {
            ASSERT_EQ(unlink(z.constData()), 0);
        } else if (f.nachher == Verknüpft) {
            ASSERT_EQ(unlink(z.constData()), 0);
            ASSERT_EQ(symlink("nirgends", z.constData()), 0);
        }
        bool gekommen = false;
        EinsetzenBeobachten([&](Einsetzmoment m) {
            if ((m == Einsetzmoment::VorDemTausch && f.nachher == VorDemTausch) ||
                (m == Einsetzmoment::VorDemVerstecken && f.nachher == BeimEntfernen)) {
                herkommen();
                gekommen = true;
            }
        });
        const Rücknahme t = Zurücklegen(r);
        EinsetzenBeobachten({});
        EXPECT_EQ(gekommen, f.nachher == VorDemTausch || f.nachher == BeimEntfernen);
        if (f.nachher == Verknüpft) {
            EXPECT_TRUE(QFileInfo(r.ziel).isSymLink());
        } else {
            EXPECT_EQ(Bytes(r.ziel), f.ziel);
        }
        EXPECT_EQ(Bytes(r.ziel + U(".gerettet")), f.gerettet);
        const bool gerettet = f.gerettet != "<fehlt>";
        EXPECT_EQ(t.art, f.art);
        EXPECT_EQ(t.früher, gerettet ? QStringList{r.ziel + U(".gerettet")} : QStringList());
        EXPECT_EQ(t.andere, QStringList());
        QStringList alles;
        if (f.ziel != "<fehlt>")
            alles << U("a.out");
        if (gerettet)
            alles << U("a.out.gerettet");
        EXPECT_EQ(Einträge(o), alles);
        const QString worte = f.art == A::WieVorher ? PfadText(r.ziel)
                                                    : U("An ") + PfadText(r.ziel) + U(" ") + U(f.worte) +
                                                          (gerettet ? PfadText(r.ziel) + U(".gerettet") : QString());
        EXPECT_EQ(RücknahmeWorte(t).toStdString(), worte.toStdString());
    }
}

// The words about one kept output name what holds its name and where the earlier output lies,
// every name with its control characters escaped (a co-user in a shared folder can give a name
// ESC and BEL, which a terminal would carry out).
TEST(AtomarRückweg, DieWorteÜberEineAusgabe)
{
    const QString z = U("/geteilt/\x1b]0;x\x07.out"), e = U("/geteilt/&#x1B;]0;x&#x7;.out");
    const auto behalten = [&](Belegung b, QStringList früher, QStringList andere = {}) {
        Rücknahme t;
        t.ziel = z;
        t.art = Rücknahmeart::Behalten;
        t.belegung = b;
        t.früher = früher;
        t.andere = andere;
        return RücknahmeWorte(t);
    };
    const QStringList g{z + U(".gerettet")};
    const QString unter = U("; die frühere Ausgabe liegt jetzt unter ") + e + U(".gerettet");
    EXPECT_EQ(behalten(Belegung::EigeneDatei, g), U("An ") + e + U(" bleibt Ihre Datei") + unter);
    EXPECT_EQ(behalten(Belegung::FremdeDatei, g), U("An ") + e + U(" steht inzwischen die Datei eines anderen Benutzers, die bleibt") + unter);
    EXPECT_EQ(behalten(Belegung::Verknüpfung, g), U("An ") + e + U(" steht inzwischen eine Verknüpfung, die bleibt") + unter);
    EXPECT_EQ(behalten(Belegung::FremdeVerknüpfung, g),
              U("An ") + e + U(" steht inzwischen eine Verknüpfung eines anderen Benutzers, die bleibt") + unter);
    EXPECT_EQ(behalten(Belegung::Ordner, g), U("An ") + e + U(" steht inzwischen ein Ordner, der bleibt") + unter);
    EXPECT_EQ(behalten(Belegung::Anderes, g), U("An ") + e + U(" steht inzwischen eine andere Datei, die bleibt") + unter);
    EXPECT_EQ(behalten(Belegung::Frei, g), U("An ") + e + U(" steht keine Datei mehr") + unter);
    EXPECT_EQ(behalten(Belegung::EigeneDatei, {}), U("An ") + e + U(" bleibt Ihre Datei; vor dem Lauf stand dort keine Datei"));
    {
        // an earlier file that went away meanwhile: nothing is said of where it lies
        Rücknahme t;
        t.ziel = z;
        t.art = Rücknahmeart::Behalten;
        t.belegung = Belegung::EigeneDatei;
        t.frühere = true;
        EXPECT_EQ(RücknahmeWorte(t), U("An ") + e + U(" bleibt Ihre Datei"));
    }
    EXPECT_EQ(behalten(Belegung::EigeneDatei, {}, {U("/geteilt/x.out.gerettet")}),
              U("An ") + e + U(" bleibt Ihre Datei; vor dem Lauf stand dort keine Datei; eine Datei, die währenddessen an "
                               "den Namen kam, liegt jetzt unter /geteilt/x.out.gerettet"));
    Rücknahme wie;
    wie.ziel = z;
    EXPECT_EQ(RücknahmeWorte(wie), e);
    // a name longer than any path is cut in its middle, and the cut is said in words: a "…" of
    // the name is no cut
    const QString schnitt = U("… (5000 Zeichen, in der Mitte gekürzt) …");
    EXPECT_EQ(Namenstext(QString(5000, QLatin1Char('n'))), QString(1024, QLatin1Char('n')) + schnitt + QString(3072, QLatin1Char('n')));
    EXPECT_EQ(Namenstext(U("/a/n…")), U("/a/n…"));
    // the same of a name as bytes, with one mark of the cut
    EXPECT_EQ(Namenstext(QByteArray(5000, 'n')), QString(1024, QLatin1Char('n')) + schnitt + QString(3072, QLatin1Char('n')));
    EXPECT_EQ(Namenstext(QByteArray("/a/") + QByteArray(2000, '\xfc')),
              U("/a/") + U("\\xFC").repeated(255) + U("… (2003 Zeichen, in der Mitte gekürzt) …") + U("\\xFC").repeated(768));
    // a path of 6,000 characters keeps its end, the folders and the file
    const QString tief = U("/tief").repeated(1197) + U("/Flur 12/xy.out");
    ASSERT_EQ(tief.size(), 6000);
    Rücknahme tiefer;
    tiefer.ziel = tief;
    const QStringList teile = RücknahmeWorte(tiefer).split(U("… (6000 Zeichen, in der Mitte gekürzt) …"));
    ASSERT_EQ(teile.size(), 2) << RücknahmeWorte(tiefer).toStdString();
    EXPECT_EQ(teile[1], U("ief") + U("/tief").repeated(406) + U("/Flur 12/xy.out"));
    EXPECT_EQ(teile[0].size() + teile[1].size(), 4096);
}

// What a start says of many notes is bounded: each list names its first ten entries and how
// many more there are, whatever the number of outputs, kept ones or notes that cannot be read;
// the reports of several folders become one, about runs in the plural.
TEST(AtomarRückweg, DerBerichtNenntDieErstenUndWievieleNochKommen)
{
    const auto namen = [](const char* stamm, int von, int bis, const char* trenner) {
        QStringList n;
        for (int i = von; i <= bis; ++i)
            n << U("/o/") + U(stamm) + QString::number(i) + U(".out");
        return n.join(U(trenner));
    };
    Rückwegbericht eins;
    for (int i = 1; i <= 25; ++i) {
        Rücknahme t;
        t.ziel = U("/o/a") + QString::number(i) + U(".out");
        eins.Aufnehmen(U("900001.0123456789abcdef"), t);
    }
    for (int i = 1; i <= 12; ++i) {
        Rücknahme t;
        t.ziel = U("/o/b") + QString::number(i) + U(".out");
        t.art = Rücknahmeart::Behalten;
        t.belegung = Belegung::EigeneDatei;
        t.früher = {t.ziel + U(".gerettet")};
        eins.Aufnehmen(U("900001.0123456789abcdef"), t);
    }
    QStringList behalten;
    for (int i = 1; i <= 10; ++i) {
        const QString b = U("/o/b") + QString::number(i) + U(".out");
        behalten << U("An ") + b + U(" bleibt Ihre Datei; die frühere Ausgabe liegt jetzt unter ") + b + U(".gerettet");
    }
    // what the user must act on first, what only informs last
    EXPECT_EQ(eins.Texte(),
              (QStringList{U("Nicht jede Ausgabe des abgebrochenen Laufs steht wieder wie vor ihm:\n") + behalten.join('\n') +
                               U("\n… und 2 weitere"),
                           U("Ein abgebrochener Lauf wurde zurückgenommen; wieder wie vor ihm: ") + namen("a", 1, 10, ", ") +
                               U(", … und 15 weitere")}));

    Rückwegbericht zwei;
    Rücknahme offen;
    offen.ziel = U("/p/c.out");
    offen.art = Rücknahmeart::Offen;
    zwei.Aufnehmen(U("900002.0123456789abcdef"), offen);
    zwei.Offen(U("/p/.katavo.900002.00000000000000aa.rueckweg"));
    QList<QByteArray> verborgen{"/p/M\xfcller.out.gerettet"};
    for (int i = 2; i <= 15; ++i)
        verborgen << "/p/d" + QByteArray::number(i) + ".out.gerettet";
    for (int i = 1; i <= 12; ++i)
        zwei.Unlesbar(U("/p/.katavo.90001") + QString::number(i) + U(".00000000000000aa.rueckweg"), U("er ist leer"),
                      i == 1 ? verborgen : QList<QByteArray>{},
                      i == 2 || i == 12 ? Vermerkverbleib::Bleibt
                      : i == 3          ? Vermerkverbleib::VerknüpfungEntfernt
                                        : Vermerkverbleib::Entfernt,
                      i == 2);
    eins.Übernehmen(zwei);
    const QStringList t = eins.Texte();
    ASSERT_EQ(t.size(), 14) << t.join(U("|")).toStdString();
    EXPECT_EQ(t[13], U("Abgebrochene Läufe wurden zurückgenommen; wieder wie vor ihnen: ") + namen("a", 1, 10, ", ") +
                         U(", … und 15 weitere"));
    EXPECT_EQ(t[0], U("Nicht jede Ausgabe der abgebrochenen Läufe steht wieder wie vor ihnen:\n") + behalten.join('\n') +
                        U("\n… und 2 weitere"));
    EXPECT_EQ(t[1], U("Ein abgebrochener Lauf kann noch nicht ganz zurückgenommen werden; seine verborgenen Dateien "
                      "bleiben, bis ein späterer Start es kann. Noch nicht zurück: /p/c.out. Vermerk: "
                      "/p/.katavo.900002.00000000000000aa.rueckweg"));
    QStringList gezeigt{U("/p/M\\xFCller.out.gerettet")};
    for (int i = 2; i <= 10; ++i)
        gezeigt << U("/p/d") + QString::number(i) + U(".out.gerettet");
    EXPECT_EQ(t[2], U("Der Vermerk /p/.katavo.900011.00000000000000aa.rueckweg eines abgebrochenen Laufs kann nicht "
                      "gelesen werden (er ist leer). Entfernt wurde nur der Vermerk selbst; die verborgenen Dateien "
                      "seines Laufs liegen jetzt unter:\n") +
                        gezeigt.join('\n') + U("\n… und 5 weitere"));
    EXPECT_EQ(t[3], U("Der Vermerk /p/.katavo.900012.00000000000000aa.rueckweg eines abgebrochenen Laufs kann nicht "
                      "gelesen werden (er ist leer). Nichts davon wurde entfernt.\nWeitere verborgene Dateien und der "
                      "Vermerk bleiben, bis sie einen Namen bekommen können."));
    EXPECT_EQ(t[4], U("Der Vermerk /p/.katavo.900013.00000000000000aa.rueckweg eines abgebrochenen Laufs kann nicht "
                      "gelesen werden (er ist leer). An seinem Namen stand eine Verknüpfung; entfernt wurde nur sie, "
                      "nicht, worauf sie zeigt."));
    EXPECT_EQ(t[11], U("Der Vermerk /p/.katavo.9000110.00000000000000aa.rueckweg eines abgebrochenen Laufs kann nicht "
                       "gelesen werden (er ist leer). Entfernt wurde nur der Vermerk selbst."));
    // of the two past the first ten one went, one stays
    EXPECT_EQ(t[12], U("… und 2 weitere Vermerke abgebrochener Läufe können nicht gelesen werden; entfernt wurden nur "
                       "Vermerke selbst, 1 von 2, die anderen bleiben (stand an einem Vermerknamen eine Verknüpfung, "
                       "nur sie, nicht, worauf sie zeigt)."));
}

// Each list of the report is bounded at ten on both sides: ten entries are all named, with no
// "more"; the eleventh is "… und 1 weitere". One open note is said in the singular, two and
// more in the plural.
TEST(AtomarRückweg, ZehnEinträgeGanzElfMitEinemWeiteren)
{
    for (const int n : {1, 2, 10, 11}) {
        SCOPED_TRACE(n);
        Rückwegbericht b;
        QStringList wie, behalten, offen, vermerke, unlesbar, gerettet;
        QList<QByteArray> verborgen;
        for (int i = 1; i <= n; ++i) {
            const QString k = QString::number(i);
            Rücknahme t;
            t.ziel = U("/o/a") + k + U(".out");
            b.Aufnehmen(U("1.a"), t);
            wie << t.ziel;
            t.ziel = U("/o/b") + k + U(".out");
            t.art = Rücknahmeart::Behalten;
            t.belegung = Belegung::EigeneDatei;
            b.Aufnehmen(U("1.a"), t);
            behalten << U("An /o/b") + k + U(".out bleibt Ihre Datei; vor dem Lauf stand dort keine Datei");
            t.ziel = U("/o/c") + k + U(".out");
            t.art = Rücknahmeart::Offen;
            b.Aufnehmen(U("1.a"), t);
            offen << t.ziel;
            b.Offen(U("/o/.katavo.") + k + U(".00000000000000aa.rueckweg"));
            vermerke << U("/o/.katavo.") + k + U(".00000000000000aa.rueckweg");
            verborgen << "/o/d" + QByteArray::number(i) + ".out.gerettet";
            gerettet << U("/o/d") + k + U(".out.gerettet");
        }
        for (int i = 1; i <= n; ++i) {
            const QString v = U("/o/.katavo.8") + QString::number(i) + U(".00000000000000aa.rueckweg");
            b.Unlesbar(v, U("er ist leer"), i == 1 ? verborgen : QList<QByteArray>{}, Vermerkverbleib::Entfernt, false);
            unlesbar << U("Der Vermerk ") + v + U(" eines abgebrochenen Laufs kann nicht gelesen werden (er ist leer). "
                                                  "Entfernt wurde nur der Vermerk selbst") +
                            (i == 1 ? U("; die verborgenen Dateien seines Laufs liegen jetzt unter:\n") +
                                          gerettet.mid(0, 10).join('\n') + (n == 11 ? U("\n… und 1 weitere") : QString())
                                    : U("."));
        }
        const QString mehr = n == 11 ? U("… und 1 weitere") : QString();
        const auto liste = [&](const QStringList& l, const char* trenner) {
            return (l.mid(0, 10) + (mehr.isEmpty() ? QStringList() : QStringList{mehr})).join(U(trenner));
        };
        QStringList erwartet{
            U("Nicht jede Ausgabe des abgebrochenen Laufs steht wieder wie vor ihm:\n") + liste(behalten, "\n"),
            (n == 1 ? U("Ein abgebrochener Lauf kann noch nicht ganz zurückgenommen werden; seine verborgenen Dateien "
                        "bleiben, bis ein späterer Start es kann. Noch nicht zurück: ") + liste(offen, ", ") +
                          U(". Vermerk: ")
                    : U("Abgebrochene Läufe können noch nicht ganz zurückgenommen werden; ihre verborgenen Dateien "
                        "bleiben, bis ein späterer Start es kann. Noch nicht zurück: ") + liste(offen, ", ") +
                          U(". Vermerke: ")) +
                liste(vermerke, ", ")};
        erwartet += unlesbar.mid(0, 10);
        if (n == 11)
            erwartet << U("… und 1 weitere Vermerke abgebrochener Läufe können nicht gelesen werden; entfernt wurden nur "
                          "diese Vermerke selbst (stand an einem Vermerknamen eine Verknüpfung, nur sie, nicht, worauf "
                          "sie zeigt).");
        erwartet << U("Ein abgebrochener Lauf wurde zurückgenommen; wieder wie vor ihm: ") + liste(wie, ", ");
        EXPECT_EQ(b.Texte().join(U("|")).toStdString(), erwartet.join(U("|")).toStdString());
    }
}

// Many notes that name one output give it one line: what each take-back did there goes into
// it (where the earlier outputs lie, the first ten of them and how many more), under the gravest
// kind, so that an output not yet taken back is not also said to be as before.
TEST(AtomarRückweg, JedeAusgabeEineZeile)
{
    Rückwegbericht b;
    QStringList gerettet;
    for (int i = 1; i <= 20; ++i) {
        Rücknahme t;
        t.ziel = U("/o/x.out");
        t.art = Rücknahmeart::Behalten;
        t.belegung = Belegung::EigeneDatei;
        t.frühere = true;
        t.früher = {i == 1 ? U("/o/x.out.gerettet") : U("/o/x.out.gerettet_") + QString::number(i)};
        gerettet << t.früher;
        b.Aufnehmen(U("9") + QString::number(i) + U(".a"), t);
        Rücknahme w;
        w.ziel = U("/o/y.out");
        w.art = i == 5 ? Rücknahmeart::Offen : Rücknahmeart::WieVorher;
        b.Aufnehmen(U("9") + QString::number(i) + U(".a"), w);
    }
    b.Offen(U("/o/.katavo.95.00000000000000aa.rueckweg"));
    EXPECT_EQ(b.Texte(),
              (QStringList{U("Nicht jede Ausgabe der abgebrochenen Läufe steht wieder wie vor ihnen:\nAn /o/x.out bleibt "
                             "Ihre Datei; die frühere Ausgabe liegt jetzt unter ") +
                               gerettet.mid(0, 10).join(U(", ")) + U(", … und 10 weitere"),
                           U("Ein abgebrochener Lauf kann noch nicht ganz zurückgenommen werden; seine verborgenen Dateien "
                             "bleiben, bis ein späterer Start es kann. Noch nicht zurück: /o/y.out. Vermerk: "
                             "/o/.katavo.95.00000000000000aa.rueckweg")}));
}

// The run's protocol keeps every text the taking back said, in order, up to its bound of 64,
// and then says how many more there were.
TEST(AtomarRückweg, DasProtokollBehältAlleTexteBisZurGrenze)
{
    RückwegBerichteNehmen();
    for (int i = 1; i <= 3; ++i)
        RückwegBerichten(U("Text ") + QString::number(i));
    EXPECT_EQ(RückwegBerichteNehmen(), (QStringList{U("Text 1"), U("Text 2"), U("Text 3")}));
    QStringList erwartet;
    for (int i = 1; i <= 70; ++i) {
        RückwegBerichten(U("Text ") + QString::number(i));
        if (i <= 64)
            erwartet << U("Text ") + QString::number(i);
    }
    erwartet << U("… und 6 weitere Meldungen zu abgebrochenen Läufen.");
    EXPECT_EQ(RückwegBerichteNehmen(), erwartet);
    EXPECT_EQ(RückwegBerichteNehmen(), QStringList());
}

// While a start gathers, what the taking back in its folders says (on its own thread and on
// another) waits; the start then shows it in one message, which goes into the protocol too.
// Outside a start each folder's take-back shows its own one message.
TEST(AtomarRückweg, EinStartZeigtEineMeldung)
{
    const auto bericht = [](const char* ziel, const char* lauf) {
        Rückwegbericht b;
        Rücknahme t;
        t.ziel = U(ziel);
        b.Aufnehmen(U(lauf), t);
        return b;
    };
    Dienst().einträge.clear();
    RückwegBerichteNehmen();
    QStringList gezeigt;
    {
        RückwegMeldungen start;
        RückwegMelden(bericht("/o/a.out", "1.a"));
        std::thread anderer([&] { RückwegMelden(bericht("/p/b.out", "2.b")); });
        anderer.join();
        {
            RückwegMeldungen innen;   // gathers nothing of its own
            RückwegMelden(bericht("/q/c.out", "3.c"));
            EXPECT_EQ(innen.Zeigen(), QStringList());
        }
        EXPECT_TRUE(Dienst().einträge.empty());
        gezeigt = start.Zeigen();
    }
    const QString text = U("Abgebrochene Läufe wurden zurückgenommen; wieder wie vor ihnen: /o/a.out, /p/b.out, /q/c.out");
    EXPECT_EQ(gezeigt, QStringList{text});
    EXPECT_EQ(MeldungsBoxen(), QStringList{U("Katavo: ") + text + U("   ")});
    EXPECT_EQ(RückwegBerichteNehmen(), QStringList{text});
    RückwegMelden(bericht("/o/a.out", "1.a"));
    EXPECT_EQ(MeldungsBoxen().size(), 2);
    EXPECT_EQ(RückwegBerichteNehmen(), QStringList{U("Ein abgebrochener Lauf wurde zurückgenommen; wieder wie vor ihm: /o/a.out")});
    Dienst().einträge.clear();
}

// The taking back of many notes in one folder says once that it works long, as soon as it has
// worked a second by the clock (here the test's, which each output taken back moves on by 600
// ms), with the number of notes still to come; not while the clock stands still.
TEST(AtomarRückweg, LangesZurücknehmenSagtEsEinmal)
{
    for (const bool uhrLäuft : {true, false}) {
        SCOPED_TRACE(uhrLäuft ? "the clock moves" : "the clock stands still");
        Arbeitsordner arbeit;
        Testordner aus;
        const QString o = aus.path() + U("/");
        FremdeSperre beendet(arbeit.pfad(), 900001, false);
        for (int i = 0; i < 4; ++i) {
            Rückweg r = Platziert(o, 900001, "neu", "alt");
            // each note its own output
            for (QString* p : {&r.ziel, &r.neu, &r.alt}) {
                const QString neu = QString(*p).replace(U("a.out"), U("a") + QString::number(i) + U(".out"));
                ASSERT_TRUE(QFile::rename(*p, neu) || !QFileInfo::exists(*p));
                *p = neu;
            }
            const QString vermerk = o + U(".katavo.900001.000000000000000") + QString::number(i) + U(".rueckweg");
            Anlegen(vermerk, RückwegText("fedcba9876543210", {r}));
            ASSERT_EQ(chmod(QFile::encodeName(vermerk).constData(), 0600), 0);
        }
        long long jetzt = 0;
        RückwegUhrSetzen([&] { return jetzt; });
        EinsetzenBeobachten([&](Einsetzmoment m) {
            if (m == Einsetzmoment::VorDemBlick && uhrLäuft)
                jetzt += 600;
        });
        RückwegBerichteNehmen();
        Dienst().einträge.clear();
        testing::internal::CaptureStderr();
        ZurückgelasseneTemporäreLöschen(aus.path());
        const QString fehlerausgabe = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
        EinsetzenBeobachten({});
        RückwegUhrSetzen({});
        const QStringList berichte = RückwegBerichteNehmen();
        const QString lange = U("In ") + PfadText(aus.path()) + U(" werden abgebrochene Läufe zurückgenommen (2 Vermerke stehen noch aus); das "
                                               "dauert einen Moment.");
        EXPECT_EQ(berichte.count(lange), uhrLäuft ? 1 : 0) << berichte.join('|').toStdString();
        EXPECT_EQ(berichte.filter(U("dauert einen Moment")).size(), uhrLäuft ? 1 : 0) << berichte.join('|').toStdString();
        // on the error output too, where an unattended run's user sees it
        EXPECT_EQ(fehlerausgabe.count(lange), uhrLäuft ? 1 : 0) << fehlerausgabe.toStdString();
        EXPECT_EQ(Einträge(o), (QStringList{U("a0.out"), U("a1.out"), U("a2.out"), U("a3.out")}));
        Dienst().einträge.clear();
    }
}

// A run that placed two outputs at one target (the second replaced the first) is taken back
// the last first: the first output comes back from under the second's hidden name and then
// gives the name back to the file from before the run. The start names that output once.
TEST(AtomarRückweg, ZweimalDasselbeZielDasLetzteZuerst)
{
    Arbeitsordner arbeit;
    Testordner aus;
    const QString o = aus.path() + U("/");
    FremdeSperre beendet(arbeit.pfad(), 900001, false);
    const auto stand = [](Rückweg& r, const QString& neu) {
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(neu).constData(), &st), 0);
        r.neuGerät = st.st_dev;
        r.neuKnoten = st.st_ino;
        r.neuStand = schreibstand::AbdruckVon(st);
    };
    Rückweg erste, zweite;
    erste.ziel = zweite.ziel = o + U("a.out");
    erste.neu = o + U(".a.out.900001.0000000000000001.tmp");
    erste.alt = o + U(".a.out.900001.0000000000000002.tmp");
    zweite.neu = o + U(".a.out.900001.0000000000000003.tmp");
    zweite.alt = o + U(".a.out.900001.0000000000000004.tmp");
    // as the two exchanges left it: the second output at the name, the first under the
    // second's hidden name, the file from before under the first's
    Anlegen(erste.ziel, "zweite Ausgabe");
    Anlegen(zweite.neu, "erste Ausgabe");
    Anlegen(erste.neu, "von vorher");
    stand(erste, zweite.neu);
    stand(zweite, erste.ziel);
    const QString vermerk = o + U(".katavo.900001.00000000000000aa.rueckweg");
    Anlegen(vermerk, RückwegText("fedcba9876543210", {erste, zweite}));
    ASSERT_EQ(chmod(QFile::encodeName(vermerk).constData(), 0600), 0);
    RückwegBerichteNehmen();
    Dienst().einträge.clear();
    ZurückgelasseneTemporäreLöschen(aus.path());
    EXPECT_EQ(Bytes(o + U("a.out")), QByteArray("von vorher"));
    EXPECT_EQ(Einträge(o), QStringList{U("a.out")});
    EXPECT_EQ(RückwegBerichteNehmen(),
              QStringList{U("Ein abgebrochener Lauf wurde zurückgenommen; wieder wie vor ihm: ") + PfadText(o) + U("a.out")});
    Dienst().einträge.clear();
}

// A placement the note does not say yet (its run was killed right after the exchange) is the
// run's only by the content the note holds from before: with it, the output goes and the
// earlier one is back; a note of the version before, which holds no content where the times
// tell, leaves the file as the user's, the earlier one beside it; a placement noted with a
// change time that the file no longer has is the user's even with its content.
TEST(AtomarRückweg, EinOffenerPlatzNurMitDemInhalt)
{
    const QByteArray summe = QCryptographicHash::hash("neu", QCryptographicHash::Sha256);
    const struct
    {
        const char* fall;
        Rückweg::Platz platz;
        bool mitInhalt;
        Rücknahmeart art;
    } fälle[] = {
        {"offen, mit Inhalt", Rückweg::Platz::Offen, true, Rücknahmeart::WieVorher},
        {"offen, ohne Inhalt", Rückweg::Platz::Offen, false, Rücknahmeart::Behalten},
        {"gesetzt, andere Änderungszeit", Rückweg::Platz::Gesetzt, true, Rücknahmeart::Behalten},
    };
    for (const auto& f : fälle) {
        SCOPED_TRACE(f.fall);
        Testordner aus;
        const QString o = aus.path() + U("/");
        Rückweg r = Platziert(o, 4711, "neu", "alt");
        r.platz = f.platz;
        r.platzVerändert = {1, 0};
        if (f.mitInhalt)
            r.inhalt = summe;
        EXPECT_EQ(Zurücklegen(r).art, f.art);
        const bool zurück = f.art == Rücknahmeart::WieVorher;
        EXPECT_EQ(Bytes(o + U("a.out")), zurück ? QByteArray("alt") : QByteArray("neu"));
        EXPECT_EQ(Einträge(o), zurück ? QStringList{U("a.out")} : (QStringList{U("a.out"), U("a.out.gerettet")}));
    }
}

// Two runs taken back together whose outputs at one target do not form one chain (a run beside
// them that has not ended replaced the first one's output, and the last one replaced that run's):
// what the last one replaced comes back to the name, and the file from before them all gets a
// visible name, which the words name; the name is not said to be as before.
TEST(AtomarRückweg, WasDerLetzteErsetzteKommtZurück)
{
    Testordner aus;
    const QString o = aus.path() + U("/");
    Rückweg letzte = Platziert(o, 4711, "letzte Ausgabe", "Ausgabe des laufenden");
    Rückweg erste = letzte;
    erste.neu = o + U(".a.out.4711.00000000000000e1.tmp");
    erste.alt = o + U(".a.out.4711.00000000000000e2.tmp");
    Anlegen(erste.neu, "von vorher");
    erste.neuKnoten = 1;   // its new file lies under the running run's hidden name, not here
    const Rücknahme t = Zurücklegen(std::vector<Rückweg>{erste, letzte});
    EXPECT_EQ(Bytes(o + U("a.out")), QByteArray("Ausgabe des laufenden"));
    EXPECT_EQ(Bytes(o + U("a.out.gerettet")), QByteArray("von vorher"));
    EXPECT_EQ(Einträge(o), (QStringList{U("a.out"), U("a.out.gerettet")}));
    EXPECT_EQ(t.art, Rücknahmeart::Behalten);
    EXPECT_EQ(t.früher, QStringList{o + U("a.out.gerettet")});
}

// A co-user's file under a hidden name of an ended process stays: the clean-up removes only
// the user's own left-overs.
TEST(AtomarRückweg, EinFremderVersteckterBleibt)
{
    Arbeitsordner arbeit;
    Testordner aus;
    FremdeSperre beendet(arbeit.pfad(), 900001, false);
    const QString eigen = aus.path() + U("/.a.out.900001.0123456789abcdef.tmp");
    const QString fremd = aus.path() + U("/.b.out.900001.0123456789abcdef.tmp");
    Anlegen(eigen, "eigen");
    Anlegen(fremd, "fremd");
    if (chown(QFile::encodeName(fremd).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "another user's file needs root to be made (chown)";
    EXPECT_EQ(ZurückgelasseneTemporäreLöschen(aus.path()), 1);
    EXPECT_EQ(Einträge(aus.path()), QStringList{fremd.mid(aus.path().size() + 1)});
}

}  // namespace
