#pragma once
// Small file and system services: existence, size, status and lock test of a file,
// folders, counting files by mask, name parts of a path, opening a document with its
// program, the computer's name, the time stamp that makes file names unique, and the
// date and time texts of the system's locale.
// Paths use "/" and keep their case.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <stdexcept>

// A failure that reaches the caller (a missing file where one is needed, a read or write
// error). `Beschreibung` is the German text that the callers' messages put between
// "Fehler: [" and "]".
class DateiFehler : public std::runtime_error
{
public:
    explicit DateiFehler(const QString& beschreibung, int code = 0);
    QString Beschreibung() const { return text; }
    int Code() const { return code; }

private:
    QString text;
    int code;
};

// Status of a file, tested by opening it for reading and asking for a lock held by any
// other open of the file:
//   "OK:" and six letters N C A R S H (capital = set): normal, compressed, archive,
//        read-only, system (not a regular file), hidden (name begins with ".");
//        a plain file gives "OK:Ncarsh" (compressed and archive are never set here);
//   "ER:Nicht vorhanden" (2), "ER:Pfad nicht gefunden" (3), "ER:Zugriff verweigert" (5;
//   also a folder), "ER:In Bearbeitung" (32: another program holds a lock on it),
//   "ER:Netzwerkpfad nicht gefunden" (53), "ER:Ungültiger Netzwerkname" (67),
//   "ER:Pfad-/Dateinamensyntax nicht korrekt" (123), else "ER:Unbekannter Ein-/Ausgaberfehler".
// The code of the attempt (0 when it opened) goes to *fehlercode and stays readable
// through LetzterDateiFehler() until the next call.
QString DateiStatus(const QString& pfad, int* fehlercode = nullptr);
int LetzterDateiFehler();

// True when the path names an existing file of any size; false for folders, missing
// files and unusable paths. Never fails.
bool DateiVorhanden(const QString& pfad);

// Size in bytes. Throws DateiFehler for a missing file or a folder.
double DateiGröße(const QString& pfad);

// True for an existing folder (with or without a closing "/") and also for an existing file.
bool OrdnerVorhanden(const QString& pfad);

// Number of plain files (not hidden, no folders) matching `ordner` + `maske`, the two
// joined as they are; "*" and "?" as wildcards, compared case-blind; a closing ".*"
// also matches names without an extension. A missing folder gives 0.
int DateienZählen(const QString& ordner, const QString& maske);

// Hands a file or an address to the program the desktop associates with it, without
// waiting. When the desktop cannot open it (no program for its type, no launcher, or the
// launcher fails), a message through the message service names the file's path (or the
// address), so that a written document is never lost from sight; an unattended run only
// records it.
void DateiExternÖffnen(const QString& pfadOderAdresse);

// The desktop's launcher for documents, for the interactive program: from now on every local
// file handed to the desktop goes to "xdg-open", whose answer is watched without waiting.
// Qt starts the launcher detached and counts it as done once it runs, so a launcher that
// finds no program for the file would only complain on the error stream; here its failure
// gets the message of DateiExternÖffnen. Called once after the application object exists.
void DesktopStarterEinrichten();
// Ends that: called before the application object goes, which takes the launcher with it
// (Qt complains of a handler destroyed while registered).
void DesktopStarterEntfernen();

// The last piece of a path after "/", untrimmed; the whole text when it holds none; the empty
// text for an empty path or a path ending in "/". A backslash is part of a name (paths of old
// files get their "/" from PfadNormalisieren first).
QString DateinameAusPfad(const QString& pfad);

// The file name with a new extension: the part of the file name before its first "."
// (TABs removed, blanks trimmed), "." and the extension; a name without "." gets "."
// and the extension appended. The folder part of a path (up to its last "/") stays as it is.
QString DateiendungSetzen(const QString& name, const QString& endung);

// The computer's name.
QString Computername();

// Date and time digits of the moment: day, month, four-digit year, hours, minutes,
// seconds (14 digits). Two calls within the same second give the same text.
QString ZeitStempel();

