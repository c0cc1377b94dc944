// The JPEG segment walker: report, comment list, copies with the remove switches, broken
// files; checked against wrjpgcom/rdjpgcom and gdalinfo.
#include "common/zitat.h"
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include "imaging/jpeg/clsjpegasm.h"
#include "peer.h"
#include "support/testhilfe.h"
#include "support/testordner.h"

namespace {

// Encodes a picture in memory and returns the JPEG as bytes. The grey format is what makes the
// encoder write one component in place of three, which the colour depth checks depend on.
QByteArray QtJpeg(int w = 40, int h = 30, bool grau = false)
{
    QImage bild(w, h, grau ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // Gradients give the scan real content. At 40 x 30 the products stay below 255; at 64 x 48
    // some pass it, and qRgb keeps their low 8 bits.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bild.setPixel(x, y, grau ? qRgb(x * 6, x * 6, x * 6) : qRgb(x * 6, y * 8, (x + y) * 3));
    QByteArray daten;
    QBuffer puffer(&daten);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "JPEG", 90);
    return daten;
}

// Builds one segment: FF, the marker byte, a two-byte length with the high byte first, then the
// content. The content may have at most 65533 bytes, or the length no longer fits its 16 bits.
QByteArray Segment(int marker, const QByteArray& inhalt)
{
    // The length counts its own two bytes but not the marker: 10 bytes of content give 12, and the
    // whole segment takes 14 bytes.
    const int länge = inhalt.size() + 2;
    QByteArray s;
    s += '\xFF';
    s += static_cast<char>(marker);
    s += static_cast<char>(länge >> 8);
    s += static_cast<char>(länge & 0xFF);
    return s + inhalt;
}

// The JPEG with the segments inserted after its APP0 segment.
QByteArray NachApp0(const QByteArray& jpeg, const QByteArray& segmente)
{
    // The APP0 marker stands at index 2 and its length at 4 and 5. The segment ends at 4 + length,
    // so a length of 16 puts the insertion at index 20.
    const int app0 = (static_cast<unsigned char>(jpeg[4]) << 8) + static_cast<unsigned char>(jpeg[5]);
    return jpeg.left(4 + app0) + segmente + jpeg.mid(4 + app0);
}

// The markers in file order, so that a whole sequence can be compared in one go.
std::vector<QString> Marker(const clsJPEGasm& j)
{
    std::vector<QString> m;
    for (const JPEGSegment& s : j.Segments())
        m.push_back(s.marker);
    return m;
}

// Writes the bytes into the folder and hands the path back, so that the call can stand directly
// inside ReadInJPEGfile.
QString Schreiben(const QTemporaryDir& dir, const QString& name, const QByteArray& inhalt)
{
    const QString pfad = dir.filePath(name);
    Anlegen(pfad, inhalt);
    return pfad;
}

} // namespace

TEST(JpegSegments, ReportOfAWellFormedFile)
{
    Testordner dir;
    const QByteArray jpeg = QtJpeg();
    const QString pfad = Schreiben(dir, QStringLiteral("a.jpg"), jpeg);
    clsJPEGasm j;
    ASSERT_TRUE(j.ReadInJPEGfile(pfad)) << j.ErrorMsg().toStdString();
    EXPECT_TRUE(j.ParsedWithoutProblems());
    EXPECT_EQ(j.XsizePicture(), 40);
    EXPECT_EQ(j.YsizePicture(), 30);
    EXPECT_EQ(j.ColorDepthInBit(), 24);
    EXPECT_EQ(j.ColorDepthAsText(), QStringLiteral("RGB 24 Bit"));
    EXPECT_EQ(j.JPEGVersion(), QStringLiteral("1.01"));
    EXPECT_FALSE(j.HasEXIFHeader());
    EXPECT_EQ(j.FileSizeSourceJPEG(), jpeg.size());

    const QString r = j.FullReport();
    // Positions in the report count from 1: the start marker takes 1 and 2, so APP0 starts at 3.
    // "Seg.length" is the length field, 16, without the two marker bytes.
    EXPECT_TRUE(r.startsWith(QStringLiteral("Filename: ") + PfadText(pfad) + QStringLiteral("\r\nFilesize: ")
                             + GruppierteZahl(jpeg.size()) + QStringLiteral(" bytes\r\n\r\n"
                             "Start-Of-Image and End-Of-Image markers are ok\r\n\r\n"
                             "FFE0 - Application marker (APP0) starts at: 0x3 / 3  Seg.length: 0x10 / 16 bytes\r\n"
                             "    JPEG version: 1.01\r\n    Resolution: ")))
        << r.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral(" - Start of frame")));
    EXPECT_TRUE(r.contains(QStringLiteral("  Pic width: 40 pixels\r\n  Pic height: 30 pixels\r\n  Color depth: RGB 24 Bit\r\n")));
    EXPECT_TRUE(r.contains(QStringLiteral("FFDB - Quantization table")));
    EXPECT_TRUE(r.contains(QStringLiteral("FFC4 - Huffman table")));
    EXPECT_TRUE(r.endsWith(QStringLiteral("--> File successfully parsed.\r\n\r\n")));

    // The segments cover every byte from position 3 to the end marker.
    std::int64_t pos = 3;
    // Unlike the report's number, the length held in a segment includes the marker, so start +
    // length is where the next one must begin.
    for (const JPEGSegment& s : j.Segments()) {
        EXPECT_EQ(s.start, pos) << s.marker.toStdString();
        pos += s.length;
    }
    // Counting from 1, the end marker takes the last two positions, so its first byte is at size -
    // 1. The scan data belongs to the FFDA segment, which is therefore the last in the list.
    EXPECT_EQ(pos, jpeg.size() - 1);
    EXPECT_EQ(j.Segments().back().marker, QStringLiteral("FFDA"));

    clsJPEGasm g;
    ASSERT_TRUE(g.ReadInJPEGfile(Schreiben(dir, QStringLiteral("g.jpg"), QtJpeg(20, 20, true))));
    EXPECT_EQ(g.ColorDepthAsText(), QStringLiteral("Grayscale 8 Bit"));
}

