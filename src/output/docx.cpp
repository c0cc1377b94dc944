// The .docx template filler over libzip and pugixml.
#include "output/docx.h"
#include "common/zitat.h"

#include "common/atomar.h"

#include <QBuffer>
#include <QFile>
#include <cstring>
#include <limits>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <pugixml.hpp>
#include <vector>
#include <zip.h>

namespace {

// Fills a .docx template by editing its XML parts in memory and packing a new archive. Laden
// unpacks the editable parts and notes just the index of the others; the archive stays open
// because Speichern copies those from it. Text, picture and page edits work on pugixml trees that
// Teile::Xml parses on first use and keeps, and Speichern writes these trees in place of the bytes
// read. Matches are found in the text joined by Textknoten and cut out by Austauschen, so they may
// cross runs. Laden must have succeeded before BildEinfügen or SeiteEinrichten is called.
const char* const NsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const NsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
const char* const NsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char* const NsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// The end of a node's share is not stored: it is the start of the next entry, or the length of the
// joined text for the last one. The positions count QString units, not UTF-8 bytes, and hold only
// until one of the nodes changes.
struct Stelle
{
    pugi::xml_node t;   // the w:t node
    int anfang = 0;     // its first character in the joined text
};

// The w:t nodes of a paragraph in document order with their positions in the joined text.
std::vector<Stelle> Textknoten(pugi::xml_node absatz, QString* verbunden)
{
    std::vector<Stelle> s;
    verbunden->clear();
    for (pugi::xpath_node x : absatz.select_nodes(".//w:t")) {
        pugi::xml_node t = x.node();
        // Text of a nested paragraph (a text box) belongs to that paragraph.
        pugi::xml_node p = t.parent();
        // Climbs to the nearest enclosing w:p, since the XPath also finds the text of paragraphs
        // nested deeper. Without this test such text would be matched twice, once here and once in
        // its own paragraph.
        while (p && std::string_view(p.name()) != "w:p")
            p = p.parent();
        if (p != absatz)
            continue;
        s.push_back({t, int(verbunden->size())});
        *verbunden += QString::fromUtf8(t.text().get());
    }
    return s;
}

// Word drops blanks at the ends of a w:t unless xml:space is set to preserve. Cutting a text often
// leaves such blanks, as in "Plan " before a removed word.
void TextSetzen(pugi::xml_node t, const QString& text)
{
    t.text().set(text.toUtf8().constData());
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space") = "preserve";
}

// Replaces the characters [von, von + länge) of the joined text by `ersatz`; the first
// node keeps the replacement, the others lose their share. Answers the node and the offset
// in it right after the replacement.
std::pair<pugi::xml_node, int> Austauschen(std::vector<Stelle>& stellen, const QString& verbunden, int von, int länge,
                                           const QString& ersatz)
{
    const int bis = von + länge;
    pugi::xml_node erster;
    int nachErsatz = 0;
    for (size_t i = 0; i < stellen.size(); ++i) {
        const int a = stellen[i].anfang;
        const int e = i + 1 < stellen.size() ? stellen[i + 1].anfang : int(verbunden.size());
        // Skips nodes that end before the range. An empty node lying exactly at von is let
        // through, so it can become the one that takes the replacement.
        if (e <= von && !(e == a && a == von))
            continue;
        if (a >= bis && !(länge == 0 && a == von))
            break;
        QString text = verbunden.mid(a, e - a);
        // The node's own offsets of the part to cut. With the nodes "in [Na" and "me] ja",
        // replacing "[Name]" by "Ulm" has von 3 and bis 9: the first node has lv 3 and lb 6 and
        // becomes "in Ulm", the second has lv 0 and lb 3 and keeps " ja". The answer is the first
        // node with offset 6.
        const int lv = std::max(von, a) - a, lb = std::min(bis, e) - a;
        if (!erster) {
            erster = stellen[i].t;
            text = text.left(lv) + ersatz + text.mid(lb);
            nachErsatz = lv + int(ersatz.size());
        } else {
            text = text.left(lv) + text.mid(lb);
        }
        TextSetzen(stellen[i].t, text);
    }
    return {erster, nachErsatz};
}

// Joins the paragraph afresh on each round, because a replacement shifts the positions of the
// nodes behind it.
int AbsatzErsetzen(pugi::xml_node absatz, const QString& platzhalter, const QString& wert)
{
    int n = 0, ab = 0;
    for (;;) {
        QString verbunden;
        std::vector<Stelle> stellen = Textknoten(absatz, &verbunden);
        const int i = int(verbunden.indexOf(platzhalter, ab, Qt::CaseInsensitive));
        // An empty placeholder would match at every position and the loop would not end.
        if (i < 0 || platzhalter.isEmpty())
            return n;
        Austauschen(stellen, verbunden, i, int(platzhalter.size()), wert);
        // The search goes on behind the inserted value, so a value containing the placeholder is
        // not replaced again. Replacing "x" by "xx" in "x x" matches at 0 and, searching from 2,
        // at 3; the result is "xx xx" and the count 2.
        ab = i + int(wert.size());
        ++n;
    }
}

// The parts this filler may edit; every other entry of the template (pictures, styles,
// fonts, ...) is copied into the result as it is packed, never inflated.
bool Bearbeitbar(const std::string& name)
{
    auto endetMit = [&](const char* e) {
        const std::size_t n = std::strlen(e);
        return name.size() >= n && name.compare(name.size() - n, n, e) == 0;
    };
    // The relationships and content types are in the list because BildEinfügen must register its
    // picture there. Code that edits a further part needs its name here, or Teile::Xml answers
    // null for it. Names are compared with their letter case: "word/header1.xml" passes,
    // "word/media/image1.png" does not.
    return name == "word/document.xml" || name == "word/_rels/document.xml.rels" || name == "[Content_Types].xml" ||
           ((name.rfind("word/header", 0) == 0 || name.rfind("word/footer", 0) == 0) && endetMit(".xml"));
}

QString Größe(qint64 bytes) { return QString::number(bytes) + QStringLiteral(" Bytes"); }

// Reads one entry, held to the limits by the sizes the archive declares (libzip never
// hands out more than the declared size) and by the sum over the entries read so far.
QString Lesen(zip_t* z, zip_uint64_t i, const DocxGrenzen& g, qint64* summe, QByteArray* inhalt)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return QStringLiteral("Eintrag unlesbar");
    // The declared size is unsigned, and a huge one would turn negative in qint64 and slip under
    // the limits. Capping it at half the maximum also leaves room for adding it to the sum.
    const qint64 größe = st.size > zip_uint64_t(std::numeric_limits<qint64>::max() / 2) ? std::numeric_limits<qint64>::max() / 2
                                                                                       : qint64(st.size);
    const qint64 gepackt = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
    *summe += größe;
    if (größe > g.eintrag || *summe > g.gesamt)
        return QStringLiteral("Eintrag zu groß (") + Größe(größe) + QStringLiteral(")");
    // A large part whose packed size is unknown or zero is refused as well. With the default
    // limits a part of 1048576 bytes packed into 5000 is refused (about 210 to 1), while one
    // packed into 6000 passes (about 175 to 1).
    if (größe >= g.verhältnisAb && (gepackt <= 0 || double(größe) / double(gepackt) > g.verhältnis))
        return QStringLiteral("Eintrag ungewöhnlich stark gepackt (") + Größe(gepackt) + QStringLiteral(" zu ") +
               Größe(größe) + QStringLiteral(")");
    zip_file_t* f = zip_fopen_index(z, i, 0);
    if (!f)
        return QString::fromUtf8(zip_strerror(z));
    // The memory is reserved only after the limits have been checked, so a declared size alone
    // cannot claim more than g.eintrag.
    inhalt->resize(qsizetype(größe));
    const zip_int64_t n = zip_fread(f, inhalt->data(), zip_uint64_t(größe));
    zip_fclose(f);
    // Covers a read error (-1) as well as an entry shorter than declared.
    if (n != zip_int64_t(größe))
        return QStringLiteral("Eintrag unvollständig");
    return QString();
}

