/*
 * Reads a JPEG file into memory, splits it into marker segments and writes a copy with edited
 * comments and without unwanted application segments. ReadInJPEGfile loads the bytes, then
 * ParseFile walks them and fills the state s with picture data, comments, a text report and the
 * segment list. WriteOutJPEGfile needs that walk to have ended well: it copies the listed byte
 * ranges from memory and builds the comment segments anew from the comment list. Failures are
 * reported as a false result with a text in s.error. Positions in the file count from 1
 * throughout.
 */
#include "imaging/jpeg/clsjpegasm.h"
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include "common/atomar.h"
#include "common/codepage.h"
#include "common/zitat.h"

namespace {
const QString CRLF = QStringLiteral("\r\n");

// An access outside the file's bytes.
struct Außerhalb : std::runtime_error
{
    Außerhalb() : std::runtime_error("Subscript out of range") {}
};

// A scan header whose length field is below 2 (it counts its own two bytes): the search for
// the next marker would find the scan's own marker and the walk would not move on.
struct FalscheLänge : std::runtime_error
{
    FalscheLänge() : std::runtime_error("Invalid segment length") {}
};

QString Hex(std::int64_t n) { return QString::number(n, 16).toUpper(); }

// Start-of-frame markers whose size and component fields ParseFile reads. FFC4 is missing because
// it holds Huffman tables, and FFC8 to FFCF are treated as rare markers, so they set no picture
// size.
bool IstFrame(const QString& m)
{
    static const QStringList liste = {"FFC0", "FFC1", "FFC2", "FFC3", "FFC5", "FFC6", "FFC7"};
    return liste.contains(m);
}

bool IstSeltenerMarker(const QString& m)
{
    static const QStringList liste = {"FFC8", "FFC9", "FFCA", "FFCB", "FFCC", "FFCD", "FFCE", "FFCF",
                                      "FFDC", "FFDE", "FFDF", "FFF0", "FFFD"};
    return liste.contains(m);
}

// APP2 to APP12 and APP15: the application segments without a meaning of their own here.
bool IstAnderesApp(const QString& m)
{
    if (m == QLatin1String("FFEF"))
        return true;
    if (!m.startsWith(QLatin1String("FFE")))
        return false;
    // The last hex digit is the segment's number: FFE2 gives 2 and FFEC gives 12. FFE0, FFE1, FFED
    // and FFEE fall outside and have branches and removal switches of their own.
    const int n = m.right(1).toInt(nullptr, 16);
    return n >= 2 && n <= 12;
}
}

// Puts a dot before each group of three digits, working from the right so that earlier insertions
// do not shift later positions: 1234567 becomes 1234.567, then 1.234.567. Zero gives an empty
// text, not "0".
QString GruppierteZahl(std::int64_t n)
{
    if (n == 0)
        return {};
    QString ziffern = QString::number(n < 0 ? -n : n);
    for (qsizetype i = ziffern.size() - 3; i > 0; i -= 3)
        ziffern.insert(i, QLatin1Char('.'));
    return n < 0 ? QLatin1Char('-') + ziffern : ziffern;
}

// Resets the whole state, the removal switches included. As ReadInJPEGfile starts with this call,
// switches and comments have to be set after reading, not before.
void clsJPEGasm::Clear()
{
    s = JPEGState();
    bytes.clear();
}

// The source name is stored after Clear, which would wipe it. A true result means that the walk
// through the file came to its end; whether the file was understood is told by s.parsedOk.
bool clsJPEGasm::ReadInJPEGfile(const QString& dateiname)
{
    Clear();
    s.source = dateiname;
    const QFileInfo info(dateiname);
    if (dateiname.isEmpty() || !info.exists() || info.isDir()) {
        s.error = QStringLiteral("Not a valid file:  '") + dateiname + QStringLiteral("' !");
        return false;
    }
    if (!ReadFileIntoBuffer(dateiname))
        return false;
    return ParseFile();
}

