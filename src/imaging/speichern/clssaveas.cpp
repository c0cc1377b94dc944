/*
 * Each save method checks its arguments, takes the pixels from Quelle, has Umwandeln convert them
 * by depth code and passes the resulting Arbeitsbild to a format writer. EMF skips the conversion
 * step, and JPEG and PNG share QtSchreiben. A writer's success or failure becomes status 0 or 7
 * for CheckStatus, which shows a message for a failure. The octree conversion relies on state held
 * behind the OcTree functions: the tree must be built before its palette or lookups are used.
 */
#include "imaging/speichern/clssaveas.h"
#include <QImageWriter>
#include "common/atomar.h"
#include "common/meldung.h"
#include "imaging/bild/palette.h"
#include "imaging/farbe/modoctree.h"

QString clsSaveAs::StatusText(int status)
{
    static const char* texte[] = {"Generic Error.", "Invalid Parameter.", "Out Of Memory.", "Object Busy.",
                                  "Insufficient Buffer.", "Not Implemented.", "Win32 Error.", "Wrong State.",
                                  "Aborted.", "File Not Found.", "Value Overflow.", "Access Denied.",
                                  "Unknown Image Format.", "FontFamily Not Found.", "FontStyle Not Found.",
                                  "Not TrueType Font.", "Unsupported Gdiplus Version.", "Gdiplus Not Initialized.",
                                  "Property Not Found.", "Property Not Supported."};
    // Status 1 is the first text, so 7 gives "Win32 Error."; 0 and anything above 20 fall back to
    // the unknown text.
    return status >= 1 && status <= 20 ? QString::fromLatin1(texte[status - 1]) : QStringLiteral("Unknown GDI+ Error.");
}

int clsSaveAs::CheckStatus(int status)
{
    if (status != 0)
        Meldung(StatusText(status) + QStringLiteral(" GDI+ Error:") + QString::number(status), QStringLiteral("GDI Error"));
    // Handed back unchanged so that callers can report and test the result in one expression.
    return status;
}

std::optional<Arbeitsbild> clsSaveAs::ConvertTo1_4_8bpp(const QImage& rgb, int code)
{
    if (code < 0 || code > 2) {
        Meldung(QStringLiteral("ConvertTo1_4_8bpp unterstützt dieses Format nicht."));
        return std::nullopt;
    }
    const int bits = code == 0 ? 1 : code == 1 ? 4 : 8;
    // The depth goes into `bits` for the writers, which do the packing; the picture itself keeps
    // one byte per pixel.
    return Arbeitsbild{AufPaletteAbbilden(rgb, PaletteFürBits(bits)), code, bits};
}

std::optional<Arbeitsbild> clsSaveAs::ConvertToGrey8bpp(const QImage& rgb)
{
    QImage aus(rgb.size(), QImage::Format_Indexed8);
    // Opaque grey entries: a reader that honours the alpha would otherwise see nothing.
    QList<QRgb> grau;
    for (int i = 0; i < 256; ++i)
        grau.append(qRgb(i, i, i));
    aus.setColorTable(grau);
    for (int y = 0; y < rgb.height(); ++y) {
        // The rows are read as QRgb, so the input must have 32 bits per pixel. The weights 77 +
        // 150 + 28 add up to 255: white gives exactly 255, pure red 77, and no sum leaves the byte
        // range.
        const auto* ein = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* z = aus.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            z[x] = static_cast<uchar>((77 * qRed(ein[x]) + 150 * qGreen(ein[x]) + 28 * qBlue(ein[x])) / 255);
    }
    return Arbeitsbild{aus, 3, 8};
}

