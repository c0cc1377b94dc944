#pragma once
// The offer to empty a crowded working directory when the map window opens.
#include <QString>
#include <QStringList>
#include <functional>

struct Aufräumumgebung
{
    QString ordner;                                  // the working directory
    std::function<bool(const QString& frage)> frage; // Yes/No question, title "Katavo"
    bool andereInstanz = false;                      // another running instance uses the folder
    QStringList behalten;                            // files in use here (the open working database, ...)
};

// Counts the folder's files; above 10000 it asks whether to delete them all and on Yes
// deletes the folder's plain files (sub-folders stay). Files in use are kept: those named
// in `behalten` with their journal companions and the instances' lock files; while another
// instance works in the folder nothing is offered, since any file there may be one of its
// own. Answers the number of files deleted, or -1 when nothing was asked.
int ArbeitsverzeichnisAufräumen(const Aufräumumgebung& u);
