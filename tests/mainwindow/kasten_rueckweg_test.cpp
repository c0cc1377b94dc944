// The start's box after runs of the real program were killed once their outputs stood, some of
// them with a line the user appended to an output since: on the small screen of the box
// service the box names every file it rescued (whole, or cut in its middle with its end and
// the words of the cut), what asks for action first, and where it leaves lines out it says how
// many, never inside a name.
#include "nasfenster_hilfe.h"

#include "common/atomar/rueckwegbericht.h"
#include "support/echte_fragen.h"
#include "support/kastenblick.h"
#include "support/kindprozess.h"
#include "support/programmlauf.h"
#include "support/umbenennwache.h"

#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace {

void Schreiben(const QString& pfad, const QByteArray& inhalt, QIODevice::OpenMode art = QIODevice::WriteOnly)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(art)) << pfad.toStdString();
    f.write(inhalt);
}

// One unattended run of a delivery: its folder, its delivery's stem, and whether the user
// appends a line to its placed output after the kill.
struct Lauf
{
    QString ordner, stamm;
    bool angehängt = false;
};

// The runs, all at once, with the shared working folder below `cache`: each stands at the
// removal of its note, its outputs placed over earlier ones, and is killed there; then the user
// appends to the output of those that say so.
void LaufenUndTöten(const QString& cache, const std::vector<Lauf>& läufe)
{
    std::vector<std::unique_ptr<Umbenennwache>> wachen;
    std::vector<std::unique_ptr<QProcess>> prozesse;
    for (const Lauf& l : läufe) {
        wachen.push_back(std::make_unique<Umbenennwache>("*.rueckweg", true, Umbenennwache::Art::Entfernen));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(StapelUmgebung(cache));
        p->setWorkingDirectory(l.ordner);
        p->setChildProcessModifier(wachen.back()->Filter());
        p->start(kKatavo, {l.ordner + QLatin1Char('/') + l.stamm + QStringLiteral(".xml"), QStringLiteral("/ggout"),
                           QStringLiteral("/still"), QStringLiteral("/txt-sch")});
        prozesse.push_back(std::move(p));
    }
    for (size_t i = 0; i < läufe.size(); ++i)
        EXPECT_TRUE(wachen[i]->AngehaltenWarten(300)) << läufe[i].stamm.toStdString();
    for (size_t i = 0; i < läufe.size(); ++i) {
        wachen[i]->Töten();
        EXPECT_TRUE(prozesse[i]->waitForFinished(30000));
        EXPECT_TRUE(wachen[i]->Getötet());
    }
    for (const Lauf& l : läufe) {
        // both outputs stand, the earlier ones hidden beside them
        EXPECT_NE(Bytes(l.ordner + QLatin1Char('/') + l.stamm + QStringLiteral(".out")), QByteArray("früher\r\n"));
        if (l.angehängt)
            Schreiben(l.ordner + QLatin1Char('/') + l.stamm + QStringLiteral(".out"), "* meine Zeile\r\n", QIODevice::Append);
    }
}

// A folder for the runs with a delivery `stamm`.xml and the earlier outputs of each.
void Einrichten(const QString& ordner, const QString& stamm)
{
    ASSERT_TRUE(QDir().mkpath(ordner));
    ASSERT_TRUE(QFile::copy(Testdaten("/exchange/nasexport/export_faelle.xml"), ordner + QLatin1Char('/') + stamm + QStringLiteral(".xml")));
    Schreiben(ordner + QLatin1Char('/') + stamm + QStringLiteral(".out"), "früher\r\n");
    Schreiben(ordner + QLatin1Char('/') + stamm + QStringLiteral("_TxtSchraff.out"), "sein Auszug\r\n");
}