TEST(JpegSegments, GroupedNumbersAndJfifFields)
{
    struct Fall { std::int64_t n; const char* text; };
    // Zero gives an empty text, not "0". 1000 is the first value with a dot and 100000 has a full
    // group of three on both sides.
    for (const Fall& f : {Fall{0, ""}, Fall{7, "7"}, Fall{999, "999"}, Fall{1000, "1.000"}, Fall{1234567, "1.234.567"},
                          Fall{100000, "100.000"}})
        EXPECT_EQ(GruppierteZahl(f.n), QString::fromLatin1(f.text)) << f.n;

    // JFIF 1.2 with dots per cm and a 16 x 8 thumbnail; units 7 is an unknown code.
    Testordner dir;
    const QByteArray jpeg = QtJpeg();
    struct Jfif { int einheit; const char* text; };
    for (const Jfif& f : {Jfif{0, "Aspect ratio width/height = 300 : 200"}, Jfif{1, "300 x 200 Dots/inch (DPI)"},
                          Jfif{2, "300 x 200 Dots/cm"}, Jfif{7, "Error resolving resolution. Opcode is 7Valide opcodes are 0, 1, 2"}}) {
        // The length 7 is given explicitly because of the zero byte after "JFIF"; a plain string
        // would end there. The last two bytes are the version, 1 and 2, which reads "1.02".
        QByteArray app0("JFIF\0\x01\x02", 7);
        app0 += static_cast<char>(f.einheit);
        // 0x012C is 300 and 0x00C8 is 200, the two densities; 0x10 and 0x08 are the thumbnail's 16
        // x 8 pixels. Three bytes for each pixel follow, 384 in all.
        app0 += QByteArray("\x01\x2C\x00\xC8\x10\x08", 6) + QByteArray(16 * 8 * 3, '\x55');
        // mid(20) skips the original start marker (2 bytes) and APP0 (18 bytes), so the new APP0
        // takes the old one's place.
        const QByteArray datei = jpeg.left(2) + Segment(0xE0, app0) + jpeg.mid(20);
        clsJPEGasm j;
        ASSERT_TRUE(j.ReadInJPEGfile(Schreiben(dir, QStringLiteral("j.jpg"), datei))) << j.ErrorMsg().toStdString();
        EXPECT_TRUE(j.ParsedWithoutProblems());
        EXPECT_EQ(j.JPEGVersion(), QStringLiteral("1.02"));
        EXPECT_EQ(j.Resolution(), QString::fromLatin1(f.text));
        EXPECT_TRUE(j.HasPreview());
        EXPECT_EQ(j.XsizePreview(), 16);
        EXPECT_EQ(j.YsizePreview(), 8);
        EXPECT_TRUE(j.FullReport().contains(QStringLiteral("    Preview width: 16 pixels\r\n    Preview height: 8 pixels\r\n")));
    }
}

