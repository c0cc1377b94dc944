#pragma once
// The extract of texts and hatches from a GRAFBAT file: its descriptive lines (comments
// beginning "* ", the type, sheet and coordinate-system lines) and the records of the given
// kinds, each with the lines that follow it up to and with the next comment line, copied
// unchanged into "<name>_TxtSchraff.out" beside the file.
#include <QString>

class QIODevice;
class ZurückgehalteneAusgaben;

// The extract's path: the file name's final ".out" (exact case) replaced by
// "_TxtSchraff.out"; empty when the name does not end in ".out".
QString TxtSchraffPfad(const QString& datei);

// `arten`: kinds separated by ";", used as they stand (no trimming, no case change; the
// lines are lower-cased before they are compared). A name without ".out" writes nothing
// and logs it, so the input can never become its own output. Reports to the protocol, never
// in a box. Answers whether the extract was written. With `zurückhalten` the extract is
// written in full but not yet placed: it joins those outputs, which put it in place (an
// unattended run, once it has succeeded) or drop it, an earlier extract then staying as it
// was. With `quelle` the lines are read from there (from its position) instead of from
// `datei`: a GRAFBAT file that is itself held back. A failure (the extract cannot be made or
// written, the input cannot be read to its end) gives false and, in *fehler, the file and the
// system's reason; an extract held back is then dropped.
bool DefAusgabeGGout(const QString& datei, const QString& arten, ZurückgehalteneAusgaben* zurückhalten = nullptr,
                     QIODevice* quelle = nullptr, QString* fehler = nullptr);
