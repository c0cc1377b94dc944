#pragma once
// The writing points of the program's message channels: the error output, the protocols and
// the Qt messages. Each passes its text through the last guard (AusgabeText), so that a
// name or a value that reached a message without its escape still shows its control and
// bidi characters as references instead of carrying them out.
#include <QByteArray>
#include <QString>
#include <QStringList>

// One line on the error output (the terminal of an unattended run).
void FehlerausgabeZeile(const QString& text);

// Qt's own messages (qWarning and the like, Qt's warnings too) go through the guard to the
// error output, in Qt's format.
void QtMeldungenSchützen();

// The protocol files (".prn", the error lists): as DateiSchreiben, DateiAnhängen,
// ListeAnDateiAnhängen and DateiTextVoranstellen of common/textdatei.h, each text guarded, and
// a character outside Windows-1252 written as its reference (NachAnsiMitReferenzen), so that
// two names a protocol tells apart leave two texts ("Dvořák.xml" is no "Dvo?ák.xml").
void ProtokollSchreiben(const QString& pfad, const QString& text, int unterdrücken = 0);
void ProtokollAnhängen(const QString& pfad, const QString& text, int unterdrücken = 0);
void ProtokollListeAnhängen(const QString& pfad, const QStringList& zeilen, int unterdrücken = 0);
void ProtokollVoranstellen(const QString& pfad, const QString& text, int unterdrücken = 0,
                           QString* verworfen = nullptr);
// The lines as ListeAlsAnsi writes them, each guarded, outside the page by references.
QByteArray ProtokollAlsAnsi(const QStringList& zeilen);
