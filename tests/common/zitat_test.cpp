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
    EXPECT_EQ(NamensZitat(QByteArray(3, '\xfc'), 9),
              QStringLiteral("\"\\xFC\"... (3 Zeichen, in der Mitte gekürzt) ...\"\\xFC\""));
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
    // a cut is said in words between the parts that are shown
    EXPECT_EQ(NamensText("ab\xe2\x80\xa6", 3), U(u"ab…"));
    EXPECT_EQ(NamensText("a&b", 3), U(u"a… (3 Zeichen, in der Mitte gekürzt) …b"));   // never inside "&amp;"
    EXPECT_EQ(PfadText(QStringLiteral("/a/\x1b\n&.xml")), U(u"/a/&#x1B;&#xA;&amp;.xml"));
    EXPECT_EQ(PfadZitat(QStringLiteral("/a/b\\c")), U(u"\"/a/b\\\\c\""));
}

// A name longer than the bound is cut in its middle: its start, and its end with the last part
// (the file) whole where that fits three fourths of the bound, never a piece of the escape cut
// in two; the name's length in characters between them.
TEST(Zitat, EinLangerNameBehältSeinEnde)
{
    const struct
    {
        QByteArray name;
        qsizetype länge;
        const char16_t* text;
    } fälle[] = {
        {"/ordner/a.xml", 13, u"/ordner/a.xml"},
        {"/ordner/a.xml", 12, u"/ordne… (13 Zeichen, in der Mitte gekürzt) …/a.xml"},
        // the end keeps half the bound, more than the file
        {"/ordner/a.x", 10, u"/ordn… (11 Zeichen, in der Mitte gekürzt) …r/a.x"},
        // a file longer than three fourths of the bound keeps its end, the start at least a fourth
        {"/ordner/datei.xml", 12, u"/or… (17 Zeichen, in der Mitte gekürzt) …datei.xml"},
        {"abcdef", 3, u"a… (6 Zeichen, in der Mitte gekürzt) …ef"},
        // a folder of escape characters: the cut falls before a reference, the file stays whole
        {"/\x1b\x1b\x1b/a.xml", 12, u"/… (10 Zeichen, in der Mitte gekürzt) …/a.xml"},
        {"/\xfc\xfc/a\xfc", 12, u"/\\xFC… (6 Zeichen, in der Mitte gekürzt) …/a\\xFC"},
    };
    for (const auto& f : fälle)
        EXPECT_EQ(NamensText(f.name, f.länge), U(f.text)) << f.name.toStdString() << " " << f.länge;

    // A path of 1,020 characters whose folders hold "&" (each shown as five): at the default
    // bound its file stands at the end whole, and the shown name keeps to the bound.
    const QString pfad = QStringLiteral("/daten_/") + QStringLiteral("A&B_").repeated(160) + QStringLiteral("/flur_12/Flurkarte.xml");
    const QString lang = QStringLiteral("/x").repeated(175) + pfad;
    ASSERT_EQ(lang.size(), 1020);
    const QString gezeigt = PfadText(lang);
    const QString schnitt = QStringLiteral("\u2026 (1020 Zeichen, in der Mitte gekürzt) \u2026");
    ASSERT_EQ(gezeigt.count(schnitt), 1) << gezeigt.toStdString();
    const QString anfang = gezeigt.section(schnitt, 0, 0), ende = gezeigt.section(schnitt, 1);
    EXPECT_TRUE(ende.endsWith(QStringLiteral("/flur_12/Flurkarte.xml"))) << ende.toStdString();
    EXPECT_TRUE(anfang.startsWith(QStringLiteral("/x/x/x"))) << anfang.toStdString();
    EXPECT_LE(anfang.size() + ende.size(), kNamensLänge);
    EXPECT_GE(anfang.size() + ende.size(), kNamensLänge - 5);
    // a quoted name the same way, its two parts each in quotes
    const QString zitat = PfadZitat(lang);
    EXPECT_TRUE(zitat.startsWith(QLatin1Char('"') + anfang + QStringLiteral("\"... (1020 Zeichen, in der Mitte gekürzt) ...\"")))
        << zitat.toStdString();
    EXPECT_TRUE(zitat.endsWith(QStringLiteral("/flur_12/Flurkarte.xml\""))) << zitat.toStdString();
}

// A name of characters beyond the 16-bit range (two halves each), cut in its middle at any
// bound: neither part shows half of one, the end is the name's own end, and the count says
// characters, not halves.
TEST(Zitat, EinGeschnittenerNameTeiltKeinZeichen)
{
    const QString a = QString::fromUcs4(U"\U0001D538"), b = QString::fromUcs4(U"\U0001D539");
    const QString name = QLatin1Char('/') + a.repeated(30) + QLatin1Char('/') + b.repeated(30) + QStringLiteral(".xml");
    ASSERT_EQ(name.size(), 126);
    const QString schnitt = U(u"\x2026 (66 Zeichen, in der Mitte gekürzt) \x2026");
    for (qsizetype länge = 8; länge < 126; ++länge) {
        SCOPED_TRACE(länge);
        const QString t = NamensText(name.toUtf8(), länge);
        ASSERT_EQ(t.count(schnitt), 1) << t.toStdString();
        const QString anfang = t.section(schnitt, 0, 0), ende = t.section(schnitt, 1);
        EXPECT_TRUE(name.startsWith(anfang)) << t.toStdString();
        EXPECT_FALSE(ende.isEmpty());
        EXPECT_TRUE(name.endsWith(ende)) << t.toStdString();
    }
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
    // characters beyond the 16-bit range: none split, the count in characters
    const QString paare = U(u"\xd83d\xde00").repeated(40) + QStringLiteral("1");
    EXPECT_EQ(SatzText(paare, 5), U(u"\xd83d\xde00\xd83d\xde00\x2026 (41 Zeichen, gekürzt)"));
}

}  // namespace