TEST(JpegSegments, CopyWithCommentsAndRemoveSwitches)
{
    Testordner dir;
    const QByteArray jpeg = QtJpeg();
    // Eight bytes of content with zeros among them, hence the explicit length. This is the first
    // segment after APP0, so the report below shows it at 21 with a length of 10.
    const QByteArray exif = Segment(0xE1, QByteArray("Exif\0\0MM", 8));
    const QByteArray app2 = Segment(0xE2, "ICC_PROFILE");
    const QByteArray ps = Segment(0xED, "Photoshop 3.0");
    const QByteArray adobe = Segment(0xEE, "Adobe");
    const QByteArray kommentar = Segment(0xFE, QByteArray("alt\0", 4));
    const QString quelle = Schreiben(dir, QStringLiteral("q.jpg"), NachApp0(jpeg, exif + app2 + ps + adobe + kommentar));
    const QByteArray vorher = Bytes(quelle);

    clsJPEGasm j;
    j.setRemoveExifHeader(true);
    ASSERT_TRUE(j.ReadInJPEGfile(quelle));
    EXPECT_FALSE(j.RemoveExifHeader()); // reading resets the switches
    EXPECT_TRUE(j.HasEXIFHeader());
    EXPECT_TRUE(j.HasPhotoShopComments());
    EXPECT_EQ(j.HowManyComments(), 1);
    // Comments are numbered from 1, and numbers on either side give an empty text. The closing
    // zero byte in the file is not part of the text.
    EXPECT_EQ(j.Comment(1), QStringLiteral("alt"));
    EXPECT_EQ(j.Comment(0), QString());
    EXPECT_EQ(j.Comment(2), QString());
    const QString r = j.FullReport();
    EXPECT_TRUE(r.contains(QStringLiteral("FFE1 - Exif header starts at: 0x15 / 21  Seg.length: 0xA / 10 bytes\r\n")));
    EXPECT_TRUE(r.contains(QStringLiteral("FFE2 - APP2 segment")));
    EXPECT_TRUE(r.contains(QStringLiteral("FFED - Adobe PhotoShop (TM) picture informations")));
    EXPECT_TRUE(r.contains(QStringLiteral("FFEE - #Unknown app segment - seen in JPEGs written by Adobe PhotoShop (TM)")));
    EXPECT_TRUE(r.contains(QStringLiteral("FFFE - Comment header")));
    EXPECT_TRUE(r.contains(QStringLiteral("    Comment: 'alt'\r\n")));

    // The return value is the new number of comments, 2, with the one read from the file counted
    // in.
    EXPECT_EQ(j.AddComment(U("GEO-Information,1.5,0,0,-1.5,3500000,5600000 Größe")), 2);
    const QString kopie = dir.filePath(QStringLiteral("k.jpg"));
    ASSERT_TRUE(j.WriteOutJPEGfile(kopie)) << j.ErrorMsg().toStdString();
    const QByteArray k = Bytes(kopie);
    // The literal is split after \xDF because the "e" behind it is a hex digit and would be read
    // as part of the escape. F6 and DF are the Latin-1 bytes of the two special letters.
    QByteArray neu2 = "GEO-Information,1.5,0,0,-1.5,3500000,5600000 Gr\xF6\xDF" "e";
    neu2 += '\0';
    // In the copy the comments come straight after the start marker, ahead of APP0, whose 18 bytes
    // follow. The count of two below shows that the old comment is not written a second time at
    // its former place.
    const QByteArray erwartetKopf = "\xFF\xD8" + Segment(0xFE, QByteArray("alt\0", 4)) + Segment(0xFE, neu2) + jpeg.mid(2, 18);
    EXPECT_TRUE(k.startsWith(erwartetKopf));
    EXPECT_EQ(k.count("\xFF\xFE"), 2);
    EXPECT_EQ(Bytes(quelle), vorher); // the input stays as it was

    struct Fall { const char* name; bool exif, photoshop, alle; std::vector<QString> marker; };
    // The comment leads each list because the copy puts comments first. The other segments keep
    // the order of the source file.
    const std::vector<Fall> fälle = {
        {"nothing removed", false, false, false, {"FFFE", "FFE0", "FFE1", "FFE2", "FFED", "FFEE"}},
        {"exif", true, false, false, {"FFFE", "FFE0", "FFE2", "FFED", "FFEE"}},
        {"photoshop", false, true, false, {"FFFE", "FFE0", "FFE1", "FFE2"}},
        {"all app: APP1, 13, 14 stay", false, false, true, {"FFFE", "FFE1", "FFED", "FFEE"}},
    };
    for (const Fall& f : fälle) {
        clsJPEGasm a;
        ASSERT_TRUE(a.ReadInJPEGfile(quelle));
        // The switches are set after reading, since reading resets them; set earlier, they would
        // have no effect on the copy.
        a.setRemoveExifHeader(f.exif);
        a.setRemovePhotoShopHeader(f.photoshop);
        a.setRemoveAllAppHeaders(f.alle);
        ASSERT_TRUE(a.WriteOutJPEGfile(kopie)) << f.name;
        clsJPEGasm b;
        ASSERT_TRUE(b.ReadInJPEGfile(kopie)) << f.name;
        EXPECT_TRUE(b.ParsedWithoutProblems()) << f.name;
        std::vector<QString> m = Marker(b);
        // Cuts the list to the length of the expected one, so that the tables, frame and scan
        // behind the inserted segments do not take part in the comparison. The min keeps a shorter
        // list from being padded with empty markers.
        m.resize(std::min<std::size_t>(m.size(), f.marker.size()));
        EXPECT_EQ(m, f.marker) << f.name;
    }
}

