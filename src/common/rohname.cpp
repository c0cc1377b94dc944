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

namespace {

// How many numbered names a proposal tries before it says that all of them are taken.
constexpr int kVorschläge = 99;

// The name `text` numbered before its extension: "Müller_2.xml"; the first is the name itself.
QByteArray Nummeriert(const QByteArray& text, int n)
{
    if (n == 1)
        return text;
    const qsizetype punkt = text.lastIndexOf('.');
    return punkt > 0 ? text.left(punkt) + '_' + QByteArray::number(n) + text.mid(punkt) : text + '_' + QByteArray::number(n);
}

// The name (bytes that are no text) read as Windows-1252, where such names mostly come from.
QByteArray AlsText(const QByteArray& name) { return QFile::encodeName(VonAnsi(name)); }

// The name the user could give the entry `name` of the folder `ordner`: AlsText, and, while a
// file, link or folder of that name stands there, numbered (Nummeriert). Shown as a name is
// shown (NamensZitat), so that it reads as what the user types. Empty when every numbered
// name is taken too.
QString NameVorschlagen(const QByteArray& ordner, const QByteArray& name)
{
    const QByteArray text = AlsText(name);
    const int d = ::open(ordner.isEmpty() ? "." : ordner.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int n = 1; n <= kVorschläge; ++n) {
        const QByteArray kandidat = Nummeriert(text, n);
        struct stat st;
        // A folder that cannot be read gives no answer: the first proposal then stands.
        if (d < 0 || ::fstatat(d, kandidat.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (d >= 0)
                ::close(d);
            return NamensZitat(kandidat);
        }
    }
    ::close(d);
    return QString();
}

// What follows "Bitte benennen Sie die Datei um" when every proposal for `name` is taken.
QString AlleVergeben(const QByteArray& name)
{
    const QByteArray text = AlsText(name);
    return QStringLiteral("; die Namen ") + NamensZitat(text) + QStringLiteral(" bis ") +
           NamensZitat(Nummeriert(text, kVorschläge)) + QStringLiteral(" sind dort schon vergeben.");
}

// What follows "Bitte benennen Sie die Datei um": ", etwa in "Müller.xml"." or, when every
// proposal is taken, that they are.
QString Vorschlag(const QByteArray& ordner, const QByteArray& name)
{
    const QString neu = NameVorschlagen(ordner, name);
    return neu.isEmpty() ? AlleVergeben(name) : QStringLiteral(", etwa in ") + neu + QLatin1Char('.');
}

}  // namespace

QString UmbenennenHinweis(const QByteArray& pfad)
{
    const QList<QByteArray> teile = pfad.split('/');
    for (qsizetype i = 0; i < teile.size(); ++i) {
        if (NameIstText(teile[i]))
            continue;
        const bool datei = i == teile.size() - 1;
        // the folder that holds the name: "/" for a part right below it, "." for a relative first part
        const QByteArray ordner = i == 0 ? QByteArray(".") : i == 1 && teile[0].isEmpty() ? QByteArray("/")
                                                                                         : teile.mid(0, i).join('/');
        return (datei ? QStringLiteral("Bitte benennen Sie die Datei um")
                      : QStringLiteral("Bitte benennen Sie ihren Ordner ") + NamensZitat(teile[i]) + QStringLiteral(" um")) +
               Vorschlag(ordner, teile[i]);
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
    // the proposal looks in the folder for a free name
    QByteArray o = QFile::encodeName(ordner);
    if (!o.endsWith('/'))
        o += '/';
    const QString neu = eine ? QString() : NameVorschlagen(o, namen.first());
    return (eine ? QStringLiteral("Dieser Ordner enthält eine Datei, deren Name kein UTF-8-Text ist: ")
                 : QStringLiteral("Dieser Ordner enthält ") + QString::number(namen.size()) +
                       QStringLiteral(" Dateien, deren Namen kein UTF-8-Text sind: ")) +
           ErsteNamen(gezeigt, genannt) +
           (eine ? QStringLiteral(". Dieser Dialog kann sie nicht zeigen; Katavo öffnet sie, wenn Sie es mit ihrem Namen "
                                  "auf der Befehlszeile starten. ")
                 : QStringLiteral(". Dieser Dialog kann sie nicht zeigen; Katavo öffnet eine solche Datei, wenn Sie es mit "
                                  "ihrem Namen auf der Befehlszeile starten. ")) +
           (eine ? UmbenennenHinweis(o + namen.first())
            : neu.isEmpty()
                ? QStringLiteral("Bitte benennen Sie die Dateien um") + AlleVergeben(namen.first())
                : QStringLiteral("Bitte benennen Sie die Dateien um, etwa ") + gezeigt.first() + QStringLiteral(" in ") +
                      neu + QLatin1Char('.'));
}

QString PfadAnzeige(const QString& pfad)
{
    const QByteArray eigener = GehaltenerPfad(pfad);
    return eigener.isEmpty() ? PfadText(pfad) : NamensText(eigener);
}

QString DateinamenAnzeige(const QString& pfad)
{
    QByteArray bytes = GehaltenerPfad(pfad);
    if (bytes.isEmpty())
        bytes = QFile::encodeName(pfad);
    return NamensText(bytes.mid(bytes.lastIndexOf('/') + 1));
}
