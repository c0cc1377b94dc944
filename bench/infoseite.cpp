// The information page at its bounds: every hostile answer page of the hostile-page test
// (among them one start tag of 60,000 attributes and 200,000 end tags that match nothing),
// shown in the information window as the map's info tool shows it (the page written anew,
// laid out and painted) and printed to a PDF file. Prints the GUI thread's processor time of
// the view and of the print of each page, and as its last line the worst of them against
// the target of 0.5 s. The peer is the target itself: a real answer of a few kB takes a few
// milliseconds.
// Usage: bench_infoseite
#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>

#include "map/info/infoklick.h"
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
    for (const FeindlicheSeite& s : seiten) {
        // The answers as the info tool joins them: the heading, then each service's part.
        QStringList antworten{InfoKopf() + FeatureInfoFragment(QStringLiteral("BB-ALKIS"), true, s.html)};
        if (!s.zweite.isEmpty())
            antworten << FeatureInfoFragment(QStringLiteral("BB-TOP"), true, s.zweite);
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
        std::printf("%-50s Ansicht %6.3f s  Druck %6.3f s\n", s.name, ansicht, druck);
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
