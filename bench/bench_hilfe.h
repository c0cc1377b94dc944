/*
 * Supplies independent inline helpers, so a benchmark can take one without setting up the others.
 * Row generation is the part with state: Zeile draws its values from the generator passed by
 * reference, so the content of a row depends on the draws made before it, and a fresh generator
 * starts the sequence over. Programs are timed in two ways: Sekunden gives the time alone and -1
 * on failure, while Kind forks by itself to learn the peak memory too and hands back the exit code
 * for the caller to check. Both wait without a time limit. The memory figures rely on Linux
 * interfaces.
 */
#pragma once
// What several benchmarks share: the process's memory figures, a fixed pseudo-random
// sequence, the main grid's 66 cells of one generated row, the time of a peer process, and
// the painted pixels of a picture.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// Takes the number after the given label in the process status. The label needs its colon: with
// "VmRSS:" the line "VmRSS: 5120 kB" gives 5120, while without it the colon would become the first
// word and the result 0. An unknown label or an unreadable file also gives 0.
inline long KiB(const char* feld)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Read in one go, because files under /proc report a size of 0 and a loop testing for the end
    // of the file could stop at once.
    for (const QByteArray& z : f.readAll().split('\n'))
        if (z.startsWith(feld))
            return z.mid(int(qstrlen(feld))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// A linear congruential generator with a fixed start value, so that repeated runs work on the same
// data.
struct Zufall
{
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    std::uint32_t Nächste()
    {
        // The unsigned product wraps modulo 2^64, which the method relies on.
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. 31 bits remain, so results lie below 2^31.
        return std::uint32_t(s >> 33);
    }
    // Takes the array by reference to learn its length N; a plain pointer would not compile.
    template <std::size_t N>
    const char* Aus(const char* const (&a)[N]) { return a[Nächste() % N]; }
};

// Pads with leading zeros but never cuts: Zahl(7, 3) gives "007" and Zahl(1234, 3) gives "1234".
// The width must not be negative.
inline std::string Zahl(std::uint32_t w, int stellen)
{
    std::string t = std::to_string(w);
    return t.size() < std::size_t(stellen) ? std::string(std::size_t(stellen) - t.size(), '0') + t : t;
}

// One row of realistic cell texts in the order of the main grid's 66 columns.
inline std::vector<std::string> Zeile(Zufall& z, std::uint32_t i)
{
    static const char* const orte[] = {"Musterdorf", "Altstadt", "Neuenkirchen", "Lindenau", "Bergheim",
                                       "Waldhausen", "Oberbach", "Kleinfeld", "Sankt Peter", "Rosenthal"};
    static const char* const namen[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer",
                                        "Wagner", "Becker", "Schulz", "Hoffmann", "Schäfer", "Koch"};
    static const char* const vornamen[] = {"Anna", "Bernd", "Claudia", "Dieter", "Elke", "Frank",
                                           "Gisela", "Heinz", "Ingrid", "Jürgen"};
    static const char* const straßen[] = {"Hauptstraße", "Lindenweg", "Am Markt", "Bahnhofstraße",
                                          "Kirchgasse", "Feldweg", "Schulstraße", "Gartenstraße"};
    static const char* const nutzung[] = {"AX_Landwirtschaft", "AX_Wohnbauflaeche", "AX_Wald",
                                          "AX_Strassenverkehr", "AX_Gehoelz", "AX_Fliessgewaesser"};
    // Values that occur in several cells are drawn once here, so that the cells of a row agree
    // with each other. An added or moved draw changes the values that follow.
    const std::string gem = z.Aus(orte);
    const std::string gemNr = Zahl(1000 + z.Nächste() % 400, 4);
    const std::string flur = Zahl(1 + z.Nächste() % 40, 3);
    const std::string zähler = Zahl(1 + z.Nächste() % 3000, 5);
    const std::string nenner = Zahl(z.Nächste() % 20, 4);
    const std::string name = std::string(z.Aus(namen)) + ", " + z.Aus(vornamen);
    const std::string straße = std::string(z.Aus(straßen)) + " " + std::to_string(1 + z.Nächste() % 120);
    const std::string ort = Zahl(10000 + z.Nächste() % 89999, 5) + " " + z.Aus(orte);
    const std::string na = z.Aus(nutzung);
    const std::string fläche = Zahl(z.Nächste() % 250000, 9);
    // A braced list is evaluated from left to right, which fixes the order of the draws between
    // the cells. Numbers appear padded and plain: "00042" over "0003" comes back as "42" and "3"
    // through stoi. The index i affects just the four-digit cell that cycles from "0001" to
    // "0004".
    return {
        "Landkreis Musterkreis", "Katasteramt Musterstadt, Dienststelle Nord", gem, "05" + gemNr + "000",
        gem, "05" + gemNr, flur, "Amtsgericht Musterstadt", "0512", gem, Zahl(z.Nächste() % 9000, 7),
        Zahl(1 + z.Nächste() % 20, 4), "Grundstück", zähler + "/" + nenner, na + " " + fläche, fläche, "1",
        "2", Zahl(1 + i % 4, 4), name, z.Nächste() % 3 ? "" : "geb. Beispiel", straße, ort,
        z.Nächste() % 4 ? "" : "Anteil 1/2", "", straße, Zahl(z.Nächste() % 99999, 5),
        "32" + std::to_string(400000 + z.Nächste() % 99999) + ".12", std::to_string(5700000 + z.Nächste() % 99999) + ".34",
        "", na, na.substr(3, 6), fläche, "", "05" + gemNr + flur + zähler + nenner + "00", "Finanzamt Musterstadt",
        "2345", na + " " + fläche, Zahl(1 + z.Nächste() % 9, 2) + ".00", "", "", std::to_string(std::stoi(zähler)),
        std::to_string(std::stoi(nenner)), std::to_string(z.Nächste() % 100), std::to_string(z.Nächste() % 100),
        "45", std::to_string(z.Nächste() % 5000), std::to_string(z.Nächste() % 9000), fläche, "L 4/5 - 45/44 - 1980",
        "3200", "Lehm", "L4V", z.Aus(vornamen), z.Nächste() % 5 ? "" : "Beispiel", "1/1", "1985/12-3",
        "2019/44-1", "Blatt " + std::to_string(z.Nächste() % 300), "05" + gemNr, "", "", "2019-05-01", "1/1",
        "", "3"};
}

// Gives the wall time in seconds including the program's start, or -1 if it cannot be started or
// ends with a nonzero code; callers have to test for that before forming a ratio.
inline double Sekunden(const QString& programm, const QStringList& argumente, const QString& ausgabe = {})
{
    QProcess p;
    p.setProgram(programm);
    p.setArguments(argumente);
    p.setStandardOutputFile(ausgabe.isEmpty() ? QProcess::nullDevice() : ausgabe);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed locale keeps the peer's sorting and number formats independent of the machine's
    // settings.
    env.insert("LC_ALL", "C");
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start();
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(programm), p.readAllStandardError().constData());
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e9;
}

