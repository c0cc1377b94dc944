// The text and hatch extract: the kinds lists, the blocks up to the next comment, the
// output path and the input that must never become its own output. The fixture
// auszug_quelle.out has 30 CR LF lines in the layout of the NAS export.
#include "database/dao.h"
#include "exchange/ggvis.h"
#include "exchange/txtschraff.h"
#include "support/pfade.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QStringList Quelle()
{
    QString s = QString::fromLatin1(Bytes(Testdaten("/exchange/auszug_quelle.out")));
    s.chop(2);
    return s.split(U("\r\n"));
}

// The lines of the input with the given 1-based numbers, as the extract should hold them.
QByteArray Erwartet(std::initializer_list<int> nummern)
{
    const QStringList q = Quelle();
    QByteArray b;
    for (int n : nummern)
        b += q[n - 1].toLatin1() + "\r\n";
    return b;
}

}  // namespace

TEST(TxtSchraff, ArtenListen)
{
    Testordner dir;
    const QString datei = dir.filePath(U("export.out"));
    QFile::copy(Testdaten("/exchange/auszug_quelle.out"), datei);
    const QByteArray quelle = Bytes(datei);
    const QString ziel = dir.filePath(U("export_TxtSchraff.out"));
    struct Fall { const char* arten; QByteArray erwartet; };
    const Fall fälle[] = {
        {"te;sch", Erwartet({2, 4, 5, 7, 8, 9, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30})},
        {"TE;SCH", Erwartet({2, 4, 5, 7, 8, 9, 14, 18, 21, 26, 28})},
        {"", Erwartet({2, 4, 5, 7, 8, 9, 14, 18, 21, 26, 28})},
        {"te; sch", Erwartet({2, 4, 5, 7, 8, 9, 14, 15, 16, 17, 18, 19, 20, 21, 26, 28, 29, 30})},
        {"typ", Erwartet({2, 4, 5, 7, 7, 8, 9, 10, 11, 12, 13, 14, 18, 21, 26, 28})},
        // An empty entry matches every line: the lone "*" of line 1 comes along.
        {"te;;sch", Erwartet({1, 2, 2, 3, 4, 4, 5, 5, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 18, 19, 20, 21,
                               21, 22, 23, 24, 25, 26, 26, 27, 28, 29, 30})},
    };
    for (const Fall& f : fälle) {
        ASSERT_TRUE(DefAusgabeGGout(datei, U(f.arten))) << f.arten;
        EXPECT_EQ(Bytes(ziel), f.erwartet) << f.arten;
    }
    EXPECT_EQ(Bytes(datei), quelle);

    // The extract of texts and hatches reads back with every text line and position.
    ASSERT_TRUE(DefAusgabeGGout(datei, U("te;sch")));
    const QString db = dir.filePath(U("s.sqlite"));
    ASSERT_EQ(GGVis(ziel, db), QString());
    Datenbank s = Datenbank::Öffnen(db, true);
    EXPECT_EQ(s.Einzelwert(U("SELECT group_concat(TX, '#') FROM GGTE")).Text(), U("12#3#Haus#letzter"));
    EXPECT_EQ(s.Einzelwert(U("SELECT count(*) FROM GGSCH")).Ganzzahl(), 2);
    s.Schließen();
}

TEST(TxtSchraff, PfadUndEingabeBleibtUnberuehrt)
{
    EXPECT_EQ(TxtSchraffPfad(U("/daten/a.out/export.out")), U("/daten/a.out/export_TxtSchraff.out"));
    EXPECT_EQ(TxtSchraffPfad(U("/daten/a.out/export.OUT")), U(""));
    EXPECT_EQ(TxtSchraffPfad(U("/daten/a.out/export")), U(""));
    EXPECT_EQ(TxtSchraffPfad(U("/daten/.out")), U("/daten/_TxtSchraff.out"));

    Testordner dir;
    // Without ".out" nothing is written and the input stays as it is.
    const QString gross = dir.filePath(U("EXPORT.OUT"));
    Anlegen(gross, "Typ: GRAFBAT V4\r\nTE1: ,0.1\r\n");
    EXPECT_FALSE(DefAusgabeGGout(gross, U("te;sch")));
    EXPECT_EQ(Bytes(gross), QByteArray("Typ: GRAFBAT V4\r\nTE1: ,0.1\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // LF-only input gives CR LF lines; a second run replaces the extract.
    const QString lf = dir.filePath(U("lf.out"));
    Anlegen(lf, "* Text\nTE1: ,0.1,1,2\n  TX1: a\n");
    ASSERT_TRUE(DefAusgabeGGout(lf, U("te")));
    ASSERT_TRUE(DefAusgabeGGout(lf, U("te")));
    EXPECT_EQ(Bytes(dir.filePath(U("lf_TxtSchraff.out"))), QByteArray("* Text\r\nTE1: ,0.1,1,2\r\n  TX1: a\r\n"));

    // A missing input leaves an empty extract.
    EXPECT_FALSE(DefAusgabeGGout(dir.filePath(U("fehlt.out")), U("te")));
    EXPECT_EQ(Bytes(dir.filePath(U("fehlt_TxtSchraff.out"))), QByteArray());
}
