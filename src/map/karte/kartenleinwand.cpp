/*
 * Holds the map picture with its backup and overlay, and shows them in a widget that passes mouse,
 * resize and drop events on to handlers set from outside. A build draws on the map between
 * StandFesthalten and StandFreigeben; meanwhile Angezeigt hands out the picture held at the start,
 * so a repaint in between shows no half-drawn map. The widget paints straight from the canvas it
 * refers to, which must therefore outlive it.
 */
#include "map/karte/kartenleinwand.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <QMouseEvent>
#include <QPainter>

Kartenleinwand::Kartenleinwand(int b, int h) { GrößeSetzen(b, h); }

void Kartenleinwand::GrößeSetzen(int b, int h)
{
    // Negative sizes count as 0. The overlay is made anew and loses its drawing, while the backup
    // keeps its old size until the next SicherungAnlegen.
    breite = std::max(0, b);
    höhe = std::max(0, h);
    karte.setWidth(breite * PictureBox::TwipsJePixel);
    karte.setHeight(höhe * PictureBox::TwipsJePixel);
    überlagerung = QImage(breite, höhe, QImage::Format_ARGB32_Premultiplied);
    überlagerung.fill(Qt::transparent);
}

void Kartenleinwand::AusSicherungWiederherstellen()
{
    if (sicherung.isNull())
        return;
    // The backup is drawn unscaled from the top left corner, so after a size change it covers only
    // its own area.
    QPainter p(&karte.Leinwand());
    p.drawImage(0, 0, sicherung);
}

void Kartenleinwand::ÜberlagerungLeeren() { überlagerung.fill(Qt::transparent); }

QImage Kartenleinwand::Zusammengesetzt() const
{
    QImage bild(breite, höhe, QImage::Format_RGB32);
    bild.fill(Qt::white);
    QPainter p(&bild);
    // Only the map moves with Versatz: at (30, 0) a strip 30 pixels wide on the left stays white,
    // while the overlay remains in place.
    p.drawImage(Versatz, Angezeigt());
    p.drawImage(0, 0, überlagerung);
    return bild;
}

void Kartenleinwand::StandFesthalten()
{
    // Only the outermost call takes the picture; a nested one would otherwise hold a half-drawn
    // map. An empty held picture is taken again.
    if (standTiefe++ == 0 || stand.isNull())
        stand = karte.Image().Bild();
}

void Kartenleinwand::StandFreigeben()
{
    if (standTiefe > 0 && --standTiefe == 0)
        stand = QImage();
}

QImage Kartenleinwand::Angezeigt() const
{
    return stand.isNull() ? karte.Image().Bild() : stand;
}

KartenWidget::KartenWidget(Kartenleinwand& l, QWidget* eltern) : QWidget(eltern), leinwand(l)
{
    // Without tracking, Qt reports moves only while a button is down; with it, MausBewegt also
    // runs with button 0.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
}

void KartenWidget::paintEvent(QPaintEvent*)
{
    // The images are logical pixels; on a screen with a device pixel ratio Qt scales them.
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(leinwand.Versatz, leinwand.Angezeigt());
    p.drawImage(0, 0, leinwand.Überlagerung());
}

void KartenWidget::resizeEvent(QResizeEvent*) {
    if (GrößeGeändert)
        GrößeGeändert(width(), height());
}

namespace {

int Knopf(Qt::MouseButtons k)
{
    int n = 0;
    if (k & Qt::LeftButton) n |= 1;
    if (k & Qt::RightButton) n |= 2;
    if (k & Qt::MiddleButton) n |= 4;
    return n;
}

int Umschalt(Qt::KeyboardModifiers m)
{
    int n = 0;
    if (m & Qt::ShiftModifier) n |= 1;
    if (m & Qt::ControlModifier) n |= 2;
    if (m & Qt::AltModifier) n |= 4;
    return n;
}

}  // namespace

void KartenWidget::mousePressEvent(QMouseEvent* e)
{
    // Press and release pass the one button that changed, whereas a move passes the sum of those
    // held, so left and right together give 3.
    if (MausGedrückt)
        MausGedrückt(Knopf(e->button()), Umschalt(e->modifiers()), e->position().x(), e->position().y());
}

void KartenWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (MausBewegt)
        MausBewegt(Knopf(e->buttons()), Umschalt(e->modifiers()), e->position().x(), e->position().y());
}

void KartenWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (MausLosgelassen)
        MausLosgelassen(Knopf(e->button()), Umschalt(e->modifiers()), e->position().x(), e->position().y());
}

namespace {
QStringList LokaleDateien(const QMimeData* daten)
{
    QStringList dateien;
    if (daten && daten->hasUrls())
        for (const QUrl& url : daten->urls())
            if (url.isLocalFile())
                dateien << url.toLocalFile();
    return dateien;
}
}  // namespace

void KartenWidget::dragEnterEvent(QDragEnterEvent* e)
{
    if (DateienAbgelegt && (!DateienAnnehmen || DateienAnnehmen()) && !LokaleDateien(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void KartenWidget::dropEvent(QDropEvent* e)
{
    const QStringList dateien = LokaleDateien(e->mimeData());
    // DateienAnnehmen is asked again here, as its answer may have changed since the drag entered;
    // when it is unset, drops are allowed.
    if (!DateienAbgelegt || dateien.isEmpty() || (DateienAnnehmen && !DateienAnnehmen()))
        return;
    e->acceptProposedAction();
    DateienAbgelegt(dateien);
}
