#pragma once
// One picture drawn in horizontal bands side by side, one thread each. Every band paints
// with its own painter on the whole picture, clipped to its rows: coordinates, clip and
// brush origin are those of a single painter on the picture, and each pixel is written by
// one band only, so the picture is the one a single painter draws when each band draws
// everything that reaches into it in the same order.
#include <QRect>
#include <cstddef>
#include <functional>

class QImage;
class QPainter;

// Bands for a picture of `höhe` rows: as many as the machine runs threads at once, none
// thinner than 16 rows, at least one.
int Bandanzahl(int höhe);

// The rows of band `k` of `anzahl` over `höhe` rows (the last band takes the remainder).
QRect Bandfläche(int breite, int höhe, int anzahl, int k);

// Calls `malen` once per band with a painter on `bild` clipped to the band and the band's
// rectangle. With one band it runs on the calling thread with an unclipped painter; with
// more, the bands run side by side and the call returns when all are done. `malen` must not
// touch state another band writes. An exception of a band is passed on after all ended.
void InBändernMalen(QImage& bild, int anzahl, const std::function<void(QPainter& maler, const QRect& band)>& malen);

// Calls `arbeit(von, bis)` for the consecutive chunks of `stück` items (the last one the
// remainder) of [0, anzahl) side by side, on as many threads as the machine runs at once,
// each taking the next chunk when done (the reading that a drawing needs before its bands);
// returns when all are done. An exception of a chunk ends its thread's work and is passed on
// after all ended.
void InTeilenArbeiten(std::size_t anzahl, std::size_t stück,
                      const std::function<void(std::size_t von, std::size_t bis)>& arbeit);
