// The NAS reader on any file, as the NAS window's import runs it: header and sample, the
// objects cut from the file and parsed, their rows written, the completion passes, into a
// working database of the process's own folder (removed after every input). No protocol
// file is written; the reference-system choice answers with nothing.
#include "fuzzhilfe.h"
#include "nasimport/naseinlesen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge)
{
    fuzz::Anwendung();
    tempArbeitsverzeichnis = fuzz::Arbeitsordner();
    NasImportOptionen o;
    o.nasDatei = fuzz::EingabeDatei(fuzz::Bytes(daten, länge), QStringLiteral("eingabe.xml"));
    o.arbeitsverzeichnis = tempArbeitsverzeichnis;
    o.datenbankDatei = QStringLiteral("fuzz.sqlite");
    o.protokollNichtSchreiben = true;
    o.epsgWählen = [] { return QString(); };
    NasImportErgebnis e;
    DAO_ALKISEinlesen(o, &e);
    fuzz::Aufräumen();
    return 0;
}