// A program run in a child process (stdin from `eingabe` when given, stdout discarded), with
// its wall time, peak resident size and exit code.
struct Lauf
{
    double sekunden = 0;
    long maxRssKb = 0;
    // Stays outside the exit codes 0 to 255 and also stands for an end by signal.
    int code = -1;
};

// Runs a program in a child and measures its wall time and peak resident size.
inline Lauf Kind(const QString& programm, const QStringList& argumente, const QString& eingabe = QString())
{
    std::vector<QByteArray> a;
    a.push_back(QFile::encodeName(programm));
    for (const QString& s : argumente)
        a.push_back(s.toLocal8Bit());
    // The pointers refer to the buffers in a, which must stay unchanged until execvp; the list has
    // to end with a null pointer.
    std::vector<char*> argv;
    for (QByteArray& b : a)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    QElapsedTimer uhr;
    uhr.start();
    std::fflush(stdout);   // the child must not print the parent's buffered lines again
    const pid_t pid = fork();
    if (pid == 0) {
        if (!eingabe.isEmpty()) {
            FILE* f = std::freopen(QFile::encodeName(eingabe).constData(), "r", stdin);
            if (!f)
                _exit(126);
        }
        if (!std::freopen("/dev/null", "w", stdout))
            _exit(126);
        // Returns only on failure. The child then leaves by _exit, which skips the exit handlers
        // and buffers inherited from the parent; 127 marks a failed start, 126 a failed
        // redirection.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Lauf l;
    int status = 0;
    struct rusage ru {};
    // Reports the usage of this one child, whereas getrusage for children would give the largest
    // peak among those already waited for.
    wait4(pid, &status, 0, &ru);
    l.sekunden = uhr.nsecsElapsed() / 1e9;
    l.maxRssKb = ru.ru_maxrss;
    l.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return l;
}

// Pixels of the picture that differ from the background colour: a drawing benchmark checks
// with it that the timed run drew anything.
inline long GemaltePixel(const QImage& bild, QRgb hintergrund)
{
    // Brings the picture to four bytes a pixel, which the cast to QRgb below needs. An empty
    // picture has no rows and gives 0.
    const QImage b = bild.convertToFormat(QImage::Format_RGB32);
    long n = 0;
    for (int y = 0; y < b.height(); ++y) {
        const auto* z = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // The alpha byte is masked out on both sides, so a background given with another alpha
        // value still counts as background.
        for (int x = 0; x < b.width(); ++x)
            n += (z[x] & 0xFFFFFF) != (hintergrund & 0xFFFFFF) ? 1 : 0;
    }
    return n;
}

}  // namespace bench