bool clsJPEGasm::ReadFileIntoBuffer(const QString& dateiname)
{
    QFile datei(dateiname);
    if (!datei.open(QIODevice::ReadOnly)) {
        s.error = QStringLiteral("Error opening file '") + dateiname
            + QStringLiteral("' to READ from in procedure 'ReadFileIntoBuffer()' at class 'clsJPEGasm'");
        return false;
    }
    s.size = datei.size();
    if (s.size < 250) {
        s.error = QStringLiteral("To small to be a valid JPEG file:  '") + dateiname + QStringLiteral("' !");
        return false;
    }
    // Running out of memory for a large file arrives here as an exception and becomes an ordinary
    // error text.
    try {
        bytes = datei.readAll();
    } catch (const std::exception& e) {
        s.error = QStringLiteral("[") + QString::fromLocal8Bit(e.what())
            + QStringLiteral("] in procedure 'ReadFileIntoBuffer()' at class clsJPEGasm");
        return false;
    }
    if (datei.error() != QFileDevice::NoError) {
        s.error = QStringLiteral("Read error on:  '") + dateiname + QStringLiteral("' !");
        return false;
    }
    // A short read must not reach the parser, since the segment positions and the end marker are
    // measured from the real end of the file.
    if (bytes.size() != s.size) {
        s.error = QStringLiteral("Want to read ") + QString::number(s.size) + QStringLiteral(" bytes from '")
            + dateiname + QStringLiteral("', got only ") + QString::number(bytes.size()) + QStringLiteral(" !");
        return false;
    }
    return true;
}

