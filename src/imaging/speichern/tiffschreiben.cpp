// The TIFF writer (libtiff) and the GIF writer (giflib); both build the file in the working
// folder and put it in place of the target when complete.
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <tiffio.h>
#include <vector>
#include "common/atomar.h"
#include "common/zitat.h"
#include "imaging/speichern/clssaveas.h"

namespace {
// The libraries write by name: the file is built in the working folder (a unique file of the
// user's own) and put in place of the target when complete.
QString TempName(const QString& datei)
{
    (void)datei;
    return ArbeitsDateiAnlegen(QStringLiteral(".tmp"));
}

bool Umbenennen(const QString& temp, const QString& datei, QString* fehler)
{
    return DateiEinsetzen(temp, datei, fehler);
}

// One row of an indexed picture packed at `bits` per pixel, the first pixel in the high bits.
void Packen(const uchar* s, int w, int bits, std::vector<uchar>& z)
{
    // The 1-bit and 4-bit branches merge pixels with OR, so bits of the previous row must go
    // first. The caller sizes `z` for a packed row: 5 pixels at 4 bits need 3 bytes, and pixel 4
    // lands in the high half of z[2].
    std::fill(z.begin(), z.end(), 0);
    for (int x = 0; x < w; ++x) {
        if (bits == 8)
            z[x] = s[x];
        else if (bits == 4)
            z[x / 2] |= static_cast<uchar>((s[x] & 0x0F) << (x % 2 ? 0 : 4));
        else if (s[x] & 1)
            z[x / 8] |= static_cast<uchar>(0x80 >> (x % 8));
    }
}
}

