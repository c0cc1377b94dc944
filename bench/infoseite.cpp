// The information page at its bounds: every hostile answer page of the hostile-page test
// (among them one start tag of 60,000 attributes, 200,000 end tags that match nothing, runs
// of marks between format characters and 20 services' answers of 4 MiB on one page),
// shown in the information window as the map's info tool shows it (the page written anew,
// laid out and painted) and printed to a PDF file; then the window's work after the last
// answer as the number of services grows (5, 20 and 40 answers of 4 MiB, and 20 with a small
// answer first or last). Prints the GUI thread's processor time of the view (and of the part
// of it that writes the answers' page anew, alone) and of the print of each page, the work
// the window counted (characters split, searched and copied, bytes the page read), and as its
// line the worst of them against the target of 0.5 s. The peer is the target itself: a real
// answer of a few kB takes a few milliseconds. Then the click in the map window to the page,
// with loopback services answering 4 MiB each: one service against twenty (least of seven
// clicks each), with their ratio, against the targets of 1.0 s for twenty and 1.5 times the
// one service's time.
// Usage: bench_infoseite [PART_OF_A_NAME]   (only the pages whose name holds it; "Klick":
//                                            the click alone)
#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "map/info/htmlbaum.h"
#include "map/info/infodokument.h"
#include "map/info/infoklick.h"
#include "map/info/seitenneubau.h"
#include "map/web/featureinfo.h"
#include "map/web/formwebbrowser.h"
#include "infoseite_klick.h"
#include "support/feindliche_seiten.h"
#include "support/rechenzeit.h"
#include "support/testordner.h"

namespace {

// A page as the window gets it: each service's answer, in order.
struct Seite
{
    QString name;
    QStringList antworten;
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Testordner dir;
    // No file of that name exists: nothing the pages name could be read.
    std::vector<Seite> seiten;
    QString lang;
    for (const FeindlicheSeite& s : FeindlicheSeiten(dir.filePath("fehlt/rohr"))) {
        Seite seite{QString::fromUtf8(s.name), QStringList(s.dienste, s.html)};
        if (!s.zweite.isEmpty())
            seite.antworten << s.zweite;
        if (s.dienste == 20 && s.html.size() > (4 << 20) - 100)
            lang = s.html;
        seiten.push_back(seite);
    }
    // The window's work after the last answer, as the number of services grows, and with a
    // small answer before or after the long ones.
    const QString klein = "<p>FKZ 12-0001</p><table border=1><tr><th>Kennzeichen</th><td>12-0001</td></tr></table>";
    for (const int n : {5, 40})
        seiten.push_back({QStringLiteral("%1 Antworten von 4 MiB").arg(n), QStringList(n, lang)});
    seiten.push_back({"20 Antworten von 4 MiB, eine kleine zuerst", QStringList{klein} + QStringList(20, lang)});
    seiten.push_back({"20 Antworten von 4 MiB, eine kleine zuletzt", QStringList(20, lang) << klein});

