#pragma once
// What the NAS window removes beside the user's files: a file it made there itself, only while
// nothing but the program wrote it (the descriptor the window keeps holds the file, so that
// its inode cannot be given to a new file at the name, and the program's appends note the size
// and times they leave), and the protocol that an earlier failed run left beside an output that
// now stands. Anything else at such a name stays: the user's own file, another run's output, a
// file another writer added lines to, a link a co-user planted.
#include <QString>

#include <sys/types.h>
#include <vector>

class EigeneDateien
{
public:
    EigeneDateien() = default;
    ~EigeneDateien();   // the kept descriptors are closed, nothing is removed
    EigeneDateien(const EigeneDateien&) = delete;
    EigeneDateien& operator=(const EigeneDateien&) = delete;

    // Makes `pfad` new and empty (exclusively, never through a link, with the mode of any new
    // file of the user), keeps a descriptor of it and notes it as this window's. False, and
    // nothing noted, when anything stands at the name already or the folder refuses it.
    bool Anlegen(const QString& pfad);
    // Removes `pfad` when it was noted here and its name still holds that file, opened without
    // following a link, as the program's last write left it; it is forgotten either way.
    // Answers whether it was removed.
    bool Entfernen(const QString& pfad);

private:
    struct Datei
    {
        QString pfad;
        int fd;
        dev_t gerät;
        ino_t knoten;
    };
    static void Loslassen(const Datei& d);
    std::vector<Datei> dateien;
};

// The protocol "<ausgabe>.err" of an earlier failed run of the output `ausgabe`, which a run
// that has placed that output outdates: removed when it is a regular file of the user's own
// with one name (opened without following a link and judged by that descriptor) and the name
// still holds that file. Answers whether it was removed.
bool FehlerprotokollEntfernen(const QString& ausgabe);
