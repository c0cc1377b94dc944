#include "common/rohname.h"

#include "common/codepage.h"
#include "common/text.h"
#include "common/zitat.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex& GehaltenSperre()
{
    static QMutex m;
    return m;
}

// The descriptor paths handed out and the paths they stand for.
QHash<QString, QByteArray>& Gehalten()
{
    static QHash<QString, QByteArray> h;
    return h;
}

QString Systemgrund(int nummer) { return QString::fromLocal8Bit(std::strerror(nummer)); }

}  // namespace

bool NameIstText(const QByteArray& name) { return QFile::encodeName(QFile::decodeName(name)) == name; }

QString DateiHalten(const QByteArray& pfad, QString* grund)
{
    // Not blocking: a named pipe at the name would wait for a writer.
    const int fd = ::open(pfad.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *grund = Systemgrund(errno);
        return QString();
    }
    struct stat st, weg;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *grund = QStringLiteral("keine gewöhnliche Datei");
        ::close(fd);
        return QString();
    }
    const QString name = QStringLiteral("/proc/self/fd/") + QString::number(fd);
    if (::stat(QFile::encodeName(name).constData(), &weg) != 0 || weg.st_dev != st.st_dev || weg.st_ino != st.st_ino) {
        *grund = QStringLiteral("das System nennt keinen Pfad der geöffneten Datei (/proc fehlt)");
        ::close(fd);
        return QString();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QMutexLocker sperre(&GehaltenSperre());
    Gehalten().insert(name, pfad);
    return name;
}

QByteArray GehaltenerPfad(const QString& pfad)
{
    QMutexLocker sperre(&GehaltenSperre());
    return Gehalten().value(pfad);
}

QString EingabeKeinText(const QByteArray& pfad)
{
    const bool name = !NameIstText(pfad.mid(pfad.lastIndexOf('/') + 1));
    return (name ? QStringLiteral("Der Name der Eingabedatei ") : QStringLiteral("Der Pfad der Eingabedatei ")) +
           NamensZitat(pfad) + QStringLiteral(" ist kein UTF-8-Text");
}

QString UmbenennenHinweis(const QByteArray& pfad)
{
    const QList<QByteArray> teile = pfad.split('/');
    for (qsizetype i = 0; i < teile.size(); ++i) {
        if (NameIstText(teile[i]))
            continue;
        const bool datei = i == teile.size() - 1;
        return (datei ? QStringLiteral("Bitte benennen Sie die Datei um, etwa in ")
                      : QStringLiteral("Bitte benennen Sie ihren Ordner ") + NamensZitat(teile[i]) +
                            QStringLiteral(" um, etwa in ")) +
               Zitat(VonAnsi(teile[i]), kNamensLänge) + QLatin1Char('.');
    }
    return QString();
}

QString KeinTextFehler(const QByteArray& pfad, const QString& grund)
{
    return QStringLiteral("Fehler: [") + EingabeKeinText(pfad) + QStringLiteral("; ") + grund + QStringLiteral(".] ") +
           UmbenennenHinweis(pfad);
}

QString NachEingabeBenanntFehler(const QString& eingabe, const QString& was)
{
    const QByteArray eigener = GehaltenerPfad(eingabe);
    return eigener.isEmpty() ? QString()
                             : KeinTextFehler(eigener, was + QStringLiteral(", die nach ihr benannt wird, kann neben "
                                                                            "ihr nicht angelegt werden"));
}

OrdnerDateien DateienImOrdner(const QString& ordner, const QByteArray& endung)
{
    OrdnerDateien dateien;
    const int d = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* inhalt = d < 0 ? nullptr : ::fdopendir(d);
    if (!inhalt) {
        if (d >= 0)
            ::close(d);
        return dateien;
    }
    const QByteArray punktEndung = '.' + endung.toLower();
    while (const dirent* e = ::readdir(inhalt)) {
        const QByteArray name(e->d_name);
        struct stat st;
        if (name.startsWith('.') || (!endung.isEmpty() && !name.toLower().endsWith(punktEndung)) ||
            ::fstatat(d, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        (NameIstText(name) ? dateien.text : dateien.ohneText) << name;
    }
    ::closedir(inhalt);
    std::sort(dateien.text.begin(), dateien.text.end());
    std::sort(dateien.ohneText.begin(), dateien.ohneText.end());
    return dateien;
}

QString OrdnerHinweisOhneText(const QString& ordner)
{
    const QList<QByteArray> namen = DateienImOrdner(ordner).ohneText;
    if (namen.isEmpty())
        return QString();
    QStringList gezeigt;
    for (const QByteArray& n : namen)
        gezeigt << NamensZitat(n);
    constexpr qsizetype genannt = 3;
    const bool eine = namen.size() == 1;
    return (eine ? QStringLiteral("Dieser Ordner enthält eine Datei, deren Name kein UTF-8-Text ist: ")
                 : QStringLiteral("Dieser Ordner enthält ") + QString::number(namen.size()) +
                       QStringLiteral(" Dateien, deren Namen kein UTF-8-Text sind: ")) +
           ErsteNamen(gezeigt, genannt) +
           (eine ? QStringLiteral(". Dieser Dialog kann sie nicht zeigen; Katavo öffnet sie, wenn Sie es mit ihrem Namen "
                                  "auf der Befehlszeile starten. ")
                 : QStringLiteral(". Dieser Dialog kann sie nicht zeigen; Katavo öffnet eine solche Datei, wenn Sie es mit "
                                  "ihrem Namen auf der Befehlszeile starten. ")) +
           (eine ? UmbenennenHinweis(namen.first())
                 : QStringLiteral("Bitte benennen Sie die Dateien um, etwa ") + gezeigt.first() +
                       QStringLiteral(" in ") + Zitat(VonAnsi(namen.first()), kNamensLänge) + QLatin1Char('.'));
}

QString PfadAnzeige(const QString& pfad)
{
    const QByteArray eigener = GehaltenerPfad(pfad);
    return eigener.isEmpty() ? PfadText(pfad) : NamensText(eigener);
}