bool TIFFSchreiben(const Arbeitsbild& a, const QString& datei, int kompression, QString* fehler)
{
    const QString temp = TempName(datei);
    TIFF* tif = TIFFOpen(QFile::encodeName(temp).constData(), "w");
    if (!tif) {
        // TempName has already created the file, so it has to be removed even though libtiff could
        // not open it.
        QFile::remove(temp);
        if (fehler)
            *fehler = QStringLiteral("Die Datei %1 kann nicht angelegt werden.").arg(PfadText(temp));
        return false;
    }
    const QImage& bild = a.bild;
    const int w = bild.width(), h = bild.height();
    const bool indiziert = a.code <= 4;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 96.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 96.0f);
    // Stays uncompressed for value 6, which has no case of its own.
    uint16_t verfahren = COMPRESSION_NONE;
    switch (kompression) {
    case 2: verfahren = COMPRESSION_LZW; break;
    case 3: verfahren = COMPRESSION_CCITTFAX3; break;
    case 4: verfahren = COMPRESSION_CCITTFAX4; break;
    case 5: verfahren = COMPRESSION_CCITTRLE; break;
    default: break;
    }
    TIFFSetField(tif, TIFFTAG_COMPRESSION, verfahren);
    std::vector<uint16_t> rot, grün, blau;
    if (indiziert) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(a.bits));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(1));
        if (a.bits == 1) {
            // Index 0 is black, 1 white.
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        } else {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            // TIFF expects 1 << bits entries per channel, so a short colour table is filled up
            // with black. The entries have 16 bits; the factor 257 spreads 0 to 255 over the whole
            // range: 255 becomes 65535, 128 becomes 32896.
            const int n = 1 << a.bits;
            const QList<QRgb> tabelle = bild.colorTable();
            for (int i = 0; i < n; ++i) {
                const QRgb c = i < tabelle.size() ? tabelle[i] : 0;
                rot.push_back(static_cast<uint16_t>(qRed(c) * 257));
                grün.push_back(static_cast<uint16_t>(qGreen(c) * 257));
                blau.push_back(static_cast<uint16_t>(qBlue(c) * 257));
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, rot.data(), grün.data(), blau.data());
        }
    } else {
        // Direct colour is written with 8 bits per sample: 32-bit pictures have four samples,
        // others three. This must agree with the format chosen for `rgb` below, or the row length
        // would not fit the copied data.
        const uint16_t proben = a.bits == 32 ? 4 : 3;
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, proben);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (proben == 4) {
            // The fourth sample is declared as alpha that is not multiplied into the colours,
            // matching Format_RGBA8888.
            const uint16_t art = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(1), &art);
        }
    }
    // The default strip size and the scanline size below are computed from the width, depth,
    // samples and compression, so those tags have to be set before this point.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

    // Indexed pictures need no converted copy, since Packen reads their rows directly.
    const QImage rgb = indiziert ? QImage() : bild.convertToFormat(a.bits == 32 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // Holds one row without QImage's padding: 5 pixels of 3 samples take 15 bytes although the
    // QImage row has 16, so the copy below stops at the last pixel.
    std::vector<uchar> zeile(static_cast<std::size_t>(TIFFScanlineSize(tif)));
    bool ok = true;
    for (int y = 0; y < h && ok; ++y) {
        if (indiziert)
            Packen(bild.constScanLine(y), w, a.bits, zeile);
        else
            std::memcpy(zeile.data(), rgb.constScanLine(y), zeile.size());
        // Rows go in ascending order, which the compressed methods require; the first failure ends
        // the loop.
        ok = TIFFWriteScanline(tif, zeile.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    // Closing writes out buffered data and the directory, so it comes before the file is moved or
    // removed.
    TIFFClose(tif);
    if (!ok) {
        QFile::remove(temp);
        if (fehler)
            *fehler = QStringLiteral("Die TIFF-Datei %1 kann nicht geschrieben werden.").arg(PfadText(datei));
        return false;
    }
    return Umbenennen(temp, datei, fehler);
}

bool GIFSchreiben(const Arbeitsbild& a, const QString& datei, QString* fehler)
{
    const QImage& bild = a.bild;
    // GIF stores width and height in 16 bits and pixels as palette indices, so larger or
    // direct-colour pictures are refused before a temporary file is created.
    if (a.code > 4 || bild.width() > 65535 || bild.height() > 65535) {
        if (fehler)
            *fehler = QStringLiteral("Das Bild passt nicht in eine GIF-Datei.");
        return false;
    }
    const QString temp = TempName(datei);
    int fehlercode = 0;
    // The false allows an existing file to be overwritten; TempName has just created it.
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(temp).constData(), false, &fehlercode);
    if (!gif) {
        QFile::remove(temp);
        if (fehler)
            *fehler = QString::fromLatin1(GifErrorString(fehlercode));
        return false;
    }
    // giflib accepts only powers of two as the map size, hence the full 2, 16 or 256 entries, with
    // black for missing colours.
    const int n = 1 << a.bits;
    std::vector<GifColorType> farben(static_cast<std::size_t>(n));
    const QList<QRgb> tabelle = bild.colorTable();
    for (int i = 0; i < n; ++i) {
        const QRgb c = i < tabelle.size() ? tabelle[i] : 0;
        farben[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                                               static_cast<GifByteType>(qBlue(c))};
    }
    ColorMapObject* karte = GifMakeMapObject(n, farben.data());
    // The order is fixed: screen descriptor with the global colour map, image descriptor, then the
    // rows. The null pointer means the image has no map of its own and uses the global one. If the
    // map could not be made, nothing is written.
    bool ok = karte && EGifPutScreenDesc(gif, bild.width(), bild.height(), a.bits, 0, karte) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, bild.width(), bild.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> zeile(static_cast<std::size_t>(bild.width()));
    for (int y = 0; y < bild.height() && ok; ++y) {
        // Copied because EGifPutLine takes a writable row, while the picture is const.
        std::memcpy(zeile.data(), bild.constScanLine(y), zeile.size());
        ok = EGifPutLine(gif, zeile.data(), bild.width()) == GIF_OK;
    }
    // giflib keeps its own copy of the map, so this one is released here on success and failure
    // alike; a null map is accepted.
    GifFreeMapObject(karte);
    // Runs even after a failed row, to release the handle. Closing also writes the end of the
    // file, so its failure counts as a failed save.
    if (EGifCloseFile(gif, &fehlercode) != GIF_OK)
        ok = false;
    if (!ok) {
        QFile::remove(temp);
        if (fehler)
            *fehler = QStringLiteral("Die GIF-Datei %1 kann nicht geschrieben werden.").arg(PfadText(datei));
        return false;
    }
    // Reached only with a complete, closed file, so the target is not touched by a failed attempt.
    return Umbenennen(temp, datei, fehler);
}
