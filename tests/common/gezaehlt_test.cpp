// The counting functions: what each call adds is what it went over or moved, counted here by
// hand, so that a search that counts only its pattern, a removal that counts what it took
// out instead of what moved up, or a counter that adds nothing, gives another number.
#include "common/gezaehlt.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct Fall
{
    const char* was;
    // the call on a fresh count; returns its result as text
    std::function<std::string(gezählt::Arbeit&)> aufruf;
    std::string ergebnis;
    std::uint64_t arbeit;
};

std::string Zahl(std::size_t p) { return p == std::string::npos ? "npos" : std::to_string(p); }
std::string Zahl(qsizetype p) { return std::to_string(p); }

TEST(Gezählt, JederAufrufZähltWasErAnsiehtOderBewegt)
{
    using namespace gezählt;
    const QString qt = QStringLiteral("abcabc");
    const Fall fälle[] = {
        // the characters up to the end of the occurrence, from the start place
        {"found from the start", [](Arbeit& a) { return Zahl(Finden("abcabc", "ca", 0, a)); }, "2", 4},
        {"found from inside", [](Arbeit& a) { return Zahl(Finden("abcabc", "bc", 2, a)); }, "4", 4},
        {"not found: the rest", [](Arbeit& a) { return Zahl(Finden("abcabc", "x", 2, a)); }, "npos", 4},
        {"behind the end", [](Arbeit& a) { return Zahl(Finden("abc", "a", 10, a)); }, "npos", 0},
        {"QString found", [&qt](Arbeit& a) { return Zahl(Finden(qt, u"ca", 1, a)); }, "2", 3},
        {"QString not found", [&qt](Arbeit& a) { return Zahl(Finden(qt, u"x", 0, a)); }, "-1", 6},
        // from the end back to the start of the last occurrence in the range
        {"last before", [](Arbeit& a) { return Zahl(ZuletztVor("a<b<cd", "<", 0, 6, a)); }, "3", 3},
        {"last before, range start", [](Arbeit& a) { return Zahl(ZuletztVor("a<b<cd", "<", 4, 6, a)); }, "npos", 2},
        {"last before, wholly inside", [](Arbeit& a) { return Zahl(ZuletztVor("ab<<", "<<", 0, 3, a)); }, "npos", 3},
        {"QString last before", [](Arbeit& a) { return Zahl(ZuletztVor(u"a\r\nb\r\n", u"\r\n", 0, 6, a)); }, "4", 2},
        // the characters passed and the one that ends the run
        {"blanks then a letter", [](Arbeit& a) { return Zahl(Überspringen("   x", ' ', 0, a)); }, "3", 4},
        {"blanks to the end", [](Arbeit& a) { return Zahl(Überspringen("x   ", ' ', 1, a)); }, "4", 3},
        {"QString blanks", [](Arbeit& a) { return Zahl(Überspringen(u"  y", QLatin1Char(' '), 0, a)); }, "2", 3},
        {"blanks at the end", [](Arbeit& a) { return Zahl(ÜberspringenZurück("x  ", ' ', 0, 3, a)); }, "1", 3},
        {"all blanks back", [](Arbeit& a) { return Zahl(ÜberspringenZurück("ab   ", ' ', 2, 5, a)); }, "2", 3},
        // the characters written
        {"copy", [](Arbeit& a) { return Teil("abcdef", 2, 3, a); }, "cde", 3},
        {"copy to the end", [](Arbeit& a) { return Teil("abcdef", 4, 10, a); }, "ef", 2},
        {"QString copy", [](Arbeit& a) { return Teil(u"abcdef", 1, 2, a).toStdString(); }, "bc", 2},
        // what moves up behind the removed characters, not what was removed
        {"removal in front",
         [](Arbeit& a) {
             std::string s = "abcdefgh";
             Löschen(s, 1, 2, a);
             return s;
         },
         "adefgh", 5},
        {"removal at the end",
         [](Arbeit& a) {
             QString s = QStringLiteral("abcdef");
             Löschen(s, 4, 10, a);
             return s.toStdString();
         },
         "abcd", 0},
        // every character looked at, and each one behind a removed one moved
        {"all TABs",
         [](Arbeit& a) {
             QString s = QStringLiteral("a\tb\t\tc");
             AlleEntfernen(s, QLatin1Char('\t'), a);
             return s.toStdString();
         },
         "abc", 6 + 2},
        {"no TAB",
         [](Arbeit& a) {
             std::string s = "abc";
             AlleEntfernen(s, '\t', a);
             return s;
         },
         "abc", 3},
        // the characters appended, and the text before them when it had to move
        {"append in its room",
         [](Arbeit& a) {
             std::string s;
             s.reserve(64);
             s = "abcd";
             Anhängen(s, "ef", a);
             return s;
         },
         "abcdef", 2},
        {"append past its room",
         [](Arbeit& a) {
             std::string s = "abcd";   // in the string's own small room of 15
             Anhängen(s, std::string(20, 'x'), a);
             return std::to_string(s.size());
         },
         "24", 24},
        {"QString append in its room",
         [](Arbeit& a) {
             QString s;
             s.reserve(64);
             s.append(u"abcd");
             Anhängen(s, u"ef", a);
             return s.toStdString();
         },
         "abcdef", 2},
        {"QString append to a shared text",
         [](Arbeit& a) {
             QString s;
             s.reserve(64);
             s.append(u"abcd");
             const QString geteilt = s;
             Anhängen(s, u"ef", a);
             return s.toStdString() + "|" + geteilt.toStdString();
         },
         "abcdef|abcd", 6},
    };
    for (const Fall& f : fälle) {
        SCOPED_TRACE(f.was);
        std::atomic<std::uint64_t> gesamt{0};
        std::string ergebnis;
        {
            Arbeit a(gesamt);
            ergebnis = f.aufruf(a);
        }
        EXPECT_EQ(ergebnis, f.ergebnis);
        EXPECT_EQ(gesamt.load(), f.arbeit);
    }
}

// The calls of one count add up, and the total is the sum of every count that ended.
TEST(Gezählt, ZählerSummierenSich)
{
    std::atomic<std::uint64_t> gesamt{5};
    {
        gezählt::Arbeit a(gesamt);
        gezählt::Finden("abc", "c", 0, a);    // 3
        gezählt::Teil("abc", 0, 2, a);        // 2
        EXPECT_EQ(gesamt.load(), 5u);         // added when the count ends
    }
    {
        gezählt::Arbeit b(gesamt);
        b += 10;
    }
    EXPECT_EQ(gesamt.load(), 20u);
}

// The watch counts a text's characters each time its buffer is no longer the one it saw,
// whatever moved it, and nothing while it stays.
TEST(Gezählt, UmzugswacheZähltJedenUmzug)
{
    std::atomic<std::uint64_t> gesamt{0};
    {
        gezählt::Arbeit a(gesamt);
        gezählt::Umzugswache wache;
        QString t;
        t.reserve(8);
        t.append(u"abc");
        wache.Sehen(t, a);    // the first look: nothing moved yet
        t.append(u"de");
        wache.Sehen(t, a);    // in its room
        t = t + QStringLiteral("fgh");
        wache.Sehen(t, a);    // rebuilt: the 8 characters in the new buffer
        wache.Sehen(t, a);    // not moved since
        t = t.mid(1);
        wache.Sehen(t, a);    // a copy of the rest: 7 more
    }
    EXPECT_EQ(gesamt.load(), 15u);
}

}  // namespace
