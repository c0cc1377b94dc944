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

}  // namespace
