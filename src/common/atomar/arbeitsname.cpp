// The names of a process's work files: they carry its Kennung, so that two instances never
// share one and a later start tells by the name and the lock whether its process has ended.
#include "common/atomar.h"
#include "common/zitat.h"
#include "common/atomar/intern.h"

#include "common/datei.h"
#include "common/global.h"
#include "common/prozesssperre.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using atomar::Grund;

QString ProzessArbeitsname(const QString& ordner, const QString& anfang, const QString& endung, Namensart art,
                           QString* fehler)
{
    QString o = ordner;
    if (!o.isEmpty() && !o.endsWith(QLatin1Char('/')))
        o += QLatin1Char('/');
    const QString basis = o + anfang + QLatin1Char('_') + QString::number(ProzessKennung());
    if (art == Namensart::Fest)
        return basis + endung;
    int nummer = 0;
    for (int n = 0; n <= 10000; ++n) {
        const QString pfad = basis + (n ? QLatin1Char('_') + QString::number(n) : QString()) + endung;
        if (art == Namensart::Frei) {
            // Anything at the name counts as taken, a link that leads nowhere too.
            struct stat st;
            if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0)
                return pfad;
            continue;
        }
        const int fd = NurBenutzerDateiAnlegen(pfad);
        if (fd >= 0) {
            ::close(fd);
            return pfad;
        }
        nummer = errno;
        if (nummer != EEXIST)
            break;
    }
    if (fehler)
        *fehler = QStringLiteral("Die Arbeitsdatei ") + PfadText(basis + endung) + QStringLiteral(" kann nicht angelegt werden (") +
                  Grund(nummer ? nummer : EEXIST) + QLatin1Char(')');
    return QString();
}

QString ArbeitsDateiAnlegen(const QString& endung, QString* fehler)
{
    // Without a usable working folder the system's temporary folder serves: its names are
    // unique and created exclusively, so a shared /tmp is safe for them too.
    QString ordner = tempArbeitsverzeichnis;
    if (ordner.isEmpty() || !QFileInfo(ordner).isDir())
        ordner = QDir::tempPath();
    if (!ordner.endsWith(QLatin1Char('/')))
        ordner += QLatin1Char('/');
    for (int versuch = 0; versuch < 16; ++versuch) {
        // The name carries the process: the start of a later run removes what a process
        // that ended (a killed one too) left here, and never a running one's file.
        const QString pfad =
            ProzessArbeitsname(ordner, QStringLiteral("#katavo"), QLatin1Char('_') + atomar::Eindeutig() + endung);
        const int fd = NurBenutzerDateiAnlegen(pfad);
        if (fd >= 0) {
            ::close(fd);
            return pfad;
        }
        if (errno != EEXIST)
            break;
    }
    if (fehler)
        *fehler = QStringLiteral("Die Arbeitsdatei in ") + PfadText(ordner) + QStringLiteral(" kann nicht angelegt werden (") +
                  Grund(errno) + QStringLiteral(")");
    return QString();
}