// Today's date and the time of day as the system writes them: its short date format with
// the year in four digits (a file outlives a century's two digits) and its long time format
// without the time zone. Under German settings "16.12.2026" and "12:26:12". `ort` is the
// locale to write them in; by default Qt's default locale.
QString SystemDatum(const QDate& datum, const QLocale& ort = QLocale());
QString SystemUhrzeit(const QTime& zeit, const QLocale& ort = QLocale());

// Where the system names no locale for dates (LC_ALL, LC_TIME and LANG empty, "C", "POSIX" or
// "C.<code set>", as on a fresh machine), the program takes the German one, as the offices'
// systems have: Qt's default locale becomes de_DE, and so does the time part of Qt's system
// locale, by which Qt's own dialogs write dates (the file dialog's date column). When the C
// library knows de_DE, LC_TIME names it for the application object to read too (every other
// category stays as the system set it); otherwise the environment stays as it was. A locale
// the system names stays. Numbers are not touched: the program writes them through its own
// number code. Called before the application object exists. True when the German locale was
// taken.
bool DeutschesGebietsschemaVorgeben();

// The default working directory: "katavo" in the user's cache folder ($XDG_CACHE_HOME,
// else ~/.cache), ending in "/"; without a home folder "katavo-<user>" in the system
// temporary directory.
QString StandardArbeitsverzeichnis();

// Folders and files that hold owner data belong to the user alone. Another user of the
// machine must not be able to read them, nor to plant a folder or a link in their place.

// The way to the last part of a path, walked once through descriptors, and whether anyone
// but the user (and root) can change where it leads. Each folder is judged by the descriptor
// the walk holds, so a folder swapped after it was passed changes nothing. A folder is safe
// when it belongs to the user or to root and neither group nor others may write into it, or
// when others may write into it but it is sticky (then they can remove or rename only entries
// of their own) and the entry the way takes from it belongs to the user or root. A link on the
// way is followed (in a safe folder only the user or root can have set it); the last part is
// not: the caller opens it relative to Ordner(), without following a link.
class PfadWeg
{
public:
    explicit PfadWeg(const QString& pfad);
    ~PfadWeg();
    PfadWeg(const PfadWeg&) = delete;
    PfadWeg& operator=(const PfadWeg&) = delete;

    // The folder that holds the last part (a descriptor opened with O_PATH; it stays the
    // object's); -1 when the way breaks off (a missing folder, a part that is no folder).
    int Ordner() const { return ordner; }
    // The last part of the path.
    const QString& Name() const { return name; }
    // True when the folder was reached and no one else can change the way to the last part
    // (in a sticky folder that others may write into, the last part exists and is the user's).
    bool Geschützt() const { return ordner >= 0 && grund.isEmpty(); }
    // Why not, in German for the message; empty when it is.
    const QString& Grund() const { return grund; }

private:
    int ordner = -1;
    QString name, grund;
};

// True when `ordner` is a folder of the user's own: a real folder (not a link, also not
// through a closing "/"), owned by the user, neither group nor others may write into it, and
// no one else can put another folder in its place: every folder on its path is safe as
// PfadWeg judges it. Otherwise false, and `grund` gets the German reason for the message.
bool EigenerOrdner(const QString& ordner, QString* grund = nullptr);

// Creates `ordner` with mode 0700 when it is missing (with `mitEltern` also missing
// folders above it, else one level only) and then checks it with EigenerOrdner.
bool EigenenOrdnerAnlegen(const QString& ordner, bool mitEltern, QString* grund = nullptr);

// Creates a new file that only the user may read and write (0600). An existing entry of
// that name, a link among them, is never opened or followed: the call then fails.
// Answers the open descriptor (the caller closes it), or -1 with errno set.
int NurBenutzerDateiAnlegen(const QString& pfad);

// Restricts an existing file to the user alone (0600) without following a link. False
// when the path is a link or the mode cannot be set.
bool NurBenutzerRechte(const QString& pfad);
