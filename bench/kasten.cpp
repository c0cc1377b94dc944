// A message box of one paragraph of 1 MB of words, offscreen: the time from the call until the
// box stands, against the peer, Qt laying out the whole paragraph once at the box's width (what
// a box that lays out every line of its text costs at least).
#include "common/meldung.h"
#include "common/meldungqt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MeldungsDienstSetzen(std::make_unique<QtMeldungsDienst>());
    QString text = QStringLiteral("Anfang ");
    for (int i = 0; i < 209715; ++i)
        text += QStringLiteral("Wort ");
    text += QStringLiteral("Ende.");

    // the box, answered as soon as it stands
    double box = 0;
    QElapsedTimer uhr;
    QTimer antwort;
    QObject::connect(&antwort, &QTimer::timeout, [&] {
        if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box = double(uhr.nsecsElapsed()) / 1e9;
            antwort.stop();
            b->defaultButton() ? b->defaultButton()->click() : b->reject();
        }
    });
    antwort.start(0);
    uhr.start();
    Meldungen().Zeigen(text, QStringLiteral("Katavo"), Knöpfe::Ok, Symbol::Warnung, Antwort::Ok);

    // the peer: every line of the paragraph once, 1000 pixels wide
    uhr.restart();
    QTextLayout satz(text, QApplication::font("QMessageBox"));
    QTextOption art;
    art.setWrapMode(QTextOption::WordWrap);
    satz.setTextOption(art);
    satz.beginLayout();
    int zeilen = 0;
    for (QTextLine z = satz.createLine(); z.isValid(); z = satz.createLine(), ++zeilen)
        z.setLineWidth(1000);
    satz.endLayout();
    const double peer = double(uhr.nsecsElapsed()) / 1e9;
    std::printf("box of 1 MB in one paragraph: %.3f s; Qt laying it out once (%d lines): %.3f s; ratio %.2f\n", box,
                zeilen, peer, box / std::max(peer, 1e-9));
    return 0;
}