TEST(JpegSegments, CommentListRules)
{
    Testordner dir;
    const QString quelle = Schreiben(dir, QStringLiteral("q.jpg"), QtJpeg());
    clsJPEGasm j;
    ASSERT_TRUE(j.ReadInJPEGfile(quelle));
    // A refused comment leaves the list alone, and the returned count stays 0. The empty text and
    // one character over the limit are refused; exactly the limit is accepted.
    EXPECT_EQ(j.AddComment(QString()), 0);
    EXPECT_EQ(j.AddComment(QString(clsJPEGasm::MaxKommentar + 1, QLatin1Char('x'))), 0);
    EXPECT_EQ(j.AddComment(QString(clsJPEGasm::MaxKommentar, QLatin1Char('y'))), 1);
    EXPECT_EQ(j.AddComment(QString(300, QLatin1Char('z'))), 2);
    const QString kopie = dir.filePath(QStringLiteral("k.jpg"));
    ASSERT_TRUE(j.WriteOutJPEGfile(kopie));
    const QByteArray k = Bytes(kopie);
    // A text at the limit fills the segment completely: length 0xFFFF, that is 2 length bytes and
    // 65533 bytes of text with its zero. The next segment starts right after it, and its 0x012F is
    // 303 = 2 + 300 + 1.
    EXPECT_EQ(k.mid(2, 4), QByteArray("\xFF\xFE\xFF\xFF"));
    EXPECT_EQ(k.mid(6 + 65533, 4), QByteArray("\xFF\xFE\x01\x2F"));
    clsJPEGasm b;
    ASSERT_TRUE(b.ReadInJPEGfile(kopie));
    EXPECT_EQ(b.Comment(1).size(), clsJPEGasm::MaxKommentar);
    EXPECT_EQ(b.Comment(2), QString(300, QLatin1Char('z')));

    // Replacing follows the same limits as adding: a number that does not exist and a text that is
    // too long change nothing, so there are still two comments and the second keeps its 300
    // characters.
    j.setComment(1, QStringLiteral("eins"));
    j.setComment(3, QStringLiteral("gibt es nicht"));
    j.setComment(2, QString(clsJPEGasm::MaxKommentar + 1, QLatin1Char('x')));
    EXPECT_EQ(j.HowManyComments(), 2);
    EXPECT_EQ(j.Comment(2).size(), 300);
    // An empty text removes the entry and the later ones move up: the former second comment is now
    // number 1. Doing it again empties the list.
    j.setComment(1, QString());
    EXPECT_EQ(j.Comment(1).size(), 300);
    j.setComment(1, QString());
    EXPECT_EQ(j.HowManyComments(), 0);
    ASSERT_TRUE(j.WriteOutJPEGfile(kopie));
    EXPECT_FALSE(Bytes(kopie).contains("\xFF\xFE"));

    j.AddComment(QStringLiteral("x"));
    j.RemoveAllComments();
    EXPECT_EQ(j.HowManyComments(), 0);
    // An empty destination name is refused with its own message, although the source has been read
    // and is ready to be copied.
    EXPECT_FALSE(j.WriteOutJPEGfile(QString()));
    EXPECT_EQ(j.ErrorMsg(), QStringLiteral("We need a valid filename to write to!"));
}

TEST(JpegSegments, CommentWithoutZeroByteEndsWithItsSegment)
{
    Testordner dir;
    // The comment has no zero byte, and the segment after it contains one. A search for the zero
    // that ran past the segment's end would add the next marker and "weiter" to the text.
    const QByteArray datei = NachApp0(QtJpeg(), Segment(0xFE, "ohne Null") + Segment(0xE2, QByteArray("weiter\0", 7)));
    clsJPEGasm j;
    ASSERT_TRUE(j.ReadInJPEGfile(Schreiben(dir, QStringLiteral("c.jpg"), datei)));
    EXPECT_TRUE(j.ParsedWithoutProblems());
    EXPECT_EQ(j.Comment(1), QStringLiteral("ohne Null"));
}

TEST(JpegSegments, AFullCommentSegmentWithoutZeroByteSurvivesTheCopy)
{
    Testordner dir;
    // 65533 bytes is the most a segment can hold. Adding a zero byte when copying would make the
    // length 65536, which does not fit, so the text has to go out without one and the segment come
    // back byte for byte.
    const QByteArray voll = Segment(0xFE, QByteArray(65533, 'v'));
    const QString quelle = Schreiben(dir, QStringLiteral("v.jpg"), NachApp0(QtJpeg(), voll));
    clsJPEGasm j;
    ASSERT_TRUE(j.ReadInJPEGfile(quelle));
    ASSERT_EQ(j.HowManyComments(), 1);
    EXPECT_EQ(j.Comment(1).size(), 65533);
    const QString kopie = dir.filePath(QStringLiteral("k.jpg"));
    ASSERT_TRUE(j.WriteOutJPEGfile(kopie)) << j.ErrorMsg().toStdString();
    // Index 2 because the copy writes comments directly after the start marker, not behind APP0
    // where this one was in the source.
    EXPECT_EQ(Bytes(kopie).mid(2, voll.size()), voll);
}

TEST(JpegSegments, PeersReadOurCommentsAndWeReadTheirs)
{
    Testordner dir;
    const QString quelle = Schreiben(dir, QStringLiteral("q.jpg"), QtJpeg(64, 48));
    const QString mitKommentar = dir.filePath(QStringLiteral("wr.jpg"));
    const PeerErgebnis wr = Peer(QStringLiteral("wrjpgcom"),
                                 {QStringLiteral("-comment"), QStringLiteral("Kommentar von wrjpgcom, 1.5"), quelle});
    ASSERT_EQ(wr.code, 0) << wr.fehler.toStdString();
    // wrjpgcom leaves its source alone and prints the new JPEG to standard output, so the captured
    // output is itself the file to be read.
    Anlegen(mitKommentar, wr.aus);
    clsJPEGasm j;
    ASSERT_TRUE(j.ReadInJPEGfile(mitKommentar));
    ASSERT_EQ(j.HowManyComments(), 1);
    EXPECT_EQ(j.Comment(1), QStringLiteral("Kommentar von wrjpgcom, 1.5"));

    j.AddComment(QStringLiteral("GEO-Information,0.5"));
    const QString kopie = dir.filePath(QStringLiteral("kopie.jpg"));
    ASSERT_TRUE(j.WriteOutJPEGfile(kopie));
    const PeerErgebnis rd = Peer(QStringLiteral("rdjpgcom"), {kopie});
    ASSERT_EQ(rd.code, 0);
    EXPECT_TRUE(rd.aus.contains("Kommentar von wrjpgcom, 1.5")) << rd.aus.toStdString();
    EXPECT_TRUE(rd.aus.contains("GEO-Information,0.5")) << rd.aus.toStdString();

    // Collects gdalinfo's checksum lines, one for each colour band. They are computed from the
    // decoded pixels, so equal lines mean that the picture itself survived the copying.
    auto Prüfsummen = [](const QString& pfad) {
        const PeerErgebnis g = Peer(QStringLiteral("gdalinfo"), {QStringLiteral("-checksum"), pfad});
        QByteArrayList summen;
        for (const QByteArray& z : g.aus.split('\n'))
            if (z.contains("Checksum="))
                summen << z.trimmed();
        return summen;
    };
    const QByteArrayList a = Prüfsummen(quelle);
    // Three bands are expected. This also makes sure that gdalinfo delivered something, as two
    // empty lists would compare equal as well.
    EXPECT_EQ(a.size(), 3);
    EXPECT_EQ(Prüfsummen(kopie), a);
}

