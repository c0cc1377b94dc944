/*
 * Turns a downloaded layer file into a picture and merges it into the map composite.
 * EbenenAntwortPrüfen sorts the answers, EbeneLaden decodes and scales, EbeneKorrigieren applies
 * the display settings and EbeneAuflegen lays the result over the rows below. The functions share
 * no state but one rule: exact white means transparent when the layer is laid on. White that has
 * to stay visible is therefore moved to 250,250,250 before that last step.
 */
#include "services/layer_bild.h"
#include "common/http.h"
#include "common/zitat.h"

#include "common/markup.h"
#include "imaging/farbe/bitmap.h"
#include "imaging/farbe/farbanpassung.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Holds no alpha byte, while RGB32 pixels normally carry 0xFF there. Pixels are therefore masked
// with 0xFFFFFF before they are compared with it.
constexpr QRgb Weiß = 0xFFFFFFu;
// Its three bytes are equal, so the value reads the same in RGB and BGR order.
constexpr std::uint32_t Hell = 0xFAFAFAu;   // RGB(250, 250, 250): white kept inside a layer

inline int Begrenzt(double v)
{
    const long r = std::lround(v);
    return r < 0 ? 0 : r > 255 ? 255 : int(r);
}

}  // namespace

EbenenPrüfung EbenenAntwortPrüfen(const QString& datei)
{
    EbenenPrüfung p;
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly)) {
        p.meldung = QStringLiteral("Datei nicht vorhanden/verfügbar");
        return p;
    }
    if (f.size() == 0) {
        p.art = EbenenAntwort::Leer;
        return p;
    }
    // peek leaves the read position at the start, so the read below still sees the XML declaration
    // that names the encoding.
    const QByteArray anfang = f.peek(5);
    if (anfang == "<?xml") {
        p.art = EbenenAntwort::Xml;
        // A server's words: in the encoding its XML declares, UTF-8 by default.
        const QString text = HttpTextDekodieren(f.read(1 << 20));
        p.meldung = XmlTagInhalt(text, QStringLiteral("ServiceException")).trimmed();
        return p;
    }
    // Nothing is decoded here; whether the content really is a picture shows only in EbeneLaden.
    p.art = EbenenAntwort::Bild;
    return p;
}

bool EbeneLaden(const QString& datei, int w, int h, bool txt, QImage* bild, QString* fehler, qint64 maxPixel)
{
    QImageReader leser(datei);
    leser.setDecideFormatFromContent(true);
    const QSize größe = leser.size();
    // The size is asked for before decoding, so a picture over the limit costs no pixel memory.
    // The product is taken in 64 bits: 70000 x 70000 is 4.9 billion and would overflow an int.
    if (größe.isValid() && qint64(größe.width()) * größe.height() > maxPixel) {
        if (fehler)
            *fehler = QStringLiteral("Bild zu groß (%1 x %2)").arg(größe.width()).arg(größe.height());
        return false;
    }
    QImage quelle = leser.read();
    if (quelle.isNull()) {
        if (fehler)
            *fehler = QStringLiteral("Bitmap ") + PfadText(datei) + QStringLiteral(" kann nicht geöffnet werden ") + leser.errorString();
        return false;
    }
    // If either side is zero or negative, both are taken from the source and nothing is stretched.
    if (w <= 0 || h <= 0) {
        w = quelle.width();
        h = quelle.height();
    }
    const QRgb hinten = txt ? qRgb(240, 240, 240) : Weiß;
    QImage aus(w, h, QImage::Format_RGB32);
    if (aus.isNull()) {
        if (fehler)
            *fehler = QStringLiteral("zu wenig Speicher für %1 x %2").arg(w).arg(h);
        return false;
    }
    aus.fill(hinten);
    {
        QPainter maler(&aus);
        // Smoothing would mix colours along the edges, and the mixed pixels would no longer match
        // the exact white and 240,240,240 tested for below.
        maler.setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (quelle.size() == aus.size())
            maler.drawImage(0, 0, quelle);
        else
            maler.drawImage(QRect(0, 0, w, h), quelle);
    }
    quelle = QImage();
    if (txt) {
        for (int y = 0; y < h; ++y) {
            auto* p = reinterpret_cast<QRgb*>(aus.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = p[x] & 0xFFFFFFu;
                // White and back colour change places in one pass. The else keeps a pixel from
                // being changed twice, and a 240,240,240 of the layer itself is cut out as well.
                if (c == Weiß)
                    p[x] = qRgb(250, 250, 250);
                else if (c == (hinten & 0xFFFFFFu))
                    p[x] = qRgb(255, 255, 255);
            }
        }
    }
    *bild = std::move(aus);
    return true;
}

