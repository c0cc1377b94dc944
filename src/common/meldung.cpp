/*
 * Holds the one service that boxes, questions and file dialogs go through, and implements the
 * recording service that steps in when none is installed. The shorthands reach the service through
 * Meldungen(), so a replaced service takes effect at the next call. The recording service takes
 * its answers from the front of its queues, appends an entry to `einträge` and then hands a line
 * to `protokoll` if one is set. Input boxes and file dialogs share the queue `texte`, so answers
 * must be queued in the order the calls come.
 */
#include "common/meldung.h"

namespace {
// A static inside the function is built on first use, so the slot also exists for code that runs
// during static initialisation. It starts out null.
std::unique_ptr<MeldungsDienst>& Aktiv()
{
    static std::unique_ptr<MeldungsDienst> dienst;
    return dienst;
}
}

// The reference lasts only as long as the installed service: don't keep it across
// MeldungsDienstSetzen.
MeldungsDienst& Meldungen()
{
    auto& d = Aktiv();
    if (!d)
        d = std::make_unique<AufzeichnenderMeldungsDienst>();
    return *d;
}

// The caller owns the result, and dropping it destroys the old service. It is null if none was
// installed or created yet. Passing null empties the slot, and the next Meldungen() then creates a
// fresh recording service.
std::unique_ptr<MeldungsDienst> MeldungsDienstSetzen(std::unique_ptr<MeldungsDienst> dienst)
{
    auto alt = std::move(Aktiv());
    Aktiv() = std::move(dienst);
    return alt;
}

void Meldung(const QString& text, const QString& titel, Symbol symbol)
{
    Meldungen().Zeigen(text, titel, Knöpfe::Ok, symbol, Antwort::Ok);
}

bool Frage(const QString& text, const QString& titel, bool vorgabeJa)
{
    // Any answer but Ja counts as no, even a queued Ok or Abbrechen.
    return Meldungen().Zeigen(text, titel, Knöpfe::JaNein, Symbol::Frage,
                              vorgabeJa ? Antwort::Ja : Antwort::Nein) == Antwort::Ja;
}

Antwort AufzeichnenderMeldungsDienst::Zeigen(const QString& text, const QString& titel, Knöpfe,
                                             Symbol, Antwort vorgabe)
{
    Antwort a = vorgabe;
    if (!antworten.empty()) {
        a = antworten.front();
        antworten.pop_front();
    }
    // Recorded before `protokoll` runs, so the callback already finds this entry through
    // LetzterText().
    einträge.push_back({QStringLiteral("Meldung"), text, titel, a});
    if (protokoll)
        protokoll(titel + QStringLiteral(": ") + text);
    return a;
}

// With nothing queued the dialog counts as cancelled, as it does for a queued empty text;
// `eingabeAbbrüche` is not consulted here.
QString AufzeichnenderMeldungsDienst::NächsterText(const QString& art, const QString& titel,
                                                   const QString& text)
{
    QString t;
    if (!texte.empty()) {
        t = texte.front();
        texte.pop_front();
    }
    einträge.push_back({art, text, titel, t.isEmpty() ? Antwort::Abbrechen : Antwort::Ok});
    if (protokoll)
        protokoll(titel + QStringLiteral(": ") + text);
    return t;
}

QString AufzeichnenderMeldungsDienst::Eingabe(const QString& text, const QString& titel,
                                              const QString& vorgabe, bool* abgebrochen)
{
    return NächsteEingabe(QStringLiteral("Eingabe"), text, titel, vorgabe, abgebrochen);
}

// The next scripted answer of an input box (the preset text when none is queued), or a
// cancel when one is queued.
QString AufzeichnenderMeldungsDienst::NächsteEingabe(const QString& art, const QString& text, const QString& titel,
                                                     const QString& vorgabe, bool* abgebrochen)
{
    // Each call takes from both queues, so a cancel uses up a text too: with `texte` {"A", "B"}
    // and `eingabeAbbrüche` {true, false}, the first call drops "A" and returns empty, the second
    // returns "B". To cancel only a later box, queue false for those before it.
    QString t = vorgabe;
    if (!texte.empty()) {
        t = texte.front();
        texte.pop_front();
    }
    bool abbruch = false;
    if (!eingabeAbbrüche.empty()) {
        abbruch = eingabeAbbrüche.front();
        eingabeAbbrüche.pop_front();
    }
    if (abbruch)
        t.clear();
    einträge.push_back({art, text, titel, abbruch ? Antwort::Abbrechen : Antwort::Ok});
    if (abgebrochen)
        *abgebrochen = abbruch;
    if (protokoll)
        protokoll(titel + QStringLiteral(": ") + text);
    return t;
}

