// The PDF writer against QPdfWriter: 500 pages of 72 running-text lines, each page with a
// frame of boxes and a few texts drawn when it begins. Target: ours at least 20 times
// faster. Both files must pass `qpdf --check` and hold 500 pages.
// Usage: bench_pdf_writer [pages] [runs]   (default 500, 3; the best run of each side counts)
#include "imaging/pdf/clspdf.h"
#include "support/testordner.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int Zeilen = 72;

// The running-text lines of every page, made before the clocks start: both writers get the
// same texts and the time of making them counts for neither.
std::vector<QString> Texte(int seiten)
{
    std::vector<QString> t;
    t.reserve(static_cast<std::size_t>(seiten) * Zeilen);
    for (int s = 1; s <= seiten; ++s)
        for (int i = 1; i <= Zeilen; ++i)
            t.push_back(QStringLiteral("Flurstück %1/%2 Gemarkung Müllerstraße, Fläche %3 m²").arg(s).arg(i).arg(s * 100 + i));
    return t;
}

const QString& Zeile(const std::vector<QString>& texte, int seite, int i)
{
    return texte[static_cast<std::size_t>(seite - 1) * Zeilen + static_cast<std::size_t>(i - 1)];
}

double Unsere(const std::vector<QString>& texte, int seiten, const QString& pfad)
{
    QElapsedTimer t;
    t.start();
    clsPDF pdf;
    // Set before the first PrintLine, so that the first page gets its frame too. The loop below
    // asks for no new page: the breaks have to come from clsPDF itself, and the page count in
    // Geprüft tells whether 72 lines still fill exactly one page.
    pdf.PageStarted = [&] {
        pdf.setDrawWidth(0.5f);
        pdf.DrawBox(40, 40, 516, 762, 0);
        pdf.DrawBox(40, 40, 516, 30, 0);
        pdf.DrawText(50, 60, QStringLiteral("Flurstücks- und Eigentümernachweis"), 0);
        pdf.DrawText(480, 60, QStringLiteral("Seite %1").arg(pdf.PageNumber()), 0);
        pdf.DrawText(50, 790, QStringLiteral("Katavo"), 0);
    };
    for (int s = 1; s <= seiten; ++s)
        for (int i = 1; i <= Zeilen; ++i)
            pdf.PrintLine(Zeile(texte, s, i));
    if (!pdf.SavePDF(pfad))
        std::fprintf(stderr, "SavePDF failed\n");
    return t.nsecsElapsed() / 1e9;
}

double MitQt(const std::vector<QString>& texte, int seiten, const QString& pfad)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter w(pfad);
    w.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one unit is one point, and without margins the origin is the corner of
    // the page, so the numbers below can be the same as in Unsere. The font's 10 pixels are 10
    // points for the same reason.
    w.setResolution(72);
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(QPen(Qt::black, 0.5));
    for (int s = 1; s <= seiten; ++s) {
        // QPdfWriter begins with page one open; a call before it would leave an empty page and
        // make 501 out of 500.
        if (s > 1)
            w.newPage();
        p.drawRect(QRectF(40, 40, 516, 762));
        p.drawRect(QRectF(40, 40, 516, 30));
        p.drawText(QPointF(50, 60), QStringLiteral("Flurstücks- und Eigentümernachweis"));
        p.drawText(QPointF(480, 60), QStringLiteral("Seite %1").arg(s));
        p.drawText(QPointF(50, 790), QStringLiteral("Katavo"));
        for (int i = 1; i <= Zeilen; ++i)
            p.drawText(QPointF(80, 60 + 10 * i), Zeile(texte, s, i));
    }
    // Ending the painter completes the file, so it has to happen before the clock is read;
    // otherwise the destructor would do this work untimed.
    p.end();
    return t.nsecsElapsed() / 1e9;
}

bool Geprüft(const QString& pfad, int seiten)
{
    QProcess q;
    q.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pfad});
    q.waitForFinished(600000);
    // A crash is told apart by exitStatus. An unreadable page count becomes 0 through toInt and so
    // fails the comparison at the end.
    const bool ok = q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0;
    QProcess n;
    n.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pfad});
    n.waitForFinished(600000);
    const int zahl = n.readAllStandardOutput().trimmed().toInt();
    std::printf("  %s: qpdf --check %s, %d pages\n", qPrintable(pfad), ok ? "ok" : "FAILED", zahl);
    return ok && zahl == seiten;
}
}

int main(int argc, char** argv)
{
    // Must be set before the application object, which picks the platform plugin in its
    // constructor; it lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int seiten = argc > 1 ? std::atoi(argv[1]) : 500;
    const int läufe = argc > 2 ? std::atoi(argv[2]) : 3;
    Testordner dir;
    const QString unsere = dir.filePath(QStringLiteral("unsere.pdf"));
    const QString qt = dir.filePath(QStringLiteral("qt.pdf"));
    const std::vector<QString> texte = Texte(seiten);
    double a = 1e30, b = 1e30;
    for (int i = 0; i < läufe; ++i) {
        a = std::min(a, Unsere(texte, seiten, unsere));
        b = std::min(b, MitQt(texte, seiten, qt));
    }
    std::printf("pdf writer, %d pages x %d lines, best of %d: ours %.3f s, QPdfWriter %.3f s\n", seiten, Zeilen, läufe, a, b);
    // & instead of && so that the second file is checked and printed even if the first one failed.
    const bool ok = Geprüft(unsere, seiten) & Geprüft(qt, seiten);
    const double verhältnis = b / a;
    std::printf("ratio QPdfWriter/ours: %.1f (target >= 20): %s\n", verhältnis, verhältnis >= 20 && ok ? "met" : "NOT met");
    return verhältnis >= 20 && ok ? 0 : 1;
}
