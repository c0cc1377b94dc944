#pragma once
// Texts that come from files and servers (a column name of an imported table, the
// reference-system name of a NAS header, a path, a layer title of a service) shown in the
// window. Qt reads a label, box or tool-tip text whose first line holds a tag as rich text,
// and that document loads the pictures it names from the disk: <img src="/dev/zero"> would
// read without end, a named pipe would hang the program. These functions show such texts as
// written, never as markup.
#include <QString>

class QInputDialog;
class QLabel;
class QMessageBox;
class QWidget;

// The label shows every later text as written (for labels that others fill).
void KlartextLabel(QLabel* label);
// A new label that shows `text`, and every later text, as written. Every label of the
// program's windows is made so or set so, fixed captions too: a caption that later shows a
// value then cannot turn into markup.
QLabel* KlartextLabelNeu(const QString& text = QString(), QWidget* eltern = nullptr);
// The label as plain text, holding `text`.
void KlartextSetzen(QLabel* label, const QString& text);
// The box's text as plain text.
void KlartextSetzen(QMessageBox* box, const QString& text);
// The question of an input box as plain text.
void KlartextSetzen(QInputDialog* dialog, const QString& text);
// A tool tip that shows `text` as written: the text itself when Qt would not read it as
// markup, else its escaped form.
QString KlartextTipp(const QString& text);
