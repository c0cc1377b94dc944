// A text from outside as a message quotes it: one line at most, nothing a terminal acts on.
#include "common/zitat.h"

#include <gtest/gtest.h>

namespace {

QString U(const char16_t* t) { return QString::fromUtf16(t); }

TEST(Zitat, ControlAndFormatCharactersAreWrittenAsReferences)
{
    const struct { const char16_t* text; const char16_t* zitat; } fälle[] = {
        {u"412000.900x", u"\"412000.900x\""},
        {u"", u"\"\""},
        {u"41\x1b[31mX", u"\"41&#x1B;[31mX\""},                 // ESC: the delivery's escape sequence
        {u"1\t2\r\n3", u"\"1&#x9;2&#xD;&#xA;3\""},              // the quote stays on one line
        {u"a\x7f" u"b\x9b" u"c", u"\"a&#x7F;b&#x9B;c\""},        // DEL and the one-byte CSI
        {u"x\x202ey\x2028z\xfeff", u"\"x&#x202E;y&#x2028;z&#xFEFF;\""},   // direction, line separator, BOM
        {u"\xd800" u"a", u"\"&#xD800;a\""},                      // half a character
        {u"Gr\xfc\xdf" u"e \xd83d\xde00", u"\"Gr\xfc\xdf" u"e \xd83d\xde00\""},   // letters and a whole pair stay
    };
    for (const auto& f : fälle)
        EXPECT_EQ(Zitat(U(f.text)), U(f.zitat)) << U(f.text).toStdString();
}

// A long value is cut to the bound, before a reference rather than inside it, and the quote
// says so with the value's length in characters.
TEST(Zitat, ALongValueIsCutAndSaysItsLength)
{
    const QString lang = QString(79, QLatin1Char('7')) + QChar(0x1b) + QString(10 * 1024 * 1024, QLatin1Char('X'));
    EXPECT_EQ(Zitat(lang), QLatin1Char('"') + QString(79, QLatin1Char('7')) + QStringLiteral("\"... (10485840 Zeichen, gekürzt)"));
    EXPECT_EQ(ProtokollText(lang), QString(79, QLatin1Char('7')));
    // exactly the bound fits whole; one character more does not
    EXPECT_EQ(Zitat(QString(80, QLatin1Char('1'))), QLatin1Char('"') + QString(80, QLatin1Char('1')) + QLatin1Char('"'));
    EXPECT_EQ(Zitat(QString(81, QLatin1Char('1'))),
              QLatin1Char('"') + QString(80, QLatin1Char('1')) + QStringLiteral("\"... (81 Zeichen, gekürzt)"));
    // a pair of surrogates is one character and is never split
    const QString paare = QString(40, QChar(0xd83d)).replace(QString(QChar(0xd83d)), U(u"\xd83d\xde00")) + QStringLiteral("1");
    EXPECT_EQ(Zitat(paare, 5), QLatin1Char('"') + U(u"\xd83d\xde00\xd83d\xde00") + QStringLiteral("\"... (41 Zeichen, gekürzt)"));
}

// A name as the system gives it: a byte that is no part of a UTF-8 character is written as
// "\xFC", every character of text as in Zitat, controls as references.
TEST(Zitat, EinNameZeigtSeineBytesDieKeinTextSind)
{
    const struct { QByteArray name; const char16_t* zitat; } fälle[] = {
        {"M\xfcller.xml", u"\"M\\xFCller.xml\""},                     // a Latin-1 ü
        {"M\xc3\xbcller.xml", u"\"M\xfcller.xml\""},                 // the same in UTF-8
        {"a\x1b[31m\x07.xml", u"\"a&#x1B;[31m&#x7;.xml\""},          // controls as in Zitat
        {"\xc0\xaf", u"\"\\xC0\\xAF\""},                           // an overlong "/"
        {"\xed\xa0\x80", u"\"\\xED\\xA0\\x80\""},                 // half of a surrogate pair
        {"x\xe2\x82", u"\"x\\xE2\\x82\""},                          // a character cut off at the end
        {"\x80\xbf", u"\"\\x80\\xBF\""},                            // continuation bytes alone
        {"\xf4\x90\x80\x80", u"\"\\xF4\\x90\\x80\\x80\""},        // beyond U+10FFFF
        {"\xf0\x9f\x98\x80\xef\xbf\xbd", u"\"\xd83d\xde00\xfffd\""},  // four bytes, and a U+FFFD of the name's own
        {"a\xef\xbb\xbf", u"\"a&#xFEFF;\""},                          // U+FEFF is a character of the name
    };
    for (const auto& f : fälle)
        EXPECT_EQ(NamensZitat(f.name), U(f.zitat)) << f.name.toHex().toStdString();
    // The bound counts a byte's form as one character; the cut says so.
    EXPECT_EQ(NamensZitat(QByteArray(3, '\xfc'), 9), QStringLiteral("\"\\xFC\\xFC\"... (3 Zeichen, gekürzt)"));
    EXPECT_EQ(NamensText("/a/M\xfcller"), QStringLiteral("/a/M\\xFCller"));
}

// The escape's introducers are escaped themselves, so that two texts, or two names, that
// differ are shown differently: a text spelling a reference against the character, a name
// spelling a byte's form against the byte, a "…" of the name against the cut.
TEST(Zitat, DieEinleitungDerUmschreibungWirdSelbstUmschrieben)
{
    const struct { const char16_t* text; const char16_t* zitat; } texte[] = {
        {u"\x1b", u"\"&#x1B;\""},
        {u"&#x1B;", u"\"&amp;#x1B;\""},
        {u"&amp;", u"\"&amp;amp;\""},
        {u"A & B", u"\"A &amp; B\""},
        {u"\\xFC", u"\"\\xFC\""},   // a text has no byte form: its backslash stands for itself
    };
    for (const auto& f : texte)
        EXPECT_EQ(Zitat(U(f.text)), U(f.zitat)) << U(f.text).toStdString();
    EXPECT_EQ(ProtokollText(U(u"&#x1B;\x1b")), U(u"&amp;#x1B;&#x1B;"));
    const struct { QByteArray name; const char16_t* text; } namen[] = {
        {"H\x1b[31m.gerettet", u"H&#x1B;[31m.gerettet"},
        {"H&#x1B;[31m.gerettet", u"H&amp;#x1B;[31m.gerettet"},
        {"M\xfcller", u"M\\xFCller"},
        {"M\\xFCller", u"M\\\\xFCller"},
        {"C:\\Daten\\a&b.xml", u"C:\\\\Daten\\\\a&amp;b.xml"},
        {"abc\xe2\x80\xa6", u"abc\x2026"},   // a "…" of the name, shown whole
    };
    for (const auto& f : namen)
        EXPECT_EQ(NamensText(f.name), U(f.text)) << f.name.toStdString();
    // a cut is said in words after the part that is shown
    EXPECT_EQ(NamensText(QByteArray(3, '\xfc'), 9), U(u"\\xFC\\xFC\x2026 (3 Zeichen, gekürzt)"));
    EXPECT_EQ(NamensText("abcdef", 3), U(u"abc\x2026 (6 Zeichen, gekürzt)"));
    EXPECT_EQ(NamensText("ab\xe2\x80\xa6", 3), U(u"ab\x2026"));
    EXPECT_EQ(NamensText("a&b", 3), U(u"a\x2026 (3 Zeichen, gekürzt)"));   // cut before "&amp;", not inside
    EXPECT_EQ(PfadText(QStringLiteral("/a/\x1b\n&.xml")), U(u"/a/&#x1B;&#xA;&amp;.xml"));
    EXPECT_EQ(PfadZitat(QStringLiteral("/a/b\\c")), U(u"\"/a/b\\\\c\""));
}

// A word from outside inside a message's sentence: escaped as a text (a backslash stands for
// itself), unquoted, and a cut said in words.
TEST(Zitat, SatzTextSagtDenSchnitt)
{
    EXPECT_EQ(SatzText(U(u"TopPlus\x1b\x202e&Co\\a")), U(u"TopPlus&#x1B;&#x202E;&amp;Co\\a"));
    EXPECT_EQ(SatzText(QString(80, QLatin1Char('x'))), QString(80, QLatin1Char('x')));
    EXPECT_EQ(SatzText(QString(81, QLatin1Char('x'))), QString(80, QLatin1Char('x')) + U(u"\x2026 (81 Zeichen, gekürzt)"));
    EXPECT_EQ(SatzText(U(u"ab&c"), 3), U(u"ab\x2026 (4 Zeichen, gekürzt)"));   // cut before "&amp;", not inside
    EXPECT_EQ(SatzText(U(u"ab\x2026"), 3), U(u"ab\x2026"));                 // a "…" of the text, shown whole
}

}  // namespace
