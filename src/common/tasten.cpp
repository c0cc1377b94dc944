/*
 * Turns a key text into press and release events and sends them to a widget of this process.
 * TastenFolge does the translation without touching a widget; the name table and ZeichenTaste
 * supply the key codes. TastenSenden walks the finished list and delivers event by event, and
 * SendKeysAPI merely chooses the focus widget as the target. No state is kept between calls.
 */
#include "common/tasten.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

struct TastenName
{
    const char* name;
    int taste;
    const char* text;
};

// Tried in this order; a name only counts together with its closing brace, so "F1" never
// takes the place of "F10".
const TastenName kNamen[] = {
    {"BACKSPACE", Qt::Key_Backspace, "\b"}, {"BS", Qt::Key_Backspace, "\b"},
    {"BKSP", Qt::Key_Backspace, "\b"},      {"BREAK", Qt::Key_Pause, ""},
    {"CAPSLOCK", Qt::Key_CapsLock, ""},     {"DELETE", Qt::Key_Delete, "\x7f"},
    {"DEL", Qt::Key_Delete, "\x7f"},        {"DOWN", Qt::Key_Down, ""},
    {"UP", Qt::Key_Up, ""},                 {"LEFT", Qt::Key_Left, ""},
    {"RIGHT", Qt::Key_Right, ""},           {"END", Qt::Key_End, ""},
    {"ENTER", Qt::Key_Return, "\r"},        {"HOME", Qt::Key_Home, ""},
    {"ESC", Qt::Key_Escape, "\x1b"},        {"HELP", Qt::Key_Help, ""},
    {"INSERT", Qt::Key_Insert, ""},         {"INS", Qt::Key_Insert, ""},
    {"NUMLOCK", Qt::Key_NumLock, ""},       {"PGUP", Qt::Key_PageUp, ""},
    {"PGDN", Qt::Key_PageDown, ""},         {"SCROLLLOCK", Qt::Key_ScrollLock, ""},
    {"TAB", Qt::Key_Tab, "\t"},
    {"F10", Qt::Key_F10, ""}, {"F11", Qt::Key_F11, ""}, {"F12", Qt::Key_F12, ""},
    {"F13", Qt::Key_F13, ""}, {"F14", Qt::Key_F14, ""}, {"F15", Qt::Key_F15, ""},
    {"F16", Qt::Key_F16, ""}, {"F1", Qt::Key_F1, ""},   {"F2", Qt::Key_F2, ""},
    {"F3", Qt::Key_F3, ""},   {"F4", Qt::Key_F4, ""},   {"F5", Qt::Key_F5, ""},
    {"F6", Qt::Key_F6, ""},   {"F7", Qt::Key_F7, ""},   {"F8", Qt::Key_F8, ""},
    {"F9", Qt::Key_F9, ""},
    {"WIN", Qt::Key_Meta, ""},              {"APPS", Qt::Key_Menu, ""},
    {"PRINT", Qt::Key_Print, ""},
};

void Tippen(std::vector<TastenEreignis>& aus, int taste, Qt::KeyboardModifiers umschalt, const QString& text)
{
    aus.push_back({true, taste, umschalt, text});
    aus.push_back({false, taste, umschalt, text});
}

// The Qt key of a character: letters by their capital, Latin-1 characters by their code.
int ZeichenTaste(QChar z)
{
    // Capitalising can leave Latin-1: "ä" (0xE4) becomes 0xC4 and is accepted, "ÿ" (0xFF) becomes
    // U+0178 and yields Key_unknown. The event still carries the character as its text.
    const QChar groß = z.toUpper();
    if (groß.unicode() >= 0x20 && groß.unicode() <= 0xFF && groß.unicode() != 0x7F)
        return groß.unicode();
    return Qt::Key_unknown;
}

}  // namespace

std::vector<TastenEreignis> TastenFolge(const QString& tasten)
{
    std::vector<TastenEreignis> aus;
    qsizetype i = 0;
    while (i < tasten.size()) {
        const QChar z = tasten[i];
        if (z == QLatin1Char('{')) {
            bool gefunden = false;
            for (const TastenName& n : kNamen) {
                const QString mitKlammer = QString::fromLatin1(n.name) + QLatin1Char('}');
                if (tasten.mid(i + 1, mitKlammer.size()).compare(mitKlammer, Qt::CaseInsensitive) == 0) {
                    Tippen(aus, n.taste, Qt::NoModifier, QString::fromLatin1(n.text));
                    // Skips the opening brace plus the name and closing brace, for "{END}" 1 + 4 =
                    // 5 characters; the continue below then bypasses the ++i.
                    i += 1 + mitKlammer.size();
                    gefunden = true;
                    break;
                }
            }
            if (gefunden)
                continue;
        }
        // The tap is over before the next character: "^c" gives Ctrl down, Ctrl up and then a
        // plain c.
        if (z == QLatin1Char('+') || z == QLatin1Char('^') || z == QLatin1Char('%')) {
            const int taste = z == QLatin1Char('+') ? Qt::Key_Shift
                              : z == QLatin1Char('^') ? Qt::Key_Control
                                                      : Qt::Key_Alt;
            Tippen(aus, taste, Qt::NoModifier, QString());
        } else if (z.isUpper()) {
            // The Shift events carry the modifiers in force before them, none at the press and
            // Shift at the release. "A" thus gives four events: Shift down, A down, A up, Shift
            // up.
            aus.push_back({true, Qt::Key_Shift, Qt::NoModifier, QString()});
            Tippen(aus, ZeichenTaste(z), Qt::ShiftModifier, QString(z));
            aus.push_back({false, Qt::Key_Shift, Qt::ShiftModifier, QString()});
        } else {
            Tippen(aus, ZeichenTaste(z), Qt::NoModifier, QString(z));
        }
        ++i;
    }
    return aus;
}

void TastenSenden(QWidget* ziel, const QString& tasten)
{
    if (!ziel)
        return;
    // sendEvent runs the handlers before it returns, and one of them may delete the widget;
    // QPointer then turns null, where a plain pointer would dangle for the remaining keys.
    QPointer<QWidget> w(ziel);
    for (const TastenEreignis& e : TastenFolge(tasten)) {
        if (!w)
            return;  // a handler closed the target
        QKeyEvent ereignis(e.gedrückt ? QEvent::KeyPress : QEvent::KeyRelease, e.taste, e.umschalt, e.text);
        QCoreApplication::sendEvent(w, &ereignis);
    }
}

void SendKeysAPI(const QString& tasten)
{
    // focusWidget belongs to QApplication, so a program running without one, or before it exists,
    // sends nothing.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    TastenSenden(QApplication::focusWidget(), tasten);
}