// Walks from segment to segment by their length fields, adding to the report and to s.segments on
// the way. The helper functions throw on an access outside the allowed bytes, and the catch at the
// end turns that into s.error, so the branches need no range checks of their own.
bool clsJPEGasm::ParseFile()
{
    const std::int64_t größe = bytes.size();
    // Byte i of the file, counted from 1; outside the file a failure of the walk.
    auto B = [&](std::int64_t i) -> int {
        if (i < 1 || i > größe)
            throw Außerhalb();
        return static_cast<unsigned char>(bytes[static_cast<qsizetype>(i - 1)]);
    };
    // Two-byte values are stored high byte first: 0x01 0x2C gives 1 * 256 + 44 = 300.
    auto W = [&](std::int64_t i) { return B(i) * 256 + B(i + 1); };
    auto MarkerText = [&](std::int64_t i) {
        return QStringLiteral("%1%2").arg(B(i), 2, 16, QLatin1Char('0')).arg(B(i + 1), 2, 16, QLatin1Char('0')).toUpper();
    };
    auto Bericht = [&](const QString& text) { s.report += text + CRLF; };

    try {
        Bericht(QStringLiteral("Filename: ") + PfadText(s.source));
        Bericht(QStringLiteral("Filesize: ") + GruppierteZahl(größe) + QStringLiteral(" bytes") + CRLF);
        // The size test stands first so that the byte accesses after it cannot throw.
        if (größe < 4 || B(1) != 0xFF || B(2) != 0xD8 || B(größe - 1) != 0xFF || B(größe) != 0xD9) {
            s.error = QStringLiteral("JPEG start (SOI-FFD8) or end markers (EOI-FFD9) not valid !");
            return false;
        }
        Bericht(QStringLiteral("Start-Of-Image and End-Of-Image markers are ok") + CRLF);

        std::int64_t pos = 3;
        // The end marker starts at größe - 1, and a segment needs 4 bytes for marker and length
        // before it. With 1000 bytes the last possible start is 995, filling 995 to 998.
        while (pos < (größe - 1) - 3) {
            QString marker = MarkerText(pos);
            std::int64_t länge = W(pos + 2);
            if (marker == QLatin1String("FFFF")) {
                // Extra FF bytes may fill the space before a marker. pos moves to the last FF, so
                // the fill belongs to no segment and is absent from a written copy.
                while (B(pos + 1) == 0xFF)
                    ++pos;
                marker = MarkerText(pos);
                länge = W(pos + 2);
            }
            const QString P = QStringLiteral(" starts at: 0x") + Hex(pos) + QStringLiteral(" / ") + GruppierteZahl(pos)
                + QStringLiteral("  Seg.length: 0x") + Hex(länge) + QStringLiteral(" / ") + GruppierteZahl(länge)
                + QStringLiteral(" bytes");
            // The length counts its own two bytes but not the marker. A segment at 3 with length
            // 16 ends at 20, and the next one starts at 21.
            const std::int64_t ende = pos + länge + 1; // last byte of the segment
            if (marker != QLatin1String("FFDA"))
                B(ende); // a length that runs past the file is broken
            // A field of the segment itself: a segment too short for its fields is broken,
            // its values are never taken from the bytes of the next one.
            auto SB = [&](std::int64_t i) {
                if (i > ende)
                    throw Außerhalb();
                return B(i);
            };
            auto SW = [&](std::int64_t i) { return SB(i) * 256 + SB(i + 1); };

            if (marker == QLatin1String("FFE0")) {
                // The second version byte is padded to two digits, so 1 and 2 read as "1.02". The
                // fields reach up to pos + 17, so an APP0 segment with a length below 16 ends the
                // parse with an error.
                s.version = QString::number(SB(pos + 9)) + QLatin1Char('.')
                    + (QStringLiteral("00") + QString::number(SB(pos + 10))).right(2);
                const int einheit = SB(pos + 11);
                const int x = SW(pos + 12), y = SW(pos + 14);
                switch (einheit) {
                case 0: s.resolution = QStringLiteral("Aspect ratio width/height = %1 : %2").arg(x).arg(y); break;
                case 1: s.resolution = QStringLiteral("%1 x %2 Dots/inch (DPI)").arg(x).arg(y); break;
                case 2: s.resolution = QStringLiteral("%1 x %2 Dots/cm").arg(x).arg(y); break;
                default:
                    s.resolution = QStringLiteral("Error resolving resolution. Opcode is %1Valide opcodes are 0, 1, 2").arg(einheit);
                }
                // Width and height of the preview are one byte each; read as one word, they are
                // nonzero as soon as either is set.
                if (SW(pos + 16) != 0) {
                    s.hasPreview = true;
                    s.xPreview = SB(pos + 16);
                    s.yPreview = SB(pos + 17);
                }
                QString t = marker + QStringLiteral(" - Application marker (APP0)") + P + CRLF
                    + QStringLiteral("    JPEG version: ") + s.version + CRLF + QStringLiteral("    Resolution: ")
                    + s.resolution + CRLF;
                if (s.hasPreview)
                    t += QStringLiteral("    Preview width: %1 pixels").arg(s.xPreview) + CRLF
                        + QStringLiteral("    Preview height: %1 pixels").arg(s.yPreview) + CRLF;
                Bericht(t);
            } else if (IstAnderesApp(marker)) {
                Bericht(marker + QStringLiteral(" - APP") + QString::number(marker.right(1).toInt(nullptr, 16))
                        + QStringLiteral(" segment") + P + CRLF);
            } else if (marker == QLatin1String("FFED")) {
                s.hasPhotoShop = true;
                Bericht(marker + QStringLiteral(" - Adobe PhotoShop (TM) picture informations") + P + CRLF);
            } else if (marker == QLatin1String("FFEE")) {
                Bericht(marker + QStringLiteral(" - #Unknown app segment - seen in JPEGs written by Adobe PhotoShop (TM)") + P + CRLF);
            } else if (marker == QLatin1String("FFE1")) {
                s.hasExif = true;
                Bericht(marker + QStringLiteral(" - Exif header") + P + CRLF);
            } else if (marker == QLatin1String("FFDD")) {
                Bericht(marker + QStringLiteral(" - Restart interval marker") + P + QStringLiteral(" (always 4 bytes)") + CRLF);
            } else if (marker == QLatin1String("FFFE")) {
                // The comment runs to its zero byte, but never past its own segment.
                QByteArray roh;
                for (std::int64_t i = pos + 4; i <= ende && B(i) != 0; ++i)
                    roh += static_cast<char>(B(i));
                const QString kommentar = VonAnsi(roh);
                // Taken as it stands: a full segment without a zero byte holds one character
                // more than AddComment accepts, and the copy must not lose it.
                if (!kommentar.isEmpty())
                    s.comments.append(kommentar);
                Bericht(marker + QStringLiteral(" - Comment header") + P + CRLF + QStringLiteral("    Comment: '")
                        + SatzText(kommentar, kNamensLänge) + QLatin1Char('\'') + CRLF);
            } else if (IstFrame(marker)) {
                // Height comes before width in a frame header. The byte at pos + 4, the sample
                // precision, is passed over.
                s.yPicture = SW(pos + 5);
                s.xPicture = SW(pos + 7);
                // Counts 8 bits for each colour component: 3 components give 24, 4 give 32.
                s.depth = 8 * SB(pos + 9);
                switch (s.depth) {
                case 8: s.depthText = QStringLiteral("Grayscale 8 Bit"); break;
                case 24: s.depthText = QStringLiteral("RGB 24 Bit"); break;
                case 32: s.depthText = QStringLiteral("CMYK 32 Bit"); break;
                default: s.depthText = QStringLiteral("Unknown format with %1 Bit").arg(s.depth);
                }
                Bericht(marker + QStringLiteral(" - Start of frame") + P + CRLF + QStringLiteral("  Length: ")
                        + GruppierteZahl(länge) + QStringLiteral(" Bytes") + CRLF
                        + QStringLiteral("  Pic width: %1 pixels").arg(s.xPicture) + CRLF
                        + QStringLiteral("  Pic height: %1 pixels").arg(s.yPicture) + CRLF
                        + QStringLiteral("  Color depth: ") + s.depthText + CRLF);
            } else if (marker == QLatin1String("FFDA")) {
                // The entropy-coded data has no length: the segment reaches the next marker.
                if (länge < 2)
                    throw FalscheLänge();
                std::int64_t i = pos + länge;
                for (;;) {
                    if (B(i) == 0xFF) {
                        const int n = B(i + 1);
                        // FF 00 stands for a data byte of FF, and FFD0 to FFD7 are restart markers
                        // inside the data. Neither ends the scan; any other byte after FF does.
                        if (n != 0 && (n < 0xD0 || n > 0xD7))
                            break;
                        // Both bytes are skipped together, as they form one unit of the scan data.
                        i += 2;
                    } else {
                        ++i;
                    }
                }
                // Chosen so that the common step below lands exactly on the marker found. A scan
                // at 600 with the next marker at 5000 gets 4398, is stored with 4400 bytes and
                // leads to 5000. The report line still shows the header's own length, because P
                // was built earlier.
                länge = i - pos - 2;
                Bericht(marker + QStringLiteral(" - Start of scan") + P + CRLF);
            } else if (marker == QLatin1String("FFDB")) {
                Bericht(marker + QStringLiteral(" - Quantization table") + P + CRLF);
            } else if (marker == QLatin1String("FFC4")) {
                Bericht(marker + QStringLiteral(" - Huffman table") + P + CRLF);
            } else if (IstSeltenerMarker(marker)) {
                Bericht(marker + QStringLiteral(" - #Usually unsupported marker#") + P + CRLF);
            } else {
                Bericht(marker + QStringLiteral(" - #Unknown segment type#") + P + CRLF);
            }
            // The stored length includes the two marker bytes, so WriteNewFile can copy the
            // segment as one block.
            s.segments.push_back({marker, pos, länge + 2});
            pos += länge + 2;
        }
        // The walk has to stop exactly on the end marker. Stopping between two markers clears
        // parsedOk, which blocks writing, though the function still returns true.
        if (MarkerText(pos) == QLatin1String("FFD9")) {
            s.parsedOk = true;
            Bericht(QStringLiteral("--> File successfully parsed.") + CRLF);
        } else {
            s.parsedOk = false;
            Bericht(QStringLiteral("--> File not successfully parsed! We reached the end, but parts are missing.") + CRLF);
        }
        return true;
    } catch (const std::exception& e) {
        s.parsedOk = false;
        s.error = QStringLiteral("[") + QString::fromLatin1(e.what())
            + QStringLiteral("] in procedure 'ParseFile()' at class 'clsJPEGasm'");
        return false;
    }
}

