#pragma once
// Running a peer program for a test: it must exist, the test never skips it.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

struct PeerErgebnis
{
    int code = -1;
    QByteArray aus;
    QByteArray fehler;
};

inline PeerErgebnis Peer(const QString& programm, const QStringList& argumente, int sekunden = 60)
{
    PeerErgebnis e;
    if (QStandardPaths::findExecutable(programm).isEmpty()) {
        ADD_FAILURE() << "peer missing: " << programm.toStdString();
        return e;
    }
    QProcess p;
    // The peer runs in a process group of its own, led by a shell that waits for it, and the
    // group ends with the peer, after its time as after its own end: what it started
    // (LibreOffice's soffice starts soffice.bin) never outlives the test. The leader is told
    // of the end of the test program however that ends (SIGKILL too: the kernel signals it
    // when its parent is gone) and then ends the whole group.
    const pid_t eltern = ::getpid();
    p.setChildProcessModifier([eltern] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != eltern)   // the test program ended before the signal was asked for
            ::_exit(127);
    });
    p.start(QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"), QStringLiteral("trap 'kill -KILL 0' TERM; \"$@\" & wait $!"),
                        QStringLiteral("sh"), programm} +
                argumente);
    const pid_t gruppe = p.waitForStarted(30000) ? pid_t(p.processId()) : 0;
    const bool fertig = gruppe > 0 && p.waitForFinished(sekunden * 1000);
    if (gruppe > 0)
        ::kill(-gruppe, SIGKILL);
    if (!fertig) {
        p.waitForFinished();
        ADD_FAILURE() << (gruppe > 0 ? "peer timed out: " : "peer did not start: ") << programm.toStdString();
        return e;
    }
    e.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.aus = p.readAllStandardOutput();
    e.fehler = p.readAllStandardError();
    return e;
}

// Runs LibreOffice headless with `argumente`, keeping all it keeps between runs inside
// `ordner`: its profile and the cache of the packages shared by all users, which it makes on
// its first run (below /var/spool, a write outside the test as root). Its fonts' caches go
// where every test process's go (test_main.cpp). The folders are given as file URLs with
// every byte but the unreserved and "/" percent-encoded: a blank or an umlaut as it stands
// leaves LibreOffice waiting for good, and it expands "$(...)" and "${...}" in a value, so
// that a "$" of a path (QUrl keeps it) made it create its folders elsewhere.
inline PeerErgebnis LibreOffice(const QString& ordner, const QStringList& argumente, int sekunden)
{
    const auto url = [](const QString& pfad) {
        return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(pfad, "/"));
    };
    return Peer(QStringLiteral("soffice"),
                QStringList{QStringLiteral("-env:UserInstallation=") + url(ordner + QStringLiteral("/profil")),
                            QStringLiteral("-env:UNO_SHARED_PACKAGES_CACHE=") + url(ordner + QStringLiteral("/pakete")),
                            QStringLiteral("--headless")} +
                    argumente,
                sekunden);
}