std::optional<Arbeitsbild> clsSaveAs::ConvertToOctree8bpp(const QImage& rgb)
{
    // Blue, green, red triples in rows padded to 4 bytes, as the quantiser reads them.
    const QImage bgr = rgb.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull())
        return std::nullopt;
    const int w = bgr.width(), h = bgr.height();
    const int S = static_cast<int>(bgr.bytesPerLine());
    // S is the row length with padding and S - 3 * w the padding alone: 5 pixels give 16 and 1.
    // This call must come first, as the palette and lookup calls below take no tree argument and
    // work on what was built here.
    OcTreeBuild(S, h, S - 3 * w, bgr.constBits(), 256, 8);
    QImage aus(w, h, QImage::Format_Indexed8);
    // All 256 entries exist from the start; those the tree does not fill stay transparent black.
    QList<QRgb> palette(256, qRgba(0, 0, 0, 0));
    for (int i = 0; i <= OcTreePaletteLast() && i < 256; ++i) {
        std::uint8_t b, g, r;
        OcTreePaletteColour(i, b, g, r);
        palette[i] = qRgb(r, g, b);
    }
    aus.setColorTable(palette);
    for (int y = 0; y < h; ++y) {
        const uchar* p = bgr.constScanLine(y);
        uchar* z = aus.scanLine(y);
        // Neighbouring pixels often share their colour: the last lookup is reused.
        int vorher = -1;
        uchar index = 0;
        for (int x = 0; x < w; ++x, p += 3) {
            // The three bytes form a number from 0 to 0xFFFFFF, so the starting value -1 matches
            // no colour and the first pixel of a row is looked up.
            const int farbe = p[0] | (p[1] << 8) | (p[2] << 16);
            if (farbe != vorher) {
                index = static_cast<uchar>(OcTreeLookup(p[0], p[1], p[2]));
                vorher = farbe;
            }
            z[x] = index;
        }
    }
    return Arbeitsbild{aus, 4, 8};
}

std::optional<Arbeitsbild> clsSaveAs::ConvertTo16_24_32bpp(const QImage& rgb, int code)
{
    QImage::Format format;
    int bits;
    // Codes 8 and 9 have the same depth and differ only in whether the alpha is kept.
    switch (code) {
    case 5: format = QImage::Format_RGB555; bits = 16; break;
    case 6: format = QImage::Format_RGB16; bits = 16; break;
    case 7: format = QImage::Format_RGB888; bits = 24; break;
    case 8: format = QImage::Format_RGB32; bits = 32; break;
    case 9: format = QImage::Format_ARGB32; bits = 32; break;
    default:
        Meldung(QStringLiteral("ConvertTo16_24_32bpp unterstützt dieses Format nicht."));
        return std::nullopt;
    }
    return Arbeitsbild{rgb.convertToFormat(format), code, bits};
}

std::optional<Arbeitsbild> clsSaveAs::Umwandeln(const QImage& rgb, int code)
{
    if (code >= 0 && code <= 2)
        return ConvertTo1_4_8bpp(rgb, code);
    if (code == 3)
        return ConvertToGrey8bpp(rgb);
    if (code == 4)
        return ConvertToOctree8bpp(rgb);
    // Codes below 0 or above 9 also arrive here and are refused with a message.
    return ConvertTo16_24_32bpp(rgb, code);
}

namespace {
// The picture's pixels; the alpha of a picture that has one is kept for code 9.
QImage Quelle(const Picture& bild)
{
    // ARGB32 carries the alpha through to code 9; the conversions to the other codes drop it.
    if (bild.Bild().hasAlphaChannel())
        return bild.Bild().convertToFormat(QImage::Format_ARGB32);
    return bild.AlsRGB32();
}

bool QtSchreiben(const QImage& bild, const QString& datei, const char* format, int qualität, QString* fehler)
{
    AtomarDatei ziel(datei);
    if (!ziel.open(QIODevice::WriteOnly)) {
        *fehler = ziel.errorString();
        return false;
    }
    QImageWriter schreiber(&ziel, format);
    // A negative quality leaves the format's default in place.
    if (qualität >= 0)
        schreiber.setQuality(qualität);
    if (!schreiber.write(bild)) {
        *fehler = schreiber.errorString();
        // Drops the partial output, so the target keeps its previous content.
        ziel.cancelWriting();
        return false;
    }
    if (!ziel.commit()) {
        *fehler = ziel.errorString();
        return false;
    }
    return true;
}

// The indexed picture as Qt writes it: 1 bit as a monochrome image.
QImage FürQt(const Arbeitsbild& a)
{
    // Only 1 bit needs another QImage format. The colour table is passed to the conversion and set
    // again so that both indices keep their colours.
    if (a.bits == 1) {
        QImage mono = a.bild.convertToFormat(QImage::Format_Mono, a.bild.colorTable(), Qt::ThresholdDither);
        mono.setColorTable(a.bild.colorTable());
        return mono;
    }
    return a.bild;
}
}