// Twips are twentieths of a point, 1440 to the inch. A width of 21 cm gives 11906 and a height of
// 29.7 cm gives 16838.
long long Twips(double cm) { return std::llround(cm * 1440 / 2.54); }

}  // namespace

// The state behind DocxDokument. An entry is either held as bytes (quelle below 0) or stands for
// an entry of the open template (quelle is its index). Once a part is in xml, its tree is the
// valid content and the bytes in inhalt are out of date.
struct DocxDokument::Teile
{
    struct Eintrag
    {
        std::string name;
        QByteArray inhalt;        // the inflated bytes of a part that may be edited or is new
        zip_int64_t quelle = -1;  // the index in the template of an entry copied as it is
    };
    std::vector<Eintrag> einträge;   // in their order
    // The trees lie on the heap, so a pointer from Xml stays valid while further parts are parsed
    // or entries are added.
    std::map<std::string, std::unique_ptr<pugi::xml_document>> xml;     // parsed parts
    int bilder = 0;
    zip_t* vorlage = nullptr;        // open while entries are copied from it

    // Closes the template without writing to it. Laden relies on this: replacing t releases the
    // archive on its failure paths too.
    ~Teile()
    {
        if (vorlage)
            zip_discard(vorlage);
    }
    // An entry that is merely copied answers null even when its name matches. The pointer leads
    // into the vector and is invalid after the next push_back.
    QByteArray* Inhalt(const std::string& name)
    {
        for (auto& e : einträge)
            if (e.name == name && e.quelle < 0)
                return &e.inhalt;
        return nullptr;
    }
    // Answers null for a part that is absent, not editable or not well-formed; a failed parse is
    // not kept, so the part's bytes are written back unchanged.
    pugi::xml_document* Xml(const std::string& name)
    {
        auto it = xml.find(name);
        if (it != xml.end())
            return it->second.get();
        QByteArray* roh = Inhalt(name);
        if (!roh)
            return nullptr;
        auto d = std::make_unique<pugi::xml_document>();
        // Without parse_ws_pcdata_single a w:t holding nothing but a blank would be read as empty,
        // and the words around it would run together in the joined text. Whitespace between
        // elements is still dropped.
        if (!d->load_buffer(roh->constData(), size_t(roh->size()), pugi::parse_default | pugi::parse_ws_pcdata_single))
            return nullptr;
        return (xml[name] = std::move(d)).get();
    }
};