QString AufzeichnenderMeldungsDienst::DateiÖffnen(const QString& titel, const QString&, const QString&)
{
    return NächsterText(QStringLiteral("DateiÖffnen"), titel, QString());
}

QStringList AufzeichnenderMeldungsDienst::DateienÖffnen(const QString& titel, const QString&, const QString&)
{
    QString t = NächsterText(QStringLiteral("DateiÖffnen"), titel, QString());
    // One queued text carries several paths, one per line: "a.xml\nb.xml" gives two. The empty
    // case is handled apart because split would return a list with one empty string.
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

QString AufzeichnenderMeldungsDienst::DateiSpeichern(const QString& titel, const QString& vorschlag,
                                                     const QString&)
{
    // The proposal is only recorded, never returned as the answer.
    return NächsterText(QStringLiteral("DateiSpeichern"), titel, vorschlag);
}

QString AufzeichnenderMeldungsDienst::OrdnerWählen(const QString& titel, const QString& ordner)
{
    return NächsterText(QStringLiteral("Ordner"), titel, ordner);
}

void AufzeichnenderMeldungsDienst::SelbstschließendeMeldung(const QString& text, const QString& titel, int)
{
    // Returns at once and takes nothing from the queues.
    einträge.push_back({QStringLiteral("Selbstschließend"), text, titel, Antwort::Ok});
    if (protokoll)
        protokoll(titel + QStringLiteral(": ") + text);
}

QStringList MeldungsDienst::DateienÖffnenMitFilter(const QString& titel, const QString& ordner, const QStringList& filter,
                                                   int*, bool mehrfach)
{
    // Qt separates the filters in a single string by ";;".
    const QString f = filter.join(QStringLiteral(";;"));
    if (mehrfach)
        return DateienÖffnen(titel, ordner, f);
    const QString d = DateiÖffnen(titel, ordner, f);
    return d.isEmpty() ? QStringList() : QStringList{d};
}

QString MeldungsDienst::DateiSpeichernMitFilter(const QString& titel, const QString& vorschlag, const QStringList& filter,
                                                int*)
{
    return DateiSpeichern(titel, vorschlag, filter.join(QStringLiteral(";;")));
}

QStringList AufzeichnenderMeldungsDienst::DateienÖffnenMitFilter(const QString& titel, const QString& ordner,
                                                                 const QStringList& filter, int* filterIndex, bool)
{
    // A prepared choice is used up only if the caller passes an index; otherwise it stays queued
    // for the next filter dialog. It is written even when the dialog then counts as cancelled.
    if (filterIndex && !filterIndizes.empty()) {
        *filterIndex = filterIndizes.front();
        filterIndizes.pop_front();
    }
    return DateienÖffnen(titel, ordner, filter.join(QStringLiteral(";;")));
}

QString AufzeichnenderMeldungsDienst::DateiSpeichernMitFilter(const QString& titel, const QString& vorschlag,
                                                             const QStringList& filter, int* filterIndex)
{
    if (filterIndex && !filterIndizes.empty()) {
        *filterIndex = filterIndizes.front();
        filterIndizes.pop_front();
    }
    return DateiSpeichern(titel, vorschlag, filter.join(QStringLiteral(";;")));
}

QString MeldungsDienst::PasswortEingabe(const QString& text, const QString& titel, bool* abgebrochen)
{
    return Eingabe(text, titel, QString(), abgebrochen);
}

QString AufzeichnenderMeldungsDienst::PasswortEingabe(const QString& text, const QString& titel, bool* abgebrochen)
{
    // With nothing queued this returns an empty text without a cancel, so only `abgebrochen` tells
    // the two apart.
    return NächsteEingabe(QStringLiteral("Passwort"), text, titel, QString(), abgebrochen);
}
