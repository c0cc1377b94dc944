#pragma once
// The entity writers in the export run's byte form: each record goes, as the file's own
// bytes, into a byte buffer that flushes in large blocks to the drawing or to a spill file
// that is appended to the drawing later. The records are line for line those of the
// collecting-buffer writers (dxfobjekte.h); both come from one layout (dxfsaetze.h).
#include "exchange/dxf/dxfsaetze.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QTemporaryFile;

// A name or text value in the file's form: Windows-1252 ("?" outside it), control
// characters as blanks; as a layer the empty name is "0".
class DXFName
{
public:
    DXFName() = default;
    explicit DXFName(const QString& text, bool layer = false) { Setzen(text, layer); }
    void Setzen(const QString& text, bool layer = false);
    // Bytes that are already in the file's form.
    void SetzenRoh(std::string_view bytes_) { bytes = QByteArray(bytes_.data(), qsizetype(bytes_.size())); }
    std::string_view Bytes() const { return {bytes.constData(), size_t(bytes.size())}; }
    bool operator==(std::string_view s) const { return Bytes() == s; }

private:
    QByteArray bytes;
};

// Records on their way to a file.
class DXFBytes
{
public:
    using Ziel = std::function<void(const char*, qsizetype)>;
    explicit DXFBytes(Ziel ziel) : ziel(std::move(ziel)) {}
    DXFBytes(const DXFBytes&) = delete;
    DXFBytes& operator=(const DXFBytes&) = delete;

    void Zeile(std::string_view z)
    {
        puffer.append(z);
        puffer.append("\r\n", 2);
    }
    void Wert(const DXFName& n) { Zeile(n.Bytes()); }
    // After each record: a full buffer goes out. The buffer starts small, so that a small
    // drawing takes little room; once it holds a sixteenth of a block it takes the whole
    // block's room at once and keeps it, rather than growing past it by doubling.
    void Gesetzt()
    {
        if (puffer.size() >= Grenze)
            Leeren();
        else if (puffer.size() >= Grenze / 16 && puffer.capacity() < Grenze + 4096)
            puffer.reserve(Grenze + 4096);
    }
    void Leeren();

private:
    static constexpr size_t Grenze = size_t(1) << 20;
    std::string puffer;
    Ziel ziel;
};

// A spill file of the run in the working folder: written front to back, then appended to the
// drawing (DXFDatei::DateiAnhängen) and removed with the object. Holds owner data: the
// user's alone.
class DXFSpill
{
public:
    DXFSpill();
    ~DXFSpill();
    DXFSpill(const DXFSpill&) = delete;
    DXFSpill& operator=(const DXFSpill&) = delete;
    // DXFFehler when it cannot be made or refuses the write.
    void Schreiben(const char* bytes, qsizetype länge);
    int Handle() const;

private:
    std::unique_ptr<QTemporaryFile> datei;
};

inline void DXFInsert(DXFBytes& z, const DXFName& layer, int farbe, const DXFName& block, double x, double y)
{
    dxfsatz::Insert(z, layer, farbe, block, block == "S3125", x, y);
    z.Gesetzt();
}
inline void DXFPoint(DXFBytes& z, const DXFName& layer, int farbe, double x, double y)
{
    dxfsatz::Point(z, layer, farbe, x, y);
    z.Gesetzt();
}
inline void DXFLine(DXFBytes& z, const DXFName& layer, const DXFName& linientyp, int farbe, double x1, double y1,
                    double x2, double y2)
{
    dxfsatz::Line(z, layer, linientyp, farbe, x1, y1, x2, y2);
    z.Gesetzt();
}
inline void DXFPolyline(DXFBytes& z, const DXFName& layer, const DXFName& linientyp, int farbe)
{
    dxfsatz::Polyline(z, layer, linientyp, farbe);
    z.Gesetzt();
}
inline void DXFVertex(DXFBytes& z, const DXFName& layer, const DXFName& linientyp, int farbe, double x, double y)
{
    dxfsatz::Vertex(z, layer, linientyp, farbe, x, y);
    z.Gesetzt();
}
inline void DXFSeqend(DXFBytes& z, const DXFName& layer, const DXFName& linientyp, int farbe)
{
    dxfsatz::Seqend(z, layer, linientyp, farbe);
    z.Gesetzt();
}
inline void DXFArc(DXFBytes& z, const DXFName& layer, const DXFName& linientyp, int farbe, double x, double y,
                   double radius, double startWinkel, double endWinkel)
{
    dxfsatz::Arc(z, layer, linientyp, farbe, x, y, radius, startWinkel, endWinkel);
    z.Gesetzt();
}
inline void DXFText(DXFBytes& z, const DXFName& layer, int farbe, double dicke, double x, double y, double höhe,
                    double drehung, double breite, double neigung, const DXFName& text, const DXFName& stil,
                    int horizontal, int vertikal)
{
    dxfsatz::Text(z, layer, farbe, dicke, x, y, höhe, drehung, breite, neigung, text, stil, horizontal, vertikal);
    z.Gesetzt();
}
