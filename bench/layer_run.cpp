// The layer request run against peers:
//  1. Three services on the loopback front, each answering after 2 s, for a 1000 x 800 map:
//     one run (requests, downloads side by side, composition) against curl fetching one of
//     them alone. Target: at most 1.3 times.
//  2. Three 4096 x 4096 PNG layers composed with transparency and corrections, in a child
//     process, against ImageMagick convert doing the same overlays to null:. Target: at
//     least 1.5 times faster, peak memory below eight full images (8 x 64 MiB).
#include "bench_hilfe.h"

#include "common/datagrid.h"
#include "services/ebenen_raster.h"
#include "services/layer_bild.h"
#include "services/layer_lauf.h"
#include "support/testordner.h"
#include "support/testserver.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// The program has two roles: started with --zusammensetzen and three file names it only composes
// those files and ends, otherwise it measures and prints. The first measurement describes three
// services in a DataGrid, hands it to an EbenenLauf and waits in an event loop until Beendet
// arrives. The second writes three PNG files and has both convert and a second process of this
// same program read them. That second process exists so that its time and peak memory belong to
// the composition alone and not to the server, grid and test pictures of the measuring process.
constexpr int Seite = 4096;

// The first path that exists wins, so the Q16 program goes before the plain name. An empty result
// makes main end with code 1, after the first measurement has already been printed.
QString ImageMagick()
{
    for (const char* p : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"})
        if (QFile::exists(p))
            return QString::fromUtf8(p);
    return {};
}

// A layer: coloured blocks on white, a quarter of it transparent.
QImage Ebene(int n, int w, int h)
{
    // Both sides must be at least 8 pixels, because h / 8 is a divisor and w / 4 a loop step. With
    // w = 1000 the blocks are 125 wide and 250 apart; for n = 0 the first row starts at x = 0 and
    // the second at 125, which gives a chequered pattern. n shifts the pattern and picks the
    // colour, so the three layers differ.
    QImage i(w, h, QImage::Format_ARGB32);
    i.fill(Qt::white);
    QPainter p(&i);
    const QColor farben[] = {QColor(200, 30, 30), QColor(30, 160, 30), QColor(30, 30, 200)};
    for (int y = 0; y < h; y += h / 8)
        for (int x = (y / (h / 8) + n) % 2 * (w / 8); x < w; x += w / 4)
            p.fillRect(x, y, w / 8, h / 8, farben[n % 3]);
    // Source replaces the pixels, alpha included. With the painter's default mode, filling with a
    // transparent colour would leave the white and the blocks as they are.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(0, 0, w / 2, h / 2, Qt::transparent);
    return i;
}

// The composition of the run for three layer files (bottom layer first).
int Zusammensetzen(const QStringList& dateien)
{
    QImage bild(Seite, Seite, QImage::Format_RGB32);
    bild.fill(Qt::white);
    // These values have to stay matched to the convert arguments in main: 20 and 10 to "20x10" for
    // the bottom layer, 40 to the opacity factor 0.6 for the top one. Otherwise the two sides do
    // different work and the ratio means nothing.
    const EbenenKorrektur k[3] = {{false, false, false, false, 20, 10, 0},
                                  {false, false, false, true, 0, 0, 0},
                                  {false, false, false, false, 0, 0, 40}};
    for (int i = 0; i < 3; ++i) {
        QImage e;
        QString fehler;
        // A layer that does not load ends the child with code 1 and its reason on stderr; main
        // sees the code and marks the result line.
        if (!EbeneLaden(dateien[i], Seite, Seite, false, &e, &fehler)) {
            std::fprintf(stderr, "%s\n", qPrintable(fehler));
            return 1;
        }
        EbeneKorrigieren(e, k[i]);
        EbeneAuflegen(bild, e, k[i].transparenz);
    }
    return bild.pixel(Seite - 1, Seite - 1) == 0 ? 2 : 0;
}

std::string PngBytes(const QImage& i)
{
    // The buffer writes into b without owning it, so b has to be declared first. The copy to
    // std::string is what the server's answer takes.
    QByteArray b;
    QBuffer puffer(&b);
    puffer.open(QIODevice::WriteOnly);
    i.save(&puffer, "PNG");
    return b.toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    // The child role is decided before the QApplication is made, since a process may hold only one
    // application object. Composing images needs no window system, so the smaller QCoreApplication
    // is enough here.
    if (argc >= 5 && QString::fromUtf8(argv[1]) == QLatin1String("--zusammensetzen")) {
        QCoreApplication app(argc, argv);
        return Zusammensetzen({QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4])});
    }
    // Qt picks the platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Testordner d;
    const QString o = d.path();

    // ---- 1. The run against curl ---------------------------------------------------------
    const std::string antwort = PngBytes(Ebene(0, 1000, 800));
    // Every request gets the same picture after 2 s, whatever it asks for. The handler holds
    // antwort by reference, so antwort has to outlive the server.
    TestServer server([&](const TestAnfrage&, TestVerbindung& v) {
        v.Warten(2000);
        v.Antwort(200, antwort, "image/png");
    });
    const QString basis = QString::fromStdString(server.Basis());
    // One request costs about 2 s, so the target of 1.3 leaves the run about 2.6 s. Three
    // downloads one after the other would need at least 6 s and show a ratio near 3.
    const double curl = bench::Sekunden("curl", {"-s", "-o", "/dev/null", basis + "/wms?x=1"});

    DataGrid g;
    for (const char* k : {"id", "Web-Service", "URL", "Layer", "LayerAuswahl", "Format", "Transparenz", "MapLizenz",
                          "Zugang", "ZugangKey", "Ebene", "Style", "vStyle", "vTransparenz", "vHelligkeit", "vKontrast",
                          "vInvers", "vSW", "vTxt", "vGrau", "Maßstab"})
        g.SpalteHinzufügen(QString::fromUtf8(k), QString::fromUtf8(k), 1000);
    AuswahlGridEinrichten(g);
    for (int i = 1; i <= 3; ++i) {
        const int r = g.ZeileHinzufügen();
        g.SetzeZelle(r, "Web-Service", QString("Dienst %1").arg(i));
        g.SetzeZelle(r, "URL", basis + QString("/wms%1").arg(i));
        g.SetzeZelle(r, "Layer", "a~A");
        g.SetzeZelle(r, "LayerAuswahl", "true");
        g.SetzeZelle(r, "Format", "png");
        g.SetzeZelle(r, "Ebene", QString::number(r));
        g.SetzeZelle(r, "vTransparenz", "30");
        g.SetzeZelle(r, "EbeneEinAus", "True");
    }
    EbenenLaufUmgebung u;
    // The environment points to g and its callback writes to ergebnis, so both must live as long
    // as the run.
    u.auswahl = &g;
    u.bildGröße = [] { return QSize(1000, 800); };
    u.bitmapFaktor = [] { return QStringLiteral("1.0"); };
    u.zeitlimitText = [] { return QStringLiteral("10"); };
    u.arbeitsordner = o + "/";
    u.epsg = "25833";
    // The window is 1000 m by 800 m for 1000 x 800 pixels, one metre per pixel, so the picture is
    // not distorted.
    u.mapXMin = "400000";
    u.mapYMin = "5800000";
    u.mapXMax = "401000";
    u.mapYMax = "5800800";
    QImage ergebnis;
    u.bildFertig = [&](const QImage& b) { ergebnis = b; };
    EbenenLauf lauf(u);
    QEventLoop schleife;
    // The connection is made before the start so that the end cannot be missed. A quit that comes
    // before exec has no effect, so the loop ends only if Beendet is emitted after Starten has
    // returned.
    QObject::connect(&lauf, &EbenenLauf::Beendet, &schleife, &QEventLoop::quit);
    QElapsedTimer uhr;
    uhr.start();
    lauf.Starten();
    schleife.exec();
    const double wir = uhr.nsecsElapsed() / 1e9;
    int ok = 0;
    // The rows are read as 1 to 3. The count goes into the output because a run whose downloads
    // failed could look fast.
    for (int r = 1; r <= 3; ++r)
        ok += g.Zelle(r, "DateiLoad") == QLatin1String("ok");
    std::printf("layer run, 3 services x 2 s, 1000x800: %.3f s, curl one alone: %.3f s, ratio %.2f (target <= 1.3), "
                "%d of 3 ok\n",
                wir, curl, curl > 0 ? wir / curl : 0.0, ok);

    // ---- 2. The composition against ImageMagick -------------------------------------------
    QStringList dateien;
    // Writing the files lies outside both timings. Their order counts: index 0 is the bottom layer
    // for both programs.
    for (int i = 0; i < 3; ++i) {
        dateien << o + QString("/e%1.png").arg(i);
        Ebene(i, Seite, Seite).save(dateien.last(), "PNG");
    }
    const QString im = ImageMagick();
    if (im.isEmpty()) {
        std::printf("composition: ImageMagick convert missing\n");
        return 1;
    }
    // The same overlays: white cut out, brightness/contrast on the bottom layer, grey on the
    // middle one, 60 % opacity for the top one, onto a white picture.
    const QStringList imArg = {"-size", QString("%1x%1").arg(Seite), "xc:white",
                               "(", dateien[0], "-background", "white", "-alpha", "remove", "-brightness-contrast", "20x10",
                               "-transparent", "white", ")", "-composite",
                               "(", dateien[1], "-background", "white", "-alpha", "remove", "-colorspace", "Gray",
                               "-colorspace", "sRGB", "-transparent", "white", ")", "-composite",
                               "(", dateien[2], "-background", "white", "-alpha", "remove", "-transparent", "white",
                               "-channel", "A", "-evaluate", "multiply", "0.6", "+channel", ")", "-composite",
                               "null:"};
    // The two processes run one after the other through the same helper, so they do not compete
    // for the processor and are measured alike.
    const bench::Lauf magick = bench::Kind(im, imArg);
    const bench::Lauf eigen = bench::Kind(QCoreApplication::applicationFilePath(),
                                          {"--zusammensetzen", dateien[0], dateien[1], dateien[2]});
    // 4096 x 4096 pixels of 4 bytes are 64 MiB. A peak of 320 MiB is thus printed as 5.0 full
    // images.
    const double bildMiB = double(Seite) * Seite * 4 / 1048576.0;
    // A failed process may end early and give a flattering ratio, so any exit code other than 0 is
    // marked at the end of the line. The program itself still returns 0.
    std::printf("composition 3 x %dx%d: %.3f s (peak %.0f MiB), convert: %.3f s (peak %.0f MiB), "
                "speed-up %.2f (target >= 1.5), peak %.1f full images (target < 8)%s\n",
                Seite, Seite, eigen.sekunden, eigen.maxRssKb / 1024.0, magick.sekunden, magick.maxRssKb / 1024.0,
                eigen.sekunden > 0 ? magick.sekunden / eigen.sekunden : 0.0, eigen.maxRssKb / 1024.0 / bildMiB,
                eigen.code == 0 && magick.code == 0 ? "" : " (a run failed)");
    return 0;
}
