// Converting an XML file from UTF-8 to Windows-1252.
#include "nasimport/tools/werkzeug_intern.h"
#include "common/zitat.h"
#include "common/codepage.h"

#include <QFile>
#include <QRegularExpression>

namespace naswerkzeuge {

namespace {

// Stands in front of a text that has no declaration and makes up the whole output for an empty
// input. It is pure ASCII, so its bytes are the same before and after the conversion.
constexpr const char* Erklärung = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";

// The declaration at the start names the new encoding; a text without one gets one.
QString ErklärungSetzen(const QString& text)
{
    // A blank must follow "<?xml": "<?xml-stylesheet ...?>" begins the same way but is an ordinary
    // processing instruction, so such a text still gets the declaration put in front.
    if (!text.startsWith(QStringLiteral("<?xml")) || (text.size() > 5 && !text.at(5).isSpace()))
        return QString::fromLatin1(Erklärung) + text;
    const int ende = text.indexOf(QStringLiteral("?>"));
    if (ende < 0)
        return text;
    // The search is confined to the part before "?>", so an encoding attribute further on in the
    // document is not touched.
    QString kopf = text.left(ende);
    // Group 1 keeps the spacing and the equals sign as they were; \2 demands the same quote at the
    // end as at the start.
    static const QRegularExpression encoding(QStringLiteral("(\\sencoding\\s*=\\s*)([\"'])[^\"']*\\2"));
    static const QRegularExpression version(QStringLiteral("\\sversion\\s*=\\s*([\"'])[^\"']*\\1"));
    const QRegularExpressionMatch m = encoding.match(kopf);
    if (m.hasMatch()) {
        kopf.replace(m.capturedStart(), m.capturedLength(), m.captured(1) + QStringLiteral("\"windows-1252\""));
    } else {
        const QRegularExpressionMatch v = version.match(kopf);
        // XML prescribes the order version, encoding, standalone, so the new attribute goes right
        // after the version, or after the 5 characters of "<?xml" when there is none. `<?xml
        // version="1.0" standalone="yes"` becomes `<?xml version="1.0" encoding="windows-1252"
        // standalone="yes"`.
        const int an = v.hasMatch() ? v.capturedEnd() : 5;
        kopf.insert(an, QStringLiteral(" encoding=\"windows-1252\""));
    }
    return kopf + text.mid(ende);
}

// Windows-1252 bytes of a text; a character outside the code page becomes a character
// reference.
void Kodieren(const QString& t, QByteArray& ziel)
{
    ziel.clear();
    ziel.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.unicode() < 0x80) {
            ziel.append(char(c.unicode()));
            continue;
        }
        char32_t code = c.unicode();
        // Characters beyond U+FFFF are two UTF-16 units but must give one reference: D83D DE00 is
        // joined to U+1F600 and written as "&#128512;". The low half is consumed here as well.
        if (c.isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, t.at(i + 1));
            ++i;
        } else {
            const int a = AnsiCode(c);
            // A real question mark was already written by the ASCII branch, so '?' can only mean
            // here that the code page lacks the character. U+0141, for example, falls through and
            // becomes "&#321;".
            if (a != '?') {
                ziel.append(char(a));
                continue;
            }
        }
        ziel.append("&#").append(QByteArray::number(quint32(code))).append(';');
    }
}

}  // namespace

QString AnsiAusgabe(const QString& eingabe) { return eingabe + QStringLiteral("_Ansi.xml"); }

// Works block by block, so memory use does not grow with the file: each block is checked as UTF-8,
// decoded, encoded and written. The target is replaced by Übernehmen at the very end; a return
// before that leaves it as it was, and the destructor of `aus` removes the temporary file.
Ergebnis XMLUTF8nachANSI(const QString& eingabe, const QString& ausgabe, const Rückmeldung& r)
{
    Ergebnis e;
    QFile ein(eingabe);
    if (!ein.open(QIODevice::ReadOnly)) {
        e.fehler = QStringLiteral("Datei nicht lesbar: ") + PfadText(eingabe) + QStringLiteral(" (") + ein.errorString() +
                   QLatin1Char(')');
        return e;
    }
    // Comparing the paths catches the plain case, even when the file cannot be examined;
    // DieselbeDatei also finds two different paths or links that lead to one file.
    if (ausgabe == eingabe || DieselbeDatei(eingabe, ausgabe)) {
        e.fehler = QStringLiteral("Die Ausgabedatei ") + PfadText(ausgabe) + QStringLiteral(" ist zugleich die Eingabedatei");
        return e;
    }
    Ausgabedatei aus;
    if (!aus.Öffnen(ausgabe, &e.fehler))
        return e;
    Utf8Prüfung prüfung;
    TextDekodierer dekodierer(Zeichensatz::Utf8);
    QByteArray block, bytes;
    qint64 gelesen = 0;
    bool erster = true;
    // the declaration is looked at in the file's beginning, which the first block holds
    constexpr qint64 Blockgröße = 1 << 20;
    for (;;) {
        block = ein.read(Blockgröße);
        // An empty block means the end of the file or a failed read; only error() tells them
        // apart.
        if (block.isEmpty()) {
            if (ein.error() != QFileDevice::NoError) {
                e.fehler = QStringLiteral("Lesefehler in ") + PfadText(eingabe) + QStringLiteral(" (") + ein.errorString() +
                           QLatin1Char(')');
                return e;
            }
            break;
        }
        if (!prüfung.Block(block.constData(), block.size())) {
            // `gelesen` does not yet include this block, so the message gives the offset where the
            // block starts, not the exact byte.
            e.fehler = QStringLiteral("Die Datei ") + PfadText(eingabe) +
                       QStringLiteral(" ist keine UTF-8-Datei (ungültige Bytefolge im Bereich ab Byte ") +
                       QString::number(gelesen) + QLatin1Char(')');
            return e;
        }
        gelesen += block.size();
        QString text = dekodierer.Block(block.constData(), block.size());
        // The byte order mark has to go before the declaration is looked at, otherwise "<?xml"
        // would not be found at the start and a second declaration would be put in front.
        if (erster) {
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            text = ErklärungSetzen(text);
            erster = false;
        }
        Kodieren(text, bytes);
        if (!aus.Schreiben(std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
            e.fehler = QStringLiteral("Die Datei ") + PfadText(ausgabe) + QStringLiteral(" kann nicht geschrieben werden");
            return e;
        }
        if (r.ereignisse)
            r.ereignisse();
        if (r.abbrechen && r.abbrechen()) {
            e.abgebrochen = true;
            return e;
        }
    }
    // A sequence may be cut at a block border and go on in the next block, so whether one is
    // incomplete can be decided only after the last block.
    if (!prüfung.Ende()) {
        e.fehler = QStringLiteral("Die Datei ") + PfadText(eingabe) + QStringLiteral(" ist keine UTF-8-Datei (unvollständige Bytefolge am Ende)");
        return e;
    }
    // Still set when no block was read at all.
    if (erster) {
        // an empty file: just the declaration
        if (!aus.Schreiben(Erklärung)) {
            e.fehler = QStringLiteral("Die Datei ") + PfadText(ausgabe) + QStringLiteral(" kann nicht geschrieben werden");
            return e;
        }
    }
    if (!aus.Übernehmen(&e.fehler))
        return e;
    e.ok = true;
    e.ausgabe = ausgabe;
    return e;
}

}  // namespace naswerkzeuge
