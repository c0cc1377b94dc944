// The octree palette against ImageMagick: a 4000 x 4000 PPM of many colours loaded and
// saved as an 8-bit BMP with an octree palette (SaveAsBMP code 4), against
// `convert in.ppm +dither -colors 256 out.bmp`. Target: ours at most a third of its time.
// Usage: bench_octree [size] [runs]   (default 4000, 3; the best run of each side counts)
#include "imaging/bild/bildladen.h"
#include "imaging/speichern/clssaveas.h"
#include "support/testordner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 4000;
    const int läufe = argc > 2 ? std::atoi(argv[2]) : 3;
    Testordner dir;
    const QString ppm = dir.filePath(QStringLiteral("bild.ppm"));
    {
        // Smooth gradients with a little noise: hundreds of thousands of colours.
        QImage bild(n, n, QImage::Format_RGB32);
        std::uint32_t z = 12345;
        for (int y = 0; y < n; ++y) {
            auto* p = reinterpret_cast<QRgb*>(bild.scanLine(y));
            for (int x = 0; x < n; ++x) {
                z = z * 1664525u + 1013904223u;
                const int r = (x * 255 / n + (z >> 28)) & 255, g = (y * 255 / n + (z >> 24 & 7)) & 255;
                p[x] = qRgb(r, g, ((x + y) * 255 / (2 * n) + (z >> 20 & 15)) & 255);
            }
        }
        bild.save(ppm, "PPM");
    }
    const QString unsere = dir.filePath(QStringLiteral("unsere.bmp"));
    const QString magick = dir.filePath(QStringLiteral("magick.bmp"));
    double a = 1e30, b = 1e30;
    for (int i = 0; i < läufe; ++i) {
        QElapsedTimer t;
        t.start();
        QString fehler;
        // PPM is not among the loader's extensions: it is decoded as the loaders do it.
        const Picture bild = BitmapAusDatei(ppm, fehler);
        clsSaveAs s;
        if (!s.SaveAsBMP(bild, unsere, 4))
            std::fprintf(stderr, "SaveAsBMP failed\n");
        a = std::min(a, t.nsecsElapsed() / 1e9);

        t.restart();
        QProcess p;
        p.start(QStringLiteral("convert"), {ppm, QStringLiteral("+dither"), QStringLiteral("-colors"), QStringLiteral("256"), magick});
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            std::fprintf(stderr, "convert failed: %s\n", p.readAllStandardError().constData());
        b = std::min(b, t.nsecsElapsed() / 1e9);
    }
    const QImage geprüft(unsere);
    std::printf("octree, %d x %d pixels, best of %d: ours %.3f s (%s), convert %.3f s\n", n, n, läufe, a,
                geprüft.colorCount() > 0 && geprüft.width() == n ? "8-bit palette BMP read back" : "BMP NOT readable", b);
    const double verhältnis = a / b;
    std::printf("ratio ours/convert: %.2f (target <= 0.33): %s\n", verhältnis, verhältnis <= 1.0 / 3 ? "met" : "NOT met");
    return verhältnis <= 1.0 / 3 ? 0 : 1;
}
