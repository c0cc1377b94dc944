// The end of the NAS import: the working database closed, compacted when the passes left
// much of it free, and opened again before the last steps.
#include "nastest.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace {

ino_t Inode(const QString& pfad)
{
    struct stat s{};
    return ::stat(QFile::encodeName(pfad).constData(), &s) == 0 ? s.st_ino : 0;
}

// The sample imported; at the end's first label, `frei` pages are left free in the database
// (a table of that many pages filled and dropped). The labels of the end, the file's identity
// then and afterwards.
struct Ende
{
    QStringList labels;
    ino_t vorher = 0, nachher = 0;
    long long seitenVorher = 0;
};

Ende Importieren(NasImportUmgebung& u, int frei)
{
    Ende e;
    NasImportOptionen o;
    o.protokollNichtSchreiben = true;
    o.datenbankDatei = QStringLiteral("_tmpDAOdbFile_ende.sqlite");
    const QString pfad = u.arbeit + o.datenbankDatei;
    o.anzeige.label1 = [&](const QString& t) {
        e.labels << t;
        if (t != QLatin1String("XML-Datei geladen"))
            return;
        if (frei > 0)
            ALKISDatenbank.Ausführen(QStringLiteral("CREATE TABLE ballast(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                                    "SELECT i + 1 FROM n WHERE i < %1) INSERT INTO ballast SELECT "
                                                    "zeroblob(3000) FROM n; DROP TABLE ballast")
                                         .arg(frei));
        e.seitenVorher = ALKISDatenbank.Einzelwert(QStringLiteral("PRAGMA page_count")).Ganzzahl();
        e.vorher = Inode(pfad);
    };
    EXPECT_TRUE(u.Import(u.Kopie(NasSample()), o));
    e.nachher = Inode(pfad);
    EXPECT_NE(e.nachher, ino_t(0));
    EXPECT_EQ(ALKISDatenbank.Pfad(), pfad);
    return e;
}

}  // namespace

TEST(NasImportEnde, EineDatenbankMitVielFreiemPlatzWirdKomprimiertUndWiederGeöffnet)
{
    NasImportUmgebung u;
    const Ende e = Importieren(u, 2000);
    const qsizetype geladen = e.labels.indexOf(QStringLiteral("XML-Datei geladen"));
    ASSERT_GE(geladen, 0);
    ASSERT_LT(geladen + 1, e.labels.size());
    EXPECT_EQ(e.labels[geladen + 1], QStringLiteral("Datenbank Reorganisation..."));
    EXPECT_EQ(e.labels.last(), QStringLiteral("ALKIS-Daten komplett eingelesen"));
    ASSERT_GT(e.seitenVorher, 2000);
    // a new file without the free pages, with the rows and what the end wrote after it
    EXPECT_NE(e.nachher, e.vorher);
    EXPECT_EQ(ALKISDatenbank.Einzelwert(QStringLiteral("PRAGMA freelist_count")).Ganzzahl(), 0);
    EXPECT_LT(ALKISDatenbank.Einzelwert(QStringLiteral("PRAGMA page_count")).Ganzzahl(), e.seitenVorher / 2);
    EXPECT_EQ(u.Anzahl(QStringLiteral("AX_Flurstueck")), 3);
    EXPECT_EQ(u.Anzahl(QStringLiteral("Antragsbeschreibung")), 1);
    EXPECT_EQ(u.Wert(QStringLiteral("SELECT count(*) FROM pragma_table_info('AP_PTO') WHERE name = 'flstnr'")), "1");
}

TEST(NasImportEnde, EineDatenbankOhneVielFreienPlatzBleibtDieseDatei)
{
    NasImportUmgebung u;
    const Ende e = Importieren(u, 0);
    EXPECT_TRUE(e.labels.contains(QStringLiteral("Datenbank Reorganisation...")));
    EXPECT_EQ(e.nachher, e.vorher);
    EXPECT_EQ(u.Anzahl(QStringLiteral("AX_Flurstueck")), 3);
}
