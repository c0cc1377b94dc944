// Jet's SQL functions at the edges: result types, Null, numbers as text, non-ASCII and
// malformed text, blobs. Each result is shown as typeof:quote so that a text "5" and a
// number 5 differ.
#include "database/dao.h"
#include "hilfe.h"

namespace {
// A plain aggregate, so that a case can be written as a brace pair in the lists below. Both
// strings are decoded as UTF-8 before use, which lets umlauts and emoji stand in them directly.
struct Fall
{
    // Pasted twice into the statement, so it has to give the same value at each evaluation.
    const char* ausdruck;
    // Type name, colon, then the value as an SQL literal: text keeps its quotes, a blob is written
    // as X'00FF' and Null as the bare word NULL.
    const char* ergebnis;
};

// Needs no table, only the connection. quote() turns Null into the text NULL, so the concatenation
// does not become Null itself: Nz(NULL, NULL) arrives as null:NULL. An expression that fails in
// SQL makes Einzelwert throw, and nothing here catches it.
QString Zeigen(Datenbank& db, const char* ausdruck)
{
    const QString a = QString::fromUtf8(ausdruck);
    // arg() fills both %1 in one call, so the type and the value come from the same expression
    // text.
    return db.Einzelwert(QStringLiteral("SELECT typeof(%1) || ':' || quote(%1)").arg(a)).Text();
}

// A mismatch is recorded and the list goes on, but a DBFehler would leave the loop and skip the
// remaining cases. Expressions that are expected to fail therefore have to be checked outside
// these lists.
void Prüfen(Datenbank& db, std::initializer_list<Fall> fälle)
{
    // A mismatch is reported at the line of this shared check, so the expression is added to the
    // message to tell which case it was.
    for (const Fall& f : fälle)
        EXPECT_EQ(Zeigen(db, f.ausdruck), QString::fromUtf8(f.ergebnis)) << f.ausdruck;
}
}  // namespace

// The condition is not cut to an integer: -0.5 chooses the second argument, 0.0 and Null the
// third. A blob condition is not read as text, so x'31' counts as false although its byte is the
// digit 1. Nz replaces Null alone; an empty text and an empty-looking value stay as they are, and
// without a second argument the substitute is empty text, not 0.
TEST_F(DbTest, JetIIfAndNzKeepTheTypeOfTheChosenValue)
{
    Datenbank db = Neu();
    // Cases about exact bytes go through hex(), because a dropped byte-order mark or an embedded
    // zero byte would not show in quoted text. For example 41 FF 42 becomes 41 EFBFBD 42: only the
    // bad byte is replaced.
    Prüfen(db, {
        {"IIf(1, 'a', 'b')", "text:'a'"},
        {"IIf(0, 1, 2.5)", "real:2.5"},
        {"IIf(2, 7, 'x')", "integer:7"},
        {"IIf(NULL, 'a', NULL)", "null:NULL"},
        {"IIf(0.0, 'j', 'n')", "text:'n'"},
        {"IIf(-0.5, 'j', 'n')", "text:'j'"},
        // a text condition counts by its leading number
        {"IIf('abc', 'j', 'n')", "text:'n'"},
        {"IIf(' 2x', 'j', 'n')", "text:'j'"},
        {"IIf('&H10', 'j', 'n')", "text:'j'"},
        {"IIf('0.0', 'j', 'n')", "text:'n'"},
        {"IIf('', 'j', 'n')", "text:'n'"},
        {"IIf(x'31', 'j', 'n')", "text:'n'"},
        {"IIf(1, x'00ff', 0)", "blob:X'00FF'"},
        {"IIf(1, x'', 0)", "blob:X''"},
        {"IIf(1, '', 0)", "text:''"},
        {"IIf(1, 'Flurstück', 0)", "text:'Flurstück'"},
        {"IIf(1, 9223372036854775807, 0)", "integer:9223372036854775807"},
        {"IIf(1, 1e300, 0)", "real:1.0e+300"},
        {"IIf(Nz(NULL) = '', 'leer', 'voll')", "text:'leer'"},
        // text is handed on as decoded text: a leading byte-order mark is dropped, bytes
        // that are no UTF-8 become the replacement character
        {"hex(IIf(1, CAST(x'efbbbf41' AS TEXT), 0))", "text:'41'"},
        {"hex(IIf(1, CAST(x'41ff42' AS TEXT), 0))", "text:'41EFBFBD42'"},
        {"hex(IIf(1, CAST(x'eda080' AS TEXT), 0))", "text:'EFBFBDEFBFBDEFBFBD'"},
        {"hex(IIf(1, CAST(x'f09f988000' AS TEXT), 0))", "text:'F09F988000'"},
        {"hex(IIf(1, CAST(x'41efbbbf' AS TEXT), 0))", "text:'41EFBBBF'"},
        // the chosen value is plain text, not a JSON value
        {"json_array(IIf(1, json('[1]'), 0))", "text:'[\"[1]\"]'"},
        {"Nz(NULL)", "text:''"},
        {"Nz(5)", "integer:5"},
        {"Nz(2.5)", "real:2.5"},
        {"Nz('')", "text:''"},
        {"Nz(x'41')", "blob:X'41'"},
        {"Nz(NULL, 0)", "integer:0"},
        {"Nz(NULL, NULL)", "null:NULL"},
        {"Nz('a', 1)", "text:'a'"},
        {"Nz(NULL, 1.5)", "real:1.5"},
        {"hex(Nz(CAST(x'efbbbf' AS TEXT)))", "text:''"},
    });
}