// The runs of each case: ten, each in a folder of its own whose name holds 180 ESC, three of
// them appended to; twenty in one folder of 126 characters, twelve appended to.
std::vector<Lauf> Läufe(const QString& wo, const QString& fall)
{
    std::vector<Lauf> läufe;
    if (fall == QStringLiteral("esc")) {
        for (int i = 0; i < 10; ++i)
            läufe.push_back({wo + QLatin1Char('/') + QString::number(i) + QString(180, QChar(0x1B)) + QStringLiteral("Lauf") +
                                 QString::number(i),
                             QStringLiteral("lage"), i == 2 || i == 5 || i == 8});
    } else {
        QString name = QStringLiteral("Lieferungen 2024 Gemarkung Nordfeld ");
        name += QString(126 - name.size(), QLatin1Char('x'));
        const QString ordner = wo + QLatin1Char('/') + name;
        for (int i = 0; i < 20; ++i)
            läufe.push_back({ordner, QStringLiteral("lage") + QString::number(i + 10), i % 5 < 3});
    }
    return läufe;
}

// The start in a process of its own on the screen that the parent gives: it takes back the
// killed runs its working folder names and shows its one box.
TEST(KastenNachAbbruch, DISABLED_StartZeigtDieRücknahme)
{
    const QString wo = qEnvironmentVariable("KATAVO_KIND_ORDNER"), fall = qEnvironmentVariable("KATAVO_KIND_FALL");
    ASSERT_FALSE(wo.isEmpty() || fall.isEmpty());
    SchalterZurücksetzen();
    Programmordner p(QString(), wo + QStringLiteral("/cache/katavo/"));
    NASFensterEinrichten(p);
    std::vector<Kastenblick> boxen;
    std::vector<EchteFragen::Box> antworten;
    std::unique_ptr<FormDatenbank> fenster;
    {
        EchteFragen echt;
        echt.beimZeigen = [&boxen](const EchteFragen::Box&) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                boxen.push_back(KastenAnsehen(box));
        };
        fenster = std::make_unique<FormDatenbank>();
        OhneWirkungNachAußen(*fenster);
        EXPECT_TRUE(fenster->Form_Load(p.Umgebung()).ok);
        antworten = echt.boxen;
    }
    NASFensterAufräumen(fenster);
    InstanzSperre().Freigeben();
    SchalterZurücksetzen();
    ASSERT_EQ(boxen.size(), std::size_t(1));
    ASSERT_EQ(antworten.size(), std::size_t(1));
    const Kastenblick& b = boxen[0];
    // the take-back's words: the box holds them whole in its details
    const QString text = b.details;
    GanzZuSehen(b);
    EXPECT_EQ(b.detailsGezeigt, text);
    // what the user must act on first
    ASSERT_TRUE(text.startsWith(QStringLiteral("Nicht jede Ausgabe der abgebrochenen Läufe steht wieder wie vor ihnen:\n")))
        << text.left(500).toStdString();
    EXPECT_TRUE(b.Zusammen().startsWith(QStringLiteral("Nicht jede Ausgabe der abgebrochenen Läufe steht wieder wie vor ihnen:")));
    const QString gezeigt = b.Zusammen();
    // the words of a cut of lines: how many characters and whole lines it leaves out
    const QRegularExpression auslassung(QStringLiteral("… \\(hier in der Mitte (\\d+) Zeichen ausgelassen(, darunter (\\d+) ganzen? Zeilen?)?; ganz unter Details\\) …"));
    const QRegularExpressionMatch schnitt = auslassung.match(gezeigt);
    int genannt = 0, ungenannt = 0;
    for (const Lauf& l : Läufe(wo, fall)) {
        if (!l.angehängt)
            continue;
        const QString ziel = l.ordner + QLatin1Char('/') + l.stamm + QStringLiteral(".out");
        for (const QString& gerettet : {ziel + QStringLiteral(".gerettet"), ziel + QStringLiteral(".gerettet_2")}) {
            SCOPED_TRACE(gerettet.toStdString());
            EXPECT_TRUE(QFile::exists(gerettet));
            const QString name = Namenstext(gerettet);
            if (!text.contains(name))
                continue;   // past the first the take-back names: it counts them itself
            const qsizetype lauf = name.lastIndexOf(QStringLiteral("Lauf"));   // where the runs' folders differ
            if (KastenNennt(gezeigt, name, name.size() - (lauf >= 0 ? lauf : name.lastIndexOf(u'/')))) {
                ++genannt;
            } else {
                ++ungenannt;
                // only where lines are left out, and then inside them, never half
                EXPECT_TRUE(schnitt.hasMatch()) << gezeigt.toStdString();
                EXPECT_FALSE(gezeigt.contains(name.right(name.size() - name.lastIndexOf(u'/')) + QLatin1Char(';')))
                    << gezeigt.toStdString();
            }
        }
    }
    if (fall == QStringLiteral("esc")) {
        // every file rescued is named
        EXPECT_EQ(genannt, 6) << gezeigt.toStdString();
        EXPECT_EQ(ungenannt, 0) << gezeigt.toStdString();
    }
    EXPECT_GT(genannt, 0) << gezeigt.toStdString();
    if (schnitt.hasMatch()) {
        // no line before the cut ends in a folder's "/"
        const qsizetype z = b.zeilen.indexOf(schnitt.captured(0));
        ASSERT_GT(z, 0) << b.text.toStdString();
        EXPECT_FALSE(b.zeilen[z - 1].trimmed().endsWith(u'/')) << b.text.toStdString();
        // the text's end stands last
        EXPECT_TRUE(text.endsWith(b.zeilen.last())) << b.text.toStdString();
        // Where no name before or after the cut is cut itself, the lines hold the text's start
        // and its end, and the words say how many characters and whole lines lie between.
        const QString ganz = OhneUmbrüche(text), kopf = b.zeilen.mid(0, z).join(QString()),
                      schwanz = b.zeilen.mid(z + 1).join(QString());
        if (!kopf.contains(QStringLiteral(" Zeichen, hier in der Mitte gekürzt")) &&
            !schwanz.contains(QStringLiteral(" Zeichen, hier in der Mitte gekürzt"))) {
            ASSERT_TRUE(ganz.startsWith(kopf) && ganz.endsWith(schwanz)) << b.text.toStdString();
            EXPECT_EQ(schnitt.captured(1).toLongLong(), ganz.size() - kopf.size() - schwanz.size());
            // the text's positions of the cut: after as many characters as the lines hold
            const auto stelle = [&](qsizetype zeichen) {
                qsizetype p = 0;
                for (; zeichen > 0; ++p)
                    zeichen -= text[p] != u'\n';
                return p;
            };
            const qsizetype von = stelle(kopf.size()), bis = stelle(ganz.size() - schwanz.size());
            qsizetype zeilen = 0;
            for (qsizetype a = 0; a < text.size();) {
                const qsizetype e = text.indexOf(u'\n', a) < 0 ? text.size() : text.indexOf(u'\n', a);
                zeilen += e > a && a >= von && e <= bis;
                a = e + 1;
            }
            EXPECT_EQ(schnitt.captured(3).toLongLong(), zeilen) << b.text.toStdString();
        }
    }
}