DocxDokument::DocxDokument() : t(std::make_unique<Teile>()) {}
// Defined here because the unique_ptr needs the complete type Teile to delete it, and the header
// only declares that type.
DocxDokument::~DocxDokument() = default;

bool DocxDokument::Laden(const QString& vorlage, QString* fehler, const DocxGrenzen& grenzen)
{
    t = std::make_unique<Teile>();
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(vorlage).constData(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        if (fehler)
            *fehler = QStringLiteral("Vorlage ") + PfadText(vorlage) + QStringLiteral(" nicht lesbar: ") +
                      QString::fromUtf8(zip_error_strerror(&e));
        // The error text belongs to e, so it is copied into the message before e is released.
        zip_error_fini(&e);
        return false;
    }
    // From here on t owns the archive, and the returns below need no closing of their own.
    t->vorlage = z;
    const zip_int64_t anzahl = zip_get_num_entries(z, 0);
    qint64 summe = 0;
    for (zip_int64_t i = 0; i < anzahl; ++i) {
        const char* name = zip_get_name(z, zip_uint64_t(i), 0);
        if (!name)
            continue;
        // Each entry starts as a copy from the template; an editable one is switched to its own
        // bytes once Lesen has succeeded.
        Teile::Eintrag e{name, QByteArray(), i};
        if (Bearbeitbar(e.name)) {
            const QString grund = Lesen(z, zip_uint64_t(i), grenzen, &summe, &e.inhalt);
            if (!grund.isEmpty()) {
                if (fehler)
                    *fehler = QStringLiteral("Vorlage ") + PfadText(vorlage) + QStringLiteral(": ") + NamensText(name) +
                              QStringLiteral(": ") + grund;
                // Comes after the message is built, since name points into the archive that this
                // closes. The document is left empty, not half loaded.
                t = std::make_unique<Teile>();
                return false;
            }
            e.quelle = -1;
        }
        t->einträge.push_back(std::move(e));
    }
    // Parses the main part at once. The other methods can then take its tree and body for granted.
    if (!t->Xml("word/document.xml") || !t->Xml("word/document.xml")->child("w:document").child("w:body")) {
        if (fehler)
            *fehler = QStringLiteral("Vorlage ") + PfadText(vorlage) + QStringLiteral(" ist kein Word-Dokument (word/document.xml fehlt)");
        t = std::make_unique<Teile>();
        return false;
    }
    return true;
}

