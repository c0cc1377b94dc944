// How the file is cut into objects: every line layout a delivery can have gives the same
// objects and rows, and GDAL reads the same number of features from it.
#include "nastest.h"
#include "support/testordner.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QByteArray Lesen(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QString Schreiben(const QString& pfad, const QByteArray& text)
{
    QFile f(pfad);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return pfad;
}

// The file without line breaks (the text of no value spans lines in these files).
QByteArray EineZeile(QByteArray text)
{
    text.replace("\r\n", " ");
    text.replace('\n', ' ');
    return text;
}

// ... and broken again after every `je`-th object, so that `je` objects share a line.
QByteArray ObjekteJeZeile(const QByteArray& text, const QByteArray& wrapperEnde, int je)
{
    QByteArray aus;
    int n = 0;
    qsizetype von = 0;
    const QByteArray eine = EineZeile(text);
    for (qsizetype p = eine.indexOf(wrapperEnde); p >= 0; p = eine.indexOf(wrapperEnde, von)) {
        const qsizetype ende = p + wrapperEnde.size();
        aus += eine.mid(von, ende - von);
        von = ende;
        if (++n % je == 0)
            aus += "\r\n";
    }
    aus += eine.mid(von);
    return aus;
}

// Every table's rows in file order, as one text per table.
std::map<QString, QString> Tabellen(NasImportUmgebung& u)
{
    std::map<QString, QString> m;
    for (const QString& t : u.Spalte("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        auto a = ALKISDatenbank.Vorbereiten("SELECT * FROM " + Bezeichner(t) + " ORDER BY rowid");
        QString text;
        while (a.Schritt()) {
            for (int i = 0; i < a.Spalten(); ++i)
                text += a.Text(i) + '|';
            text += '\n';
        }
        m[t] = text;
    }
    return m;
}

long long GdalObjekte(const QString& datei, QTemporaryDir& tmp)
{
    const QString kopie = tmp.path() + "/gdal_" + QFileInfo(datei).fileName();
    QFile::remove(kopie);
    QFile::copy(datei, kopie);
    QProcess p;
    p.start("ogrinfo", {"-ro", "-al", "-so", kopie});
    EXPECT_TRUE(p.waitForFinished(120000));
    static const QRegularExpression anzahl(R"(^Feature Count: (\d+))", QRegularExpression::MultilineOption);
    long long n = 0;
    const QString aus = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = anzahl.globalMatch(aus); it.hasNext();)
        n += it.next().captured(1).toLongLong();
    return n;
}

TEST(NasZerlegung, ObjectsSharingALineAreAllRead)
{
    Testordner tmp;
    struct Fall { QString datei; QByteArray wrapperEnde; };
    for (const Fall& f : {Fall{NasSample(), "</wfs:member>"}, Fall{NasFixture("adv_featuremember.xml"), "</gml:featureMember>"}}) {
        SCOPED_TRACE(f.datei.toStdString());
        NasImportUmgebung u;
        const QByteArray text = Lesen(f.datei);
        ASSERT_TRUE(u.Import(u.Kopie(f.datei))) << u.ergebnis.log.toStdString();
        const long long objekte = u.ergebnis.objekte;
        const auto tabellen = Tabellen(u);
        const long long gdal = GdalObjekte(f.datei, tmp);
        ASSERT_GT(objekte, 30);
        for (int je : {0, 1, 2, 3}) {
            SCOPED_TRACE(je);
            const QByteArray form = je == 0 ? EineZeile(text) : ObjekteJeZeile(text, f.wrapperEnde, je);
            const QString pfad = Schreiben(u.daten + QStringLiteral("form%1.xml").arg(je), form);
            ASSERT_TRUE(u.Import(pfad)) << u.ergebnis.log.toStdString();
            EXPECT_EQ(u.ergebnis.objekte, objekte);
            EXPECT_EQ(Tabellen(u), tabellen);
            EXPECT_EQ(GdalObjekte(pfad, tmp), gdal);
            if (je == 0) {
                EXPECT_EQ(u.ergebnis.zeilen, 1);
            }
        }
    }
}

// A broken object among objects on shared lines is skipped alone; the log names the line
// the object starts in.
TEST(NasZerlegung, BrokenObjectOnASharedLineNamesItsLine)
{
    NasImportUmgebung u;
    QByteArray text = ObjekteJeZeile(Lesen(NasSample()), "</wfs:member>", 2);
    // the 7th object (line 4 after the header line) loses the end of an element
    const QList<QByteArray> zeilen = text.split('\n');
    ASSERT_GT(zeilen.size(), 10);
    const qsizetype kopf = zeilen[0].size() + 1 + zeilen[1].size() + 1 + zeilen[2].size() + 1;
    const qsizetype zweites = text.indexOf("<wfs:member>", text.indexOf("<wfs:member>", kopf) + 1);
    const qsizetype schluss = text.indexOf("</gml:identifier>", zweites);
    ASSERT_GT(schluss, 0);
    text.remove(schluss, 17);
    const QString pfad = Schreiben(u.daten + "kaputt.xml", text);
    ASSERT_TRUE(u.Import(pfad)) << u.ergebnis.log.toStdString();
    EXPECT_TRUE(u.ergebnis.log.contains("(Objekt ab Zeile 4)")) << u.ergebnis.log.toStdString();
    NasImportUmgebung v;
    ASSERT_TRUE(v.Import(v.Kopie(NasSample())));
    EXPECT_EQ(u.ergebnis.objekte, v.ergebnis.objekte - 1);
}

}  // namespace
