#pragma once
// Delimited texts: the program's main way of passing lists is one text whose elements are
// separated by a delimiter (",", ";", "|", "=", "~", "}{", CR LF, a blank or a longer word
// such as "Eigentümer:"). These small pure functions split, trim, pick, count and rebuild
// such texts. None of them changes its arguments, touches files or shared state.
//
// Rules common to all of them:
// - Splitting a text at a non-empty delimiter yields the pieces between its occurrences,
//   empty pieces included; splitting an empty text yields no piece at all; splitting at an
//   empty delimiter yields one piece, the whole text. Field numbers are 1-based.
// - "Trimmed" means blanks removed at both ends; TABs, CR and LF are never trimmed.
// - Numbers are read by the leading-number rule (`Val` of common/zahl.h).
// - Functions documented as throwing std::out_of_range pass their failure on to the caller;
//   all others answer with their empty result instead of failing.
#include <QString>
#include <QStringList>

// Text with every trailing repetition of `muster` removed (an empty pattern changes nothing).
QString TrimRechts(const QString& text, const QString& muster);
// Text with every leading repetition of `muster` removed.
QString TrimLinks(const QString& text, const QString& muster);
// TrimLinks of TrimRechts with the same pattern; with " " the program's general trim.
QString TrimZeichen(const QString& text, const QString& muster = QStringLiteral(" "));

// Every blank removed.
QString LeerzeichenEntfernen(const QString& text);
// Runs of blanks collapsed to one blank, then trimmed.
QString MehrfachLeerzeichenEntfernen(const QString& text);
// `muster` replaced by `ersatz` pass after pass until it no longer occurs. An empty pattern
// changes nothing. A replacement that holds the pattern itself would never end: then one
// pass is made; the number of passes is bounded in any case.
QString ErsetzenBisKeinTreffer(const QString& text, const QString& muster, const QString& ersatz);

// Every TAB removed, then field n (1-based) at the delimiter, trimmed; ‹› when there is no
// such field. Because TABs go first, a TAB delimiter never splits.
QString TextFeld(const QString& text, int n, const QString& trenner);
// Field n counted from the end (1 = the last), trimmed; TABs stay. ‹› when there is none.
QString TextFeldVonHinten(const QString& text, int n, const QString& trenner);
// The last field, trimmed (the whole text trimmed when it holds no delimiter).
// Throws std::out_of_range for an empty text.
QString LetztesFeld(const QString& text, const QString& trenner);
// As LetztesFeld, but ‹› for an empty text.
QString LetzterTeil(const QString& text, const QString& trenner);
// The fields before the last one joined again with the delimiter, untrimmed
// (‹a;b;c› gives ‹a;b›); ‹› when the text holds no delimiter.
QString OhneLetztesFeld(const QString& text, const QString& trenner);
// Two texts: the rest and the last field. The last field is taken from the text with its
// blank runs collapsed; the rest is the text with every occurrence of delimiter & last
// removed, trimmed. The two are joined by "|" and split again at "|", so a "|" inside
// either gives more elements. An empty text gives an empty list (no value).
QStringList LetztesFeldAbtrennen(const QString& text, const QString& trenner);
// The text before the first delimiter, trimmed.
QString TextVor(const QString& text, const QString& trenner);
// The text between the first and the second delimiter (the rest when there is no second),
// trimmed; ‹› without a delimiter.
QString TextNach(const QString& text, const QString& trenner);

enum class Vergleich { Exakt, OhneGroßKlein };
// Occurrences of `muster`; overlapping ones count (‹aaa› with ‹aa› gives 2); -1 for an
// empty pattern.
int AnzahlVorkommen(const QString& text, const QString& muster, Vergleich vergleich = Vergleich::Exakt);
// `eintrag` repeated as often as `muster` occurs in the text (letter case ignored), joined
// by ","; ‹› when it does not occur.
QString ListeWiederholen(const QString& text, const QString& muster, const QString& eintrag);
// Items ‹name~title› joined by "}{", flags "true"/"false" joined by ",": the names whose flag
// is exactly "true", joined by ","; a flag without an item is skipped.
QString WMSLayerAuswahl(const QString& einträge, const QString& schalter);
// Every occurrence of each element but the last replaced by the last element, in list
// order; fewer than two elements change nothing. Empty elements are skipped.
QString ErsetzeListe(const QString& text, const QStringList& liste);
// Every "," replaced by ".".
QString KommaZuPunkt(const QString& text);
// The `länge` characters that end at the start-th character counted from the right:
// (‹abcdef›, 1, 2) gives ‹ef›, (‹abcdef›, 2, 3) gives ‹cde›; a length running past the left
// end stops there; a start beyond the text gives ‹›.
// Throws std::out_of_range for start < 1 or a negative length.
QString MidVonRechts(const QString& text, int start, int länge);
// The digits 0 to 9 removed.
QString OhneZiffern(const QString& text);
// True when the text contains an element of the ","-separated list (case-sensitive); an
// empty element matches every non-empty text; an empty text or list gives false.
bool EnthältListenelement(const QString& text, const QString& liste);
// The first element of the ","-separated list that the text contains; ‹› when none.
QString ErstesEnthaltenesListenelement(const QString& text, const QString& liste);
// True when the whole text is a number (common/zahl.h `ZahlLesen`) greater than 0.
bool IstPositiveZahl(const QString& text);
// Which denominators a normalised fraction keeps: the text helper's rule keeps only
// positive ones, the parcel numbers of "Stempel+" every one but 0.
enum class BruchNenner { NurPositiv, NichtNull };
// ‹a/b› as the leading number of a written as the shortest number text, followed by "/"
// and that of b when the rule keeps b (‹0012/003› gives ‹12/3›; ‹7/-2› gives ‹7› with
// NurPositiv, ‹7/-2› with NichtNull); an empty text gives ‹0›.
QString BruchNormalisieren(const QString& text, BruchNenner nenner = BruchNenner::NurPositiv);
// "nodeid=" & value & "&" from the lower-cased URL (the value ends before the first "&");
// ‹› when the URL holds no "nodeid=" in any letter case.
QString NodeIdAusURL(const QString& url);
// Every "'" doubled, for a value inside an SQL string literal.
QString SQLHochkommaVerdoppeln(const QString& text);
// The values after the key on the CR LF lines of the text, joined by " _ ". The piece after
// the last CR LF is never examined (callers pass texts whose lines all end in CR LF).
QString WerteZuSchlüsselSammeln(const QString& text, const QString& schlüssel);
// True when one of the elements 0 to n-2, trimmed, equals the value, trimmed; the last
// element (the empty rest after the final line break of a file's lines) is never compared.
bool IstInListe(const QStringList& liste, const QString& wert);
// The text itself.
QString TextUnverändert(const QString& text);

// A bounded list of names: the first `genannt` of them joined by ", ", and when there are
// more, " und N weitere" ("a, b und 3 weitere").
QString ErsteNamen(const QStringList& namen, qsizetype genannt);

// Splitting by the rule above (an empty text gives no piece, an empty delimiter one piece).
QStringList TextTeilen(const QString& text, const QString& trenner);
