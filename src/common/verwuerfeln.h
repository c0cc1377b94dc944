#pragma once
// The text scrambler for stored user names, passwords and access keys. It only keeps the
// values from being readable at a glance; it is no encryption. Applying it twice with the
// same key gives the text back. Its key texts are settings whose defaults are the values
// every installation has always used, so that files written earlier stay readable.
#include <QByteArray>
#include <QString>

// Character i of the result has the Windows-1252 code (code of text character i) XOR (code
// of key character ((i - 1) mod key length) + 1). The result has the length of the text
// and may hold any of the 256 codes, NUL, CR and LF included. Throws std::invalid_argument
// for an empty key; an empty text gives the empty text.
QString TextVerwürfeln(const QString& text, const QString& schlüssel);
// The same on bytes, for scrambled texts stored byte for byte.
QByteArray BytesVerwürfeln(const QByteArray& bytes, const QByteArray& schlüssel);

// The key text of the WFS credentials (setting "VerwürfelnSchlüsselWFS", 10 characters).
QString WfsSchlüssel();
// The key text of the web map services' access data (setting "VerwürfelnSchlüsselDienste":
// two parts joined by "|").
QString DienstSchlüssel();
