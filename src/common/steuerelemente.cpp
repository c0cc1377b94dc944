/*
 * Helpers for the program's windows, mostly independent of each other; those that take a control
 * check it for null before using it. State shared between calls is the drag start point, the
 * pointer code with its override flag, and DialogOrdner, which the open dialog reads as its start
 * and updates after a choice. None of it is locked and Qt widgets belong to the GUI thread, so
 * calls have to come from there. Unit conversions and drop-down widths both rest on Dpi, and both
 * pointer functions go through ZeigerSetzen.
 */
#include "common/steuerelemente.h"

#include "common/dialognamen.h"
#include "common/ereignisse.h"
#include "common/global.h"
#include "common/meldung.h"
#include "common/zahl.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// The drag start point shared by all controls.
float ziehStartX = 0;
float ziehStartY = 0;

// The program's pointer: whether it has an override cursor of its own on Qt's stack, and
// the code it shows.
bool eigenerZeiger = false;
int zeigerCode = 0;

// Falls back to 96 without a screen or with a resolution that is not positive, so the divisions by
// this value never meet zero. At 96 a pixel is 1440 / 96 = 15 twips.
double Dpi(bool x)
{
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return 96.0;
    const double d = x ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    return d > 0 ? d : 96.0;
}

void ZeigerSetzen(const QCursor& c)
{
    // Qt keeps override cursors on a stack. Replacing the program's entry instead of pushing
    // another keeps it at one, so the single restore for code 0 is enough however often the
    // pointer changed.
    if (eigenerZeiger && QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(c);
    } else {
        QGuiApplication::setOverrideCursor(c);
        eigenerZeiger = true;
    }
}

Qt::CursorShape Form(int code)
{
    switch (code) {
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5:
    case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

QStringList Teile(const QString& text, const QString& trenner, bool letztenWeglassen)
{
    // Splitting at an empty delimiter gives the whole text as one part.
    QStringList teile = trenner.isEmpty() ? QStringList{text} : text.split(trenner);
    // The last part always goes: "a;b;" splits into "a", "b" and "", which leaves "a" and "b", or
    // only "a" with letztenWeglassen. Text without a closing delimiter therefore loses its last
    // real part, and an empty delimiter adds nothing.
    const qsizetype weg = letztenWeglassen ? 2 : 1;
    if (teile.size() <= weg)
        return {};
    teile.resize(teile.size() - weg);
    return teile;
}

}  // namespace

void ControlZiehen(QWidget* steuerelement, int knopf, int, double x, double y)
{
    if (knopf == 1) {
        if (!steuerelement)
            return;
        // The start point is not advanced here: x and y are relative to the control, which moves
        // along. Started at (10, 5) with the mouse now at (14, 5), the control moves 4 to the
        // right, and the mouse is then at (10, 5) in it again.
        const QPoint weg(int(std::lround(x - ziehStartX)), int(std::lround(y - ziehStartY)));
        steuerelement->move(steuerelement->pos() + weg);
        steuerelement->raise();
    } else {
        ziehStartX = float(x);
        ziehStartY = float(y);
    }
}

QString DialogFilterQt(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList teile = filter.split(QLatin1Char('|'));
    QStringList aus;
    // Parts are taken in pairs of text and pattern; a last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < teile.size(); i += 2) {
        const QString text = teile[i].trimmed();
        QString muster = teile[i + 1].trimmed();
        muster.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString klammer = QStringLiteral("(") + muster + QStringLiteral(")");
        // A text that already ends in its own pattern is not given it twice: "XML (*.xml)|*.xml"
        // stays "XML (*.xml)", while "Bilder|*.png;*.jpg" becomes "Bilder (*.png *.jpg)".
        aus << (text.endsWith(klammer) ? text : text + QStringLiteral(" ") + klammer);
    }
    return aus.join(QStringLiteral(";;"));
}

