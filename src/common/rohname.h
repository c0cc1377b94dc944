#pragma once
// File names as the system gives them: bytes, which need not be UTF-8 (an archive made on
// Windows unpacks Latin-1 names, an old share holds them). The program's texts hold a name
// byte for byte only when it is UTF-8: Qt encodes and decodes every file name as UTF-8, so
// another byte becomes U+FFFD, and the text names another file, or none. A name that reaches
// the program as bytes (its command line, a folder it reads itself) is judged here. A file
// under a name that is no text is read through a descriptor the program holds, named by the
// system's path of that descriptor ("/proc/self/fd/7"), which is text: nothing can be created
// in that folder, so no output is ever named after such a path, and the window and messages
// show the file's own name for it.
#include <QByteArray>
#include <QList>
#include <QString>

// True when the program's texts hold the name (or path) byte for byte.
bool NameIstText(const QByteArray& name);

// The regular file at `pfad`, opened for reading and held for the rest of the run: answers the
// path of its descriptor. Empty, with the system's reason in *grund, when it cannot be opened
// or is no regular file, or when the system names no path of the descriptor (no /proc).
QString DateiHalten(const QByteArray& pfad, QString* grund);

// The path of the file that a path DateiHalten gave stands for; empty for any other path.
QByteArray GehaltenerPfad(const QString& pfad);

// What is wrong with an input whose path is no text: "Der Name der Eingabedatei
// "/daten/M\xFCller.xml" ist kein UTF-8-Text", or "Der Pfad ..." when a folder's name is the
// one.
QString EingabeKeinText(const QByteArray& pfad);

// What the user does about a path that is no text: "Bitte benennen Sie die Datei um, etwa in
// "Müller.xml"." (the name read as Windows-1252, where such names mostly come from), or the
// same for the first folder of the path whose name is no text.
QString UmbenennenHinweis(const QByteArray& pfad);

// The message for an input whose path is no text, where the part of the program that cannot
// take it gives `grund`: "Fehler: [Der Name der Eingabedatei "..." ist kein UTF-8-Text; <grund>.]
// Bitte benennen Sie die Datei um, etwa in "Müller.xml"."
QString KeinTextFehler(const QByteArray& pfad, const QString& grund);

// The same for a file that would be named after the input `eingabe` (the data file, a path
// DateiHalten gave): `was` is the file ("die Liste der Markierungen"). Empty when the input's
// name is text, and something named after it can be written.
QString NachEingabeBenanntFehler(const QString& eingabe, const QString& was);

// The visible files of a folder, read as bytes (Qt's listing gives a name that is no text
// with U+FFFD, and that text names no file): regular files and links to them, no hidden
// ones, as the folder's listing shows them; with `endung` ("xml") only those whose name ends
// in "." and it, case ignored. Each list sorted by bytes.
struct OrdnerDateien
{
    QList<QByteArray> text;       // names the program's texts hold
    QList<QByteArray> ohneText;   // names that are no text
};
OrdnerDateien DateienImOrdner(const QString& ordner, const QByteArray& endung = QByteArray());

// What an open dialog says of the folder it shows when that folder holds files whose names
// are no text (which the dialog cannot show): how many, the first of them, and how to open
// them. Empty when there are none.
QString OrdnerHinweisOhneText(const QString& ordner);

// The path as the window and messages show it, escaped (zitat.h): a held file's own path
// (NamensText), any other path by its bytes (PfadText).
QString PfadAnzeige(const QString& pfad);
// The file's own name, the path's last part, as PfadAnzeige shows it: taken before the escape,
// so that a long path's folders never stand in its place.
QString DateinamenAnzeige(const QString& pfad);
