/*
 * Passes text through AusgabeText first and only then turns it into bytes for stderr or hands it
 * to the file writers; Qt's messages join the stderr path once QtMeldungenSchützen has installed
 * the handler.
 */
#include "common/ausgabekanal.h"

#include "common/codepage.h"
#include "common/textdatei.h"
#include "common/zitat.h"

#include <QtGlobal>
#include <cstdio>

void FehlerausgabeZeile(const QString& text)
{
    const QByteArray zeile = AusgabeText(text).toLocal8Bit() + '\n';
    // Written by length, so a percent sign is plain text and a zero byte does not cut the line.
    std::fwrite(zeile.constData(), 1, size_t(zeile.size()), stderr);
    std::fflush(stderr);
}

namespace {

void QtMeldung(QtMsgType art, const QMessageLogContext& ort, const QString& text)
{
    FehlerausgabeZeile(qFormatLogMessage(art, ort, text));
}

}  // namespace

void QtMeldungenSchützen() { qInstallMessageHandler(QtMeldung); }

void ProtokollSchreiben(const QString& pfad, const QString& text, int unterdrücken)
{
    if (unterdrücken != 1)
        LogDateiSchreiben(pfad, AusgabeText(text));
}

void ProtokollAnhängen(const QString& pfad, const QString& text, int unterdrücken)
{
    // As a one-element list the text gets its closing CR LF too.
    BytesAnDateiAnhängen(pfad, ProtokollAlsAnsi({text}), unterdrücken);
}

void ProtokollListeAnhängen(const QString& pfad, const QStringList& zeilen, int unterdrücken)
{
    BytesAnDateiAnhängen(pfad, ProtokollAlsAnsi(zeilen), unterdrücken);
}

void ProtokollVoranstellen(const QString& pfad, const QString& text, int unterdrücken, QString* verworfen)
{
    if (unterdrücken != 1)
        BytesVoranstellen(pfad, NachAnsiMitReferenzen(AusgabeText(text)), verworfen);
}

QByteArray ProtokollAlsAnsi(const QStringList& zeilen)
{
    // Only an estimate: "Dvořák.xml" counts 10 + 2, its reference for ř needs more, and the array
    // then grows.
    qsizetype länge = 0;
    for (const QString& z : zeilen)
        länge += z.size() + 2;
    QByteArray bytes;
    bytes.reserve(länge);
    for (const QString& z : zeilen) {
        NachAnsiMitReferenzenAnhängen(AusgabeText(z), bytes);
        // Added after the guard, which therefore never sees these line ends.
        bytes += "\r\n";
    }
    return bytes;
}
