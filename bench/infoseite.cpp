// The information page at its bounds: every hostile answer page of the hostile-page test
// (among them one start tag of 60,000 attributes, 200,000 end tags that match nothing, runs
// of marks between format characters and 20 services' answers of 4 MiB on one page),
// shown in the information window as the map's info tool shows it (the page written anew,
// laid out and painted) and printed to a PDF file. Prints the GUI thread's processor time of
// the view (and of the part of it that writes the answers' page anew, alone) and of the print
// of each page, and as its last line the worst of them against
// the target of 0.5 s. The peer is the target itself: a real answer of a few kB takes a few
// milliseconds.
// Usage: bench_infoseite [PART_OF_A_NAME]   (only the pages whose name holds it)
#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "map/info/infoklick.h"
#include "map/info/seitenneubau.h"
#include "map/web/featureinfo.h"
#include "map/web/formwebbrowser.h"
#include "support/feindliche_seiten.h"
#include "support/rechenzeit.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // No file of that name exists: nothing the pages name could be read.
    const std::vector<FeindlicheSeite> seiten = FeindlicheSeiten(dir.filePath("fehlt/rohr"));
    double schlimmste = 0;
    const char* welche = "";
    const QString auswahl = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const FeindlicheSeite& s : seiten) {
        if (!QString::fromUtf8(s.name).contains(auswahl))
            continue;
        // The answers as the info tool joins them: the heading, then each service's part.
        QStringList antworten{InfoKopf() + FeatureInfoFragment(QStringLiteral("BB-ALKIS"), true, s.html)};
        for (int d = 2; d <= s.dienste; ++d)
            antworten << FeatureInfoFragment(QStringLiteral("BB-ALKIS %1").arg(d), true, s.html);
        if (!s.zweite.isEmpty())
            antworten << FeatureInfoFragment(QStringLiteral("BB-TOP"), true, s.zweite);
        // The answers' page alone, as the program writes it anew (part of the view's time).
        QStringList roh(s.dienste, s.html);
        if (!s.zweite.isEmpty())
            roh << s.zweite;
        const double neuBeginn = Rechenzeit();
        InfoSeitenNeuSchreiben(roh);
        const double neu = Rechenzeit() - neuBeginn;
        FormWebBrowser b;
        b.resize(700, 500);
        b.show();
        QCoreApplication::processEvents();
        const double beginn = Rechenzeit();
        b.SeiteSetzen(antworten, 1);
        b.WebBrowser->grab();   // laid out and painted
        const double ansicht = Rechenzeit() - beginn;
        QPrinter drucker(QPrinter::ScreenResolution);
        drucker.setOutputFormat(QPrinter::PdfFormat);
        drucker.setOutputFileName(dir.filePath("druck.pdf"));
        const double druckBeginn = Rechenzeit();
        b.WebBrowser->document()->print(&drucker);
        const double druck = Rechenzeit() - druckBeginn;
        std::printf("%-52s Ansicht %6.3f s (neu geschrieben %6.3f s)  Druck %6.3f s\n", s.name, ansicht, neu, druck);
        std::fflush(stdout);
        if (std::max(ansicht, druck) > schlimmste) {
            schlimmste = std::max(ansicht, druck);
            welche = s.name;
        }
    }
    std::printf("(worst: %s)\n", welche);
    std::printf("worst page: %.3f s (target 0.5 s)\n", schlimmste);
    return 0;
}
