#pragma once
// Writes a picture as BMP, EMF, GIF, JPEG, PNG or TIFF after converting it to the wanted
// colour depth. Depth codes: 0 1 bit, 1 4 bits, 2 8 bits (fixed palettes, nearest colour),
// 3 8 bits grey, 4 8 bits octree palette, 5 16 bits 5-5-5, 6 16 bits 5-6-5, 7 24 bits,
// 8 32 bits, 9 32 bits with alpha. Files are written to a temporary file and renamed over
// the target when complete. Each operation returns true when the file was written.
#include <QImage>
#include <QString>
#include <optional>
#include "imaging/bild/picture.h"

// A picture converted to one depth code: indexed (codes 0 to 4, with `bits` 1, 4 or 8)
// or direct colour.
struct Arbeitsbild
{
    QImage bild;   // Format_Indexed8 for codes 0 to 4, else the format of the code
    int code = 7;
    int bits = 24;
};

class clsSaveAs
{
public:
    bool SaveAsBMP(const Picture& bild, const QString& datei, int farbtiefe);
    // metafile type 3 EMF only, 4 EMF+ only, 5 EMF+ dual; the comment is embedded when
    // it is not empty.
    bool SaveAsEMF(const Picture& bild, const QString& datei, int emfTyp, const QString& kommentar);
    // mode 0 8 bits fixed palette, 1 grey, 2 octree palette.
    bool SaveAsGIF(const Picture& bild, const QString& datei, int farbmodus);
    bool SaveAsJPEG(const Picture& bild, const QString& datei, int qualität);
    bool SaveAsPNG(const Picture& bild, const QString& datei, int farbtiefe);
    // compression 2 LZW, 3 CCITT3, 4 CCITT4, 5 CCITT RLE, 6 none; with 2 or 6 the depth
    // 0 to 5 chooses 1, 4, 8, 8 (octree), 24 or 32 bits; 3 to 5 always write 1 bit.
    bool SaveAsTIFF(const Picture& bild, const QString& datei, int kompression, int farbtiefe);

    // The conversions.
    static std::optional<Arbeitsbild> ConvertTo1_4_8bpp(const QImage& rgb, int code);
    static std::optional<Arbeitsbild> ConvertToGrey8bpp(const QImage& rgb);
    static std::optional<Arbeitsbild> ConvertToOctree8bpp(const QImage& rgb);
    static std::optional<Arbeitsbild> ConvertTo16_24_32bpp(const QImage& rgb, int code);
    static std::optional<Arbeitsbild> Umwandeln(const QImage& rgb, int code);

    // Text of a failure status, as the "GDI Error" box shows it.
    static QString StatusText(int status);

private:
    // Shows the "GDI Error" box for a failing status and returns the status.
    static int CheckStatus(int status);
};

// Writers of the formats done here; each writes the whole file at `datei` or reports
// false with a reason in *fehler.
bool BMPSchreiben(const Arbeitsbild& bild, const QString& datei, QString* fehler);
bool TIFFSchreiben(const Arbeitsbild& bild, const QString& datei, int kompression, QString* fehler);
bool GIFSchreiben(const Arbeitsbild& bild, const QString& datei, QString* fehler);
bool EMFSchreiben(const QImage& rgb, const QString& datei, int emfTyp, const QString& kommentar, QString* fehler);
