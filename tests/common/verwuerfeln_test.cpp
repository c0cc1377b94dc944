/*
 * These tests pin down a scrambling that XORs each character with the key's character at the same
 * position, starting the key again when it runs out, so the same call scrambles and restores. They
 * cover the round trip, fixed results and where the two keys come from. The key test redirects the
 * global program folder, which the settings are read from.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include "common/codepage.h"
#include "common/einstellungen.h"
#include "common/global.h"
#include "common/verwuerfeln.h"
#include "support/testordner.h"

namespace {
QString Ansi(const QByteArray& bytes) { return VonAnsi(bytes); }
}

TEST(Verwuerfeln, TwiceGivesTheTextBack)
{
    QByteArray alle;
    for (int i = 0; i < 256; ++i)
        alle.append(char(i));
    const QString text = Ansi(alle);
    // The keys cover one character, a length that does not divide 256, one longer than the text,
    // and one holding NUL, which needs its explicit length.
    for (const QString& schlüssel : {QString("K"), QString("Kt7vWfS4q2"), Ansi(alle + alle), Ansi(QByteArray("\x00\xFF", 2))}) {
        QString verwürfelt = TextVerwürfeln(text, schlüssel);
        EXPECT_EQ(verwürfelt.size(), text.size());
        EXPECT_EQ(TextVerwürfeln(verwürfelt, schlüssel), text);
    }
    EXPECT_EQ(TextVerwürfeln("", "K"), "");
    EXPECT_THROW(TextVerwürfeln("a", ""), std::invalid_argument);
    EXPECT_THROW(BytesVerwürfeln("a", ""), std::invalid_argument);
}

TEST(Verwuerfeln, CharacterByCharacterWithTheRepeatedKey)
{
    // equal characters give NUL
    EXPECT_EQ(TextVerwürfeln("abc", "abc"), QString(3, QChar(0)));
    // the key's first character repeated, with a two-character key
    QString r = TextVerwürfeln("aaaaa", "ab");
    // 'a' XOR 'b' is 0x61 ^ 0x62 = 3, and 'a' XOR 'a' is 0.
    EXPECT_EQ(r, QString() + QChar(0) + QChar(3) + QChar(0) + QChar(3) + QChar(0));
    // fixed values: files written by earlier versions must stay readable
    EXPECT_EQ(NachAnsi(TextVerwürfeln(QString::fromUtf8("Passwort-Müller"), "Kt7vWfS4q2")),
              QByteArray("\x1b\x15" "D\x05 \t!@\\\x7f\xb7\x18[\x13%"));
    // The third byte is 't' XOR 't' = 0, so the length 13 is given; without it the expected array
    // would end there.
    EXPECT_EQ(BytesVerwürfeln("nutzer|geheim", "KatavoWMS|Zugang7x"),
              QByteArray("%\x14\x00\x1b\x13\x1d+*6\x14?\x1c\n", 13));
}

TEST(Verwuerfeln, KeysComeFromTheSettingsWithTheBuiltInDefault)
{
    QString alt = ProgrammOrdner;
    Testordner dir;
    ProgrammOrdner = dir.path();
    EinstellungenCacheLeeren();
    EXPECT_EQ(WfsSchlüssel(), "Kt7vWfS4q2");
    EXPECT_EQ(DienstSchlüssel(), "KatavoWMS|Zugang7x");

    QDir(dir.path()).mkdir("config");
    QFile f(dir.path() + "/config/Katavo.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(NachAnsi(QString::fromUtf8("VerwürfelnSchlüsselWFS = eigener\r\nVerwürfelnSchlüsselDienste =\r\n")));
    f.close();
    // The cache is not emptied after the write, so the new file must be noticed without that.
    EXPECT_EQ(WfsSchlüssel(), "eigener");
    EXPECT_EQ(DienstSchlüssel(), "KatavoWMS|Zugang7x");   // empty value: the default
    ProgrammOrdner = alt;
    EinstellungenCacheLeeren();
}