    double schlimmste = 0;
    QString welche;
    const QString auswahl = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Seite& s : seiten) {
        if (!s.name.contains(auswahl))
            continue;
        // The answers as the info tool joins them: the heading, then each service's part.
        QList<FeatureInfoAntwort> antworten;
        for (qsizetype d = 0; d < s.antworten.size(); ++d)
            antworten << FeatureInfoAntwort(FeatureInfoFragment(QStringLiteral("BB-ALKIS %1").arg(d + 1), true, s.antworten[d]), true);
        antworten.front().text.prepend(InfoKopf());
        // The answers' page alone, as the program writes it anew (part of the view's time), of
        // the answers as the window reads them.
        QList<FeatureInfoAntwort> gelesen = antworten;
        InfoSeiteVorbereiten(gelesen);
        QStringList roh;
        for (const FeatureInfoAntwort& a : gelesen)
            roh << a.antwort;
        const double neuBeginn = Rechenzeit();
        InfoSeitenNeuSchreiben(roh);
        const double neu = Rechenzeit() - neuBeginn;
        FormWebBrowser b;
        b.resize(700, 500);
        b.show();
        QCoreApplication::processEvents();
        InfoSeitenZähler() = {};
        HtmlLeseZähler() = {};
        const double beginn = Rechenzeit();
        b.SeiteSetzen(antworten, 1);
        b.WebBrowser->grab();   // laid out and painted
        const double ansicht = Rechenzeit() - beginn;
        const InfoSeitenArbeit arbeit = InfoSeitenZähler();
        const qint64 gelesenBytes = HtmlLeseZähler().bytes;
        QPrinter drucker(QPrinter::ScreenResolution);
        drucker.setOutputFormat(QPrinter::PdfFormat);
        drucker.setOutputFileName(dir.filePath("druck.pdf"));
        const double druckBeginn = Rechenzeit();
        b.WebBrowser->document()->print(&drucker);
        const double druck = Rechenzeit() - druckBeginn;
        std::printf("%-52s Ansicht %6.3f s (neu geschrieben %6.3f s)  Druck %6.3f s  Arbeit: zerlegt %lld, geprüft %lld, "
                    "kopiert %lld, behalten %lld Zeichen, gelesen %lld Bytes\n",
                    s.name.toUtf8().constData(), ansicht, neu, druck, (long long)arbeit.zerlegt, (long long)arbeit.geprüft,
                    (long long)arbeit.kopiert, (long long)arbeit.behalten, (long long)gelesenBytes);
        std::fflush(stdout);
        if (std::max(ansicht, druck) > schlimmste) {
            schlimmste = std::max(ansicht, druck);
            welche = s.name;
        }
    }
    if (!welche.isEmpty()) {
        std::printf("(worst: %s)\n", welche.toUtf8().constData());
        std::printf("worst page: %.3f s (target 0.5 s)\n", schlimmste);
    }
    if (!QStringLiteral("Klick bis Seite").contains(auswahl))
        return 0;
    std::fflush(stdout);
    const infoklick::Zeiten z = infoklick::KlickBisSeite(lang, 7);
    auto liste = [](const std::vector<double>& w) {
        QStringList t;
        for (const double x : w)
            t << QString::number(x, 'f', 3);
        return t.join(QStringLiteral(", ")).toStdString();
    };
    const double einer = infoklick::Kleinste(z.einer), zwanzig = infoklick::Kleinste(z.zwanzig);
    std::printf("Klick bis Seite, 1 Dienst mit 4 MiB:        %s s\n", liste(z.einer).c_str());
    std::printf("Klick bis Seite, 20 Dienste mit je 4 MiB:   %s s\n", liste(z.zwanzig).c_str());
    if (!z.seiteVollständig)
        std::printf("FEHLER: eine Seite nannte nicht jeden Dienst mit seiner Antwort\n");
    // The first round is the cold one (the window's first page, nothing of the answers' memory
    // yet in the process); the verdict takes the slower of it and the least of all rounds.
    const double ersterEiner = z.einer.front(), ersterZwanzig = z.zwanzig.front();
    std::printf("click to page, first round: 1 service %.3f s, 20 x 4 MiB %.3f s, ratio %.2f\n", ersterEiner,
                ersterZwanzig, ersterZwanzig / ersterEiner);
    std::printf("click to page: 1 service %.3f s, 20 x 4 MiB %.3f s, ratio %.2f (targets 1.0 s and 1.5)\n", einer,
                zwanzig, zwanzig / einer);
    const bool gut = [](double a, double b) { return b <= 1.0 && b <= 1.5 * a; }(einer, zwanzig) &&
                     ersterZwanzig <= 1.0 && ersterZwanzig <= 1.5 * ersterEiner;
    return z.seiteVollständig && gut ? 0 : 1;
}
