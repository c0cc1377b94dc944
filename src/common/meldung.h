#pragma once
// The one message service. Every message box, question, input box and file dialog of the
// program goes through it, so that tests and unattended runs ("/still") never block:
// they install a recording service that answers with the default a batch run takes.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

enum class Knöpfe { Ok, OkAbbrechen, JaNein, JaNeinAbbrechen };
enum class Antwort { Ok, Abbrechen, Ja, Nein };
enum class Symbol { Keins, Information, Warnung, Fehler, Frage };

class MeldungsDienst
{
public:
    virtual ~MeldungsDienst() = default;
    // A message box; `vorgabe` is the answer an unattended run takes.
    virtual Antwort Zeigen(const QString& text, const QString& titel, Knöpfe knöpfe, Symbol symbol,
                           Antwort vorgabe) = 0;
    // An input box; an empty text with `abgebrochen` set means the user cancelled.
    virtual QString Eingabe(const QString& text, const QString& titel, const QString& vorgabe,
                            bool* abgebrochen) = 0;
    // An input box whose entry is masked (passwords); no default text. By default the plain
    // input box.
    virtual QString PasswortEingabe(const QString& text, const QString& titel, bool* abgebrochen);
    // File dialogs: empty text when the user cancelled. `filter` uses Qt's form
    // ("NAS-Dateien (*.xml)").
    virtual QString DateiÖffnen(const QString& titel, const QString& ordner, const QString& filter) = 0;
    virtual QStringList DateienÖffnen(const QString& titel, const QString& ordner, const QString& filter) = 0;
    virtual QString DateiSpeichern(const QString& titel, const QString& vorschlag, const QString& filter) = 0;
    virtual QString OrdnerWählen(const QString& titel, const QString& ordner) = 0;
    // A box that closes itself after `sekunden`.
    virtual void SelbstschließendeMeldung(const QString& text, const QString& titel, int sekunden) = 0;
    // File dialogs with a choice of filters (each in Qt's form): `filterIndex` (1-based)
    // preselects one and receives the entry the user chose. By default the plain dialogs
    // above with all filters and the index left as it was.
    virtual QStringList DateienÖffnenMitFilter(const QString& titel, const QString& ordner, const QStringList& filter,
                                                int* filterIndex, bool mehrfach);
    virtual QString DateiSpeichernMitFilter(const QString& titel, const QString& vorschlag, const QStringList& filter,
                                            int* filterIndex);
};

// The service in force. Without one installed, a recording service is used, so that
// headless code never blocks.
MeldungsDienst& Meldungen();
// Installs a service and returns the one it replaces.
std::unique_ptr<MeldungsDienst> MeldungsDienstSetzen(std::unique_ptr<MeldungsDienst> dienst);

// Shorthands with the program's own title.
void Meldung(const QString& text, const QString& titel = QStringLiteral("Katavo"),
             Symbol symbol = Symbol::Information);
// Yes/No question; `vorgabeJa` is the answer of an unattended run.
bool Frage(const QString& text, const QString& titel = QStringLiteral("Katavo"), bool vorgabeJa = true);

// Records every box and answers from a queue of prepared answers, else with the default.
// Used by the tests and by unattended runs, where every line is also handed to `protokoll`.
class AufzeichnenderMeldungsDienst : public MeldungsDienst
{
public:
    struct Eintrag
    {
        QString art;   // "Meldung", "Eingabe", "DateiÖffnen", "DateiSpeichern", "Ordner", "Selbstschließend"
        QString text;
        QString titel;
        Antwort antwort = Antwort::Ok;
    };
    std::vector<Eintrag> einträge;
    std::deque<Antwort> antworten;     // prepared answers for message boxes
    std::deque<QString> texte;         // prepared answers for input boxes and file dialogs
    std::deque<int> filterIndizes;     // prepared filter choices of the filter dialogs
    std::deque<bool> eingabeAbbrüche;  // prepared cancels of input boxes (true: cancelled)
    std::function<void(const QString&)> protokoll;  // optional: every entry as one line

    Antwort Zeigen(const QString& text, const QString& titel, Knöpfe knöpfe, Symbol symbol,
                   Antwort vorgabe) override;
    QString Eingabe(const QString& text, const QString& titel, const QString& vorgabe,
                    bool* abgebrochen) override;
    // Recorded as "Passwort", without the answer.
    QString PasswortEingabe(const QString& text, const QString& titel, bool* abgebrochen) override;
    QString DateiÖffnen(const QString& titel, const QString& ordner, const QString& filter) override;
    QStringList DateienÖffnen(const QString& titel, const QString& ordner, const QString& filter) override;
    QString DateiSpeichern(const QString& titel, const QString& vorschlag, const QString& filter) override;
    QString OrdnerWählen(const QString& titel, const QString& ordner) override;
    void SelbstschließendeMeldung(const QString& text, const QString& titel, int sekunden) override;
    QStringList DateienÖffnenMitFilter(const QString& titel, const QString& ordner, const QStringList& filter,
                                        int* filterIndex, bool mehrfach) override;
    QString DateiSpeichernMitFilter(const QString& titel, const QString& vorschlag, const QStringList& filter,
                                    int* filterIndex) override;

    // The text of the last entry, or empty.
    QString LetzterText() const { return einträge.empty() ? QString() : einträge.back().text; }

private:
    QString NächsterText(const QString& art, const QString& titel, const QString& text);
    QString NächsteEingabe(const QString& art, const QString& text, const QString& titel, const QString& vorgabe,
                           bool* abgebrochen);
};
