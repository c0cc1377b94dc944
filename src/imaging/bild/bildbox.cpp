// Drawing image files straight into a picture box.
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <cmath>
#include "common/datei.h"
#include "common/meldung.h"
#include "common/text.h"
#include "common/zitat.h"
#include "imaging/bild/bildladen.h"
#include "imaging/bild/picturebox.h"

namespace {
// What separates the two public loaders. The defaults describe the first one without a background
// colour; `zweite` selects the other, and the minimum size is read for that one alone.
struct Variante
{
    bool zweite = false;
    bool mitHintergrund = false;
    std::uint32_t hintergrund = 0;
    int minBreite = 0, minHöhe = 0;
};

// Checks the arguments and decodes the file before it touches the box, so a missing or unreadable
// file leaves the box as it was. The answer false comes with a text in `fehler`.
bool Laden(const QString& dateiname, PictureBox* box, bool anpassen, QString& fehler, const Variante& v)
{
    try {
        const QString name = TrimZeichen(dateiname, QStringLiteral(" "));
        if (name.isEmpty() || !box) {
            fehler = QStringLiteral("Eingabeparameter fehlen");
            return false;
        }
        const QFileInfo info(name);
        if (!info.exists() || !info.isFile()) {
            fehler = QStringLiteral("Datei existiert nicht");
            return false;
        }
        fehler.clear();
        QImageReader leser(name);
        const QImage bild = leser.read();
        if (bild.isNull()) {
            fehler = v.zweite ? QStringLiteral("Bitmap kann nicht geöffnet werden")
                              : QStringLiteral("Bitmap ") + PfadText(name) + QStringLiteral(" kann nicht geöffnet werden ") + DateiStatus(name);
            return false;
        }
        // The second loader hides the box and does not show it again before returning.
        if (v.zweite) {
            box->Cls();
            box->Visible = false;
        }
        box->AutoRedraw = true;
        box->BackColor = !v.zweite && v.mitHintergrund ? v.hintergrund : PictureBox::FensterHintergrund;
        // Must follow the new BackColor: setting the empty picture also repaints the canvas, and
        // does so in the colour valid at that moment.
        box->setPicture(Picture());
        if (anpassen) {
            double w = bild.width(), h = bild.height();
            // The minimum size replaces the image's own size, but needs both values above zero.
            if (v.zweite && v.minBreite > 0 && v.minHöhe > 0) {
                w = v.minBreite;
                h = v.minHöhe;
            }
            // The box is sized in twips: 100 pixels become 1500. It grows when too small and is
            // never shrunk.
            const int tw = static_cast<int>(std::lround(box->ScaleX(w)));
            const int th = static_cast<int>(std::lround(box->ScaleY(h)));
            if (box->Width() < tw)
                box->setWidth(tw);
            if (box->Height() < th)
                box->setHeight(th);
        }
        // Opened after the resizing, because setWidth and setHeight replace the canvas image. The
        // drawing lives on the canvas alone; the box's picture stays empty, so a later Cls wipes
        // it.
        QPainter maler(&box->Leinwand());
        maler.drawImage(QRectF(0, 0, box->ScaleWidth(), box->ScaleHeight()), bild);
        fehler.clear();
        return true;
    } catch (const std::exception& e) {
        fehler = QString::fromLocal8Bit(e.what());
        // The first loader shows an unexpected error itself, the second leaves that to its caller.
        if (!v.zweite)
            Meldung(fehler);
        return false;
    }
}
}

bool BildInPictureBoxLaden(const QString& dateiname, PictureBox* box, bool anpassen, QString& fehler,
                           bool& mitHintergrund, std::uint32_t& hintergrund)
{
    Variante v;
    v.mitHintergrund = mitHintergrund;
    v.hintergrund = hintergrund;
    return Laden(dateiname, box, anpassen, fehler, v);
}

bool BildInPictureBoxLaden2(const QString& dateiname, PictureBox* box, bool anpassen, QString& fehler,
                            int& minBreite, int& minHöhe)
{
    Variante v;
    v.zweite = true;
    v.minBreite = minBreite;
    v.minHöhe = minHöhe;
    return Laden(dateiname, box, anpassen, fehler, v);
}