// concat skips Null arguments, while Len, Left, Mid and UCase hand a Null text back as Null. Mid
// does so before it looks at the position: Mid(NULL, 0) is Null, whereas the same position with a
// real text is an error.
TEST_F(DbTest, JetTextFunctionsReadNumbersAndBlobsAsText)
{
    Datenbank db = Neu();
    // Lengths given as fractions round half to even, so Left with 1.5 and with 2.5 both take two
    // characters. Numbers become text before the function works on them, which is why LCase(1e20)
    // gives a small e. A blob counts one character for each byte: x'c3a4' has length 2, though as
    // UTF-8 it would be one letter. The largest 64-bit length with start 2 must still give 'bc',
    // so start plus length must not overflow.
    Prüfen(db, {
        {"concat()", "text:''"},
        {"concat(NULL)", "text:''"},
        {"concat(NULL, NULL)", "text:''"},
        {"concat(1, 2.5, 'x')", "text:'12.5x'"},
        {"concat(0.1 + 0.2)", "text:'0.3'"},
        {"concat(1.0)", "text:'1'"},
        {"concat(1e20)", "text:'1E+20'"},
        {"concat(-0.0)", "text:'0'"},
        {"concat(-9223372036854775808)", "text:'-9223372036854775808'"},
        {"concat('ä', NULL, 'ö')", "text:'äö'"},
        {"hex(concat(x'41c3', 'b'))", "text:'41C38362'"},   // a blob reads as Latin-1
        {"hex(concat(x'0041'))", "text:'0041'"},
        {"hex(concat(CAST(x'efbbbf41' AS TEXT), CAST(x'efbbbf42' AS TEXT)))", "text:'4142'"},
        {"hex(concat('a', CAST(x'ff' AS TEXT)))", "text:'61EFBFBD'"},
        {"hex(concat(CAST(x'610062' AS TEXT), 'c'))", "text:'61006263'"},
        {"Trim(concat(NULL, ' ', 'x'))", "text:'x'"},
        {"Len(NULL)", "null:NULL"},
        {"Len('')", "integer:0"},
        {"Len('Größe')", "integer:5"},
        {"Len('a😀')", "integer:3"},   // counted in UTF-16 units as Jet does
        {"Len(12)", "integer:2"},
        {"Len(-2.5)", "integer:4"},
        {"Len(x'c3a4')", "integer:2"},
        {"Len(CAST(x'41ff' AS TEXT))", "integer:2"},
        {"\"Left\"('abc', 0)", "text:''"},
        {"\"Left\"('abc', -1)", "text:''"},
        {"\"Left\"('abc', 10)", "text:'abc'"},
        {"\"Left\"(NULL, 2)", "null:NULL"},
        {"\"Left\"('äöü', 2)", "text:'äö'"},
        {"\"Left\"(12345, 2)", "text:'12'"},
        {"\"Left\"('abc', 1.5)", "text:'ab'"},
        {"\"Left\"('abc', 2.5)", "text:'ab'"},
        {"\"Left\"('abc', '2')", "text:'ab'"},
        {"\"Left\"('abc', NULL)", "text:''"},
        {"hex(\"Left\"('a😀b', 2))", "text:'613F'"},   // half a surrogate pair
        {"\"Left\"('a😀b', 3)", "text:'a😀'"},
        {"\"Right\"('äöü', 2)", "text:'öü'"},
        {"\"Right\"('abc', 5)", "text:'abc'"},
        {"\"Right\"(2.5, 1)", "text:'5'"},
        {"\"Right\"('a😀', 2)", "text:'😀'"},
        {"Mid('abc', 4)", "text:''"},
        {"Mid('abc', 5, 2)", "text:''"},
        {"Mid('äöü', 2, 1)", "text:'ö'"},
        {"Mid(NULL, 0)", "null:NULL"},
        {"Mid(12345, 2, 3)", "text:'234'"},
        {"Mid('abc', 2, 9223372036854775807)", "text:'bc'"},
        {"Mid('abc', 9223372036854775807)", "text:''"},
        {"Mid('abc', 2, 0)", "text:''"},
        {"Mid('x😀y', 2, 2)", "text:'😀'"},
        {"UCase(NULL)", "null:NULL"},
        {"UCase('abc')", "text:'ABC'"},
        {"LCase('ÄÖÜ')", "text:'äöü'"},
        {"UCase(1e20)", "text:'1E+20'"},
        {"LCase(1e20)", "text:'1e+20'"},
        {"UCase(5)", "text:'5'"},
        {"UCase(x'61')", "text:'A'"},
        {"CStr(5)", "text:'5'"},
        {"CStr(2.5)", "text:'2.5'"},
        {"CStr('')", "text:''"},
        {"CStr(x'41')", "text:'A'"},
        {"Val(5)", "real:5.0"},
        {"Val(2.5)", "real:2.5"},
        {"Val(' 12.5abc')", "real:12.5"},
        {"Val('&H1F')", "real:31.0"},
        {"Val('')", "real:0.0"},
        {"Val(x'3132')", "real:12.0"},
    });
}

