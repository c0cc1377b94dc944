// The grid's exports, read back by their peers: Python's csv module and openpyxl for the
// text and the workbook, the sqlite3 shell for the table ACCESS, xmllint for the XML and
// the HTML report.
#include "common/global.h"
#include "common/zitat.h"
#include "gridhilfe.h"
#include "gridtools/export.h"
#include "gridtools/speichernunter.h"
#include "support/testordner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

struct Ergebnis
{
    int code = -1;
    QString aus, fehler;
};

Ergebnis Starten(const QString& programm, const QStringList& argumente)
{
    QProcess p;
    p.start(programm, argumente);
    Ergebnis e;
    if (!p.waitForFinished(120000)) {
        e.fehler = programm + QStringLiteral(" lief nicht: ") + p.errorString();
        return e;
    }
    e.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.aus = QString::fromUtf8(p.readAllStandardOutput());
    if (e.aus.endsWith(QLatin1Char('\n')) && !e.aus.endsWith(QStringLiteral("\r\n")))
        e.aus.chop(1);
    e.fehler = QString::fromUtf8(p.readAllStandardError());
    return e;
}

// The awkward cells of the fixture (parcel 3, owner 2: row 7 of "eigentuemer_nas").
const int Schwierig = 7;

// Reads a TAB export with Python's csv module (quoted fields, CR LF inside them) and an
// xlsx with openpyxl; prints both as JSON lists of rows for the comparison.
const char* Vergleich = R"(
import csv, json, re, sys, openpyxl
tsv, xlsx = sys.argv[1], sys.argv[2]
with open(tsv, encoding="cp1252", newline="") as f:
    text = list(csv.reader(f, delimiter="\t"))
wb = openpyxl.load_workbook(xlsx, read_only=True)
rows, sheets = [], []
for i, ws in enumerate(wb.worksheets):
    sheets.append(ws.title)
    for k, r in enumerate(ws.iter_rows(values_only=True)):
        if i > 0 and k == 0:
            continue
        # "_xHHHH_" is the workbook format's escape of a control character (CR here).
        rows.append(["" if v is None else re.sub("_x([0-9A-F]{4})_", lambda m: chr(int(m.group(1), 16)), v) for v in r])
types = {type(v).__name__ for r in rows for v in r}
diff = [(i, a, b) for i, (a, b) in enumerate(zip(rows, text)) if a != b][:2]
print(json.dumps({"diff": diff, "gleich": rows == text, "zeilen": len(rows), "blaetter": sheets, "typen": sorted(types),
                  "erste": text[0][:3]}))
)";

