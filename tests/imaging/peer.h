#pragma once
// Running a peer program for a test: it must exist, the test never skips it.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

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
    p.start(programm, argumente);
    if (!p.waitForFinished(sekunden * 1000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "peer timed out: " << programm.toStdString();
        return e;
    }
    e.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    e.aus = p.readAllStandardOutput();
    e.fehler = p.readAllStandardError();
    return e;
}