int DocxDokument::Ersetzen(const QString& platzhalter, const QString& wert)
{
    int n = 0;
    std::vector<std::string> teile;
    // Gathers the body, header and footer parts. The two administrative parts hold no paragraphs
    // and are left out.
    for (const auto& e : t->einträge)
        if (e.quelle < 0 && e.name != "[Content_Types].xml" && e.name != "word/_rels/document.xml.rels" &&
            Bearbeitbar(e.name))
            teile.push_back(e.name);
    for (const std::string& name : teile) {
        pugi::xml_document* d = t->Xml(name);
        if (!d)
            continue;
        // A text box paragraph is visited as a node of its own, which is why AbsatzErsetzen can
        // ignore it inside the outer paragraph.
        for (pugi::xpath_node x : d->select_nodes("//w:p"))
            n += AbsatzErsetzen(x.node(), platzhalter, wert);
    }
    return n;
}

bool DocxDokument::BildEinfügen(const QString& text, const QImage& bild, double breitePt, double höhePt, double rahmenPt)
{
    QByteArray png;
    {
        QBuffer puffer(&png);
        puffer.open(QIODevice::WriteOnly);
        // The picture is encoded before anything is changed, so a false answer leaves the document
        // as it was. RGB32 drops the alpha channel.
        if (bild.isNull() || !bild.convertToFormat(QImage::Format_RGB32).save(&puffer, "PNG"))
            return false;
    }
    pugi::xml_document* d = t->Xml("word/document.xml");
    pugi::xml_node wurzel = d->child("w:document");
    const std::pair<const char*, const char*> ns[] = {{"xmlns:r", NsR}, {"xmlns:wp", NsWp}};
    for (const auto& [name, uri] : ns)
        if (!wurzel.attribute(name))
            wurzel.append_attribute(name) = uri;
    const int nr = ++t->bilder;
    const std::string rid = "rIdKatavoBild" + std::to_string(nr);
    const std::string ziel = "media/katavo_bild" + std::to_string(nr) + ".png";
    // The entry is named from the package root, while the relationship target is relative to the
    // word folder.
    t->einträge.push_back({"word/" + ziel, png, -1});

    // Relationship and content type of the picture.
    pugi::xml_document* rels = t->Xml("word/_rels/document.xml.rels");
    // A template without a relationships entry gets an empty one. It must be among the entries
    // before Xml can parse it and Speichern can write it.
    if (!rels) {
        t->einträge.push_back({"word/_rels/document.xml.rels",
                               QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                          "relationships\"/>"),
                               -1});
        rels = t->Xml("word/_rels/document.xml.rels");
    }
    pugi::xml_node r = rels->child("Relationships").append_child("Relationship");
    r.append_attribute("Id") = rid.c_str();
    r.append_attribute("Type") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
    r.append_attribute("Target") = ziel.c_str();
    if (pugi::xml_document* typen = t->Xml("[Content_Types].xml")) {
        pugi::xml_node typ = typen->child("Types");
        bool da = false;
        // The extension is compared without letter case, so an existing "PNG" entry prevents a
        // second declaration.
        for (pugi::xml_node n : typ.children("Default"))
            da = da || QString::fromUtf8(n.attribute("Extension").value()).compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
        if (!da) {
            pugi::xml_node n = typ.prepend_child("Default");
            n.append_attribute("Extension") = "png";
            n.append_attribute("ContentType") = "image/png";
        }
    }

    // The drawing run, built from text and parsed.
    const long long cx = std::llround(breitePt * 12700), cy = std::llround(höhePt * 12700);
    const long long ln = std::llround(rahmenPt * 12700);
    const std::string zeichnung =
        "<w:r xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:wp=\"" + std::string(NsWp) +
        "\" xmlns:r=\"" + NsR + "\"><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" +
        std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/><wp:docPr id=\"" + std::to_string(1000 + nr) +
        "\" name=\"Karte " + std::to_string(nr) + "\"/><a:graphic xmlns:a=\"" + NsA +
        "\"><a:graphicData uri=\"" + NsPic + "\"><pic:pic xmlns:pic=\"" + NsPic +
        "\"><pic:nvPicPr><pic:cNvPr id=\"0\" name=\"katavo_bild" + std::to_string(nr) +
        ".png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + rid +
        "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
        std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
        "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:ln w=\"" + std::to_string(ln) +
        "\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill><a:prstDash val=\"solid\"/></a:ln></pic:spPr>"
        "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    // This document owns the parsed run only until the method returns, so the run is copied into
    // the target tree, not linked.
    pugi::xml_document lauf;
    lauf.load_string(zeichnung.c_str());
    pugi::xml_node neu = lauf.first_child();
    // The namespaces are declared on the document root; the copy needs none of its own.
    for (const char* a : {"xmlns:w", "xmlns:wp", "xmlns:r"})
        neu.remove_attribute(a);

    pugi::xml_node body = wurzel.child("w:body");
    for (pugi::xpath_node x : body.select_nodes(".//w:p")) {
        pugi::xml_node absatz = x.node();
        QString verbunden;
        std::vector<Stelle> stellen = Textknoten(absatz, &verbunden);
        const int i = int(verbunden.indexOf(text, 0, Qt::CaseInsensitive));
        if (i < 0 || text.isEmpty())
            continue;
        // Removing the match with an empty replacement yields the place of the cut. For "Plan
        // KARTE hier" and the text "karte" the node then reads "Plan  hier" and nach is 5: "Plan "
        // stays in front and " hier" goes behind the picture.
        auto [knoten, nach] = Austauschen(stellen, verbunden, i, int(text.size()), QString());
        // The run of the match is split: the text before stays, the picture follows in a
        // run of the same formatting, then the text after.
        pugi::xml_node run = knoten.parent();
        const QString rest = QString::fromUtf8(knoten.text().get());
        TextSetzen(knoten, rest.left(nach));
        pugi::xml_node bildlauf = run.parent().insert_copy_after(neu, run);
        // The run properties must be the first child of a w:r, hence prepended before the drawing.
        if (pugi::xml_node rpr = run.child("w:rPr"))
            bildlauf.prepend_copy(rpr);
        // A third run is made only if text or further elements follow the cut. Otherwise an empty
        // run would be left behind the picture.
        if (nach < rest.size() || knoten.next_sibling()) {
            pugi::xml_node danach = run.parent().insert_child_after("w:r", bildlauf);
            if (pugi::xml_node rpr = run.child("w:rPr"))
                danach.append_copy(rpr);
            if (nach < rest.size())
                TextSetzen(danach.append_child("w:t"), rest.mid(nach));
            // Tabs, breaks and further texts of the same run move along in their order; left in
            // place, they would end up in front of the picture.
            while (pugi::xml_node k = knoten.next_sibling())
                danach.append_move(k);
        }
        return true;
    }
    // No occurrence: a paragraph of its own at the end of the body.
    pugi::xml_node sect = body.child("w:sectPr");
    // The section properties must remain the last element of the body, so the new paragraph goes
    // in front of them.
    pugi::xml_node absatz = sect ? body.insert_child_before("w:p", sect) : body.append_child("w:p");
    absatz.append_copy(neu);
    return true;
}

