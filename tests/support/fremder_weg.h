#pragma once
// A test that starts its child as another user (root ignores folder rights, so such a test
// drops to "nobody" to meet them) needs that user's way to the child's folder: every folder
// above it must let the user pass. Root's private TMPDIR (mode 0700) does not, and the child
// would fail with a follow-on error ("Pfad nicht gefunden"); the test ends with the reason
// instead. The way is tried for real, in a child under that user, so that an ACL or a group
// counts as the kernel counts it.
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstring>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// The empty text when the user `uid` (group `gid`, no further groups) may pass every folder
// from "/" to `ordner`, that one included; else which folder stops it, and why.
inline QString FremderWegVersperrt(const QString& ordner, uid_t uid, gid_t gid)
{
    // "/", "/a", "/a/b", ...: made before the fork, the child only calls the system.
    const QString ziel = QFileInfo(ordner).absoluteFilePath();
    std::vector<std::string> stufen{"/"};
    for (qsizetype i = 1; i <= ziel.size(); ++i)
        if (i == ziel.size() || ziel.at(i) == QLatin1Char('/'))
            stufen.push_back(QFile::encodeName(ziel.left(i)).toStdString());
    const pid_t kind = ::fork();
    if (kind < 0)
        return QStringLiteral("no child to try the way (fork failed)");
    if (kind == 0) {
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(255);
        for (size_t i = 0; i < stufen.size() && i < 250; ++i)
            if (::access(stufen[i].c_str(), X_OK) != 0)
                ::_exit(int(i) + 1);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(kind, &status, 0) < 0) {
    }
    if (!WIFEXITED(status))
        return QStringLiteral("the child that tries the way did not end by itself");
    const int code = WEXITSTATUS(status);
    if (code == 0)
        return {};
    if (code == 255)
        return QStringLiteral("could not become the user %1").arg(uid);
    const std::string& stufe = stufen[size_t(code - 1)];
    struct stat st{};
    const bool da = ::stat(stufe.c_str(), &st) == 0;
    return QStringLiteral("the user %1 cannot pass the folder %2 (%3) on the way to the child's folder; "
                          "a TMPDIR that others may pass lets the test run")
        .arg(uid)
        .arg(QFile::decodeName(stufe.c_str()))
        .arg(da ? QStringLiteral("mode %1, owner %2").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')).arg(st.st_uid)
                : QStringLiteral("not there"));
}

// Gives `pfad` to another user, "nobody" (65534), as a test does that meets the program with
// another user's file or folder. The empty text when done; else why not, for the test to run
// the case as it runs for a user who is not root, or to end it with the reason: such a user
// may not give files away (EPERM), and root in a user namespace (a container) finds that
// user unmapped (EINVAL).
inline QString AnderemGeben(const QString& pfad)
{
    if (::chown(QFile::encodeName(pfad).constData(), 65534, 65534) == 0)
        return {};
    const int fehler = errno;
    return QStringLiteral("this process cannot give a file to another user (chown to the uid 65534: %1)")
        .arg(QString::fromLocal8Bit(std::strerror(fehler)));
}