TEST(JpegSegments, BrokenFilesGiveFalseAndAMessage)
{
    Testordner dir;
    const QByteArray jpeg = QtJpeg();
    clsJPEGasm j;
    // The same reader object is used for the failures that follow, so each message must belong to
    // the latest call. 249 bytes is one below the smallest size accepted.
    const QString klein = Schreiben(dir, QStringLiteral("klein.jpg"), jpeg.left(249));
    EXPECT_FALSE(j.ReadInJPEGfile(klein));
    EXPECT_EQ(j.ErrorMsg(), QStringLiteral("To small to be a valid JPEG file:  '") + klein + QStringLiteral("' !"));
    EXPECT_FALSE(j.ReadInJPEGfile(dir.path()));
    EXPECT_EQ(j.ErrorMsg(), QStringLiteral("Not a valid file:  '") + dir.path() + QStringLiteral("' !"));
    // The end marker has to be the last two bytes; two more bytes behind it are enough for the
    // file to be refused.
    EXPECT_FALSE(j.ReadInJPEGfile(Schreiben(dir, QStringLiteral("nach.jpg"), jpeg + "xx")));
    EXPECT_EQ(j.ErrorMsg(), QStringLiteral("JPEG start (SOI-FFD8) or end markers (EOI-FFD9) not valid !"));
    // After a failed read there is nothing to copy, so writing must be refused, whatever the
    // destination.
    EXPECT_FALSE(j.WriteOutJPEGfile(dir.filePath(QStringLiteral("k.jpg"))));
    EXPECT_EQ(j.ErrorMsg(), QStringLiteral("We have not parsed an input file successfully!"));

    struct Fall { const char* name; QByteArray datei; };
    const QByteArray kopf = jpeg.left(2);
    // Each file has the right start and end markers, and its 300 bytes of padding lift it above
    // the size bound, so the walk over the segments really begins and meets the damage.
    const std::vector<Fall> fälle = {
        {"short APP0", kopf + QByteArray("\xFF\xE0\x00\x04JF", 6) + QByteArray(300, '\0') + "\xFF\xD9"},
        {"short frame at the end", kopf + QByteArray(300, '\0').prepend(Segment(0xFE, "x")) + QByteArray("\xFF\xC0\x00\x05\x08\xFF\xD9", 7)},
        {"length past the end", kopf + QByteArray("\xFF\xE1\xFF\xF0", 4) + QByteArray(300, '\x11') + "\xFF\xD9"},
        {"scan without a next marker", kopf + QByteArray("\xFF\xDA\x00\x04\x01\x02", 6) + QByteArray(300, '\xFF').replace(1, 298, QByteArray(298, '\x00')) + "\xFF\xD9"},
    };
    for (const Fall& f : fälle) {
        clsJPEGasm b;
        const bool ok = b.ReadInJPEGfile(Schreiben(dir, QStringLiteral("f.jpg"), f.datei));
        // Two outcomes are allowed: the read fails, or it succeeds and the file is reported as not
        // fully parsed. Only a clean success would be wrong.
        EXPECT_FALSE(ok && b.ParsedWithoutProblems()) << f.name;
        if (!ok) {
            EXPECT_TRUE(b.ErrorMsg().endsWith(QStringLiteral("in procedure 'ParseFile()' at class 'clsJPEGasm'"))) << f.name << " " << b.ErrorMsg().toStdString();
        }
    }
}

TEST(JpegSegments, SegmentsTooShortForTheirFieldsAreRefused)
{
    // Inside a well-formed file: the fields would otherwise be read from the next segment,
    // and a scan header of length 0 would keep the walk on the spot.
    Testordner dir;
    const QByteArray jpeg = QtJpeg();
    const int app0 = (static_cast<unsigned char>(jpeg[4]) << 8) + static_cast<unsigned char>(jpeg[5]);
    struct Fall { const char* name; QByteArray datei; QString fehler; };
    const QString außerhalb = QStringLiteral("[Subscript out of range] in procedure 'ParseFile()' at class 'clsJPEGasm'");
    // The APP0 row stops after the version. The frame row has precision, height and a single byte
    // of the width. Both must fail as "out of range", while the scan header of length 0 has its
    // own message, since a length must at least cover its own two bytes.
    const std::vector<Fall> fälle = {
        {"APP0 without density and thumbnail", jpeg.left(2) + Segment(0xE0, QByteArray("JFIF\0\x01\x02", 7)) + jpeg.mid(4 + app0), außerhalb},
        {"frame without its component count", NachApp0(jpeg, Segment(0xC0, QByteArray("\x08\x00\x1E\x00", 4))), außerhalb},
        {"scan header of length 0", NachApp0(jpeg, QByteArray("\xFF\xDA\x00\x00", 4)),
         QStringLiteral("[Invalid segment length] in procedure 'ParseFile()' at class 'clsJPEGasm'")},
    };
    for (const Fall& f : fälle) {
        clsJPEGasm j;
        EXPECT_FALSE(j.ReadInJPEGfile(Schreiben(dir, QStringLiteral("s.jpg"), f.datei))) << f.name;
        EXPECT_EQ(j.ErrorMsg(), f.fehler) << f.name;
        EXPECT_FALSE(j.ParsedWithoutProblems()) << f.name;
    }
    // A frame segment just long enough for its fields still reads.
    clsJPEGasm k;
    // Six bytes are the shortest frame content that works: precision 8, height 0x001E = 30, width
    // 0x0028 = 40 and one component.
    ASSERT_TRUE(k.ReadInJPEGfile(Schreiben(dir, QStringLiteral("k.jpg"), NachApp0(jpeg, Segment(0xC1, QByteArray("\x08\x00\x1E\x00\x28\x01", 6))))));
    EXPECT_TRUE(k.ParsedWithoutProblems());
    EXPECT_TRUE(k.FullReport().contains(QStringLiteral("FFC1 - Start of frame"))) << k.FullReport().toStdString();
}

