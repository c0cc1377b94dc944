#include "common/meldungqt.h"

#include "common/klartext.h"
#include "common/rohname.h"
#include "common/zitat.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cctype>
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

// The width of a box's line, in characters, and how long a run without blanks may be
// before the box shows it cut in its middle.
constexpr qsizetype kBoxZeile = 80;
constexpr qsizetype kBoxWort = 3 * kBoxZeile;

// The length of the piece of the escaped text at `i` that a line must not split: a character
// reference ("&#x1B;", "&amp;"), a byte's form ("\xFC"), a doubled backslash, a pair of
// surrogates; else one character.
qsizetype Stück(const QString& t, qsizetype i)
{
    if (t[i] == u'&') {
        for (qsizetype k = i + 1; k < t.size() && k <= i + 10; ++k) {
            if (t[k] == u';')
                return k + 1 - i;
            if (!(t[k] == u'#' || t[k].isLetterOrNumber()) || t[k].unicode() > 0x7F)
                break;
        }
    } else if (t[i] == u'\\' && i + 1 < t.size()) {
        if (t[i + 1] == u'\\')
            return 2;
        if (t[i + 1] == u'x' && i + 3 < t.size() && isxdigit(t[i + 2].unicode()) && isxdigit(t[i + 3].unicode()))
            return 4;
    } else if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
        return 2;
    }
    return 1;
}

// A run without blanks (a path, an escaped name) as the box shows it: in lines of at most
// kBoxZeile characters, never inside a piece; a run longer than kBoxWort keeps its first two
// lines and its end, and says in words what is left out and where the whole text stands.
QString WortImKasten(const QString& wort, bool* gekürzt)
{
    if (wort.size() <= kBoxZeile)
        return wort;
    QList<qsizetype> grenzen{0};   // where each piece begins
    for (qsizetype i = 0; i < wort.size(); i += Stück(wort, i))
        grenzen << i;
    grenzen.removeFirst();
    grenzen << wort.size();
    auto zeilen = [&](qsizetype von, qsizetype bis) {
        QString aus;
        qsizetype anfang = von, ende = von;
        for (qsizetype g : grenzen) {
            if (g <= von || g > bis)
                continue;
            if (g - anfang > kBoxZeile) {
                aus += wort.mid(anfang, ende - anfang) + QLatin1Char('\n');
                anfang = ende;
            }
            ende = g;
        }
        return aus + wort.mid(anfang, ende - anfang);
    };
    if (wort.size() <= kBoxWort)
        return zeilen(0, wort.size());
    *gekürzt = true;
    // the first two lines and the last, each ending at a piece's bound
    qsizetype kopf = 0, schwanz = wort.size();
    for (qsizetype g : grenzen)
        if (g <= 2 * kBoxZeile)
            kopf = g;
    for (auto it = grenzen.crbegin(); it != grenzen.crend(); ++it)
        if (wort.size() - *it <= kBoxZeile)
            schwanz = *it;
    return zeilen(0, kopf) + QStringLiteral("\n… (") + QString::number(wort.size()) +
           QStringLiteral(" Zeichen, hier in der Mitte gekürzt; ganz unter Details) …\n") + wort.mid(schwanz);
}

// The text as a box shows it: every run without blanks as WortImKasten gives it.
QString TextImKasten(const QString& text, bool* gekürzt)
{
    QString aus;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype k = i;
        while (k < text.size() && !text[k].isSpace())
            ++k;
        aus += WortImKasten(text.mid(i, k - i), gekürzt);
        for (i = k; i < text.size() && text[i].isSpace(); ++i)
            aus += text[i];
    }
    return aus;
}

int BoxZeigen(const QString& text, int stil, const QString& titel, int sekunden, bool obenHalten)
{
    const auto knöpfe = KnöpfeVon(stil);
    const size_t standard = StandardIndex(stil, knöpfe.size());
    // Messages can carry texts of servers and files: never read them as markup.
    QMessageBox box(SymbolVon(stil), AusgabeText(titel), QString(), QMessageBox::NoButton, BoxBesitzer());
    // A long name, written without blanks, would run past the box's edge, cut without a
    // mark: the box breaks it into lines and shows a very long one cut in words, the whole
    // text then standing in its details.
    bool gekürzt = false;
    KlartextSetzen(&box, TextImKasten(AusgabeText(text), &gekürzt));
    if (gekürzt)
        box.setDetailedText(AusgabeText(text));
    // The box sizes itself by its words: wide enough for the widest of these lines, so that
    // none runs past the edge (the box's own limit, the screen's width, still holds).
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        box.ensurePolished();
        int breit = 0;
        for (const QString& wort : label->text().split(QRegularExpression(QStringLiteral("\\s+"))))
            breit = std::max(breit, label->fontMetrics().horizontalAdvance(wort));
        label->setMinimumWidth(breit);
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

// Under the list of an open dialog, a line that says of the folder shown whether it holds
// files whose names are no text, which the list cannot show, and how to open them; it follows
// the folder as the user goes elsewhere. The program's own dialog, since only it can say so.
void OhneTextHinweisAnbringen(QFileDialog& d)
{
    d.setOption(QFileDialog::DontUseNativeDialog, true);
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

QString QtMeldungsDienst::Eingabe(const QString& text, const QString& titel, const QString& vorgabe,
                                  bool* abgebrochen)
{
    QInputDialog d(QApplication::activeWindow());
    d.setWindowTitle(AusgabeText(titel));
    KlartextSetzen(&d, AusgabeText(text));
    d.setTextValue(vorgabe);
    d.setOkButtonText(QStringLiteral("OK"));
    d.setCancelButtonText(QStringLiteral("Abbrechen"));
    const bool ok = d.exec() == QDialog::Accepted;
    if (abgebrochen)
        *abgebrochen = !ok;
    return ok ? d.textValue() : QString();
}

QString QtMeldungsDienst::PasswortEingabe(const QString& text, const QString& titel, bool* abgebrochen)
{
    QInputDialog d(QApplication::activeWindow());
    d.setWindowTitle(AusgabeText(titel));
    KlartextSetzen(&d, AusgabeText(text));
    d.setTextEchoMode(QLineEdit::Password);
    d.setOkButtonText(QStringLiteral("OK"));
    d.setCancelButtonText(QStringLiteral("Abbrechen"));
    const bool ok = d.exec() == QDialog::Accepted;
    if (abgebrochen)
        *abgebrochen = !ok;
    return ok ? d.textValue() : QString();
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
    FileDialogDeutsch(d, QStringLiteral("Speichern"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    return ErsterPfad(Gewählt(d));
}

QString QtMeldungsDienst::OrdnerWählen(const QString& titel, const QString& ordner)
{
    QFileDialog d(QApplication::activeWindow(), titel, ordner);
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