// Ten runs in folders whose names hold 180 ESC, three appended to, and twenty in one folder of
// 126 characters, twelve appended to: the next start's box at 1024x768.
TEST(KastenNachAbbruch, DieRücknahmeNenntJedeGerettete)
{
    if (kFilterArch == 0)
        GTEST_SKIP() << "no filter of system calls for this architecture";
    if (!QFile::exists(kKatavo))
        GTEST_SKIP() << "the program is not built";
    for (const QString& fall : {QStringLiteral("esc"), QStringLiteral("126")}) {
        SCOPED_TRACE(fall.toStdString());
        Testordner dir;
        const std::vector<Lauf> läufe = Läufe(dir.path(), fall);
        for (const Lauf& l : läufe)
            Einrichten(l.ordner, l.stamm);
        LaufenUndTöten(dir.path(), läufe);
        const QString schirm = dir.path() + QStringLiteral("/schirm.json");
        Schreiben(schirm, R"({"screens": [{"name": "Schirm", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96}]})");
        // Qt reads the platform's options as Latin-1: the file is named from this process's folder
        EXPECT_EQ(TestImNeuenProzess(QStringLiteral("KastenNachAbbruch.DISABLED_StartZeigtDieRücknahme"),
                                     {QStringLiteral("QT_QPA_PLATFORM=offscreen:configfile=") + QDir::current().relativeFilePath(schirm),
                                      QStringLiteral("KATAVO_KIND_ORDNER=") + dir.path(), QStringLiteral("KATAVO_KIND_FALL=") + fall},
                                     300),
                  0);
    }
}

}  // namespace
