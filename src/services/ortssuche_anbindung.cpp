/*
 * Connects the one search window with whichever map window is using it. OrtssucheAnbinden only
 * stores callbacks; the work starts when one of them is called. OrtssucheZeigen then gives the
 * search window an adapter for the current map, and through it hits reach the map's fields, levels
 * and drawing. The adapter fills a field first and then calls the map's own handler for it. The
 * adapter holds a plain reference to the map, so it must be reached only through the guarded hook
 * that OrtssucheZeigen sets.
 */
#include "services/ortssuche_anbindung.h"

#include "services/FormMapsSuche.h"

#include "mainwindow/oeffnen.h"
#include "common/anzeigetext.h"
#include "common/ereignisse.h"
#include "common/steuerelemente.h"
#include "mainwindow/FormDatenbank.h"
#include "common/dienste/dienstliste.h"
#include "map/fenster/FormMap.h"
#include "map/zeichnen/punkte.h"
#include "map/zeichnen/umring.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Null when the map window has no box for this level; callers then fall back to the stored level
// text.
QComboBox* Ebenenbox(const FormMap& m, int ebene)
{
    return m.findChild<QComboBox*>(QStringLiteral("WMSEbene%1").arg(ebene));
}

// Gives a reference, so an assignment to the result changes the map's stored input directly. Any
// level other than 1 means level 2.
QString& Ebenentext(FormMap& m, int ebene)
{
    return ebene == 1 ? m.Eingaben().WMSEbene1 : m.Eingaben().WMSEbene2;
}

// The map window's request log, when it has one.
void Protokollieren(FormMap& m, const QString& text)
{
    m.ProtokollEinfügen(text);
}

// Hides the search window when the map window hides or closes.
class MitKarteVerbergen : public QObject
{
public:
    // The object name is the mark by which OrtssucheZeigen sees that a map already has its filter.
    // As a child of the map, the filter is deleted with it.
    explicit MitKarteVerbergen(QObject* eltern) : QObject(eltern) { setObjectName(Name()); }
    static QString Name() { return QStringLiteral("OrtssucheMitKarteVerbergen"); }
    bool eventFilter(QObject* objekt, QEvent* ereignis) override
    {
        // The instance is null as long as no search window exists. The filter answers false in
        // every case, so the map still handles the event itself.
        if (ereignis->type() == QEvent::Hide && objekt == parent())
            if (FormMapsSuche* s = FormMapsSucheInstanz())
                s->hide();
        return false;
    }
};

}  // namespace

QString FormMapOrtssucheKarte::Maßstabsanzeige() const { return m.MapAnzMaßstab->text(); }

// The handler takes no argument, so the number must be in the box before it is called.
void FormMapOrtssucheKarte::MaßstabAnwenden(const QString& zahl)
{
    m.comboMapMaßstabManu->setEditText(zahl);
    m.comboMapMaßstabManu->setFocus();
    m.MaßstabfeldAnwenden();
    DoEvents();
}

QString FormMapOrtssucheKarte::Referenzkoordinaten() const { return m.txtMapReferenzkoordinaten->text(); }

void FormMapOrtssucheKarte::ReferenzAnwenden(const QString& text)
{
    m.txtMapReferenzkoordinaten->setText(text);
    m.cmdNeueReferenz->setFocus();
    m.ReferenzfeldAnwenden();
    DoEvents();
}

QString FormMapOrtssucheKarte::Ebene(int ebene) const
{
    if (QComboBox* b = Ebenenbox(m, ebene))
        return b->currentText();
    return ebene == 1 ? m.Eingaben().WMSEbene1 : m.Eingaben().WMSEbene2;
}

// A listed text is selected by its index; an unlisted one goes only into an editable box. The
// stored level text is set in every case, also without a box.
void FormMapOrtssucheKarte::EbeneTextSetzen(int ebene, const QString& text)
{
    if (QComboBox* b = Ebenenbox(m, ebene)) {
        const int i = b->findText(text, Qt::MatchExactly);
        if (i >= 0)
            b->setCurrentIndex(i);
        else if (b->isEditable())
            b->setEditText(text);
    }
    Ebenentext(m, ebene) = text;
}