bool DateiDialogÖffnen(QListWidget* liste, const QString& filter, bool leeren, const QString& name,
                       const QString& titel)
{
    if (leeren && liste)
        liste->clear();
    const QString start = name.isEmpty() ? DialogOrdner : name;
    const QStringList dateien = Meldungen().DateienÖffnen(titel, start, DialogFilterQt(filter));
    if (dateien.isEmpty())
        return false;
    if (liste) {
        ListeEscaptZeigen(liste);
        for (const QString& d : dateien)
            liste->addItem(QString(d).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    // The separators are turned before QFileInfo splits off the folder, so DialogOrdner gets the
    // same form as the list entries.
    const QString erste = QString(dateien.first()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    DialogOrdner = dateien.size() == 1 ? erste : QFileInfo(erste).path();
    return true;
}

QWidget* FormSuchen(const QString& name)
{
    if (name.isEmpty() || !QApplication::instance())
        return nullptr;
    // With several matching windows the first in Qt's list wins, and that order is not defined.
    // Hidden windows are found as well.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0 ||
            QString::fromLatin1(w->metaObject()->className()).compare(name, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

bool FormGeladen(const QString& name) { return FormSuchen(name) != nullptr; }

void ContainerSteuerelementeEnabled(QWidget* fenster, QWidget* container, bool enabled)
{
    if (!container)
        return;
    const auto kinder = container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : kinder) {
        if (fenster && w->window() != fenster->window())
            continue;  // a separate window parented to the container is no control of it
        w->setEnabled(enabled);
    }
}

int GridSpaltenIndex(const QAbstractItemModel* modell, const QString& schlüssel)
{
    if (!modell)
        return 0;
    const int n = modell->columnCount();
    for (int i = 0; i < n; ++i) {
        // The display text counts only where the user-role key is missing or empty; a column with
        // a key is not found by its visible heading.
        QVariant v = modell->headerData(i, Qt::Horizontal, Qt::UserRole);
        if (!v.isValid() || v.toString().isEmpty())
            v = modell->headerData(i, Qt::Horizontal, Qt::DisplayRole);
        if (v.toString() == schlüssel)
            return i + 1;
    }
    return 0;
}

double TwipsJePixelX() { return 1440.0 / Dpi(true); }
double TwipsJePixelY() { return 1440.0 / Dpi(false); }
double TwipsZuPixelX(double twips) { return RundenGerade(twips / TwipsJePixelX(), 3); }
double TwipsZuPixelY(double twips) { return RundenGerade(twips / TwipsJePixelY(), 3); }
double PixelZuTwipsX(double pixel) { return RundenGerade(pixel * TwipsJePixelX(), 3); }
double PixelZuTwipsY(double pixel) { return RundenGerade(pixel * TwipsJePixelY(), 3); }

void BildschirmMauszeiger(int code)
{
    // The cast fails without an application object or with a console-only one. The code is then
    // not stored either, so BildschirmMauszeigerCode keeps its former answer.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    zeigerCode = code;
    if (code == 0) {
        // Restores only after this code has set a pointer, so an override cursor pushed elsewhere
        // survives a call with 0 when none was set here.
        if (eigenerZeiger && QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        eigenerZeiger = false;
        return;
    }
    ZeigerSetzen(QCursor(Form(code)));
}

int BildschirmMauszeigerCode() { return zeigerCode; }

void MauszeigerSetzen(const QString& datei, int code)
{
    const QString pfad = WebServiceOrdner + datei;
    if (!datei.isEmpty() && QFileInfo(pfad).isFile() &&
        qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QPixmap bild(pfad);
        if (!bild.isNull()) {
            // Cursor files carry their hot spot; Qt's reader does not hand it on, so the
            // centre is taken, which is where the program's cross and lens pointers aim.
            ZeigerSetzen(QCursor(bild));
            zeigerCode = 99;
            return;
        }
    }
    // Reached for an empty name, a missing file and a picture Qt cannot read alike.
    BildschirmMauszeiger(code);
}

void WMSEbeneAuswählen(const QString& text, int ebene)
{
    if (ebene < 1 || ebene > 3)
        return;
    QWidget* karte = FormSuchen(QStringLiteral("FormMap"));
    if (!karte)
        return;
    auto* box = karte->findChild<QComboBox*>(QStringLiteral("WMSEbene%1").arg(ebene));
    if (!box)
        return;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == text) {
            box->setCurrentIndex(i);
            // The box is not touched again once pending events have run, since their handlers may
            // change it.
            DoEvents();
            return;
        }
    }
}

QStringList ListBoxAlsArray(const QListWidget* liste)
{
    QStringList aus;
    if (!liste)
        return aus;
    aus.reserve(liste->count());
    for (int i = 0; i < liste->count(); ++i)
        aus << liste->item(i)->text();
    return aus;
}

int ListeInSteuerelement(const QString& text, const QString& trenner, QListWidget* liste,
                         bool letztenWeglassen)
{
    if (!liste)
        return 0;
    const QStringList teile = Teile(text, trenner, letztenWeglassen);
    liste->addItems(teile);
    return int(teile.size());
}

int ListeInSteuerelement(const QString& text, const QString& trenner, QComboBox* combo,
                         bool letztenWeglassen)
{
    if (!combo)
        return 0;
    const QStringList teile = Teile(text, trenner, letztenWeglassen);
    // Adding to an empty box must not select its first entry by itself.
    const QSignalBlocker sperre(combo);
    // Qt selects the first entry when an empty drop-down list is filled. If nothing was selected
    // before, that is undone while signals are still blocked, so the box's handlers see neither
    // change; an existing selection stays.
    const int vorher = combo->currentIndex();
    combo->addItems(teile);
    if (vorher < 0 && combo->currentIndex() >= 0 && !combo->isEditable())
        combo->setCurrentIndex(-1);
    return int(teile.size());
}

bool ComboEnthält(const QComboBox* combo, const QString& text)
{
    if (!combo)
        return false;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return true;
    return false;
}

bool ComboTextSetzen(QComboBox* combo, const QString& text)
{
    if (!combo)
        return false;
    // MatchFixedString compares the whole text and ignores case unless told otherwise.
    const int i = combo->findText(text, Qt::MatchFixedString);
    if (i >= 0) {
        combo->setCurrentIndex(i);
        return true;
    }
    if (combo->isEditable()) {
        // The order matters: clearing the selection also empties the edit field, so the text has
        // to be set afterwards.
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    }
    return false;
}

bool ComboTextSetzen(QListWidget* liste, const QString& text)
{
    if (!liste)
        return false;
    for (int i = 0; i < liste->count(); ++i) {
        if (liste->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) {
            liste->setCurrentRow(i);
            return true;
        }
    }
    // Unlike the drop-down list, the list box loses its current row when nothing matches.
    liste->setCurrentRow(-1);
    return false;
}

void ComboDropDownBreite(QComboBox* combo, std::optional<double> breite, std::optional<int> skalierung)
{
    if (!combo)
        return;
    double pixel = 0;
    if (!breite) {
        const QFontMetrics fm(combo->font());
        int breitest = 0;
        for (int i = 0; i < combo->count(); ++i)
            breitest = std::max(breitest, fm.horizontalAdvance(combo->itemText(i)));
        // With a widest entry of 120 pixels, 8 entries give 130 and 9 give 145.
        pixel = breitest + 10 + (combo->count() > 8 ? 15 : 0);
    } else {
        const double dpi = Dpi(true);
        // Each unit is brought to inches and multiplied by the resolution, a character counting as
        // 120 twips. At 96 dpi, 10 characters give 10 * 120 * 96 / 1440 = 80 pixels, and 2 cm give
        // 75.6, rounded to 76. An unknown unit is taken as pixels.
        switch (skalierung.value_or(3)) {
        case 1: pixel = *breite * dpi / 1440.0; break;
        case 2: pixel = *breite * dpi / 72.0; break;
        case 4: pixel = *breite * 120.0 * dpi / 1440.0; break;
        case 5: pixel = *breite * dpi; break;
        case 6: pixel = *breite * dpi / 25.4; break;
        case 7: pixel = *breite * dpi / 2.54; break;
        default: pixel = *breite; break;
        }
    }
    combo->view()->setMinimumWidth(int(std::lround(pixel)));
}

int FarbeAusWert(double minimum, double maximum, double wert)
{
    double p = 0;
    if (maximum != minimum) {
        const double q = (std::fabs(wert) - minimum) * 100.0 / (maximum - minimum);
        // An infinite or NaN result leaves p at 0, which is green, and never reaches the integer
        // conversion.
        if (std::isfinite(q))
            p = double(GanzzahlGerade(q));
    }
    p = std::clamp(p, 0.0, 100.0);
    int rot, grün;
    // Red rises over the lower half and green falls over the upper, meeting at 255 each for 50.
    // From 0 to 200, a value of -40 gives p = 20 and red 102 with full green; 160 gives p = 80 and
    // full red with green 102.
    if (p <= 50) {
        rot = GanzzahlGeradeInt(p * 510.0 / 100.0);
        grün = 255;
    } else {
        rot = 255;
        grün = GanzzahlGeradeInt((100.0 - p) * 510.0 / 100.0);
    }
    return rot + 256 * grün;
}