TEST(JpegSegments, EveryTruncationAndSeededMutationsNeverCrash)
{
    // Thousands of small files: kept in memory-backed storage where there is one.
    Testordner dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/katavo-jpeg-XXXXXX")
                                                                 : QDir::tempPath() + QStringLiteral("/katavo-jpeg-XXXXXX"));
    const QByteArray jpeg = NachApp0(QtJpeg(), Segment(0xFE, "Kommentar") + Segment(0xE1, "Exif"));
    const QString pfad = dir.filePath(QStringLiteral("m.jpg"));
    // Every proper beginning of the file, from nothing at all to one byte short. None may count as
    // fully parsed, and each refusal has to say why.
    for (qsizetype n = 0; n < jpeg.size(); ++n) {
        Anlegen(pfad, jpeg.left(n));
        clsJPEGasm j;
        const bool ok = j.ReadInJPEGfile(pfad);
        EXPECT_FALSE(ok && j.ParsedWithoutProblems()) << n;
        if (!ok) {
            EXPECT_FALSE(j.ErrorMsg().isEmpty()) << n;
        }
    }
    // The fixed seed makes every run produce the same files, so the round number printed on a
    // failure is enough to build the file again.
    std::mt19937 zufall(4711);
    for (int runde = 0; runde < 3000; ++runde) {
        QByteArray d = jpeg;
        // Every third round replaces all bytes with random ones. The start and end markers are put
        // back afterwards, as otherwise nearly all of these files would be refused before the walk
        // starts.
        if (runde % 3 == 0) {
            for (char& c : d)
                c = static_cast<char>(zufall());
            d[0] = '\xFF'; d[1] = '\xD8'; d[d.size() - 2] = '\xFF'; d[d.size() - 1] = '\xD9';
        } else {
            // The other rounds change one to eight bytes anywhere, so most of the structure stays
            // valid and the damage falls on single markers, lengths or data.
            const int änderungen = 1 + static_cast<int>(zufall() % 8);
            for (int i = 0; i < änderungen; ++i)
                d[static_cast<qsizetype>(zufall() % static_cast<unsigned>(d.size()))] = static_cast<char>(zufall());
        }
        Anlegen(pfad, d);
        clsJPEGasm j;
        const bool ok = j.ReadInJPEGfile(pfad);
        if (!ok) {
            EXPECT_FALSE(j.ErrorMsg().isEmpty()) << runde;
        } else if (j.ParsedWithoutProblems()) {
            EXPECT_TRUE(j.WriteOutJPEGfile(dir.filePath(QStringLiteral("out.jpg")))) << runde << j.ErrorMsg().toStdString();
        }
    }
}

