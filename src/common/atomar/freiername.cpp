// A new file under the first of its numbered names that no file holds, taken in one step
// that never replaces a file: a copy kept beside the user's files, a saved page.
#include "common/atomar.h"
#include "common/zitat.h"
#include "common/atomar/intern.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace atomar;

namespace {

// How many numbered names are tried before names with a unique part.
constexpr int kNummern = 1000;
constexpr int kEindeutige = 16;

QString Name(const QString& stamm, const QString& endung, int n)
{
    if (n == 1)
        return stamm + endung;
    return stamm + QLatin1Char('_') + (n <= kNummern ? QString::number(n) : Eindeutig()) + endung;
}

// Gives the finished temporary the first free name; it goes when none is taken.
QString Benennen(const QString& temp, const QString& stamm, const QString& endung, QString* fehler)
{
    const QByteArray von = QFile::encodeName(temp);
    int e = EEXIST;
    for (int n = 1; n <= kNummern + kEindeutige && e == EEXIST; ++n) {
        const QString name = Name(stamm, endung, n);
        Moment(Einsetzmoment::VorDemBenennen);
        e = NeuBenennen(von, QFile::encodeName(name));
        if (e == 0)
            return name;
    }
    ::unlink(von.constData());
    if (fehler)
        *fehler = QStringLiteral("Die Datei ") + PfadText(stamm + endung) + QStringLiteral(" kann nicht angelegt werden (") +
                  Grund(e) + QStringLiteral(")");
    return QString();
}

QString Scheitern(const QString& name, const QString& grund, QString* fehler)
{
    if (fehler)
        *fehler = QStringLiteral("Die Datei ") + PfadText(name) + QStringLiteral(" kann nicht geschrieben werden (") + grund +
                  QStringLiteral(")");
    return QString();
}

}  // namespace

QString NeueDateiSchreiben(const QString& stamm, const QString& endung, const QByteArray& inhalt, QString* fehler)
{
    const QString erster = stamm + endung;
    QString temp;
    const int fd = TempBeimZielAnlegen(erster, &temp);
    if (fd < 0)
        return Scheitern(erster, Grund(errno), fehler);
    int nummer = AllesSchreiben(fd, inhalt.constData(), std::size_t(inhalt.size()));
    if (nummer == 0 && (::fchmod(fd, NeueDateiRechte(erster)) != 0 || ::fsync(fd) != 0))
        nummer = errno;
    if (::close(fd) != 0 && nummer == 0)
        nummer = errno;
    if (nummer != 0) {
        ::unlink(QFile::encodeName(temp).constData());
        return Scheitern(erster, Grund(nummer), fehler);
    }
    return Benennen(temp, stamm, endung, fehler);
}

QString NeueKopieAnlegen(const QString& quelle, const QString& stamm, const QString& endung, QString* fehler)
{
    const QString erster = stamm + endung;
    QString temp, grund;
    if (!KopieBeimZiel(quelle, erster, &temp, &grund, int(NeueDateiRechte(erster))))
        return Scheitern(erster, grund, fehler);
    return Benennen(temp, stamm, endung, fehler);
}