TEST(Export, TextMitSchlüsselzeileUndQuoting)
{
    Testordner dir;
    auto g = Fixture(QStringLiteral("eigentuemer_nas"));
    g->SetzeSpalteSichtbar(g->SpaltenNummer(U("ID_GG")), false);
    g->SetzeSpaltenPosition(g->SpaltenNummer(U("Name")), 1);
    const QString datei = dir.filePath(QStringLiteral("flur.txt"));
    QString fehler;
    ASSERT_TRUE(TextExport(*g, datei, U("\t"), &fehler)) << fehler.toStdString();
    const QByteArray b = Bytes(datei);
    EXPECT_TRUE(b.startsWith("Name\tcheckdruck\tFlurst\xFC" "ckskennzeichen\t")) << b.left(80).constData();
    EXPECT_FALSE(b.contains("ID_GG"));
    EXPECT_TRUE(b.contains("\r\n\"Bau & Co <GmbH> \"\"Nord\"\"\"\t")) << b.constData();
    EXPECT_TRUE(b.contains("\"Zusatz\tmit TAB\r\nund Zeilenwechsel\"")) << b.constData();
    EXPECT_TRUE(b.endsWith("\r\n"));

    // A cell whose only special character is the quote: quoted, the quotes doubled; a cell
    // of one quote alone becomes four.
    g->SetzeZelle(1, U("Name"), U("Haus \"Eck\""));
    g->SetzeZelle(2, U("Name"), U("\""));
    ASSERT_TRUE(TextExport(*g, datei, U("\t"), &fehler)) << fehler.toStdString();
    const QList<QByteArray> quote = Bytes(datei).split('\n');
    EXPECT_TRUE(quote[1].startsWith("\"Haus \"\"Eck\"\"\"\t")) << quote[1].constData();
    EXPECT_TRUE(quote[2].startsWith("\"\"\"\"\t")) << quote[2].constData();

    // "$" quotes a cell holding "$"; only the selected rows.
    g->SetzeZelle(3, U("Name"), U("Preis $ 5"));
    g->SetzeAusgewählt(3, true);
    ASSERT_TRUE(TextExport(*g, datei, U("$"), &fehler));
    const QList<QByteArray> zeilen = Bytes(datei).split('\n');
    ASSERT_EQ(zeilen.size(), 3);
    EXPECT_TRUE(zeilen[1].startsWith("\"Preis $ 5\"$False$")) << zeilen[1].constData();

    // An unwritable target (its folder is missing, named with "&", a line feed, a terminal's
    // controls and a right-to-left override): false, and the reason names it escaped; the text
    // and the workbook alike.
    const QString fehlt = dir.filePath(QString::fromUtf16(u"fe&hlt\x1b]0;t\x07\n\x202e/flur"));
    for (const bool mappe : {false, true}) {
        SCOPED_TRACE(mappe ? "xlsx" : "txt");
        const QString ziel = fehlt + (mappe ? U(".xlsx") : U(".txt"));
        fehler.clear();
        EXPECT_FALSE(mappe ? XlsxExport(*g, ziel, &fehler, {}, 0) : TextExport(*g, ziel, U("\t"), &fehler));
        EXPECT_TRUE(fehler.startsWith(U("Die Datei ") + PfadText(ziel) + U(" kann nicht geschrieben werden ("))) << fehler.toStdString();
    }
}

TEST(Export, XlsxGleichDemTabExportÜberMehrereBlätter)
{
    Testordner dir;
    auto g = Fixture(QStringLiteral("eigentuemer_nas"));
    // Keys with leading zeros stay text.
    g->SetzeZelle(1, U("Eigentümerposition"), U("0001"));
    const QString tsv = dir.filePath(QStringLiteral("flur.txt")), xlsx = dir.filePath(QStringLiteral("flur.xlsx"));
    QString fehler;
    ASSERT_TRUE(TextExport(*g, tsv, U("\t"), &fehler));
    ASSERT_TRUE(XlsxExport(*g, xlsx, &fehler, {}, 7)) << fehler.toStdString();
    const Ergebnis e = Starten(QStringLiteral("/usr/bin/python3"), {U("-c"), U(Vergleich), tsv, xlsx});
    ASSERT_EQ(e.code, 0) << e.fehler.toStdString();
    EXPECT_TRUE(e.aus.contains(U("\"gleich\": true"))) << e.aus.toStdString();
    EXPECT_TRUE(e.aus.contains(U("\"zeilen\": 21"))) << e.aus.toStdString();
    EXPECT_TRUE(e.aus.contains(U("\"blaetter\": [\"Daten\", \"Daten 2\", \"Daten 3\"]"))) << e.aus.toStdString();
    EXPECT_TRUE(e.aus.contains(U("\"typen\": [\"str\"]"))) << e.aus.toStdString();
    EXPECT_FALSE(QFile::exists(xlsx + QStringLiteral(".tmp~")));
}

