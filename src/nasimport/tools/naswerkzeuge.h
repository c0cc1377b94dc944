#pragma once
// The NAS file tools: merging files, checking one file for repeated gml:ids, thinning a
// file to chosen feature types, converting a file from UTF-8 to Windows-1252 and writing
// a shell script that exports several files unattended. Each tool is a plain function over
// paths; the NAS window asks its questions through the message service and calls them.
//
// The tools stream: a file is read in blocks and cut into objects at the wrapper elements
// wherever these stand, only the current object is held, and the ids seen go to an indexed
// SQLite table of the working folder. Inputs are never changed; outputs are written to a
// temporary file beside the target and renamed over it when complete.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace naswerkzeuge {

// What a tool tells the window while it runs. Every member may stay empty.
struct Rückmeldung
{
    std::function<void(const QString&)> log;      // a log line without time of day (", ...")
    std::function<void(const QString&)> label;    // the status label's text
    std::function<void()> ereignisse;             // serve the event loop once
    std::function<bool()> abbrechen;              // true: the user asked to stop
};

struct Ergebnis
{
    bool ok = false;
    bool abgebrochen = false;
    QString fehler;            // the cause, for the box "Fehler: [...]"
    QString ausgabe;           // the output written (empty when none was kept)
    QString fehlerliste;       // the check's ".err" list (empty when none was kept)
    long long objekte = 0;     // objects written
    long long übersprungen = 0;// objects dropped (repeated ids, types not on the list)
    long long wiederholungen = 0;
    QString objektElement;     // the wrapper the files use, once detected
};

// ---- cutting ---------------------------------------------------------------------------------

// The wrapper element of a file: "gml:featureMember" when the first line naming either
// wrapper names it, else "wfs:member"; `bisher` when no line names either. An unreadable
// file gives `bisher` and sets *fehler.
QString XMLObjektElementErmitteln(const QString& pfad, const QString& bisher = QString(), QString* fehler = nullptr);

enum class BlockArt { Kopf, Objekt, Schluss };
struct Block
{
    BlockArt art;
    std::string_view text;      // lines end in CR LF whatever the file used
    std::size_t objektAnfang;   // where the object's own start line (or start tag) begins in `text`
};

// Cuts a file into its header, its objects and its trailing part and hands them over in
// file order; `jeBlock` answers false to stop. The file is read with CR LF, LF or CR line
// ends; every line of a block ends in CR LF. An object starts at "<" + wrapper + ">" and
// ends at "</" + wrapper + ">": an object that begins its line takes the line's
// indentation, one that ends its line takes the line end, and where several stand in one
// line the line is cut between them. False with *fehler set for an unreadable file, one
// without an object start or one that ends inside an object.
bool BlöckeEinlesen(const QString& pfad, const QString& wrapper, const std::function<bool(const Block&)>& jeBlock,
                    QString* fehler, long long* zeilen = nullptr);

// The object key of a block: the first gml:id's quoted value, trimmed, with an apostrophe
// after every lower-case letter. Empty without gml:id.
std::string ObjektSchlüssel(std::string_view block);
// The feature type of a block: the element name after the wrapper start tag.
std::string ObjektTyp(std::string_view objekt);

// ---- the tools -------------------------------------------------------------------------------

// The output names.
QString MergeAusgabe(const QString& ersteDatei);          // + "_MERGE.xml"
QString PrüfungAusgabe(const QString& eingabe);           // last ".xml" of the name -> "_Prüfung.xml"
QString AusdünnenAusgabe(const QString& eingabe);         // + "_Ausdünnen.xml"
QString AnsiAusgabe(const QString& eingabe);              // + "_Ansi.xml"

// Joins the files: header and objects of the first, then the objects of the others whose
// gml:id was not written yet, then the trailing part of the last one.
Ergebnis XMLMerge(const QStringList& dateien, const QString& arbeitsordner, const Rückmeldung& r = {});

// Copies the file keeping the first object of every gml:id; the further ones go to the
// ".err" list. Without repetitions neither file is kept.
Ergebnis XMLIDPrüfung(const QString& eingabe, const QString& arbeitsordner, const Rückmeldung& r = {});

// The type names of the reduction list (Windows-1252, a "*" line is a comment, the first
// character of an entry is a marker, only lines ended by CR LF count).
QStringList ReduktionslisteLesen(const QString& pfad);
// Copies the header and the objects whose type is on the list (case-blind), then closes
// what the header left open.
Ergebnis XMLAusdünnen(const QString& eingabe, const QStringList& typen, const Rückmeldung& r = {});

// Writes the file in Windows-1252: the declaration names "windows-1252", characters
// outside it become character references, a byte-order mark is dropped.
Ergebnis XMLUTF8nachANSI(const QString& eingabe, const QString& ausgabe, const Rückmeldung& r = {});

// The NAS files of a folder ("*.xml", case-blind), sorted by name. A file whose name is no
// text (see common/rohname.h) is left out, since its unattended run refuses it (the run's
// outputs are named after it), and *übergangen gets its name as a message quotes it.
QStringList XMLDateienImOrdner(const QString& ordner, QStringList* übergangen = nullptr);
// Writes `ordner`/GG-Out-Batch.sh: one line per file starting `programm` on it with
// "/ggout /still", every path single-quoted.
Ergebnis GGOutBatchErstellen(const QString& ordner, const QStringList& dateien, const QString& programm);
// A text as one single-quoted word of a POSIX shell.
QString ShellWort(const QString& text);

}  // namespace naswerkzeuge