void DocxDokument::SeiteEinrichten(const Seiteneinrichtung& s)
{
    pugi::xml_node body = t->Xml("word/document.xml")->child("w:document").child("w:body");
    // The properties of the last section are the last child of the body; earlier sections keep
    // their own page setup.
    pugi::xml_node sect = body.last_child();
    if (std::string_view(sect.name()) != "w:sectPr")
        sect = body.append_child("w:sectPr");
    auto kind = [&sect](const char* name) {
        pugi::xml_node k = sect.child(name);
        return k ? k : sect.prepend_child(name);
    };
    // Sets just the named attribute, so other attributes of the template's element survive.
    auto setzen = [](pugi::xml_node k, const char* a, long long wert) {
        pugi::xml_attribute at = k.attribute(a);
        if (!at)
            at = k.append_attribute(a);
        at = wert;
    };
    pugi::xml_node mar = kind("w:pgMar");
    pugi::xml_node sz = kind("w:pgSz");
    setzen(sz, "w:w", Twips(s.breite));
    setzen(sz, "w:h", Twips(s.höhe));
    // Removed first because the template may be landscape; without the attribute Word takes
    // portrait. Width and height are written as given, so for landscape the caller passes them
    // already swapped.
    sz.remove_attribute("w:orient");
    if (s.ausrichtung == 1)
        sz.append_attribute("w:orient") = "landscape";
    setzen(mar, "w:top", Twips(s.oben));
    setzen(mar, "w:bottom", Twips(s.unten));
    setzen(mar, "w:left", Twips(s.links));
    setzen(mar, "w:right", Twips(s.rechts));
    setzen(mar, "w:header", Twips(s.kopf));
    setzen(mar, "w:footer", Twips(s.fuß));
    setzen(mar, "w:gutter", Twips(s.bundsteg));
    // Word expects the page size before the margins.
    sect.insert_move_before(sz, mar);
}

