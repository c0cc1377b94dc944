#include "common/ausgabekanal.h"

#include "common/textdatei.h"
#include "common/zitat.h"

#include <QtGlobal>
#include <cstdio>

void FehlerausgabeZeile(const QString& text)
{
    const QByteArray zeile = AusgabeText(text).toLocal8Bit() + '\n';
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

QStringList AusgabeZeilen(const QStringList& zeilen)
{
    QStringList aus;
    aus.reserve(zeilen.size());
    for (const QString& z : zeilen)
        aus << AusgabeText(z);
    return aus;
}

void ProtokollSchreiben(const QString& pfad, const QString& text, int unterdrücken)
{
    DateiSchreiben(pfad, AusgabeText(text), unterdrücken);
}

void ProtokollAnhängen(const QString& pfad, const QString& text, int unterdrücken)
{
    DateiAnhängen(pfad, AusgabeText(text), unterdrücken);
}

void ProtokollListeAnhängen(const QString& pfad, const QStringList& zeilen, int unterdrücken)
{
    ListeAnDateiAnhängen(pfad, AusgabeZeilen(zeilen), unterdrücken);
}

void ProtokollVoranstellen(const QString& pfad, const QString& text, int unterdrücken, QString* verworfen)
{
    DateiTextVoranstellen(pfad, AusgabeText(text), unterdrücken, verworfen);
}

QByteArray ProtokollAlsAnsi(const QStringList& zeilen) { return ListeAlsAnsi(AusgabeZeilen(zeilen)); }
