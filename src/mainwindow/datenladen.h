#pragma once
// The main window's open command: the file dialog with its six kinds, a file from the
// command line and a dropped file all reach one dispatcher by the dialog's filter index.
// Grid files load here; NAS files and saved NAS databases open the NAS window; the other
// kinds go to the readers registered in mainwindow/oeffnen.h, and a kind without a reader
// says that it is not available yet.
#include <QString>
#include <QStringList>

class FormDatenbank;

// The six entries of the open dialog in Qt's form; an entry without a reader carries the
// "not available yet" note.
QStringList ÖffnenFilter();
// True when the entry (1-based) can be read.
bool ÖffnenVerfügbar(int filterIndex);

// The command (ALBDatenLaden_Click).
void ALBDatenLaden_Click(FormDatenbank& fenster);

// Registers the open command and the NAS window with the main window's bindings (before the
// main window is made).
void DatenLadenAnbinden();

// The NAS window hand-over: a fresh NAS window for ImportDatei.
void NASFensterNeuZeigen();
