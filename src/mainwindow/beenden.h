#pragma once
// The exit routine of the program: the question, the decimal separator of the process
// back as it was, the map's slide show stopped, the main grid's column widths stored, all
// databases closed, this instance's temporary files removed, the wheel hooks removed, the
// working directory's lock released, and the end of the process.
#include <QString>
#include <QStringList>
#include <functional>

// Set once the exit routine has passed its question: handlers that are still on the stack
// return at once and nothing further runs.
inline bool ProgrammBeendet = false;
// The exit code of the process (non-zero after a failed unattended run).
inline int ProgrammExitCode = 0;

struct BeendenUmgebung
{
    std::function<void()> demoTimerAus;              // the map window's slide show
    std::function<void()> spaltenbreitenSpeichern;   // GridKatavo's widths
    std::function<void(int)> prozessEnde;            // default: leave the event loop
};

// The question of the exit (shared with the close handler of the main window).
inline const QString BeendenFrage = QStringLiteral("Wollen Sie den Katavo jetzt wirklich beenden?   ");

// The temporary files this instance deletes at exit: its own files always; the fixed
// names and patterns that any instance may use only while no other instance runs there.
void TemporäreDateienBeimBeenden(const QString& ordner);

// Every way out of the program that does not pass Beenden_Click (a start that stopped, the
// refusal of an unattended command line among them) ends with this: the outputs an
// unattended run still holds back are dropped (LaufAusgaben), this instance's own work files
// go and its lock is released (its file with them). Nothing happens once the lock
// is released, so it may run after Beenden_Click too.
void EigeneDateienUndSperreFreigeben();

// Answers false when the user declined (nothing has changed); otherwise the process end
// has been requested and true is answered.
bool Beenden_Click(const BeendenUmgebung& u = {});