TEST(Export, SqliteTabelleAccessMitGanzenTexten)
{
    Testordner dir;
    tempArbeitsverzeichnis = dir.path() + QLatin1Char('/');
    auto g = Fixture(QStringLiteral("eigentuemer_nas"));
    const int s = g->SpalteHinzufügen(U("Beschreibung Sondereigentum"), U("Beschreibung"), 1000);
    g->SetzeZelle(Schwierig, s, QString(255, QLatin1Char('y')));
    g->SetzeSpalteSichtbar(g->SpaltenNummer(U("ID_GG")), false);
    const QString db = dir.filePath(QStringLiteral("flur.sqlite"));
    Anlegen(db, "alt");
    QString fehler;
    ASSERT_TRUE(GridNachAccessExportieren(*g, db, &fehler)) << fehler.toStdString();
    auto frage = [&](const char* sql) {
        const Ergebnis e = Starten(QStringLiteral("sqlite3"), {U("-batch"), db, U(sql)});
        EXPECT_EQ(e.code, 0) << e.fehler.toStdString();
        return e.aus.trimmed();
    };
    EXPECT_EQ(frage("SELECT count(*) FROM ACCESS"), U("20"));
    EXPECT_EQ(frage("SELECT count(*) FROM pragma_table_info('ACCESS') WHERE name = 'ID_GG'"), U("0"));
    EXPECT_EQ(frage("SELECT count(*) FROM pragma_table_info('ACCESS')"), QString::number(g->SpaltenAnzahl() - 1));
    EXPECT_EQ(frage("SELECT length(\"Beschreibung Sondereigentum\"), length(\"Straße\"), "
                    "instr(\"Namenszusatz\", char(9)) > 0, instr(\"Namenszusatz\", char(13, 10)) > 0, \"Name\" "
                    "FROM ACCESS WHERE \"Name\" LIKE 'Bau%'"),
              U("255|313|1|1|Bau & Co <GmbH> \"Nord\""));
    // The temporary database beside the target is gone.
    EXPECT_FALSE(QFile::exists(db + U(".tmp~")));

    // Selected rows only.
    g->SetzeAusgewählt(2, true);
    g->SetzeAusgewählt(9, true);
    ASSERT_TRUE(GridNachAccessExportieren(*g, db, &fehler));
    EXPECT_EQ(frage("SELECT count(*) FROM ACCESS"), U("2"));

    // A field name the database refuses (two names equal but for case): the box text names
    // the column, and the old target stays as it was.
    const QByteArray vorher = Bytes(db);
    g->SpalteHinzufügen(U("NAME"), U("NAME"), 1000);
    EXPECT_FALSE(GridNachAccessExportieren(*g, db, &fehler));
    EXPECT_TRUE(fehler.startsWith(U("Fehler: "))) << fehler.toStdString();
    EXPECT_TRUE(fehler.endsWith(U(", Abbruch!   "))) << fehler.toStdString();
    EXPECT_EQ(Bytes(db), vorher);
    EXPECT_FALSE(QFile::exists(db + U(".tmp~")));
    tempArbeitsverzeichnis.clear();
}

TEST(Export, XmlUndBerichtSindWohlgeformt)
{
    Testordner dir;
    auto g = Fixture(QStringLiteral("eigentuemer_nas"));
    const QString xml = dir.filePath(QStringLiteral("flur.xml"));
    QString fehler;
    ASSERT_TRUE(XmlExport(*g, xml, &fehler)) << fehler.toStdString();
    Ergebnis e = Starten(QStringLiteral("xmllint"), {U("--noout"), xml});
    EXPECT_EQ(e.code, 0) << e.fehler.toStdString();
    e = Starten(QStringLiteral("xmllint"), {U("--xpath"),
                                            U("string(/DataGrid/Zeile[7]/Feld[@Schluessel='Name'])"), xml});
    EXPECT_EQ(e.aus, U("Bau & Co <GmbH> \"Nord\""));
    e = Starten(QStringLiteral("xmllint"), {U("--xpath"), U("string(/DataGrid/Zeile[7]/Feld[@Schluessel='Namenszusatz'])"), xml});
    EXPECT_EQ(e.aus, U("Zusatz\tmit TAB\r\nund Zeilenwechsel"));
    e = Starten(QStringLiteral("xmllint"), {U("--xpath"), U("count(/DataGrid/Zeile)"), xml});
    EXPECT_EQ(e.aus, U("20"));

    const QString programm = dir.filePath(QStringLiteral("programm"));
    QDir().mkpath(programm);
    g->SetzeAusgewählt(Schwierig, true);
    const QString bericht = GridReportErstellen(*g, programm);
    ASSERT_EQ(bericht, programm + U("/report/report.htm"));
    e = Starten(QStringLiteral("xmllint"), {U("--html"), U("--noout"), bericht});
    EXPECT_EQ(e.code, 0) << e.fehler.toStdString();
    EXPECT_TRUE(e.fehler.isEmpty()) << e.fehler.toStdString();
    const QByteArray html = Bytes(bericht);
    EXPECT_TRUE(html.contains("<title>DataGrid Report</title>"));
    EXPECT_TRUE(html.contains("<h2>ALB-Daten</h2>"));
    EXPECT_TRUE(html.contains("font-family: Arial; font-size: 9pt;"));
    EXPECT_TRUE(html.contains("<td>Bau &amp; Co &lt;GmbH&gt; &quot;Nord&quot;</td>"));
    EXPECT_EQ(html.count("<tr>"), 2);   // the heading and the one selected row
    // A later run replaces the report; a folder that cannot hold it gives none.
    g->AuswahlAufheben();
    ASSERT_EQ(GridReportErstellen(*g, programm), bericht);
    EXPECT_EQ(Bytes(bericht).count("<tr>"), 21);
    Anlegen(dir.filePath(QStringLiteral("datei")), "x");
    EXPECT_EQ(GridReportErstellen(*g, dir.filePath(QStringLiteral("datei"))), QString());
}

}  // namespace

