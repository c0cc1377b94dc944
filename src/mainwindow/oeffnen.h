#pragma once
// The registration point of the open command's readers. The main window's open command
// (the file dialog, the menu entry, a file on the command line, a dropped file) finds out
// the kind of the file by the open dialog's filter index and hands the file to the reader
// registered for that index:
//   1 WLDGE-Format (*.wldge)    3 Web-XML-Datei (*.xml, one or several files)
//   2 Katavo (*.fil)            4 NAS (*.xml)   5 NAS (*.sqlite, *.mdb)   6 FKZ (*.fkz)
// The grid file and the NAS entries are handled by the main window itself. The readers
// (the ALB import, the place search's parcel lists) lie above the main window and register
// themselves here at start-up.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <utility>

// A reader answers true when the file was read (a cancelled options dialog is false too).
using ÖffnenLeser = std::function<bool(const QString& datei)>;

// The readers by filter index.
inline std::map<int, ÖffnenLeser>& ÖffnenLeserListe()
{
    static std::map<int, ÖffnenLeser> leser;
    return leser;
}

// A reader of the open command, by the open dialog's 1-based filter index; the filter stays disabled
// with the main window's "not available yet" tooltip until one is registered.
inline void ÖffnenLeserRegistrieren(int filterIndex, std::function<bool(const QString& datei)> laden)
{
    ÖffnenLeserListe()[filterIndex] = std::move(laden);
}

// The reader of a filter index, or nullptr.
inline const ÖffnenLeser* ÖffnenLeserFür(int filterIndex)
{
    const auto& l = ÖffnenLeserListe();
    const auto it = l.find(filterIndex);
    return it != l.end() && it->second ? &it->second : nullptr;
}

// The files chosen in the dialog, in the order it returned them (several only for the
// Web-XML entry; a file from the command line is added last). A Web-XML reader reads
// them all; the `datei` it is called with is the first.
inline QStringList& ÖffnenDateiliste()
{
    static QStringList dateien;
    return dateien;
}
