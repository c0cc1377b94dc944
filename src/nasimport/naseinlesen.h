#pragma once
// The NAS reader: a NAS file (ALKIS Bestandsdatenauszug, GML 3.2) into a new working
// database with one table per feature type and link tables for the references, completed
// by the code lists, keys, addresses and the reference system.
//
// The file is streamed: each object's lines are collected, the object is parsed once with
// pugixml (entities are never expanded; a file with a DOCTYPE or ENTITY declaration is
// refused) and written as rows through statements prepared once. Objects are parsed on
// worker threads; rows, messages and questions follow on the calling thread in file
// order. The id indexes are built after the rows. The input file is never changed; the
// protocol line goes to the file's name + ".prn" (into the working folder when the NAS
// file's folder cannot be written).
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>

// What the NAS window shows while an import runs; every member may stay empty.
struct NasImportAnzeige
{
    std::function<void(const QString& text)> label1;             // progress label
    std::function<void(const QString& text)> labelBitteWarten;   // wait frame label
    std::function<void(int wert, int maximum)> balken1;          // progress within a step
    std::function<void(int wert, int maximum)> balken2;          // progress over the steps
    std::function<void(const QString& zeile)> protokoll;         // a log line: time, text, CR LF
    std::function<void(const QString& antragsnr, const QString& system)> kopf;   // header labels
    std::function<void(const QStringList& tabellen)> tabellen;   // the tables of the new database
};

struct NasImportOptionen
{
    QString nasDatei;              // the NAS file (ImportDatei)
    QString arbeitsverzeichnis;    // working directory; empty: tempArbeitsverzeichnis
    QString datenbankDatei;        // file name of the working database; empty: ALKISDatenbankDatei,
                                   // or a new name of this instance alone ("_tmpDAOdbFile" + time
                                   // stamp + process id + ".sqlite") when that is empty too
    QString configOrdner;          // folder of ALKIS_Knoten.dat, ALKIS_Werteart.dat, ALKIS_EPSG.dat;
                                   // empty: the program folder's config
    bool protokollNichtSchreiben = false;   // the box "Protokolldatei nicht schreiben"
    // An object larger than this (bytes) is skipped as broken and never held in memory;
    // 0: 512 MB.
    std::size_t objektHöchstgröße = 0;
    // The EPSG chooser: answers the chosen value (code "_" zone) or empty. Without it the
    // choice is asked through the message service, which in an unattended run answers at once.
    std::function<QString()> epsgWählen;
    // Only the file checked: header, node file, every object cut and parsed and its rows
    // prepared in file order with the messages of the object loop, but no working database
    // is made, nothing is written and the completion passes do not run (`objekte` counts
    // the rows an import would write; a doubled id is not found).
    bool nurObjekteLesen = false;
    NasImportAnzeige anzeige;
};

struct NasImportErgebnis
{
    bool ok = false;               // the import ran to its end
    bool abgebrochen = false;      // the user stopped the object loop (the passes still ran; the
                                   // label, the log and the protocol name the stop)
    bool unvollständig = false;    // the file ends inside an object or without its root's end
    QString datenbankPfad;
    QString protokollDatei;        // where the protocol line went: beside the NAS file, or in the
                                   // working folder when that one cannot be written; empty: none
    QString log;                   // every log line, newest last
    QString fehler;                // the error message, when one ended the import
    long long objekte = 0;         // rows written into the feature tables
    long long gefundeneObjekte = 0;   // objects cut from the file: read, of a type without
                                      // a table, or failing to load
    long long zeilen = 0;          // lines read
    long long gelesen = 0;         // bytes of the file read, to the end of the last object read
    long long nachDemStopp = 0;    // bytes of the file the reading thread went through after the
                                   // stop was answered "Ja": at most the lines up to the end of
                                   // the object it was cutting then
    int prozentGelesen = 0;        // that part of the file in per cent (ProzentGelesen)
    QStringList übersprungeneObjektarten;   // feature types without a table ("AX_Foo (3)")
};

// The part of a file of `größe` bytes that its first `gelesen` bytes are, in whole per cent,
// rounded to the nearest (a half to the even number); 0 for an empty file. The progress while
// the file is read shows it, and the end of a stopped import names it.
int ProzentGelesen(long long gelesen, double größe);

// Runs the import. Returns `ok`.
bool DAO_ALKISEinlesen(const NasImportOptionen& optionen, NasImportErgebnis* ergebnis = nullptr);

// The header that wraps each object for parsing (declaration, root element with the
// namespace declarations, wrapper start), as the objects are presented to the parser.
QString NasWrapperKopf(const QString& wurzelPräfix, const QString& objektElement);
