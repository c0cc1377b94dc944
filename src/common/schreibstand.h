#pragma once
// What the program's own appends left in the files it made and means to remove again. Such a
// file counts as the program's own only while nothing but the program wrote it: its device and
// inode say which file it is, its size and its change and modification times (to the
// nanosecond) what the program's last write left. Every append of the program to a watched file
// first compares the file with that stand, and a file that another writer changed meanwhile
// stays foreign from then on, whatever the program writes after it.
#include <sys/stat.h>
#include <sys/types.h>

namespace schreibstand {

// What a write left in a file: its size and its modification time to the nanosecond. A file of
// the same device and inode that differs in either was written since, by someone else.
struct Abdruck
{
    off_t größe = -1;
    struct timespec geändert {};
};
Abdruck AbdruckVon(const struct stat& st);
bool WieAbgedruckt(const Abdruck& a, const struct stat& st);

// From now on the file `st` describes is watched, as it stands now.
void Beobachten(const struct stat& st);
// The file is no longer watched.
void Vergessen(dev_t gerät, ino_t knoten);

// Around one of the program's own writes to the open file: the status it found before the write
// (a watched file that does not stand as the program left it becomes foreign), and the
// descriptor afterwards, whose status becomes the stand. Nothing for a file not watched.
void VorDemSchreiben(const struct stat& vorher);
void NachDemSchreiben(int fd);

// True when the file `jetzt` describes is watched, was never found changed by another writer,
// and stands as the program's last write left it.
bool Eigen(const struct stat& jetzt);

}  // namespace schreibstand
