// The program itself, unattended: names and words of a delivery that hold a terminal's
// controls (ESC, BEL), a line feed, a right-to-left override and the escape's own "&" reach
// the error output and the ".err" log escaped, so that nothing moves the terminal's cursor
// or title, forges a line or reverses the rest of one, and each shown text stands for one
// name.
#include "common/einstellungen.h"
#include "common/zitat.h"
#include "support/programmlauf.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString U(const char16_t* t) { return QString::fromUtf16(t); }

QByteArray Lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// No control or bidi character but the line breaks (LF, CR LF) is left in the text.
bool OhneSteuerzeichen(const QString& t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c == u'\n' || (c == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n'))
            continue;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x202E || c == 0x200E || c == 0x200F || c == 0x061C)
            return false;
    }
    return true;
}

// The name of the test's deliveries and what every channel shows of it.
const char16_t* const kName = u"a&b\x1b]0;x\x07\n\x202eq";
const char16_t* const kGezeigt = u"a&amp;b&#x1B;]0;x&#x7;&#xA;&#x202E;q";

// A delivery that is a folder, under a name with controls, while the usage log's folder
// holds a link at the usage file's name: the refusal of the delivery (a box of the message
// service), the run's result, the usage log's note (a Qt message) and the ".err" log the
// failed run leaves name them escaped.
TEST(KanäleStapel, EinOrdnerAlsLieferungUndDerNutzungsordnerWerdenEscaptGenannt)
{
    if (!QFile::exists(kKatavo))
        GTEST_SKIP() << "the program is not built";
    Testordner dir;
    const Programmkopie programm(dir.filePath(QStringLiteral("programm")));
    // The usage log's folder: a settings line holds no line feed and no character outside
    // Windows-1252, so its name has ESC, BEL and "&".
    const QString nutzung = dir.filePath(QStringLiteral("n&u\x1b]0;y\x07"));
    ASSERT_TRUE(QDir().mkpath(nutzung));
    {
        QFile privat(dir.filePath(QStringLiteral("privat")));
        ASSERT_TRUE(privat.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("privat")), nutzung + QStringLiteral("/katavo_statistik.dat")));
    ASSERT_TRUE(DateiZeileErsetzen(programm.config + QStringLiteral("/Katavo.dat"), QStringLiteral("StatistikOrdner ="),
                                   QStringLiteral("StatistikOrdner = ") + nutzung));
    const QString lieferung = dir.filePath(U(kName) + QStringLiteral(".xml"));
    ASSERT_TRUE(QDir().mkpath(lieferung));

    const Stapelergebnis e =
        StapelLaufen(dir.path(), {lieferung, QStringLiteral("/ggout"), QStringLiteral("/still")}, {}, 120, programm.programm);
    ASSERT_TRUE(e.beendet);
    EXPECT_EQ(e.code, 1);
    const QString ordner = PfadText(dir.path());
    const QString gezeigt = U(kGezeigt);
    for (const QString& zeile :
         {QStringLiteral("DAO_ALKISEinlesen: Fehler: [Die NAS-Datei \"") + ordner + QLatin1Char('/') + gezeigt +
              QStringLiteral(".xml\" wurde nicht gefunden oder kann nicht gelesen werden.]\nAbbruch Funktion!   \n"),
          QStringLiteral("Info ALKIS Export - ") + gezeigt + QStringLiteral(".out: Der ALKIS Export wurde abgebrochen!   \r\n"),
          QStringLiteral("Nutzungszeile: \"") + ordner +
              QStringLiteral("/n&amp;u&#x1B;]0;y&#x7;/katavo_statistik.dat\" bleibt unverändert, die Zeile dieses "
                             "Starts fehlt darin (ein Link, keine gewöhnliche Datei).")})
        EXPECT_TRUE(e.fehlerausgabe.contains(zeile)) << zeile.toStdString() << "\n--\n" << e.fehlerausgabe.toStdString();
    EXPECT_TRUE(OhneSteuerzeichen(e.fehlerausgabe)) << e.fehlerausgabe.toStdString();

    // The ".err" log beside the target the run would have written (Windows-1252, CR LF).
    const QByteArray err = Lesen(dir.filePath(U(kName) + QStringLiteral(".out.err")));
    EXPECT_TRUE(err.contains(", Datei: \"a&amp;b&#x1B;]0;x&#x7;&#xA;&#x202E;q.xml\"\r\n")) << err.toStdString();
    EXPECT_TRUE(OhneSteuerzeichen(QString::fromLatin1(err))) << err.toStdString();
}

// The coordinate system a delivery declares is a word of the file: the warning that the
// delivery holds several names it escaped on the error output.
TEST(KanäleStapel, DasSystemDerLieferungWirdEscaptGenannt)
{
    if (!QFile::exists(kKatavo))
        GTEST_SKIP() << "the program is not built";
    Testordner dir;
    QByteArray lieferung = Lesen(Quellordner("/samples/bestandsdatenauszug.xml"));
    const QByteArray system = "urn:adv:crs:ETRS89_UTM33";
    ASSERT_TRUE(lieferung.contains(system));
    // One object of the sample in another system: an "&" of the text (the reader expands no
    // entity), ESC, BEL and a right-to-left override (the reader takes a system's name to the
    // end of its line).
    lieferung.replace(lieferung.indexOf(system), system.size(), QString(U(u"urn:adv:crs:X&amp;Y\x1b]0;t\x07\x202eZ")).toUtf8());
    const QString xml = dir.filePath(QStringLiteral("lage.xml"));
    {
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(lieferung), lieferung.size());
    }
    const Stapelergebnis e = StapelLaufen(dir.path(), {xml, QStringLiteral("/ggout"), QStringLiteral("/still")});
    ASSERT_TRUE(e.beendet);
    const QString erwartet = QStringLiteral("Koordinatenreferenzsystemangaben: Koordinatenreferenzsystem: "
                                            "X&amp;amp;Y&#x1B;]0;t&#x7;&#x202E;Z   \n"
                                            "Koordinatensystem lokal: ETRS89_UTM33\n");
    EXPECT_TRUE(e.fehlerausgabe.contains(erwartet)) << e.fehlerausgabe.toStdString();
    EXPECT_TRUE(OhneSteuerzeichen(e.fehlerausgabe)) << e.fehlerausgabe.toStdString();
}

// Qt's own messages carry words from outside too (a style named in the environment): the
// program's handler guards them before the window exists, so a terminal that shows the run's
// error output gets neither a new title nor a reversed line.
TEST(KanäleStapel, QtsEigeneMeldungGehtDurchDieLetzteWache)
{
    if (!QFile::exists(kKatavo))
        GTEST_SKIP() << "the program is not built";
    Testordner dir;
    QProcessEnvironment env = StapelUmgebung(dir.path());
    env.insert(QStringLiteral("QT_STYLE_OVERRIDE"), U(u"s\x1b]0;t\x07\x202eq"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(kKatavo, {QStringLiteral("/still")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString fehlerausgabe = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(fehlerausgabe.contains(QStringLiteral("'s&#x1B;]0;t&#x7;&#x202E;q'"))) << fehlerausgabe.toStdString();
    EXPECT_TRUE(OhneSteuerzeichen(fehlerausgabe)) << fehlerausgabe.toStdString();
}

}  // namespace