// Returns the new comment's index, counted from 1, or 0 when the text is empty or too long and
// nothing was added.
std::int32_t clsJPEGasm::AddComment(const QString& text)
{
    if (text.isEmpty() || text.size() > MaxKommentar)
        return 0;
    s.comments.append(text);
    return static_cast<std::int32_t>(s.comments.size());
}

// Comment segments of the source are not copied when writing, so after this call the written file
// has no comments unless new ones are added.
void clsJPEGasm::RemoveAllComments() { s.comments.clear(); }

QString clsJPEGasm::Comment(std::int32_t index) const
{
    return index >= 1 && index <= s.comments.size() ? s.comments.at(index - 1) : QString();
}

// An empty text removes the comment, and the ones after it move down by one index. A wrong index
// or a text that is too long changes nothing and sets no error.
void clsJPEGasm::setComment(std::int32_t index, const QString& text)
{
    if (index < 1 || index > s.comments.size() || text.size() > MaxKommentar)
        return;
    if (text.isEmpty())
        s.comments.removeAt(index - 1);
    else
        s.comments[index - 1] = text;
}

bool clsJPEGasm::WriteOutJPEGfile(const QString& dateiname)
{
    s.destination = dateiname;
    if (!s.parsedOk) {
        s.error = QStringLiteral("We have not parsed an input file successfully!");
        return false;
    }
    if (dateiname.isEmpty()) {
        s.error = QStringLiteral("We need a valid filename to write to!");
        return false;
    }
    return WriteNewFile(dateiname);
}

