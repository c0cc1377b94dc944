#pragma once
// Background colours of a window's own menus: its menu bar, one drop-down menu of the bar
// (with or without its submenus). Only the program's menus change; the window manager's
// window menu and everything system-wide stay as they are.
#include <QColor>
#include <cstdint>

class QWidget;

// A colour value of the program: red + 256 * green + 65536 * blue, or a system colour
// 0x80000000 + index (window, menu, button face, highlight ... of the current palette).
// A value that names no colour gives black.
QColor FarbeÜbersetzen(std::uint32_t farbe);

// Kind 1: the menu bar of `fenster`; kind 2: the drop-down menu at `position` (1-based;
// 0 means the bar itself, like kind 1) and, with `untermenüs`, all menus below it; kind 3:
// the window menu, which belongs to the window manager and is left alone. Other kinds
// colour nothing. False for a position that names no drop-down menu of the bar, or for no
// window; true otherwise, also for a window without a menu bar.
bool SetMenuColor(int art, QWidget* fenster, std::uint32_t farbe, int position = 0, bool untermenüs = false);