bool EbeneNurWeiß(const QImage& bild)
{
    if (bild.isNull())
        return false;
    // ARGB32 is read as it is, because the mask below ignores alpha. A layer loaded with txt whose
    // own white covers it holds 250,250,250 and so gives false.
    const QImage b = bild.format() == QImage::Format_RGB32 || bild.format() == QImage::Format_ARGB32
                         ? bild
                         : bild.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < b.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < b.width(); ++x)
            if ((p[x] & 0xFFFFFFu) != Weiß)
                return false;
    }
    return true;
}

void EbeneKorrigieren(QImage& bild, const EbenenKorrektur& k)
{
    // The same imaging operations as the map's own level corrections: black and white is
    // the 1-bit conversion, invert lightens its black, and contrast, brightness and grey
    // are the colour adjustment with its -90 floor.
    if (k.sw || k.invers) {
        const Picture sw = ConvertBitmapAllRes(Picture(std::move(bild)), 0);
        bild = sw.Bild().convertToFormat(QImage::Format_RGB32);
        if (k.invers && !bild.isNull()) {
            try {
                bild = FarbProzess().ReplaceColor(Picture(std::move(bild)), 0, Hell).Bild();
            } catch (const ColorProcessFehler&) {
                // Only an empty picture or missing memory: the layer stays black and white.
            }
        }
    }
    // Held to the range first and to the floor afterwards: -150 becomes -100 and then -90.
    const int kontrast = std::clamp(k.kontrast, -100, 100);
    const int helligkeit = std::clamp(k.helligkeit, -100, 100);
    if (bild.isNull() || (kontrast == 0 && helligkeit == 0 && !k.grau))
        return;
    const std::int16_t kk = std::int16_t(std::max(kontrast, -90)), hh = std::int16_t(std::max(helligkeit, -90));
    // The picture is passed as a copy, not moved, so bild keeps its content when the adjustment
    // returns nothing.
    if (auto neu = FarbeAnpassen(Picture(bild), 0, 0, 0, 0, 0, 0, 0, kk, hh, k.grau ? -100 : 0, 0)) {
        bild = QImage();
        bild = std::move(neu->Bild());
    }
    if (bild.format() != QImage::Format_RGB32)
        bild = bild.convertToFormat(QImage::Format_RGB32);
}

void EbeneAuflegen(QImage& ergebnis, const QImage& ebene, double transparenzProzent)
{
    if (ergebnis.size() != ebene.size() || ergebnis.isNull())
        return;
    if (ergebnis.format() != QImage::Format_RGB32)
        ergebnis = ergebnis.convertToFormat(QImage::Format_RGB32);
    const QImage e = ebene.format() == QImage::Format_RGB32 ? ebene : ebene.convertToFormat(QImage::Format_RGB32);
    // A value that is not finite counts as 0, which means an opaque layer.
    const double pr = std::clamp(std::isfinite(transparenzProzent) ? transparenzProzent : 0.0, 0.0, 100.0);
    const int a = int(std::lround(pr / 100.0 * 255.0));   // opacity of the composite below
    const int na = 255 - a;
    for (int y = 0; y < ergebnis.height(); ++y) {
        auto* z = reinterpret_cast<QRgb*>(ergebnis.scanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < ergebnis.width(); ++x) {
            const QRgb hinten = z[x];
            // Where the layer is white, both sides of the blend are the old pixel, so it comes out
            // unchanged at any transparency.
            const QRgb oben = (q[x] & 0xFFFFFFu) == Weiß ? hinten : q[x];
            if (a == 0) {
                z[x] = oben | 0xFF000000u;
            } else {
                // The added 127 rounds to the nearest value. At 40 percent a is 102 and na 153, so
                // 200 below and 100 above give (20400 + 15300 + 127) / 255 = 140. At 100 percent
                // na is 0 and the composite stays as it was.
                const int r = (qRed(hinten) * a + qRed(oben) * na + 127) / 255;
                const int g = (qGreen(hinten) * a + qGreen(oben) * na + 127) / 255;
                const int b = (qBlue(hinten) * a + qBlue(oben) * na + 127) / 255;
                z[x] = qRgb(r, g, b);
            }
        }
    }
}
