#pragma once
// What the grid tools need of the window they work in: the grid, the status bar, the wait
// frame, the lock of the search, column and clipboard panels, the stamp counter, the grid
// form of the owners and a few services. The main window fills it; tests fill what they
// look at, and every service left empty does nothing.
#include <QString>
#include <functional>

class DataGrid;

struct GridUmgebung
{
    DataGrid* grid = nullptr;
    std::function<void(int panel, const QString& text)> status;
    // Shows (with its label text; an empty text keeps the label) or hides the wait frame.
    std::function<void(bool zeigen, const QString& text)> warten;
    std::function<void(bool aktiv)> panels;   // the search, column and clipboard panels
    int* markierteZeile = nullptr;           // the stamp counter of the marker clicks
    bool eigentümerJeFlurstück = false;      // all owners of a parcel in one row
    bool ohneNutzungsart = true;             // the clipboard check box "ohne Nutzungsart"
    std::function<void(const QString& text)> zwischenablage;   // puts the text on the clipboard
    std::function<void(const QString& pfad)> öffnen;           // hands a file to its program
    QString programmOrdner;                  // the folder of the program ("/"-separated)

    void Status(int panel, const QString& text) const
    {
        if (status)
            status(panel, text);
    }
    void Warten(bool zeigen, const QString& text = QString()) const
    {
        if (warten)
            warten(zeigen, text);
    }
    void Panels(bool aktiv) const
    {
        if (panels)
            panels(aktiv);
    }
};

// The text of the wait frame at rest.
inline const QString BitteWartenText = QStringLiteral("Bitte haben Sie einen Augenblick Geduld...");
