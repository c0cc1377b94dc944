#pragma once
// The interactive message service: message boxes, input boxes and file dialogs of Qt with
// German button texts, and the message box that closes itself after a number of seconds.
// The program installs it at start; tests and unattended runs keep the recording service.
#include "common/meldung.h"

#include <QPointer>
#include <QWidget>

// Button and icon styles of MsgBoxZeit (the usual message-box style numbers).
namespace MsgBoxStil {
constexpr int NurOK = 0;
constexpr int OKAbbrechen = 1;
constexpr int AbbrechenWiederholenIgnorieren = 2;
constexpr int JaNeinAbbrechen = 3;
constexpr int JaNein = 4;
constexpr int WiederholenAbbrechen = 5;
constexpr int Kritisch = 16;
constexpr int Frage = 32;
constexpr int Ausrufezeichen = 48;
constexpr int Information = 64;
constexpr int Standard2 = 256;   // the second button is the default
constexpr int Standard3 = 512;
constexpr int Standard4 = 768;
}  // namespace MsgBoxStil

// The button numbers MsgBoxZeit answers.
namespace MsgBoxErgebnis {
constexpr int OK = 1;
constexpr int Abbrechen = 2;
constexpr int Abbruch = 3;
constexpr int Wiederholen = 4;
constexpr int Ignorieren = 5;
constexpr int Ja = 6;
constexpr int Nein = 7;
}  // namespace MsgBoxErgebnis

// The number of the last answer of MsgBoxZeit as text ("6" yes, "7" no, "2" cancel).
inline QString MsgBoxAntwort;

// A message box in the style `knöpfe`. With `zeitgesteuert` false and `sekunden` <= 0 an
// ordinary box; otherwise it stays on top of the program's windows and, for `sekunden` > 0,
// closes itself after that time as if Cancel (or, without Cancel, OK, else the default
// button) had been chosen. Answers the number of the button; an answer before the time
// has run out returns at once. The help file and context are not used (there is no help
// viewer for them). Under a recording message service nothing is shown: the box is recorded
// and answered with its default button.
int MsgBoxZeit(const QString& text, int knöpfe, const QString& titel, const QString& hilfeDatei = QString(),
               int hilfeKontext = 0, int sekunden = 0, bool zeitgesteuert = false);

// For its scope, the program's message boxes stand over `fenster` (while it is shown) in
// place of the active window: a message about a window that was just brought to the front,
// which the window system may not have made the active one yet.
class MeldungsBesitzer
{
public:
    explicit MeldungsBesitzer(QWidget* fenster);
    ~MeldungsBesitzer();
    MeldungsBesitzer(const MeldungsBesitzer&) = delete;
    MeldungsBesitzer& operator=(const MeldungsBesitzer&) = delete;

private:
    QPointer<QWidget> vorher;
};

class QtMeldungsDienst : public MeldungsDienst
{
public:
    Antwort Zeigen(const QString& text, const QString& titel, Knöpfe knöpfe, Symbol symbol,
                   Antwort vorgabe) override;
    QString Eingabe(const QString& text, const QString& titel, const QString& vorgabe,
                    bool* abgebrochen) override;
    QString PasswortEingabe(const QString& text, const QString& titel, bool* abgebrochen) override;
    QString DateiÖffnen(const QString& titel, const QString& ordner, const QString& filter) override;
    QStringList DateienÖffnen(const QString& titel, const QString& ordner, const QString& filter) override;
    QStringList DateienÖffnenMitFilter(const QString& titel, const QString& ordner, const QStringList& filter,
                                        int* filterIndex, bool mehrfach) override;
    QString DateiSpeichernMitFilter(const QString& titel, const QString& vorschlag, const QStringList& filter,
                                    int* filterIndex) override;
    QString DateiSpeichern(const QString& titel, const QString& vorschlag, const QString& filter) override;
    QString OrdnerWählen(const QString& titel, const QString& ordner) override;
    void SelbstschließendeMeldung(const QString& text, const QString& titel, int sekunden) override;
};