// Covers two different roundings: Format(2.5, '0') gives 3, while CLng('2.5') gives 2 and
// CLng(3.5) gives 4.
TEST_F(DbTest, JetFormatSearchAndConversion)
{
    Datenbank db = Neu();
    // Positions count from 1, and InStr answers relative to the whole text even with a start:
    // searching 'abcabc' from 4 finds 'b' at 5, not at 2. InStr also ignores case, unlike the
    // plain comparison at the end of the list. UCase may lengthen a text, as ß becomes SS.
    Prüfen(db, {
        {"IIf(1 > 2, 'ja', 'nein')", "text:'nein'"},
        {"Nz(NULL, 'x')", "text:'x'"},
        {"concat('a', NULL, 'b')", "text:'ab'"},
        {"Mid('Flurstück', 5, 3)", "text:'stü'"},
        {"Mid('abc', 2)", "text:'bc'"},
        {"\"Left\"('12345', 2) || \"Right\"('12345', 2)", "text:'1245'"},   // LEFT/RIGHT are keywords
        {"Format(2.5, '0')", "text:'3'"},
        {"Format(1234.5678, '0.000')", "text:'1234.568'"},
        {"UCase('straße')", "text:'STRASSE'"},
        {"InStr('DENWabc', 'nw')", "integer:3"},
        {"InStr(4, 'abcabc', 'b')", "integer:5"},
        {"CLng('2.5')", "integer:2"},
        {"CLng(3.5)", "integer:4"},
        {"'x' = 'X'", "integer:0"},   // plain SQL text stays exact outside Text fields
    });
    // Conversion is strict here, whereas IIf takes the same text 'abc' as a false condition.
    EXPECT_THROW(db.Einzelwert(QStringLiteral("SELECT CDbl('abc')")), DBFehler);
}

// Checks the wording as well as the failure, which EXPECT_THROW alone could not do. A position
// below 1, a Null position and a negative length share one message; Null handed to CStr or Val has
// its own.
TEST_F(DbTest, JetFunctionErrorsAreReportedAsJetDoes)
{
    Datenbank db = Neu();
    const QString ungültig = QStringLiteral("Ungültiger Prozeduraufruf oder ungültiges Argument");
    const QString null = QStringLiteral("Unzulässige Verwendung von Null");
    // Each entry is spelled as std::pair so that all deduce to the same type, which the braced
    // list needs.
    for (auto [ausdruck, text] : {std::pair{"Mid('abc', 0)", ungültig}, std::pair{"Mid('abc', NULL)", ungültig},
                                  std::pair{"Mid('abc', 1, -1)", ungültig}, std::pair{"CStr(NULL)", null},
                                  std::pair{"Val(NULL)", null}}) {
        try {
            db.Einzelwert(QStringLiteral("SELECT ") + QString::fromUtf8(ausdruck));
            // Reached only when no exception came; without it a call that wrongly succeeds would
            // pass unnoticed.
            ADD_FAILURE() << ausdruck << " did not fail";
        } catch (const DBFehler& e) {
            // Compares the whole description, so any text added around the message by the database
            // layer would fail here.
            EXPECT_EQ(e.beschreibung, text) << ausdruck;
        }
    }
}
