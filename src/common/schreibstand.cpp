/*
 * Keeps one process-wide table of watched files, keyed by device and inode, behind a single mutex.
 * Beobachten opens an entry; each append is then bracketed by VorDemSchreiben, which compares the
 * file with the stored stand and marks a mismatch, and NachDemSchreiben, which stores the new
 * status but leaves that mark. Eigen needs both an unmarked entry and an unchanged status.
 */
#include "common/schreibstand.h"

#include <mutex>
#include <vector>

namespace schreibstand {
namespace {

struct Stand
{
    dev_t gerät;
    ino_t knoten;
    off_t größe;
    struct timespec geändert, verändert;   // st_mtim, st_ctim
    bool fremd;
};

bool Gleich(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool WieHinterlassen(const Stand& s, const struct stat& st)
{
    // The change time is compared too, because a writer can set the modification time back but not
    // the change time.
    return WieAbgedruckt({s.größe, s.geändert}, st) && Gleich(st.st_ctim, s.verändert);
}

// Appends come from the window's thread and from the compilation's helpers alike.
std::mutex& Sperre()
{
    static std::mutex m;
    return m;
}

std::vector<Stand>& Stände()
{
    static std::vector<Stand> s;
    return s;
}

// Call only with Sperre held; the pointer is valid until the next push_back or erase on the table.
Stand* Finden(dev_t gerät, ino_t knoten)
{
    for (Stand& s : Stände())
        if (s.gerät == gerät && s.knoten == knoten)
            return &s;
    return nullptr;
}

}  // namespace

Abdruck AbdruckVon(const struct stat& st) { return {st.st_size, st.st_mtim}; }

bool WieAbgedruckt(const Abdruck& a, const struct stat& st)
{
    return st.st_size == a.größe && Gleich(st.st_mtim, a.geändert);
}

void Beobachten(const struct stat& st)
{
    std::lock_guard<std::mutex> l(Sperre());
    Stand neu{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, false};
    // Watching a file again replaces its entry, which also resets fremd to false.
    if (Stand* s = Finden(st.st_dev, st.st_ino))
        *s = neu;
    else
        Stände().push_back(neu);
}

void Vergessen(dev_t gerät, ino_t knoten)
{
    std::lock_guard<std::mutex> l(Sperre());
    auto& v = Stände();
    for (auto i = v.begin(); i != v.end(); ++i)
        if (i->gerät == gerät && i->knoten == knoten) {
            v.erase(i);
            return;
        }
}

void VorDemSchreiben(const struct stat& vorher)
{
    std::lock_guard<std::mutex> l(Sperre());
    if (Stand* s = Finden(vorher.st_dev, vorher.st_ino); s && !WieHinterlassen(*s, vorher))
        s->fremd = true;
}

void NachDemSchreiben(int fd)
{
    std::lock_guard<std::mutex> l(Sperre());
    struct stat st;
    // With nothing watched, the append is spared the fstat call.
    if (Stände().empty() || ::fstat(fd, &st) != 0)
        return;
    if (Stand* s = Finden(st.st_dev, st.st_ino)) {
        s->größe = st.st_size;
        s->geändert = st.st_mtim;
        s->verändert = st.st_ctim;
    }
}

bool Eigen(const struct stat& jetzt)
{
    std::lock_guard<std::mutex> l(Sperre());
    const Stand* s = Finden(jetzt.st_dev, jetzt.st_ino);
    return s && !s->fremd && WieHinterlassen(*s, jetzt);
}

}  // namespace schreibstand