void FormMapOrtssucheKarte::EbeneWählen(const QString& name, int ebene)
{
    if (Ebenenbox(m, ebene)) {
        WMSEbeneAuswählen(name, ebene);
        // Read back from the box instead of taken from the name, so that the stored text equals
        // what the box shows after the selection.
        Ebenentext(m, ebene) = Ebenenbox(m, ebene)->currentText();
    } else if (DienstZeile(name) > 0) {
        // Without level boxes the level takes the service of that name from the map's list.
        Ebenentext(m, ebene) = name;
    }
}

void FormMapOrtssucheKarte::LayerEbene2Leeren()
{
    if (auto* l = m.findChild<QListWidget*>(QStringLiteral("LayerEbene2")))
        l->clear();
}

void FormMapOrtssucheKarte::UmringZeichnen(const QString& umring)
{
    // Draws into the canvas's map first; update() then only asks for a repaint that shows it.
    UmringFlstAusString(umring, m.Leinwand().Karte(), QString());
    m.PictureMap->update();
}

void FormMapOrtssucheKarte::PunktZeichnen(const QString& rechtswert, const QString& hochwert)
{
    // Set up from these options (white fill, red edge), not the fixed blue set-up.
    PunktOptionen o;
    o.Einrichtung = -1;
    o.Größenfaktor = 2;
    o.Schriftname = QStringLiteral("Arial");
    o.Schriftgröße = 11;
    // Colours are decimal numbers with red in the lowest byte: 16777215 is 255 + 255 * 256 + 255 *
    // 65536, all three parts full, while 255 is red alone.
    o.Füllfarbe = QStringLiteral("16777215");
    o.Stiftfarbe = QStringLiteral("255");
    MapDrawPkt(m.Leinwand().Karte(), QString(), QStringLiteral("2"), rechtswert, hochwert, o);
    m.PictureMap->update();
}

void OrtssucheZeigen(FormMap& karte)
{
    FormMapsSuche& s = FormMapsSucheHolen(&karte);
    // The search window may belong to another map or to none, as the file reader below fetches it
    // with nullptr. Qt::Window keeps it a separate window despite its parent. setParent hides a
    // widget, so show() has to come later.
    if (s.parentWidget() != &karte)
        s.setParent(&karte, Qt::Window);
    if (!karte.findChild<QObject*>(MitKarteVerbergen::Name(), Qt::FindDirectChildrenOnly))
        karte.installEventFilter(new MitKarteVerbergen(&karte));
    // The search window can outlive the map. The QPointer turns null when the map is destroyed,
    // and the hooks then give no map and log nothing, so the adapter's dangling reference is not
    // used. A later call for another map replaces both hooks.
    QPointer<FormMap> ziel(&karte);
    auto adapter = std::make_shared<FormMapOrtssucheKarte>(karte);
    s.Karte = [ziel, adapter]() -> OrtssucheKarte* { return ziel ? adapter.get() : nullptr; };
    s.Protokoll = [ziel](const QString& t) {
        if (ziel)
            Protokollieren(*ziel, t);
    };
    s.show();
    s.raise();
}

// Showing comes first because it binds the hooks to this map; the search started at the end would
// otherwise report to the map bound before. The tab index counts from 0, so 1 is the second tab.
void OrtssucheStartsucheAusführen(FormMap& karte, const QString& fkz)
{
    OrtssucheZeigen(karte);
    FormMapsSuche& s = FormMapsSucheHolen(&karte);
    s.txtFKZ->setText(fkz);
    s.TabStripSuche->setCurrentIndex(1);
    s.cmdSuchen_Click();
}

void OrtssucheAnbinden()
{
    OrtssucheÖffnen = [](FormMap& karte) { OrtssucheZeigen(karte); };
    OrtssucheStartsuche = [](FormMap& karte, const QString& fkz) { OrtssucheStartsucheAusführen(karte, fkz); };
    // No map is needed here. Without a main window the wait hooks stay as they are and the lookup
    // still runs.
    ÖffnenLeserRegistrieren(6, [](const QString& datei) {
        // The search window does the work also while it is hidden.
        FormMapsSuche& s = FormMapsSucheHolen(nullptr);
        FormDatenbank* f = Hauptfenster();
        if (f) {
            s.Warten.warten = [f](bool zeigen) { f->xpFrameBitteWarten->setVisible(zeigen); };
            s.Warten.text = [f](const QString& t) { AnzeigeSetzen(f->LabelBitteWarten, t); };
        }
        s.easyToUseGazetteerKoordAusFKZ(datei);
        return true;
    });
}