bool clsSaveAs::SaveAsBMP(const Picture& bild, const QString& datei, int farbtiefe)
{
    if (bild.Leer() || datei.isEmpty())
        return false;
    const auto a = Umwandeln(Quelle(bild), farbtiefe);
    if (!a)
        return false;
    QString fehler;
    // A failed write is reported as status 7 and returns false; the argument checks above return
    // false without a message.
    return CheckStatus(BMPSchreiben(*a, datei, &fehler) ? 0 : 7) == 0;
}

bool clsSaveAs::SaveAsGIF(const Picture& bild, const QString& datei, int farbmodus)
{
    if (bild.Leer() || datei.isEmpty() || farbmodus < 0 || farbmodus > 2)
        return false;
    // Modes 0, 1 and 2 become depth codes 2, 3 and 4, which all have 8 bits, as GIFSchreiben
    // accepts indexed pictures only.
    const auto a = Umwandeln(Quelle(bild), farbmodus + 2);
    if (!a)
        return false;
    QString fehler;
    return CheckStatus(GIFSchreiben(*a, datei, &fehler) ? 0 : 7) == 0;
}

bool clsSaveAs::SaveAsJPEG(const Picture& bild, const QString& datei, int qualität)
{
    if (bild.Leer() || datei.isEmpty())
        return false;
    const auto a = Umwandeln(Quelle(bild), 7);
    if (!a)
        return false;
    QString fehler;
    // Clamping turns -5 into 0 and 250 into 100, so the quality is never negative here and is
    // always set.
    return CheckStatus(QtSchreiben(a->bild, datei, "jpeg", std::clamp(qualität, 0, 100), &fehler) ? 0 : 7) == 0;
}

bool clsSaveAs::SaveAsPNG(const Picture& bild, const QString& datei, int farbtiefe)
{
    // Grey and octree, codes 3 and 4, are refused for PNG along with codes out of range.
    if (bild.Leer() || datei.isEmpty() || farbtiefe < 0 || farbtiefe > 9 || farbtiefe == 3 || farbtiefe == 4)
        return false;
    // Exceptions from the conversion or the writer, such as exhausted memory, end in a message and
    // false instead of reaching the caller.
    try {
        const auto a = Umwandeln(Quelle(bild), farbtiefe);
        if (!a)
            return false;
        QString fehler;
        return CheckStatus(QtSchreiben(FürQt(*a), datei, "png", -1, &fehler) ? 0 : 7) == 0;
    } catch (const std::exception& e) {
        Meldung(QStringLiteral("Err SaveAsPNG: ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool clsSaveAs::SaveAsTIFF(const Picture& bild, const QString& datei, int kompression, int farbtiefe)
{
    if (bild.Leer() || datei.isEmpty())
        return false;
    int code;
    if (kompression == 2 || kompression == 6) {
        // Maps the depth choice to a depth code: 3 becomes 4 (octree), 5 becomes 8 (32 bits).
        static const int codes[] = {0, 1, 2, 4, 7, 8};
        if (farbtiefe < 0 || farbtiefe > 5)
            return false;
        code = codes[farbtiefe];
    } else if (kompression >= 3 && kompression <= 5) {
        // The CCITT methods code black-and-white pictures only, so the depth argument is ignored,
        // even if it is out of range.
        code = 0;
    } else {
        return false;
    }
    const auto a = Umwandeln(Quelle(bild), code);
    if (!a)
        return false;
    QString fehler;
    return CheckStatus(TIFFSchreiben(*a, datei, kompression, &fehler) ? 0 : 7) == 0;
}

bool clsSaveAs::SaveAsEMF(const Picture& bild, const QString& datei, int emfTyp, const QString& kommentar)
{
    if (bild.Leer() || datei.isEmpty())
        return false;
    // Unlike the checks above, a wrong type is reported, as status 2, "Invalid Parameter."
    if (emfTyp < 3 || emfTyp > 5)
        return CheckStatus(2) == 0;
    QString fehler;
    // No depth code is involved, because EMFSchreiben converts to 24 bits itself.
    return CheckStatus(EMFSchreiben(bild.AlsRGB32(), datei, emfTyp, kommentar, &fehler) ? 0 : 7) == 0;
}
