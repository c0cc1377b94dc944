#pragma once
// Reads a JPEG file whole, walks its marker segments, reports what they say, and writes a
// copy with a new list of comment segments, optionally without the Exif, Photoshop or
// other application segments. Picture data is never decoded: segments are copied byte for
// byte. Every failure is reported by the result False and the text in ErrorMsg().
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct JPEGSegment
{
    QString marker;          // the two marker bytes as upper-case hexadecimal, "FFE0"
    std::int64_t start = 0;  // index of the marker's first byte, counted from 1
    std::int64_t length = 0; // bytes from the marker to the segment's end
};

class clsJPEGasm
{
public:
    // The longest comment one comment segment holds with its zero byte.
    static constexpr int MaxKommentar = 65532;

    bool ReadInJPEGfile(const QString& dateiname);
    void Clear();
    // Appends a comment of 1 to MaxKommentar characters; its index, or 0 when refused.
    std::int32_t AddComment(const QString& text);
    void RemoveAllComments();
    bool WriteOutJPEGfile(const QString& dateiname);

    bool HasPhotoShopComments() const { return s.hasPhotoShop; }
    bool HasEXIFHeader() const { return s.hasExif; }
    bool HasPreview() const { return s.hasPreview; }
    bool ParsedWithoutProblems() const { return s.parsedOk; }
    QString SourceFilename() const { return s.source; }
    std::int64_t FileSizeSourceJPEG() const { return s.size; }
    QString DestinationFilename() const { return s.destination; }
    QString JPEGVersion() const { return s.version; }
    std::int32_t HowManyComments() const { return static_cast<std::int32_t>(s.comments.size()); }
    // The entry from 1; "" outside 1 to the count.
    QString Comment(std::int32_t index) const;
    // Replaces an entry; an empty text removes it. An index outside the list or a text
    // longer than MaxKommentar changes nothing.
    void setComment(std::int32_t index, const QString& text);
    QString Resolution() const { return s.resolution; }
    QString FullReport() const { return s.report; }
    std::int32_t XsizePicture() const { return s.xPicture; }
    std::int32_t YsizePicture() const { return s.yPicture; }
    std::int32_t XsizePreview() const { return s.xPreview; }
    std::int32_t YsizePreview() const { return s.yPreview; }
    std::int32_t ColorDepthInBit() const { return s.depth; }
    QString ColorDepthAsText() const { return s.depthText; }
    QString ErrorMsg() const { return s.error; }
    bool RemoveAllAppHeaders() const { return s.removeAllApp; }
    void setRemoveAllAppHeaders(bool ja) { s.removeAllApp = ja; }
    bool RemovePhotoShopHeader() const { return s.removePhotoShop; }
    void setRemovePhotoShopHeader(bool ja) { s.removePhotoShop = ja; }
    bool RemoveExifHeader() const { return s.removeExif; }
    void setRemoveExifHeader(bool ja) { s.removeExif = ja; }
    const std::vector<JPEGSegment>& Segments() const { return s.segments; }

private:
    struct JPEGState
    {
        bool hasPreview = false, hasExif = false, hasPhotoShop = false, parsedOk = false;
        QString source;
        std::int64_t size = 0;
        QString destination, version;
        QStringList comments;
        QString report, resolution;
        std::int32_t xPreview = 0, yPreview = 0, xPicture = 0, yPicture = 0, depth = 0;
        QString depthText, error;
        bool removeExif = false, removePhotoShop = false, removeAllApp = false;
        std::vector<JPEGSegment> segments;
    };

    bool ReadFileIntoBuffer(const QString& dateiname);
    bool ParseFile();
    bool WriteNewFile(const QString& dateiname);

    JPEGState s;
    QByteArray bytes;
};

// A number with its digits in groups of three separated by "."; 0 gives the empty text.
QString GruppierteZahl(std::int64_t n);