namespace {

// A co-user of a group-writable folder plants a link at the name an export used to build
// its temporary file under, while the export runs; the link leads to a file outside. The
// exports build in the working folder and replace the target in one step: the outside file
// keeps its bytes, the target is a file of its own, and no temporary file is left anywhere.
TEST(Export, GepflanzterLinkImGemeinsamenOrdner)
{
    Testordner dir, arbeit;
    tempArbeitsverzeichnis = arbeit.path() + QLatin1Char('/');
    const QString geteilt = dir.filePath(QStringLiteral("geteilt"));
    ASSERT_TRUE(QDir().mkpath(geteilt));
    ASSERT_TRUE(QFile::setPermissions(geteilt, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString draußen = dir.filePath(QStringLiteral("draussen.txt"));
    Anlegen(draußen, "fremde Datei");
    auto g = Fixture(QStringLiteral("eigentuemer_nas"));
    const mode_t alteMaske = umask(027);
    for (const char* name : {"flur.xlsx", "flur.sqlite"}) {
        const QString ziel = geteilt + QLatin1Char('/') + U(name);
        const QString alterName = ziel + QStringLiteral(".tmp~");
        // The link goes in after the export has begun, as a co-user would time it.
        const ExportFortschritt pflanzen = [&](long long, long long) {
            if (QFileInfo(alterName).isSymLink())
                return;
            QFile::remove(alterName);
            ASSERT_TRUE(QFile::link(draußen, alterName));
        };
        QString fehler;
        const bool ok = QString::fromUtf8(name).endsWith(".xlsx") ? XlsxExport(*g, ziel, &fehler, pflanzen, 0)
                                                                  : GridNachAccessExportieren(*g, ziel, &fehler, pflanzen);
        ASSERT_TRUE(ok) << fehler.toStdString();
        EXPECT_EQ(Bytes(draußen), QByteArray("fremde Datei")) << name;
        EXPECT_TRUE(QFileInfo(ziel).isFile() && !QFileInfo(ziel).isSymLink()) << name;
        EXPECT_GT(QFileInfo(ziel).size(), 100) << name;
        // A new export gets the mode of any new file of the user (umask 027 here: 0640), as
        // a colleague sharing the folder expects; only the working files stay the user's alone.
        EXPECT_EQ(int(QFileInfo(ziel).permissions()) & 0x0777, 0x0640) << name;
        QFile::remove(alterName);
    }
    umask(alteMaske);
    EXPECT_EQ(QDir(geteilt).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
    EXPECT_TRUE(QDir(arbeit.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    tempArbeitsverzeichnis.clear();
}

}  // namespace
