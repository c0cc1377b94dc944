#include "services/FormMapLegende.h"

#include "common/anzeigetext.h"
#include "common/zitat.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/klartext.h"
#include "common/meldung.h"
#include "common/dienste/dienstliste.h"
#include "map/fenster/FormMap.h"
#include "map/web/kartenebenen.h"
#include "services/legende_datei.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

FormMapLegende::FormMapLegende(FormMap* k, QWidget* eltern)
    : QDialog(eltern ? eltern : static_cast<QWidget*>(k)), karte(k)
{
    setWindowFlag(Qt::Window);
    setModal(false);
    setWindowTitle(QStringLiteral("Legende"));
    picContainer = new QScrollArea(this);
    imgPicture = KlartextLabelNeu();
    imgPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picContainer->setWidget(imgPicture);
    picContainer->setWidgetResizable(false);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(8, 8, 8, 8);
    l->addWidget(picContainer);
    resize(433, 699);
}

int FormMapLegende::DienstZeile() const
{
    if (LegendeDienstIndex > 0)
        return LegendeDienstIndex + 1;
    if (karte)
        if (auto* ebene1 = karte->findChild<QComboBox*>(QStringLiteral("WMSEbene1")))
            return ebene1->currentIndex() + 1;
    return 0;
}

void FormMapLegende::Form_Load()
{
    const int r = DienstZeile();
    if (r < 1 || r > DienstAnzahl())
        return;   // no service chosen: the window stays empty
    TitelSetzen(this, QStringLiteral("Legende zu: ") + SatzText(DienstZelle(r, QStringLiteral("Web-Service"))));
    if (!DienstZelle(r, QStringLiteral("URL-Legende")).isEmpty())
        Picture_ShowScrollbars();
}

void FormMapLegende::Picture_ShowScrollbars()
{
    const int r = DienstZeile();
    const QString u = DienstZelle(r, QStringLiteral("URL-Legende"));
    const QString name = DienstZelle(r, QStringLiteral("Web-Service"));
    const QString f = tempArbeitsverzeichnis + LegendenDateiname(name, u);
    WfsZugangDaten login;
    // The legend address comes from the capabilities answer: the login goes along only
    // when it lies on the service's own host.
    DienstZugangFürAdresse(r, u, &login);
    LegendenErgebnis e;
    {
        Sanduhr sanduhr;
        e = LegendeHolen(u, f, login.benutzer, login.passwort);
    }
    login.passwort.fill(QLatin1Char(' '));
    // The box waits in an event loop of its own, in which this window may be closed and deleted.
    const QPointer<FormMapLegende> selbst(this);
    if (!e.meldung.isEmpty())
        Meldungen().Zeigen(e.meldung, e.meldungTitel, Knöpfe::Ok, Symbol::Keins, Antwort::Ok);
    if (!selbst)
        return;
    imgPicture->setPixmap(e.bild.isNull() ? QPixmap() : QPixmap::fromImage(e.bild));
    imgPicture->adjustSize();
    DoEvents();
}

void FormMapLegende::closeEvent(QCloseEvent* e)
{
    imgPicture->clear();
    // The yield may delete this window (an earlier close left its deletion due) or the map:
    // after it, neither is touched unless it is still there.
    const QPointer<FormMapLegende> selbst(this);
    const QPointer<FormMap> k(karte);
    DoEvents();
    if (!selbst)
        return;
    geschlossen = true;
    if (k && k->chkLegendeShow)
        k->chkLegendeShow->setChecked(false);
    QDialog::closeEvent(e);
}

void LegendeAnbinden(FormMap& karte)
{
    // The map's legend box runs the map's own handler; this side opens and closes the window.
    if (!karte.chkLegendeShow)
        return;
    auto fenster = std::make_shared<QPointer<FormMapLegende>>();
    FormMap* k = &karte;
    if (karte.WebEbenen)
        karte.WebEbenen->LegendeSchließen = [fenster] {
            if (*fenster)
                (*fenster)->close();
        };
    // A new level-1 service while the legend is on: its legend, or that of level 3.
    if (karte.WebEbenen)
        karte.WebEbenen->LegendeZeigen = [k, fenster](int dienstIndex, const QString& titel, bool leeren) {
            LegendeDienstIndex = dienstIndex;
            // A closed window is on its way out (deleted on close): it is not shown again.
            if (!*fenster || (*fenster)->geschlossen) {
                *fenster = new FormMapLegende(k);
                (*fenster)->setAttribute(Qt::WA_DeleteOnClose);
            }
            FormMapLegende* f = *fenster;
            if (leeren) {
                // No legend to show: the window is emptied and named, and stays as it was,
                // so that none opens empty (or behind the message that follows).
                f->imgPicture->clear();
                TitelSetzen(f, titel);
                DoEvents();
                return;
            }
            // Each yield (the load's, its message box's, this one) may close and delete the window.
            f->Form_Load();
            if (*fenster != f)
                return;
            TitelSetzen(f, titel);
            DoEvents();
            if (*fenster != f)
                return;
            f->show();
            f->activateWindow();
        };
}
