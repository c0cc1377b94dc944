#pragma once
// The start-up sequence of the program, in its fixed order, without any window: the
// configuration folder, the settings, the working directory with its per-instance lock
// and the write test, the clean-up of left-over temporary files, the column view names,
// the WFS access data, the usage line, the request-log switches, the service list check
// and the command line. The steps that belong to the main window are called back through
// `StartFenster`, so the order can be checked headless.
#include "mainwindow/befehlszeile.h"
#include "common/dienste/wfszugang.h"
#include "common/prozesssperre.h"

#include <QString>
#include <QStringList>

// The steps of the main window inside the sequence.
class StartFenster
{
public:
    virtual ~StartFenster() = default;
    virtual void FensterTitel(const QString& titel) { (void)titel; }
    virtual void ZwischenablageZeigen() {}
    virtual void MenüFarben() {}
    virtual void Statusleiste() {}
    virtual void Spaltenansichten(const QStringList& namen) { (void)namen; }
    virtual void HilfsGrids() {}
    virtual void WfsZugang(const WfsZugangDaten& daten) { (void)daten; }
    virtual void GridsEinrichten() {}
    virtual void Befehlszeile(const Befehlszeilenergebnis& e) { (void)e; }
    virtual void Abschluss() {}
};

// The working directory's lock: one lock file per running instance
// ("katavo-<Kennung>.lock", see Prozesssperre), held for the whole run. The lock files of
// instances that ended are removed with their work files (ProzessDateienLöschen).
class ArbeitsverzeichnisSperre
{
public:
    bool Sperren(const QString& ordner);     // false when the lock cannot be taken
    // True when another instance may be working in the same folder: one holds its lock,
    // or a lock file there cannot be judged.
    bool AndereInstanzAktiv() const;
    // Releases the lock. Its file goes when no work file of this instance is left in the
    // folder; otherwise it stays, free, so that a later start removes those files.
    void Freigeben();
    bool Genommen() const { return sperre.Genommen(); }
    // The folders outside in which this instance wrote outputs (noted in its lock file).
    QStringList VermerkteOrdner() const { return sperre.VermerkteOrdner(); }

private:
    QString ordner;
    Prozesssperre sperre;
};

// The lock of this instance (kept for the whole run; the exit routine asks it).
ArbeitsverzeichnisSperre& InstanzSperre();

struct StartUmgebung
{
    QString programmOrdner;        // folder of the executable
    QString benutzerOrdner;        // per-user data folder for a copy of config; empty: the standard one
    QStringList argumente;         // the arguments after the program name
    QList<QByteArray> argumentBytes;   // the same as the system passed them; empty: their text's
    QString arbeitsordner;         // current directory for relative command-line paths
    QByteArray arbeitsordnerBytes; // its own bytes; empty: its text's
    WfsSpeicherOrt wfs;            // where the access data live; configOrdner is filled in
    bool mitWfs = true;
};

struct StartErgebnis
{
    bool ok = true;
    int exitCode = 0;
    QStringList schritte;          // the steps done, in order (for checks and logs)
    QStringList protokoll;         // what a step did otherwise than planned, one line each (also
                                   // written to the standard error stream)
    Befehlszeilenergebnis befehlszeile;
};

// The window caption "Katavo V<major>.<minor> (<revision>)".
QString KatavoFensterTitel();

// The configuration folder: "config" beside the program when it is writable; otherwise a
// copy of it in the user's data folder (made once). Answers the folder that holds
// "config" (it becomes ProgrammOrdner); empty when there is no config folder at all.
QString ProgrammOrdnerBestimmen(const QString& programmOrdner, const QString& benutzerOrdner);

// Deletes the left-over temporary files of the working directory that carry no process:
// the fixed names and the names matching the patterns. Only the program's own names and
// patterns are touched, and nothing at all while another instance may work there
// (AndereInstanzAktiv); a name that carries its process is never touched here
// (ProzessDateienLöschen). Answers the number of files deleted.
int TemporäreDateienLöschen(const QString& ordner, const QStringList& namen, const QStringList& muster);

// The Kennung (ProzessKennung) of the process that made the work file of that name (its
// name carries it), or -1 for any other name. These are the NAS window's "_tmpDAOdbFile<time>_<pid>.sqlite",
// the complete WLDGE read's "_tmp_katavo_<time>_<pid>.sqlite", the GEOgraf export's
// "_tmp_DAO_ALKISout_<time>_<pid>.sqlite" with its ".punkte" file, the DXF export's
// "tmp_dao_dxf_export_<time>_<pid>_<n>.sqlite", the GRAFBAT drawing's
// "tmp_dao_GGVis_<pid>.sqlite", the tile table "_tmp_DAO_Kachel<time>_<pid>.sqlite", the
// write test "###schreibrecht###_<pid>" and the work files of ArbeitsDateiAnlegen, "#katavo_<pid>_<id>..." (the DXF job's
// intermediate "#katavo_<pid>_<id>#ggdxf.tmp" among them); the place search's
// "tmp_dao_Gaz_<pid>.xml" and ".sqlite" and the parcel list's "tmp_dao_GazKoo_<pid>...",
// the map print's "#MapSpeichernAsBitmap#_<pid>.png" (".jpg", ".bmp") and its level files
// "#MapSpeichernAsBitmap<n>#_<pid>.png", the NAS database's copy
// "_tmp_kopie_<time>_<pid>_<name>", the point window's "_tmp_DAODB_QGIS_<time>_<pid>.sqlite"
// and the manual requests' answers "WebServiceAnfrage_<pid>.dat" and ".html" (names as
// ProzessArbeitsname gives them); each also with its SQLite journals and as the hidden
// temporary ".<name>.<Kennung>.<id>.tmp" of a file being written. The map documents
// "Tessaro_<time>_<pid>..." are the user's and not among them.
qint64 ArbeitsdateiProzess(const QString& name);

// Deletes those work files and the area computation's drawing folders
// "na-zeichnungen-<Kennung>" and "na-zeichnungen-<Kennung>-alt<n>" (whole, never through a
// link) when they are this user's and their process is known to have ended: its lock file
// is there and free (Sperrprüfung).
// With `eigene` also this process's own, but for the answers it handed to the desktop (the
// manual requests'), which a viewer may still be reading. Files of a running process, and
// of one that cannot be judged (no lock file, a lock that cannot be tested), stay. The lock
// file of an ended process goes once nothing of it is left, the hidden temporaries it left
// beside outputs elsewhere included (the folders its lock file names,
// ZurückgelasseneTemporäreLöschen); with `eigene` this process's own there go too. Answers the
// number of entries deleted.
int ProzessDateienLöschen(const QString& ordner, bool eigene);

// The whole sequence. A stop shows its message through the message service and answers
// ok = false with exit code 1.
StartErgebnis StartAusführen(const StartUmgebung& u, StartFenster& fenster);
