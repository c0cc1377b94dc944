#include "common/meldungqt.h"

#include "common/dialognamen.h"
#include "common/kastensatz.h"
#include "common/klartext.h"
#include "common/rohname.h"
#include "common/zitat.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

QPointer<QWidget>& Besitzer()
{
    static QPointer<QWidget> besitzer;
    return besitzer;
}

// The window a box stands over.
QWidget* BoxBesitzer()
{
    QWidget* b = Besitzer();
    return b && b->isVisible() ? b : QApplication::activeWindow();
}

struct Knopf
{
    const char* text;
    int nummer;
    QMessageBox::ButtonRole rolle;
};

std::vector<Knopf> KnöpfeVon(int stil)
{
    using R = QMessageBox::ButtonRole;
    switch (stil & 7) {
    case MsgBoxStil::OKAbbrechen:
        return {{"OK", MsgBoxErgebnis::OK, R::AcceptRole}, {"Abbrechen", MsgBoxErgebnis::Abbrechen, R::RejectRole}};
    case MsgBoxStil::AbbrechenWiederholenIgnorieren:
        return {{"Abbrechen", MsgBoxErgebnis::Abbruch, R::RejectRole},
                {"Wiederholen", MsgBoxErgebnis::Wiederholen, R::AcceptRole},
                {"Ignorieren", MsgBoxErgebnis::Ignorieren, R::AcceptRole}};
    case MsgBoxStil::JaNeinAbbrechen:
        return {{"Ja", MsgBoxErgebnis::Ja, R::YesRole}, {"Nein", MsgBoxErgebnis::Nein, R::NoRole},
                {"Abbrechen", MsgBoxErgebnis::Abbrechen, R::RejectRole}};
    case MsgBoxStil::JaNein:
        return {{"Ja", MsgBoxErgebnis::Ja, R::YesRole}, {"Nein", MsgBoxErgebnis::Nein, R::NoRole}};
    case MsgBoxStil::WiederholenAbbrechen:
        return {{"Wiederholen", MsgBoxErgebnis::Wiederholen, R::AcceptRole},
                {"Abbrechen", MsgBoxErgebnis::Abbrechen, R::RejectRole}};
    default:
        return {{"OK", MsgBoxErgebnis::OK, R::AcceptRole}};
    }
}