QString DocxDokument::Text() const
{
    QString ergebnis;
    pugi::xml_document* d = t->Xml("word/document.xml");
    if (!d)
        return ergebnis;
    // Paragraphs inside text boxes give lines of their own, after the paragraph that contains
    // them.
    for (pugi::xpath_node x : d->select_nodes("//w:body//w:p")) {
        QString v;
        Textknoten(x.node(), &v);
        ergebnis += v + u'\n';
    }
    return ergebnis;
}

bool DocxDokument::Speichern(const QString& datei, QString* fehler) const
{
    // The parsed parts go back as text, the others as they were read or packed.
    std::vector<QByteArray> text(t->einträge.size());
    for (std::size_t k = 0; k < t->einträge.size(); ++k) {
        const Teile::Eintrag& e = t->einträge[k];
        auto it = t->xml.find(e.name);
        if (it == t->xml.end()) {
            text[k] = e.inhalt;
            continue;
        }
        std::ostringstream aus;
        // The parser's default options drop the XML declaration, and save writes a new one in
        // front.
        it->second->save(aus, "", pugi::format_raw, pugi::encoding_utf8);
        text[k] = QByteArray::fromStdString(aus.str());
    }
    auto fehlschlag = [&](const QString& grund) {
        if (fehler)
            *fehler = grund;
        return false;
    };
    // The ZIP writer writes by name: the document is built in the working folder.
    QString grund;
    const QString teil = ArbeitsDateiAnlegen(QStringLiteral(".docx"), &grund);
    if (teil.isEmpty())
        return fehlschlag(grund);
    // ZIP_EXCL refuses an existing file, so the one just created under this name has to go first.
    QFile::remove(teil);
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(teil).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!z) {
        QFile::remove(teil);
        return fehlschlag(QStringLiteral("Die Datei ") + teil + QStringLiteral(" kann nicht angelegt werden."));
    }
    for (std::size_t k = 0; k < t->einträge.size(); ++k) {
        const Teile::Eintrag& e = t->einträge[k];
        // With ZIP_FL_COMPRESSED the packed bytes are taken over as they are. The buffers in text
        // are not copied by libzip and are read only in zip_close, so the vector must live until
        // then.
        zip_source_t* s = e.quelle >= 0 && t->vorlage
                              ? zip_source_zip(z, t->vorlage, zip_uint64_t(e.quelle), ZIP_FL_COMPRESSED, 0, -1)
                              : zip_source_buffer(z, text[k].constData(), zip_uint64_t(text[k].size()), 0);
        const zip_int64_t i = s ? zip_file_add(z, e.name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (i < 0) {
            // A source belongs to the archive only once it has been added; after a failure it has
            // to be freed here.
            if (s)
                zip_source_free(s);
            const QString warum = QString::fromUtf8(zip_strerror(z));
            zip_discard(z);
            QFile::remove(teil);
            return fehlschlag(warum);
        }
    }
    // The archive is actually written here, so most write errors show up at this point. A failed
    // close leaves z open, and zip_discard releases it.
    if (zip_close(z) != 0) {
        const QString warum = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        QFile::remove(teil);
        return fehlschlag(warum);
    }
    // The target is touched only now, after the new archive has been completed.
    if (!DateiEinsetzen(teil, datei, &grund))
        return fehlschlag(grund);
    return true;
}
