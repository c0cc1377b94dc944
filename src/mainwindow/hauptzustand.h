#pragma once
#include "common/global.h"
// Shared state of the main window that other windows read: the exit question switch, the
// import defaults, the stamp counter, the request-log flags, the column view for NAS
// transfers and the map start hand-over. Everything runs on one thread.
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

// The exit routine asks before ending while this is set (start-up sets it).
inline bool BeendenNachfrage = true;
inline bool XMLDatenLädt = false;

// Defaults of the import and export dialogs.
inline int ALBKomplett = 0;
inline bool GridSpaltenFlag = false;
inline bool XMLAnfügenFragen = false;
inline bool GGAlsStempel = true;
inline int GGAusgabeArt = 0;
inline int GGEbene = 0;
inline int GGArt = 1;

// Map request logging of the map window (1) and of the tile window (2): 1 on, 0 off.
inline int ProtokollMapAnfrage = 0;
inline int ProtokollMapAnfrage2 = 0;
// The column view the NAS window applies after a transfer into the main grid.
inline QString KatavoSpaltenanzeige = QStringLiteral("Kataster ALKIS");
// Lines of the column views file and the number of its line breaks.
inline QStringList SpaltenansichtTeile;
inline int SpaltenansichtAnzahl = 0;


// The current data file and the file kind of the open dialog (1 WLDGE, 2 grid file,
// 3 ALB XML, 4 NAS XML, 5 NAS database, 6 parcel list).
inline int DateiDialogFilterIndex = 3;

// The program's version (major, minor, revision).
inline constexpr int KatavoVersionHaupt = 1;
inline constexpr int KatavoVersionNeben = 0;
inline constexpr int KatavoVersionRevision = 1;

// Results of the load options dialog (read by the ALB readers after it has closed) and its
// inputs ("32", "35" or "XML"; true for a WLDGE file of delivery format "32").
inline QString ImportFormat;
inline bool ImportXMLFormat = false;
inline bool DarstellungAbbruch = false;
inline int ALBNameVornameUmdrehenWert = 0;
inline int ALBNutzungTatsächlich = 0;
inline bool EigentümerJeFlurstückWert = false;
inline bool FlurstückssucheVereinfacht = false;

// How modal dialogs run: unset, QDialog::exec(). Tests and unattended runs install a
// runner that never blocks.
inline std::function<int(QDialog&)> ModalerDialogAusführer;
int ModalAusführen(QDialog& dialog);
