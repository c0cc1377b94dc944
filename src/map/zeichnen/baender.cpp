/*
 * Spreads work over threads in two ways: fixed horizontal bands for painting, and chunks handed
 * out on demand for reading. A painter asks Bandanzahl for a count and passes it to
 * InBändernMalen, which gives each thread its rows from Bandfläche on one shared pixel buffer.
 */
#include "map/zeichnen/baender.h"

#include "common/nebenlaeufig.h"

#include <QImage>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <atomic>

// With 8 threads, 100 rows give 100 / 16 = 6 bands; 10 rows give 0, raised to 1.
int Bandanzahl(int höhe) { return std::clamp(std::min(QThread::idealThreadCount(), höhe / 16), 1, 64); }

QRect Bandfläche(int breite, int höhe, int anzahl, int k)
{
    // 100 rows in 3 bands make 33, 33 and 34 rows.
    const int je = höhe / std::max(1, anzahl);
    const int oben = k * je;
    return QRect(0, oben, breite, k == anzahl - 1 ? höhe - oben : je);
}

void InBändernMalen(QImage& bild, int anzahl, const std::function<void(QPainter&, const QRect&)>& malen)
{
    if (bild.isNull())
        return;
    // More bands than rows would leave bands of height 0.
    anzahl = std::clamp(anzahl, 1, std::max(1, bild.height()));
    if (anzahl == 1) {
        QPainter p(&bild);
        malen(p, bild.rect());
        return;
    }
    // The pixel buffer is taken once here, so that no band's image detaches from it.
    uchar* pixel = bild.bits();
    const int breite = bild.width(), höhe = bild.height();
    const qsizetype zeile = bild.bytesPerLine();
    const QImage::Format format = bild.format();
    Nebenläufig(std::size_t(anzahl), [&](std::size_t k) {
        QImage teil(pixel, breite, höhe, zeile, format);
        QPainter p(&teil);
        const QRect fläche = Bandfläche(breite, höhe, anzahl, int(k));
        // `malen` may only narrow this clip; replacing it would let bands write into each other's
        // rows.
        p.setClipRect(fläche);
        malen(p, fläche);
    });
}

void InTeilenArbeiten(std::size_t anzahl, std::size_t stück, const std::function<void(std::size_t, std::size_t)>& arbeit)
{
    stück = std::max<std::size_t>(1, stück);
    // Rounded up: 10 items in chunks of 4 give 3 chunks, the last with 2.
    const std::size_t stücke = (anzahl + stück - 1) / stück;
    const std::size_t fäden = std::min(stücke, std::size_t(std::max(1, QThread::idealThreadCount())));
    // A single thread gets the whole range in one call, so `arbeit` must not count on at most
    // `stück` items.
    if (fäden <= 1) {
        if (anzahl > 0)
            arbeit(0, anzahl);
        return;
    }
    // Each thread takes the next chunk when done with one: a thread the machine holds back
    // leaves its share to the others.
    std::atomic<std::size_t> nächstes{0};
    Nebenläufig(fäden, [&](std::size_t) {
        // The atomic increment returns the old value, so no chunk is taken twice.
        for (std::size_t k = nächstes++; k < stücke; k = nächstes++)
            arbeit(k * stück, std::min(anzahl, (k + 1) * stück));
    });
}
