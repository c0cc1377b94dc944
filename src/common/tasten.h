#pragma once
// The key sender: a short key text such as "{ENTER}" or "{END}" becomes key events that are
// delivered straight to a widget of the program, which handles them as if they were typed.
// Nothing is injected into the system: only the program's own widgets receive the keys.
#include <QString>
#include <Qt>
#include <vector>

class QWidget;

// One key event of a key text.
struct TastenEreignis
{
    bool gedrückt = true;           // press or release
    int taste = 0;                  // Qt::Key
    Qt::KeyboardModifiers umschalt; // modifiers held during the event
    QString text;                   // the character it types, empty for keys without one

    bool operator==(const TastenEreignis&) const = default;
};

// The events of a key text, in order. "{NAME}" names a key of the table (BACKSPACE, BS,
// BKSP, BREAK, CAPSLOCK, DELETE, DEL, DOWN, UP, LEFT, RIGHT, END, ENTER, HOME, ESC, HELP,
// INSERT, INS, NUMLOCK, PGUP, PGDN, SCROLLLOCK, TAB, F1-F16, WIN, APPS, PRINT; case
// ignored); "+", "^" and "%" tap Shift, Ctrl and Alt on their own; any other character is
// typed, a capital letter with Shift held around it. A "{" that starts no known name is
// typed as a character. No repeat counts and no grouping.
std::vector<TastenEreignis> TastenFolge(const QString& tasten);

// Delivers the keys of the text to `ziel` at once (synchronously); nothing for no target.
void TastenSenden(QWidget* ziel, const QString& tasten);

// Delivers the keys to the widget that has the keyboard focus in the program; nothing
// when no widget of the program has it.
void SendKeysAPI(const QString& tasten);