QMessageBox::Icon SymbolVon(int stil)
{
    switch (stil & 0x70) {
    case MsgBoxStil::Kritisch: return QMessageBox::Critical;
    case MsgBoxStil::Frage: return QMessageBox::Question;
    case MsgBoxStil::Ausrufezeichen: return QMessageBox::Warning;
    case MsgBoxStil::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

size_t StandardIndex(int stil, size_t anzahl)
{
    const size_t i = size_t((stil >> 8) & 3);
    return i < anzahl ? i : 0;
}

// The button a box closed by its timer reports: Cancel, else OK, else the default.
int ZeitAntwort(const std::vector<Knopf>& knöpfe, size_t standard)
{
    for (const Knopf& k : knöpfe)
        if (k.nummer == MsgBoxErgebnis::Abbrechen)
            return k.nummer;
    for (const Knopf& k : knöpfe)
        if (k.nummer == MsgBoxErgebnis::OK)
            return k.nummer;
    return knöpfe[standard].nummer;
}

// Where a window's label stands when the window is `breite` pixels wide: the width of its text
// (less its margins) and of the label itself; `leer`: how high the window stands without its
// text. What stands beside the label is what the layout needs at least beside it.
struct Labelmaß
{
    int text = 0, label = 0, leer = 0;
};

Labelmaß Ausmessen(QWidget& fenster, QLabel* label, int breite)
{
    fenster.ensurePolished();
    Labelmaß m;
    QLayout* l = fenster.layout();
    int neben = 0;   // a window that lays out its widgets only when shown: the label is given its width
    if (l) {
        constexpr int probe = 4000;   // wider than all else beside it
        const int vorher = label->minimumWidth();
        label->setMinimumWidth(probe);
        l->invalidate();
        l->activate();
        neben = l->totalMinimumSize().width() - probe;
        m.leer = l->totalMinimumSize().height();
        label->setMinimumWidth(vorher);
        l->invalidate();
    }
    const QMargins rand = label->contentsMargins();
    m.label = breite - neben;
    m.text = std::max(m.label - rand.left() - rand.right() - 2 * label->margin() - std::max(label->indent(), 0),
                      label->fontMetrics().averageCharWidth() * 10);
    return m;
}

// The width a window's title needs in a window manager's title bar, at most `höchstens`: the
// title in the title bar's font, bold as most draw it, beside the window's icon and its three
// buttons, each about as wide as the bar is high. Qt leaves a box's title 50 pixels beside it,
// too few for those buttons: the title bar then shows the title cut.
int Titelbreite(const QWidget& fenster, int höchstens)
{
    QFont schrift = QApplication::font("QMdiSubWindowTitleBar");
    schrift.setBold(true);
    const QFontMetrics titelschrift(schrift);
    return std::min(titelschrift.horizontalAdvance(fenster.windowTitle()) + 4 * (titelschrift.height() + 8) + 16, höchstens);
}

// The text of `label` in `fenster` as the window shows it, and the width its label must be
// given: as wide as a message box wraps its text (half the screen, at most 500 pixels; wider
// for a longer title), and a text that does not wrap as wide as the title needs. A
// text that would then stand taller than the screen leaves, with a window's frame and, for a
// box with `details`, the room of the open details, comes as wide as such a box grows at most
// (the screen's width less a window's frame on a small screen, else the screen less room on
// both sides, at most 1000 pixels), and its label is given that width: left to itself, Qt would
// wrap its long lines again at half the screen. A text taller still is made to fit there: its
// long names cut, then its middle left out, saying so. `satz` keeps what the window's passes
// laid out.
Kastentext Kastenzeilen(QWidget& fenster, QLabel* label, const QString& text, Schnitt schnitt, bool details,
                        int* labelbreite, Kastensatz& satz)
{
    const QRect schirm = fenster.screen()->availableGeometry();
    const int hart = schirm.width() <= 1024 ? schirm.width() - 40 : std::min(schirm.width() - 480, 1000);
    const int titel = Titelbreite(fenster, hart);
    const int weich = std::max(std::min(schirm.width() / 2, 500), titel);
    const int zeile = label->fontMetrics().lineSpacing();
    Labelmaß m = Ausmessen(fenster, label, weich);
    // The details open below the text of a box that stands in the middle of the screen, and it
    // grows down; a window's frame takes about three lines.
    const qsizetype höchstens = std::max(4, (schirm.height() - m.leer) / zeile - (details ? 21 : 3));
    Kastentext k = ImKasten(text, label->font(), m.text, höchstens, schnitt, false, satz);
    bool breit = false;
    if (k.zuHoch) {
        m = Ausmessen(fenster, label, hart);
        k = ImKasten(text, label->font(), m.text, höchstens, schnitt, true, satz);
        breit = true;
    }
    // A text that does not wrap leaves the box as wide as its text; the title may need more.
    *labelbreite = k.umbrochen || breit ? m.label : std::max(Ausmessen(fenster, label, titel).label, 0);
    return k;
}

int BoxZeigen(const QString& rohText, int stil, const QString& rohTitel, int sekunden, bool obenHalten)
{
    // The last guard first: its references are wider than the characters they stand for, and
    // the lines are laid out for what the box shows.
    const QString text = AusgabeText(rohText), titel = AusgabeText(rohTitel);
    const auto knöpfe = KnöpfeVon(stil);
    const size_t standard = StandardIndex(stil, knöpfe.size());
    // Messages can carry texts of servers and files: never read them as markup.
    QMessageBox box(SymbolVon(stil), titel, QString(), QMessageBox::NoButton, BoxBesitzer());
    // The box sizes itself and wraps its text as Qt does for any box. A long name, written
    // without blanks, would run past the box's edge, and Qt would split a doubled backslash:
    // there the box ends the line itself, between whole pieces; a very long name is shown cut
    // in words, the whole text then standing in the box's details.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    Kastentext gezeigt{text};
    int labelbreite = 0;
    Kastensatz satz;   // the passes lay out each line once
    if (label)
        gezeigt = Kastenzeilen(box, label, text, Schnitt::Details, false, &labelbreite, satz);
    if (gezeigt.gekürzt) {
        // the details change the box's layout and take room below it: the lines are laid out
        // again in the box with them
        box.setDetailedText(text);
        gezeigt = Kastenzeilen(box, label, text, Schnitt::Details, true, &labelbreite, satz);
    }
    KlartextSetzen(&box, gezeigt.text);
    // The label's column is as wide as the lines were laid out for, so that Qt wraps them where
    // the box saw them end (a short text: as wide as the title needs). The label itself gets no
    // width, which would stand for its own and keep Qt from wrapping.
    if (auto* raster = qobject_cast<QGridLayout*>(box.layout()); raster && label && labelbreite > 0) {
        const int i = raster->indexOf(label);
        int zeile = 0, spalte = 0, hoch = 0, breit = 0;
        if (i >= 0) {
            raster->getItemPosition(i, &zeile, &spalte, &hoch, &breit);
            raster->setColumnMinimumWidth(spalte, labelbreite);
        }
    }
    std::vector<std::pair<QAbstractButton*, int>> nummern;
    QAbstractButton* zeitKnopf = nullptr;
    const int zeitNummer = ZeitAntwort(knöpfe, standard);
    for (size_t i = 0; i < knöpfe.size(); ++i) {
        QPushButton* b = box.addButton(QString::fromUtf8(knöpfe[i].text), knöpfe[i].rolle);
        nummern.emplace_back(b, knöpfe[i].nummer);
        if (i == standard)
            box.setDefaultButton(b);
        if (knöpfe[i].nummer == zeitNummer)
            zeitKnopf = b;
    }
    if (knöpfe.size() == 1)
        box.setEscapeButton(nummern.front().first);
    if (obenHalten)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (sekunden > 0) {
        // Owned by the box: an answer before the time has run out takes the timer along.
        auto* uhr = new QTimer(&box);
        uhr->setSingleShot(true);
        QObject::connect(uhr, &QTimer::timeout, &box, [zeitKnopf] { zeitKnopf->click(); });
        uhr->start(25 + sekunden * 1000);
    }
    box.exec();
    QAbstractButton* geklickt = box.clickedButton();
    for (const auto& [b, n] : nummern)
        if (b == geklickt)
            return n;
    return zeitNummer;  // closed by the window manager
}

// German captions; `annehmen` is the text of the accept button.
void FileDialogDeutsch(QFileDialog& d, const QString& annehmen)
{
    d.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    d.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    d.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    d.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    d.setLabelText(QFileDialog::Accept, annehmen);
}

// The chosen paths; none when the user cancelled.
QStringList Gewählt(QFileDialog& d)
{
    return d.exec() == QDialog::Accepted ? d.selectedFiles() : QStringList();
}

QString ErsterPfad(const QStringList& pfade)
{
    return pfade.isEmpty() ? QString() : pfade.first();
}

// The program's own dialog rather than the desktop's: only it draws the names in its list,
// sidebar and "Suchen in" box through the escape.
void EigenerDialog(QFileDialog& d)
{
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    DialogNamenEscapen(d);
}

// Under the list of an open dialog, a line that says of the folder shown whether it holds
// files whose names are no text, which the list cannot show, and how to open them; it follows
// the folder as the user goes elsewhere. The program's own dialog, since only it can say so.
void OhneTextHinweisAnbringen(QFileDialog& d)
{
    EigenerDialog(d);
    auto* raster = qobject_cast<QGridLayout*>(d.layout());
    auto* modell = d.findChild<QFileSystemModel*>();
    if (!raster || !modell)
        return;
    auto* hinweis = new QLabel(&d);
    hinweis->setObjectName(QStringLiteral("lblNamenOhneText"));
    hinweis->setWordWrap(true);
    hinweis->setTextFormat(Qt::PlainText);
    raster->addWidget(hinweis, raster->rowCount(), 0, 1, raster->columnCount());
    auto zeigen = [hinweis](const QString& ordner) {
        const QString text = OrdnerHinweisOhneText(ordner);
        hinweis->setText(text);
        hinweis->setVisible(!text.isEmpty());
    };
    QObject::connect(modell, &QFileSystemModel::rootPathChanged, hinweis, zeigen);
    zeigen(d.directory().absolutePath());
}

QStringList ÖffnenDialog(const QString& titel, const QString& ordner, const QString& filter, QFileDialog::FileMode modus)
{
    QFileDialog d(QApplication::activeWindow(), titel, ordner, filter);
    OhneTextHinweisAnbringen(d);
    FileDialogDeutsch(d, QStringLiteral("Öffnen"));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(modus);
    return Gewählt(d);
}

// The question of an input box in lines as a message box shows its text; a run cut in its
// middle leaves the whole question in the tool tip (an input box has no details).
void FrageSetzen(QInputDialog& d, const QString& text)
{
    KlartextSetzen(&d, QString());
    QLabel* label = nullptr;
    for (QLabel* l : d.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        label = l;
    if (!label) {
        KlartextSetzen(&d, text);
        return;
    }
    int breite = 0;
    Kastensatz satz;
    const Kastentext k = Kastenzeilen(d, label, text, Schnitt::Tipp, false, &breite, satz);
    KlartextSetzen(&d, k.text);
    // The dialog lays out its widgets only when shown, and sets its least width from what
    // stands in it: a question that wraps gets the width its lines were laid out for, one that
    // does not the width its title needs.
    if (k.umbrochen) {
        label->setWordWrap(true);
        label->setFixedWidth(breite);
    } else {
        label->setMinimumWidth(breite);
    }
    if (k.gekürzt)
        label->setToolTip(KlartextTipp(text));
}

Knöpfe KnöpfeFürDienst(int stil)
{
    switch (stil & 7) {
    case MsgBoxStil::OKAbbrechen:
    case MsgBoxStil::WiederholenAbbrechen: return Knöpfe::OkAbbrechen;
    case MsgBoxStil::AbbrechenWiederholenIgnorieren:
    case MsgBoxStil::JaNeinAbbrechen: return Knöpfe::JaNeinAbbrechen;
    case MsgBoxStil::JaNein: return Knöpfe::JaNein;
    default: return Knöpfe::Ok;
    }
}

Symbol SymbolFürDienst(int stil)
{
    switch (stil & 0x70) {
    case MsgBoxStil::Kritisch: return Symbol::Fehler;
    case MsgBoxStil::Frage: return Symbol::Frage;
    case MsgBoxStil::Ausrufezeichen: return Symbol::Warnung;
    case MsgBoxStil::Information: return Symbol::Information;
    default: return Symbol::Keins;
    }
}

// The answers of the service as button numbers of the style, and back.
int NummerVon(int stil, Antwort a)
{
    const int art = stil & 7;
    if (art == MsgBoxStil::AbbrechenWiederholenIgnorieren)
        return a == Antwort::Ja ? MsgBoxErgebnis::Wiederholen
               : a == Antwort::Nein ? MsgBoxErgebnis::Ignorieren
                                    : MsgBoxErgebnis::Abbruch;
    if (art == MsgBoxStil::WiederholenAbbrechen)
        return a == Antwort::Ok ? MsgBoxErgebnis::Wiederholen : MsgBoxErgebnis::Abbrechen;
    switch (a) {
    case Antwort::Ja: return MsgBoxErgebnis::Ja;
    case Antwort::Nein: return MsgBoxErgebnis::Nein;
    case Antwort::Abbrechen: return MsgBoxErgebnis::Abbrechen;
    default: return MsgBoxErgebnis::OK;
    }
}

Antwort AntwortVon(int nummer)
{
    switch (nummer) {
    case MsgBoxErgebnis::Ja:
    case MsgBoxErgebnis::Wiederholen: return Antwort::Ja;
    case MsgBoxErgebnis::Nein:
    case MsgBoxErgebnis::Ignorieren: return Antwort::Nein;
    case MsgBoxErgebnis::Abbrechen:
    case MsgBoxErgebnis::Abbruch: return Antwort::Abbrechen;
    default: return Antwort::Ok;
    }
}

Antwort DienstAntwort(int stil, int nummer)
{
    const int art = stil & 7;
    if (art == MsgBoxStil::WiederholenAbbrechen)
        return nummer == MsgBoxErgebnis::Wiederholen ? Antwort::Ok : Antwort::Abbrechen;
    return AntwortVon(nummer);
}

int StilVon(Knöpfe k)
{
    switch (k) {
    case Knöpfe::OkAbbrechen: return MsgBoxStil::OKAbbrechen;
    case Knöpfe::JaNein: return MsgBoxStil::JaNein;
    case Knöpfe::JaNeinAbbrechen: return MsgBoxStil::JaNeinAbbrechen;
    default: return MsgBoxStil::NurOK;
    }
}

int StilVon(Symbol s)
{
    switch (s) {
    case Symbol::Fehler: return MsgBoxStil::Kritisch;
    case Symbol::Frage: return MsgBoxStil::Frage;
    case Symbol::Warnung: return MsgBoxStil::Ausrufezeichen;
    case Symbol::Information: return MsgBoxStil::Information;
    default: return 0;
    }
}

}  // namespace

MeldungsBesitzer::MeldungsBesitzer(QWidget* fenster) : vorher(Besitzer())
{
    Besitzer() = fenster;
}

MeldungsBesitzer::~MeldungsBesitzer() { Besitzer() = vorher; }

int MsgBoxZeit(const QString& text, int knöpfe, const QString& titel, const QString&, int, int sekunden,
               bool zeitgesteuert)
{
    const bool mitZeit = zeitgesteuert || sekunden > 0;
    int nummer;
    if (dynamic_cast<QtMeldungsDienst*>(&Meldungen()) && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        nummer = BoxZeigen(text, knöpfe, titel, mitZeit ? sekunden : 0, mitZeit);
    } else {
        const auto liste = KnöpfeVon(knöpfe);
        const size_t standard = StandardIndex(knöpfe, liste.size());
        if (mitZeit && sekunden > 0) {
            Meldungen().SelbstschließendeMeldung(text, titel, sekunden);
            nummer = ZeitAntwort(liste, standard);
        } else {
            const Antwort a = Meldungen().Zeigen(text, titel, KnöpfeFürDienst(knöpfe), SymbolFürDienst(knöpfe),
                                                 DienstAntwort(knöpfe, liste[standard].nummer));
            nummer = NummerVon(knöpfe, a);
        }
    }
    MsgBoxAntwort = QString::number(nummer);
    return nummer;
}

Antwort QtMeldungsDienst::Zeigen(const QString& text, const QString& titel, Knöpfe knöpfe, Symbol symbol,
                                 Antwort vorgabe)
{
    int stil = StilVon(knöpfe) | StilVon(symbol);
    // The default button: its position among the buttons of the style.
    const auto liste = KnöpfeVon(stil);
    for (size_t i = 0; i < liste.size(); ++i)
        if (DienstAntwort(stil, liste[i].nummer) == vorgabe) {
            stil |= int(i) << 8;
            break;
        }
    const int nummer = BoxZeigen(text, stil, titel, 0, false);
    MsgBoxAntwort = QString::number(nummer);
    return DienstAntwort(stil, nummer);
}

namespace {
// An input box with its question and title through the last guard, as a message box has them;
// `passwort`: the input is not shown.
QString Eingabebox(const QString& text, const QString& titel, const QString& vorgabe, bool passwort, bool* abgebrochen)
{
    QInputDialog d(QApplication::activeWindow());
    d.setWindowTitle(AusgabeText(titel));
    FrageSetzen(d, AusgabeText(text));
    if (passwort)
        d.setTextEchoMode(QLineEdit::Password);
    else
        d.setTextValue(vorgabe);
    d.setOkButtonText(QStringLiteral("OK"));
    d.setCancelButtonText(QStringLiteral("Abbrechen"));
    const bool ok = d.exec() == QDialog::Accepted;
    if (abgebrochen)
        *abgebrochen = !ok;
    return ok ? d.textValue() : QString();
}
}  // namespace

QString QtMeldungsDienst::Eingabe(const QString& text, const QString& titel, const QString& vorgabe,
                                  bool* abgebrochen)
{
    return Eingabebox(text, titel, vorgabe, false, abgebrochen);
}

QString QtMeldungsDienst::PasswortEingabe(const QString& text, const QString& titel, bool* abgebrochen)
{
    return Eingabebox(text, titel, QString(), true, abgebrochen);
}

QString QtMeldungsDienst::DateiÖffnen(const QString& titel, const QString& ordner, const QString& filter)
{
    return ErsterPfad(ÖffnenDialog(titel, ordner, filter, QFileDialog::ExistingFile));
}

QStringList QtMeldungsDienst::DateienÖffnen(const QString& titel, const QString& ordner, const QString& filter)
{
    return ÖffnenDialog(titel, ordner, filter, QFileDialog::ExistingFiles);
}

namespace {
// The preselected filter and, after the dialog, the chosen one (1-based).
void FilterVorwählen(QFileDialog& d, const QStringList& filter, const int* filterIndex)
{
    if (filterIndex && *filterIndex >= 1 && *filterIndex <= filter.size())
        d.selectNameFilter(filter[*filterIndex - 1]);
}
void FilterLesen(const QFileDialog& d, const QStringList& filter, int* filterIndex)
{
    const int i = int(filter.indexOf(d.selectedNameFilter()));
    if (filterIndex && i >= 0)
        *filterIndex = i + 1;
}
}  // namespace

QStringList QtMeldungsDienst::DateienÖffnenMitFilter(const QString& titel, const QString& ordner, const QStringList& filter,
                                                     int* filterIndex, bool mehrfach)
{
    QFileDialog d(QApplication::activeWindow(), titel, ordner);
    OhneTextHinweisAnbringen(d);
    d.setNameFilters(filter);
    FilterVorwählen(d, filter, filterIndex);
    FileDialogDeutsch(d, QStringLiteral("Öffnen"));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(mehrfach ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QStringList gewählt = Gewählt(d);
    FilterLesen(d, filter, filterIndex);
    return gewählt;
}

QString QtMeldungsDienst::DateiSpeichernMitFilter(const QString& titel, const QString& vorschlag, const QStringList& filter,
                                                 int* filterIndex)
{
    // The proposal is where the dialog starts: a folder opens as the folder, a file path in
    // its folder with its name preselected. Selected as a name, a folder would turn the
    // dialog's accept button into "Öffnen" (it then enters the folder instead of saving).
    QFileDialog d(QApplication::activeWindow(), titel, vorschlag);
    EigenerDialog(d);
    d.setNameFilters(filter);
    FilterVorwählen(d, filter, filterIndex);
    FileDialogDeutsch(d, QStringLiteral("Speichern"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // The kind chosen decides the file written: its callers ask about that file themselves.
    d.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QString pfad = ErsterPfad(Gewählt(d));
    FilterLesen(d, filter, filterIndex);
    return pfad;
}

QString QtMeldungsDienst::DateiSpeichern(const QString& titel, const QString& vorschlag, const QString& filter)
{
    // Starts at the proposal as above.
    QFileDialog d(QApplication::activeWindow(), titel, vorschlag, filter);
    EigenerDialog(d);
    FileDialogDeutsch(d, QStringLiteral("Speichern"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    return ErsterPfad(Gewählt(d));
}

QString QtMeldungsDienst::OrdnerWählen(const QString& titel, const QString& ordner)
{
    QFileDialog d(QApplication::activeWindow(), titel, ordner);
    EigenerDialog(d);
    FileDialogDeutsch(d, QStringLiteral("Auswählen"));
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly, true);
    return ErsterPfad(Gewählt(d));
}

void QtMeldungsDienst::SelbstschließendeMeldung(const QString& text, const QString& titel, int sekunden)
{
    MsgBoxAntwort = QString::number(
        BoxZeigen(text, MsgBoxStil::NurOK | MsgBoxStil::Information, titel, sekunden, true));
}