// One segment of each kind the walker names, inserted after the APP0 segment (at 0x15 / 21)
// with a 10-byte body: its report line in the walker's own words.
TEST(JpegSegments, ReportLineOfEveryMarkerKind)
{
    Testordner dir;
    const QByteArray jpeg = QtJpeg();
    const QString P = QStringLiteral(" starts at: 0x15 / 21  Seg.length: 0xC / 12 bytes");
    struct Fall { int marker; QString text; };
    std::vector<Fall> fälle;
    // The number in the text is the distance from 0xE0, so 0xE2 to 0xEC become APP2 to APP12.
    // APP13 and APP14 have their own wording and come separately.
    for (int m = 0xE2; m <= 0xEC; ++m)
        fälle.push_back({m, QStringLiteral(" - APP%1 segment").arg(m - 0xE0) + P});
    fälle.push_back({0xEF, QStringLiteral(" - APP15 segment") + P});
    fälle.push_back({0xED, QStringLiteral(" - Adobe PhotoShop (TM) picture informations") + P});
    fälle.push_back({0xEE, QStringLiteral(" - #Unknown app segment - seen in JPEGs written by Adobe PhotoShop (TM)") + P});
    fälle.push_back({0xE1, QStringLiteral(" - Exif header") + P});
    // The remark about 4 bytes is fixed text: it appears although this segment has a length of 12.
    fälle.push_back({0xDD, QStringLiteral(" - Restart interval marker") + P + QStringLiteral(" (always 4 bytes)")});
    fälle.push_back({0xDB, QStringLiteral(" - Quantization table") + P});
    fälle.push_back({0xC4, QStringLiteral(" - Huffman table") + P});
    for (int m : {0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xDC, 0xDE, 0xDF, 0xF0, 0xFD})
        fälle.push_back({m, QStringLiteral(" - #Usually unsupported marker#") + P});
    for (int m : {0xFB, 0xF1, 0xFC, 0x01})
        fälle.push_back({m, QStringLiteral(" - #Unknown segment type#") + P});
    // Frames: height 0x0102 = 258 at pos + 5, width 0x0304 = 772 at pos + 7, components at pos + 9.
    const struct { int komponenten; const char* tiefe; } tiefen[] = {
        {1, "Grayscale 8 Bit"}, {3, "RGB 24 Bit"}, {4, "CMYK 32 Bit"}, {2, "Unknown format with 16 Bit"}};
    int t = 0;
    for (int m : {0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7}) {
        // The counter goes round the four depths: C0, C1, C2 and C3 get 1, 3, 4 and 2 components,
        // then C5, C6 and C7 begin again with 1, 3 and 4. The depth is 8 bits per component.
        const auto& d = tiefen[t++ % 4];
        fälle.push_back({m, P + QStringLiteral("\r\n  Length: 12 Bytes\r\n  Pic width: 772 pixels\r\n  Pic height: 258 pixels\r\n"
                                               "  Color depth: ") + QString::fromLatin1(d.tiefe) + QStringLiteral("\r\n")});
    }
    for (const Fall& f : fälle) {
        QByteArray körper("\x08\x01\x02\x03\x04\x00\x01\x11\x00\x00", 10);
        // The component count, byte 5 of the body, is derived from the expected text, so a frame's
        // body and its report line cannot drift apart. For other kinds the byte stays 0.
        if (f.text.contains(QStringLiteral("Color depth"))) {
            const char* tiefe = f.text.contains(QStringLiteral("Grayscale")) ? "\x01" : f.text.contains(QStringLiteral("RGB")) ? "\x03"
                : f.text.contains(QStringLiteral("CMYK")) ? "\x04" : "\x02";
            körper[5] = tiefe[0];
        }
        const QString marker = QStringLiteral("FF%1").arg(f.marker, 2, 16, QLatin1Char('0')).toUpper();
        clsJPEGasm j;
        ASSERT_TRUE(j.ReadInJPEGfile(Schreiben(dir, QStringLiteral("m.jpg"), NachApp0(jpeg, Segment(f.marker, körper)))))
            << marker.toStdString() << " " << j.ErrorMsg().toStdString();
        EXPECT_TRUE(j.ParsedWithoutProblems()) << marker.toStdString();
        // The frame entries begin directly with the position text, without a name, and that is how
        // they are recognised: " - Start of frame" is put in front here. The other texts also
        // begin with a blank, so the second condition is needed.
        const QString erwartet = f.text.startsWith(QLatin1Char(' ')) && !f.text.startsWith(P)
            ? QStringLiteral("\r\n") + marker + f.text + QStringLiteral("\r\n\r\n")
            : QStringLiteral("\r\n") + marker + QStringLiteral(" - Start of frame") + f.text;
        EXPECT_TRUE(j.FullReport().contains(erwartet)) << marker.toStdString() << "\n" << j.FullReport().toStdString();
        ASSERT_GE(j.Segments().size(), 2u);
        EXPECT_EQ(j.Segments()[1].marker, marker);
        // Position 21 follows the start marker (2 bytes) and APP0 (18 bytes), counted from 1. The
        // length 14 is 10 bytes of body, 2 of length and 2 of marker.
        EXPECT_EQ(j.Segments()[1].start, 21);
        EXPECT_EQ(j.Segments()[1].length, 14);
    }
}

// Fill bytes before a marker are passed over and not copied; stuffed zeros and restart
// markers inside the scan data do not end the scan segment, which reaches the end marker.
TEST(JpegSegments, FillBytesStuffedZerosAndRestartMarkers)
{
    Testordner dir;
    QByteArray datei("\xFF\xD8", 2);
    datei += Segment(0xDB, QByteArray(8, '\x01'));        // 3 to 14
    datei += QByteArray("\xFF\xFF\xFF", 3);               // 15 to 17: fill
    datei += Segment(0xC4, QByteArray(8, '\x02'));        // the marker's FF at 18
    datei += Segment(0xDA, QByteArray("\x01\x02", 2));    // 30 to 35
    // 0x33 is used as filler so that the only FF bytes in the scan data are the ones placed on
    // purpose: one with a stuffed zero at 10, and the eight restart markers D0 to D7 at 20, 24 and
    // so on up to 48.
    QByteArray daten(260, '\x33');
    daten.replace(10, 2, QByteArray("\xFF\x00", 2));
    for (int r = 0; r < 8; ++r)
        daten.replace(20 + 4 * r, 2, QByteArray("\xFF", 1) + static_cast<char>(0xD0 + r));
    datei += daten + QByteArray("\xFF\xD9", 2);
    const QString pfad = Schreiben(dir, QStringLiteral("s.jpg"), datei);
    clsJPEGasm j;
    ASSERT_TRUE(j.ReadInJPEGfile(pfad)) << j.ErrorMsg().toStdString();
    EXPECT_TRUE(j.ParsedWithoutProblems());
    struct Seg { const char* marker; std::int64_t start, länge; };
    // The gap between 15, where the first segment ends, and 18 is the fill. The scan takes its 6
    // header bytes and all 260 data bytes and ends at 296, where the end marker begins.
    const std::vector<Seg> erwartet = {{"FFDB", 3, 12}, {"FFC4", 18, 12}, {"FFDA", 30, 6 + 260}};
    ASSERT_EQ(j.Segments().size(), erwartet.size());
    for (std::size_t i = 0; i < erwartet.size(); ++i) {
        EXPECT_EQ(j.Segments()[i].marker, QString::fromLatin1(erwartet[i].marker)) << i;
        EXPECT_EQ(j.Segments()[i].start, erwartet[i].start) << i;
        EXPECT_EQ(j.Segments()[i].length, erwartet[i].länge) << i;
    }
    const QString kopie = dir.filePath(QStringLiteral("k.jpg"));
    ASSERT_TRUE(j.WriteOutJPEGfile(kopie));
    // Index 14 to 16 are the three fill bytes. Everything else must be copied unchanged, the
    // restart markers included.
    EXPECT_EQ(Bytes(kopie), datei.left(14) + datei.mid(17));
}

