// The conversion helper `katavo_mdb`, which the program starts beside itself for every legacy
// Access file it opens (MdbNachSqlite): it converts the file on its standard input into the
// empty SQLite file named by its one argument. What it says goes to its standard output alone,
// "ok" and a line feed once the database is complete, else its error's number, a line feed and
// the error's text, and it exits with 0 or 1. The MDB library may crash here, on a damaged
// file, without taking the program down; whatever the library prints goes nowhere. It sets
// no locale: the library's numbers are written with "." whatever the user's is.
#include "database/dao.h"
#include "database/mdbumwandeln.h"

#include <QByteArray>
#include <QFile>

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const int antwort = ::dup(STDOUT_FILENO);
    const int nichts = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (antwort < 0 || nichts < 0 || ::dup2(nichts, STDOUT_FILENO) < 0 || ::dup2(nichts, STDERR_FILENO) < 0)
        return 2;
    QByteArray text = "ok\n";
    int ende = 0;
    try {
        MdbInSqliteUmwandeln("/proc/self/fd/0", QFile::decodeName(argv[1]));
    } catch (const DBFehler& f) {
        text = QByteArray::number(f.nummer) + '\n' + f.beschreibung.toUtf8();
        ende = 1;
    }
    for (qsizetype geschrieben = 0; geschrieben < text.size();) {
        const ssize_t n = ::write(antwort, text.constData() + geschrieben, size_t(text.size() - geschrieben));
        if (n <= 0)
            return 2;
        geschrieben += n;
    }
    // The database is closed and its answer given: nothing is left to tidy up, and the
    // library's leaks are no finding of a sanitizer build's exit.
    std::_Exit(ende);
}