// Writes the start marker, the comments, the kept segments in their old order and the end marker.
// The helpers set s.error themselves; the caller's part after a failure is to cancel the temporary
// file and return.
bool clsJPEGasm::WriteNewFile(const QString& dateiname)
{
    // Written through a temporary file renamed when complete: a failed copy leaves no
    // half-written destination behind.
    AtomarDatei datei(dateiname);
    if (!datei.open(QIODevice::WriteOnly)) {
        s.error = QStringLiteral("Error opening new file '") + dateiname
            + QStringLiteral("' to WRITE in procedure 'WriteNewFile()' at class 'clsJPEGasm'");
        return false;
    }
    const std::int64_t größe = bytes.size();
    auto Schreiben = [&](const char* daten, std::int64_t länge) {
        const qint64 geschrieben = datei.write(daten, länge);
        if (geschrieben < 0) {
            s.error = QStringLiteral("API error on writing to new JPEG file - error #") + QString::number(datei.error());
            return false;
        }
        // Fewer bytes than asked for count as a failure too, otherwise a truncated file could be
        // committed.
        if (geschrieben != länge) {
            s.error = QStringLiteral("Error on writing to new JPEG file - Diff on written bytes %1/%2").arg(länge).arg(geschrieben);
            return false;
        }
        return true;
    };
    // Source bytes from `start` (counted from 1) for `länge`.
    auto WriteBlockOfData = [&](std::int64_t start, std::int64_t länge) {
        // For 1000 bytes, start 999 with length 2 is the last valid pair: 999 + 2 - 1 = 1000.
        if (start < 1 || länge < 1 || start + länge - 1 > größe) {
            s.error = QStringLiteral("Wrong parameters in 'WriteBlockOfData()'! (Start= %1, Lenght= %2)").arg(start).arg(länge);
            return false;
        }
        return Schreiben(bytes.constData() + (start - 1), länge);
    };

    if (!WriteBlockOfData(1, 2)) {
        datei.cancelWriting();
        return false;
    }
    for (qsizetype i = 0; i < s.comments.size(); ++i) {
        // The limits apply to the converted bytes, as it is these that fill the segment.
        QByteArray text = NachAnsi(s.comments.at(i));
        // The zero byte ends the text where the segment has room for it; a comment read
        // from a full segment without one is written back as it came.
        if (text.size() + 3 <= 0xFFFF)
            text += '\0';
        // The length field holds at most 65535 and counts itself. 65532 text bytes still get the
        // zero byte, 65533 fit without it, and 65534 would need 65536 and are refused.
        const qsizetype länge = text.size() + 2;
        if (länge > 0xFFFF) {
            s.error = QStringLiteral("Comment %1 is too long for one comment segment (at most %2 characters)!")
                          .arg(i + 1).arg(MaxKommentar);
            datei.cancelWriting();
            return false;
        }
        // High byte of the length first. "Hallo" has 5 bytes, 6 with the zero byte, so the length
        // is 8 and the header FF FE 00 08.
        const char kopf[4] = {'\xFF', '\xFE', static_cast<char>(länge >> 8), static_cast<char>(länge & 0xFF)};
        if (!Schreiben(kopf, 4) || !Schreiben(text.constData(), text.size())) {
            datei.cancelWriting();
            return false;
        }
    }
    for (const JPEGSegment& seg : s.segments) {
        const QString& m = seg.marker;
        // The comments have already been written from the list; copying these segments as well
        // would double them and bring back removed ones.
        if (m == QLatin1String("FFFE"))
            continue;
        if (s.removeExif && m == QLatin1String("FFE1"))
            continue;
        if (s.removePhotoShop && (m == QLatin1String("FFED") || m == QLatin1String("FFEE")))
            continue;
        // Despite its name this switch leaves FFE1, FFED and FFEE alone; they go only through the
        // two switches above.
        if (s.removeAllApp && (m == QLatin1String("FFE0") || IstAnderesApp(m)))
            continue;
        if (!WriteBlockOfData(seg.start, seg.length)) {
            datei.cancelWriting();
            return false;
        }
    }
    // The end marker is in no segment, because the walk stops in front of it, so it is copied
    // separately.
    if (!WriteBlockOfData(größe - 1, 2)) {
        datei.cancelWriting();
        return false;
    }
    if (!datei.commit()) {
        s.error = QStringLiteral("[") + datei.errorString() + QStringLiteral("] in procedure 'WriteNewFile()' at class 'clsJPEGasm'");
        return false;
    }
    return true;
}
