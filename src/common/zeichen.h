#pragma once
// Repairs and conversions between the character sets the program meets: DOS code-page and
// 7-bit German letters of ALB register files, UTF-8 byte pairs that were read as
// Windows-1252, the transliteration of umlauts for gazetteer queries, line-end
// normalisation, and two byte-stream conversions (a whole file, a text's bytes).
//
// The text mappings work on texts already decoded as Windows-1252: "code 142" is the
// character that byte 142 becomes (`AnsiZeichen(142)`, U+017D). They return the repaired
// text; callers that went on with the changed argument assign the result.
#include <QString>

#include <functional>

// DOS letters 142 Ä, 154 Ü, 153 Ö, 132 ä, 129 ü, 148 ö, 225 ß (code pages 437/850), then the
// 7-bit letters "{" ä, "|" ö, "}" ü, "~" ß (DIN 66003); every code 26 (DOS end of file) is
// removed. One character for one character otherwise, so column positions stay.
QString UmlauteDOSnachANSI(const QString& text);
// The UTF-8 pairs of ä Ä ö Ö ü Ü ß and of the accented vowels È É Ì Ò Ó Ù Ú á è é ì í ò ó ù ú ý
// read as two Windows-1252 characters become the letters; a lead byte C3 left over becomes
// à, every lead byte C2 is dropped (the degree sign and its kin keep their second byte).
QString UTF8Umlaute(const QString& text);
// Only the seven pairs of ä Ä ö Ö ü Ü ß repaired.
QString UTF8UmlauteListe(const QString& text);
// ä ae, ö oe, ü ue, Ä Ae, Ö Oe, Ü Ue, ß ss.
QString UmlauteUmschreiben(const QString& text);
// When the text holds a LF, every LF becomes CR LF; then, when it holds CR CR, every CR CR
// becomes one CR (one pass). LF and CR LF line ends both come out as CR LF; a lone CR stays.
QString ZeilenumbruchNormieren(const QString& text);

// Converts the file `quelle` from one character set into another into the new file `ziel`,
// in blocks. Character sets: "utf-8" and "Windows-1252" (names compared without regard to
// case; "utf8", "cp1252" and "ansi" are taken as well). A byte-order mark at the start of a
// UTF-8 source is skipped. The target is written to a temporary file beside it and renamed
// when complete; an existing target is never replaced.
// `fortschritt` (optional) gets 0 to 100 and stands for the progress bars of the caller;
// the event loop is yielded to between the steps.
// Throws std::runtime_error ("Fehler: [...]") for a missing source, an existing target, an
// unknown character set or a failed write; the target is then left as it was.
void DateiZeichensatzKonvertieren(const QString& quelle, const QString& ziel, const QString& vonZeichensatz,
                                  const QString& nachZeichensatz,
                                  const std::function<void(int)>& fortschritt = {});

// The text's Windows-1252 bytes decoded in the character set (for "utf-8" the byte
// sequences become single characters; a leading byte-order mark is dropped).
// Throws std::runtime_error for an unknown character set.
QString TextAusZeichensatz(const QString& text, const QString& zeichensatz);