// The size bound on both sides, a walk that ends beside the end marker, a missing file, a
// destination that cannot be created, and Clear.
TEST(JpegSegments, SizeBoundIncompleteWalkAndOpenFailures)
{
    Testordner dir;
    // Eight bytes surround the text: two markers of 2 bytes, and the segment's own marker and
    // length. So 241 gives a file of 249 bytes and 242 one of 250, the smallest accepted. The last
    // text byte is the closing zero.
    auto MitKommentar = [](int text) {
        QByteArray k(text, 'k');
        k[text - 1] = '\0';
        return QByteArray("\xFF\xD8", 2) + Segment(0xFE, k) + QByteArray("\xFF\xD9", 2);
    };
    const QString klein = Schreiben(dir, QStringLiteral("249.jpg"), MitKommentar(241));
    clsJPEGasm j;
    EXPECT_FALSE(j.ReadInJPEGfile(klein));
    EXPECT_EQ(j.ErrorMsg(), QStringLiteral("To small to be a valid JPEG file:  '") + klein + QStringLiteral("' !"));
    ASSERT_TRUE(j.ReadInJPEGfile(Schreiben(dir, QStringLiteral("250.jpg"), MitKommentar(242)))) << j.ErrorMsg().toStdString();
    EXPECT_EQ(j.FileSizeSourceJPEG(), 250);
    EXPECT_TRUE(j.ParsedWithoutProblems());
    EXPECT_EQ(j.Comment(1), QString(241, QLatin1Char('k')));
    EXPECT_TRUE(j.FullReport().contains(QStringLiteral("FFFE - Comment header starts at: 0x3 / 3  Seg.length: 0xF4 / 244 bytes\r\n")));

    const QString fehlt = dir.filePath(QStringLiteral("nicht/da.jpg"));
    // The 250-byte file is still loaded, so the call gets past the check for a parsed source and
    // fails only when opening the destination, whose folder does not exist. The name is kept even
    // so.
    EXPECT_FALSE(j.WriteOutJPEGfile(fehlt));
    EXPECT_EQ(j.ErrorMsg(), QStringLiteral("Error opening new file '") + fehlt
                                + QStringLiteral("' to WRITE in procedure 'WriteNewFile()' at class 'clsJPEGasm'"));
    EXPECT_EQ(j.DestinationFilename(), fehlt);
    EXPECT_FALSE(j.ReadInJPEGfile(fehlt));
    EXPECT_EQ(j.ErrorMsg(), QStringLiteral("Not a valid file:  '") + fehlt + QStringLiteral("' !"));
    EXPECT_EQ(j.SourceFilename(), fehlt);

    // Two bytes between the last segment and the end marker: read, but not parsed whole.
    QByteArray text(300, 'x');
    text[299] = '\0';
    // The segment runs from 3 to 306, so the walk stops at 307, while the end marker begins at
    // 309. Such a file is read without an error, but it may not be copied.
    const QByteArray kurz = QByteArray("\xFF\xD8", 2) + Segment(0xFE, text) + QByteArray("\x00\x00\xFF\xD9", 4);
    ASSERT_TRUE(j.ReadInJPEGfile(Schreiben(dir, QStringLiteral("kurz.jpg"), kurz))) << j.ErrorMsg().toStdString();
    EXPECT_FALSE(j.ParsedWithoutProblems());
    EXPECT_TRUE(j.FullReport().endsWith(
        QStringLiteral("--> File not successfully parsed! We reached the end, but parts are missing.\r\n\r\n")));
    EXPECT_FALSE(j.WriteOutJPEGfile(dir.filePath(QStringLiteral("k.jpg"))));
    EXPECT_EQ(j.ErrorMsg(), QStringLiteral("We have not parsed an input file successfully!"));

    // The switch is set first so that Clear has something to reset. Afterwards the names, size,
    // report, comments and segments must be empty as well.
    j.setRemoveAllAppHeaders(true);
    j.Clear();
    EXPECT_FALSE(j.RemoveAllAppHeaders());
    EXPECT_EQ(j.HowManyComments(), 0);
    EXPECT_EQ(j.FileSizeSourceJPEG(), 0);
    EXPECT_TRUE(j.SourceFilename().isEmpty());
    EXPECT_TRUE(j.FullReport().isEmpty());
    EXPECT_TRUE(j.Segments().empty());
}
