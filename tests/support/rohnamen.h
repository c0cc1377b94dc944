#pragma once
// Files under names that are no UTF-8 text, for tests of how the program takes them: made,
// listed and removed by their bytes. Qt's own file functions turn such a name into another
// one (U+FFFD for each byte that is no UTF-8), so they neither find the file nor remove it,
// and a test folder that holds one would not go with its QTemporaryDir.
#include "common/rohname.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

// "Müller" with a Latin-1 "ü", as an archive made on Windows unpacks it.
inline const QByteArray kLatin1Müller = QByteArray("M\xfcller");

// The names in the folder (bytes), sorted, without "." and "..".
inline std::vector<QByteArray> NamenImOrdner(const QByteArray& ordner)
{
    std::vector<QByteArray> namen;
    if (DIR* d = ::opendir(ordner.constData())) {
        while (const dirent* e = ::readdir(d))
            if (QByteArray(e->d_name) != "." && QByteArray(e->d_name) != "..")
                namen.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::sort(namen.begin(), namen.end());
    return namen;
}
inline std::vector<QByteArray> NamenImOrdner(const QString& ordner) { return NamenImOrdner(QFile::encodeName(ordner)); }

// Writes `inhalt` as a new file at the bytes `pfad`.
inline bool RohAnlegen(const QByteArray& pfad, const QByteArray& inhalt)
{
    const int fd = ::open(pfad.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, inhalt.constData(), size_t(inhalt.size())) == inhalt.size();
    return ::close(fd) == 0 && ok;
}

// Writes `inhalt` under the bytes `name` in the folder `ordner` and holds the file as the start
// holds a data file whose name is no text: answers the path of its descriptor, or empty with
// the reason in *grund.
inline QString RohAnlegenUndHalten(const QString& ordner, const QByteArray& name, const QByteArray& inhalt, QString* grund)
{
    const QByteArray pfad = QFile::encodeName(ordner) + '/' + name;
    if (!RohAnlegen(pfad, inhalt)) {
        *grund = QStringLiteral("nicht angelegt");
        return QString();
    }
    return DateiHalten(pfad, grund);
}

// Removes everything inside the folder `ordner` by its bytes, folders whole, never through
// a link.
inline void RohLeeren(int ordner)
{
    DIR* d = ::fdopendir(::dup(ordner));
    if (!d)
        return;
    std::vector<QByteArray> namen;
    while (const dirent* e = ::readdir(d))
        if (QByteArray(e->d_name) != "." && QByteArray(e->d_name) != "..")
            namen.emplace_back(e->d_name);
    ::closedir(d);
    for (const QByteArray& n : namen) {
        struct stat st;
        if (::fstatat(ordner, n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int unter = ::openat(ordner, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (unter >= 0) {
                RohLeeren(unter);
                ::close(unter);
            }
            ::unlinkat(ordner, n.constData(), AT_REMOVEDIR);
        } else {
            ::unlinkat(ordner, n.constData(), 0);
        }
    }
}

// Empties a test's folder by the bytes of its names when it goes: declared after the
// folder's Testordner, it goes first.
class RohnamenWeg
{
public:
    explicit RohnamenWeg(const QString& ordner) : ordner(QFile::encodeName(ordner)) {}
    ~RohnamenWeg()
    {
        const int fd = ::open(ordner.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            RohLeeren(fd);
            ::close(fd);
        }
    }
    RohnamenWeg(const RohnamenWeg&) = delete;
    RohnamenWeg& operator=(const RohnamenWeg&) = delete;

private:
    QByteArray ordner;
};

// Names no list would show as themselves, each with the text the escape shows it by: a
// terminal's controls (ESC sets its title, BEL), a line feed (two lines), a right-to-left
// override ("Foto_<U+202E>gpj" would read "Foto_jpg"), the escape's own "&" and a backslash.
struct FeindlicherName
{
    QString roh, gezeigt;
};
inline const std::vector<FeindlicherName>& FeindlicheNamen()
{
    static const std::vector<FeindlicherName> namen = {
        {QString::fromUtf16(u"T\x1b]0;t\x07" "a"), QStringLiteral("T&#x1B;]0;t&#x7;a")},
        {QStringLiteral("zwei\nZeilen"), QStringLiteral("zwei&#xA;Zeilen")},
        {QString::fromUtf16(u"Foto_\x202egpj"), QStringLiteral("Foto_&#x202E;gpj")},
        {QStringLiteral("a&b\\c"), QStringLiteral("a&amp;b\\c")},
    };
    return namen;
}
