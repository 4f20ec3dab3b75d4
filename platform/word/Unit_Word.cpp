/*
 * Loads a .docx into XML trees for its main part and footers, replaces text in them, reads and
 * builds tables, and writes the package back. A Document hands its FData to the Table, Row and
 * Cell objects it gives out, and these add a handle to one XML node, so they all edit the same
 * trees in place. A change also sets the Modified flag of its part, and saving serializes flagged
 * parts only; the others go back with the bytes they were read with. Property elements are mostly
 * placed by EnsureChild after the order lists, since the format prescribes their sequence. Rows,
 * cells and tables are counted from 1, and lengths given in points are stored in twips, 20 to the
 * point.
 */
#include "Unit_Word.h"

#include "Unit_WordXml.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include <cstring>
#include <sstream>

// ---------------------------------------------------------------- XML helpers

const std::vector<const char*> RunPropertyOrder = {"rStyle",
                                                   "rFonts",
                                                   "b",
                                                   "bCs",
                                                   "i",
                                                   "iCs",
                                                   "caps",
                                                   "smallCaps",
                                                   "strike",
                                                   "dstrike",
                                                   "outline",
                                                   "shadow",
                                                   "emboss",
                                                   "imprint",
                                                   "noProof",
                                                   "snapToGrid",
                                                   "vanish",
                                                   "webHidden",
                                                   "color",
                                                   "spacing",
                                                   "w",
                                                   "kern",
                                                   "position",
                                                   "sz",
                                                   "szCs",
                                                   "highlight",
                                                   "u",
                                                   "effect",
                                                   "bdr",
                                                   "shd",
                                                   "fitText",
                                                   "vertAlign",
                                                   "rtl",
                                                   "cs",
                                                   "em",
                                                   "lang",
                                                   "eastAsianLayout",
                                                   "specVanish",
                                                   "oMath"};
// The position in this list is the rank EnsureChild compares. So spacing (21) goes before jc (26),
// and rPr (33) after both but before sectPr (34). A name missing here would be placed after the
// listed ones.
const std::vector<const char*> ParagraphPropertyOrder = {"pStyle",
                                                         "keepNext",
                                                         "keepLines",
                                                         "pageBreakBefore",
                                                         "framePr",
                                                         "widowControl",
                                                         "numPr",
                                                         "suppressLineNumbers",
                                                         "pBdr",
                                                         "shd",
                                                         "tabs",
                                                         "suppressAutoHyphens",
                                                         "kinsoku",
                                                         "wordWrap",
                                                         "overflowPunct",
                                                         "topLinePunct",
                                                         "autoSpaceDE",
                                                         "autoSpaceDN",
                                                         "bidi",
                                                         "adjustRightInd",
                                                         "snapToGrid",
                                                         "spacing",
                                                         "ind",
                                                         "contextualSpacing",
                                                         "mirrorIndents",
                                                         "suppressOverlap",
                                                         "jc",
                                                         "textDirection",
                                                         "textAlignment",
                                                         "textboxTightWrap",
                                                         "outlineLvl",
                                                         "divId",
                                                         "cnfStyle",
                                                         "rPr",
                                                         "sectPr",
                                                         "pPrChange"};
const std::vector<const char*> CellPropertyOrder = {
    "cnfStyle", "tcW",   "gridSpan",      "hMerge",    "vMerge", "tcBorders", "shd",
    "noWrap",   "tcMar", "textDirection", "tcFitText", "vAlign", "hideMark"};
// Holds both start/end and left/right, so a new left border finds its place also in a cell whose
// borders use the other names.
const std::vector<const char*> BorderOrder = {"top",   "start",   "left",    "bottom", "end",
                                              "right", "insideH", "insideV", "tl2br",  "tr2bl"};
const std::vector<const char*> TablePropertyOrder = {
    "tblStyle",  "tblpPr",     "tblOverlap",     "bidiVisual", "tblStyleRowBandSize", "tblStyleColBandSize",
    "tblW",      "jc",         "tblCellSpacing", "tblInd",     "tblBorders",          "shd",
    "tblLayout", "tblCellMar", "tblLook"};

std::string Utf8(const QString& AText) {
    const QByteArray Bytes = AText.toUtf8();
    return std::string(Bytes.constData(), size_t(Bytes.size()));
}
QString FromUtf8(const char* AText) {
    return QString::fromUtf8(AText);
}

namespace {
// "w:tbl" gives "tbl"; a name without a colon is returned whole.
std::string LocalName(const char* AName) {
    const char* Colon = std::strchr(AName, ':');
    return Colon ? std::string(Colon + 1) : std::string(AName);
}
// The type test comes first, so text and comment nodes between elements do not match.
bool IsW(const TDocumentData& AData, pugi::xml_node ANode, const char* ALocal) {
    return ANode.type() == pugi::node_element && AData.N(ALocal) == ANode.name();
}
// An unlisted name ranks after every listed one. A listed element is therefore inserted before
// unknown ones, while an unlisted one is appended at the end, as nothing ranks higher.
size_t OrderOf(const std::vector<const char*>& AOrder, const std::string& ALocal) {
    for (size_t I = 0; I < AOrder.size(); ++I)
        if (ALocal == AOrder[I]) return I;
    return AOrder.size();
}
} // namespace

// Returns the existing child or inserts a new one before the first element of a higher rank. With
// pStyle (0) and jc (26) present, keepNext (1) passes pStyle and lands before jc. Existing
// children are not reordered, so calling it twice gives the same node.
pugi::xml_node EnsureChild(const TDocumentData& AData, pugi::xml_node ANode, const char* ALocal,
                           const std::vector<const char*>& AOrder) {
    const std::string Name = AData.N(ALocal);
    if (pugi::xml_node Found = ANode.child(Name.c_str())) return Found;
    const size_t Rank = OrderOf(AOrder, ALocal);
    for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
        if (Child.type() != pugi::node_element) continue;
        // A list of one name, as in {"pPr"}, gives the new element rank 0 and any other element
        // rank 1, which puts it in front of all elements of the parent.
        if (OrderOf(AOrder, LocalName(Child.name())) > Rank)
            return ANode.insert_child_before(Name.c_str(), Child);
    }
    return ANode.append_child(Name.c_str());
}

namespace {
// The nearest paragraph around ANode, or an empty node.
pugi::xml_node ParagraphOf(const TDocumentData& AData, pugi::xml_node ANode) {
    // The search starts at the parent, so a paragraph passed as ANode is not its own answer. A
    // bookmark that stands directly in the body has no paragraph around it and gives the empty
    // node.
    for (pugi::xml_node Up = ANode.parent(); Up; Up = Up.parent())
        if (IsW(AData, Up, "p")) return Up;
    return {};
}

// The text nodes (w:t) of a paragraph, in order, skipping nested paragraphs.
void CollectTexts(const TDocumentData& AData, pugi::xml_node ANode, std::vector<pugi::xml_node>& AOut) {
    for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
        if (Child.type() != pugi::node_element) continue;
        // ReplaceInTree reaches nested paragraphs on its own. Collecting them here as well would
        // count their hits twice and let a match run from the outer paragraph into a text box.
        if (IsW(AData, Child, "p") || IsW(AData, Child, "txbxContent")) continue;
        if (IsW(AData, Child, "t"))
            AOut.push_back(Child);
        else
            CollectTexts(AData, Child, AOut);
    }
}

// Walks the same way as CollectTexts but builds a string in which breaks appear as characters.
// Find and replace does not use this string, so offsets in it cannot be applied to the collected
// text nodes.
void AppendParagraphText(const TDocumentData& AData, pugi::xml_node ANode, QString& AOut) {
    for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
        if (Child.type() != pugi::node_element) continue;
        if (IsW(AData, Child, "p") || IsW(AData, Child, "txbxContent")) continue;
        if (IsW(AData, Child, "t"))
            AOut += FromUtf8(Child.text().get());
        else if (IsW(AData, Child, "tab"))
            AOut += QLatin1Char('\t');
        else if (IsW(AData, Child, "br") || IsW(AData, Child, "cr"))
            AOut += QLatin1Char('\n');
        else
            AppendParagraphText(AData, Child, AOut);
    }
}
} // namespace

QString ParagraphText(const TDocumentData& AData, pugi::xml_node AParagraph) {
    QString Text;
    AppendParagraphText(AData, AParagraph, Text);
    return Text;
}

// ---------------------------------------------------------------- colours

QString WordColorToHex(int AColor) {
    if (AColor == wdColorAutomatic) return QStringLiteral("auto");
    const quint32 Value = quint32(AColor);
    if ((Value >> 28) == 0xD) {
        // A theme colour: its second byte darkens the theme's background colour (white).
        const int Shade = int((Value >> 8) & 0xFF);
        // Value 0xDC00D9FF has D as its top four bits and D9 as its second byte, which gives
        // "D9D9D9". The width of 2 with a zero fill keeps small shades at six digits: 5 gives
        // "050505".
        return QStringLiteral("%1%1%1").arg(Shade, 2, 16, QLatin1Char('0')).toUpper();
    }
    // Word keeps red in the lowest byte while the file wants red first, so the bytes are turned
    // round: 0xC07000 gives R 00, G 70, B C0 and the text "0070C0".
    const int R = int(Value & 0xFF), G = int((Value >> 8) & 0xFF), B = int((Value >> 16) & 0xFF);
    return QStringLiteral("%1%2%3")
        .arg(R, 2, 16, QLatin1Char('0'))
        .arg(G, 2, 16, QLatin1Char('0'))
        .arg(B, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// ---------------------------------------------------------------- loading and saving

namespace {
// Keeping whitespace-only text matters because a run may hold a single space between two words;
// dropping it would join them. Keeping the declaration writes the part back with the one it had.
constexpr unsigned ParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

struct TRelation {
    std::string Type, Target;
};

// Relationships that cannot be parsed give an empty list, not an error: FromBytes then keeps its
// default main part name, or finds no footers. External targets are left out because they name
// nothing inside the package.
std::vector<TRelation> ReadRelations(const QByteArray& AXml) {
    std::vector<TRelation> Out;
    pugi::xml_document Doc;
    if (!Doc.load_buffer(AXml.constData(), size_t(AXml.size()))) return Out;
    for (pugi::xml_node Rel : Doc.document_element().children())
        if (LocalName(Rel.name()) == "Relationship" &&
            std::string(Rel.attribute("TargetMode").value()) != "External")
            Out.push_back({Rel.attribute("Type").value(), Rel.attribute("Target").value()});
    return Out;
}

// Used on relationship types, of which only the last segment counts, whatever namespace stands
// before it. The length test must come first, or the subtraction would wrap for a short text.
bool EndsWith(const std::string& AText, const char* AEnd) {
    const size_t L = std::strlen(AEnd);
    return AText.size() >= L && AText.compare(AText.size() - L, L, AEnd) == 0;
}

// A relationship target as a package part name, from the folder of ASource.
QString ResolvePart(const QString& ASource, const std::string& ATarget) {
    QString Target = FromUtf8(ATarget.c_str());
    // A leading slash means from the package root, while part names are stored without it:
    // "/word/footer1.xml" becomes "word/footer1.xml".
    if (Target.startsWith(QLatin1Char('/'))) return Target.mid(1);
    // From "word/document.xml" the target "../media/a.png" leaves "word", drops it at "..", and
    // gives "media/a.png". An empty ASource splits into one empty piece, which is removed, so its
    // targets start at the root.
    QStringList Path = ASource.split(QLatin1Char('/'));
    Path.removeLast();
    for (const QString& Piece : Target.split(QLatin1Char('/'))) {
        if (Piece == QLatin1String("..")) {
            if (!Path.isEmpty()) Path.removeLast();
        } else if (Piece != QLatin1String(".") && !Piece.isEmpty())
            Path.append(Piece);
    }
    return Path.join(QLatin1Char('/'));
}

// "word/document.xml" gives "word/_rels/document.xml.rels". Without a slash the index is -1, so
// the folder part is empty and the name is taken whole.
QString RelsOf(const QString& APart) {
    const qsizetype Slash = APart.lastIndexOf(QLatin1Char('/'));
    return APart.left(Slash + 1) + QStringLiteral("_rels/") + APart.mid(Slash + 1) + QStringLiteral(".rels");
}

// Part names are compared without case, as the packaging standard treats them, and the first match
// wins. AIndex is written only on success. The pointer refers into AParts, so it holds only while
// that list is unchanged.
const TDocxPart* FindPart(const std::vector<TDocxPart>& AParts, const QString& AName,
                          size_t* AIndex = nullptr) {
    for (size_t I = 0; I < AParts.size(); ++I)
        if (AParts[I].Name.compare(AName, Qt::CaseInsensitive) == 0) {
            if (AIndex) *AIndex = I;
            return &AParts[I];
        }
    return nullptr;
}

// PartIndex must be set before this call. The tree is built from a copy of the bytes, so the entry
// in Parts stays as it was read and can be written back unchanged when nothing is edited.
void ParsePart(TDocumentData& AData, TXmlPart& APart) {
    const QByteArray& Bytes = AData.Parts[APart.PartIndex].Data;
    const pugi::xml_parse_result Result =
        APart.Xml.load_buffer(Bytes.constData(), size_t(Bytes.size()), ParseFlags);
    if (!Result || !APart.Xml.document_element())
        throw EWordError(
            QStringLiteral("damaged document %1: part %2 is not well-formed XML (%3)")
                .arg(AData.Name, AData.Parts[APart.PartIndex].Name, FromUtf8(Result.description())));
}

std::string SaveXml(const pugi::xml_document& ADoc) {
    std::ostringstream Out;
    // Raw output adds no line breaks or indentation. The trees keep whitespace as text, so added
    // layout would turn into content on the next load.
    ADoc.save(Out, "", pugi::format_raw, pugi::encoding_utf8);
    return Out.str();
}
} // namespace

// Opens in a fixed order: the package, the name of the main part, its tree, the namespace prefix,
// the check of the body, and last the footers. Footers need the main part's name, because their
// targets are relative to its folder.
Document Document::FromBytes(const QByteArray& ADocx, const QString& AName) {
    auto Data = std::make_shared<TDocumentData>();
    Data->Name = AName;
    Data->Parts = ReadDocxPackage(ADocx, AName);
    // The main part is the target of the package's office-document relationship.
    QString MainName = QStringLiteral("word/document.xml");
    if (const TDocxPart* Rels = FindPart(Data->Parts, QStringLiteral("_rels/.rels")))
        for (const TRelation& Rel : ReadRelations(Rels->Data))
            if (EndsWith(Rel.Type, "/officeDocument")) MainName = ResolvePart(QString(), Rel.Target);
    if (!FindPart(Data->Parts, MainName, &Data->Main.PartIndex))
        throw EWordError(QStringLiteral("damaged document %1: no main document part").arg(AName));
    ParsePart(*Data, Data->Main);
    const pugi::xml_node Root = Data->Main.Xml.document_element();
    // Takes over the prefix the root binds to the Word namespace: the 6 skips "xmlns:", so
    // "xmlns:w" gives "w". When two prefixes are bound to it, the later one counts; without one,
    // Prefix keeps its initial value.
    for (pugi::xml_attribute Attr : Root.attributes())
        if (std::string(Attr.value()) == WordNamespace && std::strncmp(Attr.name(), "xmlns:", 6) == 0)
            Data->Prefix = Attr.name() + 6;
    if (LocalName(Root.name()) != "document" || !Data->Body())
        throw EWordError(
            QStringLiteral("damaged document %1: the main part holds no document body").arg(AName));
    if (const TDocxPart* Rels = FindPart(Data->Parts, RelsOf(Data->Parts[Data->Main.PartIndex].Name)))
        for (const TRelation& Rel : ReadRelations(Rels->Data)) {
            if (!EndsWith(Rel.Type, "/footer")) continue;
            // Each footer is held by pointer, so a part stays at its address while the list grows.
            // The list follows the order of the relationships, which is also the order FooterTexts
            // reports.
            auto Footer = std::make_unique<TXmlPart>();
            if (!FindPart(Data->Parts, ResolvePart(Data->Parts[Data->Main.PartIndex].Name, Rel.Target),
                          &Footer->PartIndex))
                throw EWordError(QStringLiteral("damaged document %1: footer part missing").arg(AName));
            ParsePart(*Data, *Footer);
            Data->Footers.push_back(std::move(Footer));
        }
    return Document(Data);
}

Document Document::Open(const QString& AFileName) {
    QFile File(AFileName);
    if (!File.exists()) throw EWordError(QStringLiteral("document not found: %1").arg(AFileName));
    if (!File.open(QIODevice::ReadOnly))
        throw EWordError(QStringLiteral("cannot open %1: %2").arg(AFileName, File.errorString()));
    // The absolute path becomes the document's name, which FullName returns and the error texts
    // quote.
    return FromBytes(File.readAll(), QFileInfo(AFileName).absoluteFilePath());
}

QString Document::FullName() const {
    return FData->Name;
}

// Works on a copy of the part list, so the loaded document stays as it is and may be edited and
// saved again. The Modified flags are not cleared: a later save serializes the same trees anew,
// together with newer changes.
QByteArray Document::SaveToBytes() const {
    std::vector<TDocxPart> Parts = FData->Parts;
    auto Store = [&](const TXmlPart& APart) {
        if (!APart.Modified) return;
        const std::string Xml = SaveXml(APart.Xml);
        Parts[APart.PartIndex].Data = QByteArray(Xml.data(), qsizetype(Xml.size()));
    };
    Store(FData->Main);
    for (const auto& Footer : FData->Footers)
        Store(*Footer);
    return WriteDocxPackage(Parts);
}

void Document::SaveAs(const QString& AFileName) const {
    // The bytes are complete before the file is opened, so an error while packing touches nothing
    // on disk. QSaveFile writes beside the target and replaces it at commit, so a failed save
    // leaves an existing document in place.
    const QByteArray Bytes = SaveToBytes();
    QSaveFile File(AFileName);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit())
        throw EWordError(QStringLiteral("cannot save %1: %2").arg(AFileName, File.errorString()));
}

// ---------------------------------------------------------------- find and replace

namespace {
// The text without the characters XML cannot hold (control characters but tab, line feed and
// carriage return, lone surrogates, U+FFFE and U+FFFF): a document holding one is refused by
// every reader. Text from outside (a statement's free text) may carry them.
QString XmlCharactersOnly(const QString& AValue) {
    QString Out;
    Out.reserve(AValue.size());
    for (qsizetype I = 0; I < AValue.size(); ++I) {
        const QChar C = AValue[I];
        // A character beyond U+FFFF is two code units that are valid only together, such as D83D
        // DE00. Both are copied and the index moves past the second. A half without its partner
        // falls through to the test below and is dropped.
        if (C.isHighSurrogate() && I + 1 < AValue.size() && AValue[I + 1].isLowSurrogate()) {
            Out.append(C);
            Out.append(AValue[++I]);
            continue;
        }
        const char16_t U = C.unicode();
        const bool Allowed = (U >= 0x20 || U == 0x09 || U == 0x0A || U == 0x0D) && !C.isSurrogate() &&
                             U != 0xFFFE && U != 0xFFFF;
        if (Allowed) Out.append(C);
    }
    return Out;
}

// The filter also removes NUL, which would otherwise end the C string early. Without the space
// attribute, readers may drop blanks at either end of the text, which matter when a sentence is
// split over several runs.
void SetXmlText(pugi::xml_node AText, const QString& AValue) {
    AText.text().set(Utf8(XmlCharactersOnly(AValue)).c_str());
    if (!AText.attribute("xml:space")) AText.append_attribute("xml:space") = "preserve";
}

// Word may split one phrase over several runs, so the text nodes are joined, searched as one
// string, and the hits mapped back to nodes. The replacement goes into the node where the hit
// starts and so takes that run's format. With "Dear [na" and "me]!", replacing "[name]" by "Ann":
// the hit covers 5 to 11, A is 5, B is 11 - 8 = 3, and the nodes become "Dear Ann" and "!".
int ReplaceInParagraph(const TDocumentData& AData, pugi::xml_node AParagraph, const QString& AFind,
                       const QString& AReplacement) {
    std::vector<pugi::xml_node> Texts;
    CollectTexts(AData, AParagraph, Texts);
    if (Texts.empty()) return 0;
    QString Joined;
    std::vector<qsizetype> Starts; // offset of each text node in Joined
    std::vector<QString> Pieces;
    for (pugi::xml_node Text : Texts) {
        Starts.push_back(Joined.size());
        Pieces.push_back(FromUtf8(Text.text().get()));
        Joined += Pieces.back();
    }
    std::vector<qsizetype> Hits;
    // All hits are found before anything is changed, so a replacement that contains the search
    // text is not replaced again. Hits do not overlap: "aa" in "aaa" is found once. AFind must not
    // be empty, or the search would not advance; ReplaceAll sees to that.
    for (qsizetype At = Joined.indexOf(AFind, 0, Qt::CaseInsensitive); At >= 0;
         At = Joined.indexOf(AFind, At + AFind.size(), Qt::CaseInsensitive))
        Hits.push_back(At);
    auto NodeAt = [&](qsizetype AOffset) { // the text node holding character AOffset
        size_t I = 0;
        // Takes the last node that starts at or before the offset. With starts 0, 5, 5 the offset
        // 5 gives the third node, which passes over the empty second one.
        while (I + 1 < Starts.size() && Starts[I + 1] <= AOffset)
            ++I;
        return I;
    };
    // From the last hit back, so the offsets of earlier hits stay valid.
    for (auto It = Hits.rbegin(); It != Hits.rend(); ++It) {
        const qsizetype Begin = *It, End = *It + AFind.size();
        // The end is looked up by the last character of the hit. Using End itself would reach into
        // the following node when the hit stops exactly at a node's edge.
        const size_t First = NodeAt(Begin), Last = NodeAt(End - 1);
        const qsizetype A = Begin - Starts[First], B = End - Starts[Last];
        if (First == Last) {
            Pieces[First] = Pieces[First].left(A) + AReplacement + Pieces[First].mid(B);
        } else {
            Pieces[First] = Pieces[First].left(A) + AReplacement;
            // Nodes wholly inside the hit lose their text; the last one keeps what follows the
            // hit.
            for (size_t K = First + 1; K < Last; ++K)
                Pieces[K].clear();
            Pieces[Last] = Pieces[Last].mid(B);
        }
    }
    if (Hits.empty()) return 0;
    for (size_t I = 0; I < Texts.size(); ++I) {
        // A node left without text is removed, but its run stays with its properties. This happens
        // after all hits are worked out, because Texts, Pieces and Starts share their indexes.
        if (Pieces[I].isEmpty())
            Texts[I].parent().remove_child(Texts[I]);
        else
            SetXmlText(Texts[I], Pieces[I]);
    }
    return int(Hits.size());
}

int ReplaceInTree(const TDocumentData& AData, pugi::xml_node ARoot, const QString& AFind,
                  const QString& AReplacement) {
    int Count = 0;
    const std::string P = AData.N("p");
    // Replacing removes text nodes at most, never the paragraph, so Node is still valid when its
    // sibling is fetched.
    for (pugi::xml_node Node = ARoot.first_child(); Node; Node = Node.next_sibling()) {
        if (Node.type() != pugi::node_element) continue;
        if (P == Node.name()) Count += ReplaceInParagraph(AData, Node, AFind, AReplacement);
        // Paragraphs nested in this one (text boxes) and in tables are visited too.
        Count += ReplaceInTree(AData, Node, AFind, AReplacement);
    }
    return Count;
}
} // namespace

// Returns the number of replacements; an empty search text gives 0. Any story other than the main
// text means all footers together. A part is flagged only when it had a hit, so a search without
// result leaves its bytes as they were.
int Document::ReplaceAll(const QString& AText, const QString& AReplacement, TStory AStory) {
    if (AText.isEmpty()) return 0;
    int Count = 0;
    if (AStory == TStory::MainText) {
        Count = ReplaceInTree(*FData, FData->Body(), AText, AReplacement);
        if (Count) FData->Main.Modified = true;
    } else {
        for (const auto& Footer : FData->Footers) {
            const int Here = ReplaceInTree(*FData, Footer->Xml.document_element(), AText, AReplacement);
            if (Here) Footer->Modified = true;
            Count += Here;
        }
    }
    return Count;
}

// ---------------------------------------------------------------- reading the body

namespace {
// Looks at direct children only, so rows or paragraphs of a table nested in a cell are not mixed
// with the outer ones. The result is a list made beforehand, which lets callers such as Merge move
// or remove the nodes while they go through it.
std::vector<pugi::xml_node> ChildrenNamed(const TDocumentData& AData, pugi::xml_node AParent,
                                          const char* ALocal) {
    std::vector<pugi::xml_node> Out;
    const std::string Name = AData.N(ALocal);
    for (pugi::xml_node Child : AParent.children(Name.c_str()))
        Out.push_back(Child);
    return Out;
}
// Tables and Index both count on this list, so the number in an error text is the one a caller
// passes to Tables. Nested tables have no number.
std::vector<pugi::xml_node> BodyTables(const TDocumentData& AData) {
    return ChildrenNamed(AData, AData.Body(), "tbl");
}
} // namespace

int Document::TablesCount() const {
    return int(BodyTables(*FData).size());
}

Table Document::Tables(int AIndex) const {
    const auto All = BodyTables(*FData);
    if (AIndex < 1 || AIndex > int(All.size()))
        throw EWordError(QStringLiteral("%1: the document has no table %2 (it has %3)")
                             .arg(FData->Name)
                             .arg(AIndex)
                             .arg(All.size()));
    return Table(FData, HandleOf(All[size_t(AIndex - 1)]));
}

namespace {
// Names starting with an underscore are bookmarks Word makes and hides itself, such as _GoBack.
// They are left out here, so InsertTableAtBookmark does not find them either.
void CollectBookmarks(const TDocumentData& AData, pugi::xml_node ANode, std::vector<pugi::xml_node>& AOut) {
    for (pugi::xml_node Child = ANode.first_child(); Child; Child = Child.next_sibling()) {
        if (Child.type() != pugi::node_element) continue;
        if (IsW(AData, Child, "bookmarkStart")) {
            const QString Name = FromUtf8(Child.attribute(AData.N("name").c_str()).value());
            if (!Name.startsWith(QLatin1Char('_'))) AOut.push_back(Child);
        } else
            CollectBookmarks(AData, Child, AOut);
    }
}
} // namespace

QStringList Document::Bookmarks() const {
    std::vector<pugi::xml_node> Marks;
    CollectBookmarks(*FData, FData->Body(), Marks);
    QStringList Names;
    for (pugi::xml_node Mark : Marks)
        Names << FromUtf8(Mark.attribute(FData->N("name").c_str()).value());
    return Names;
}

// Lists the paragraphs that stand directly in the body; text inside tables does not appear.
QStringList Document::BodyParagraphs() const {
    QStringList Out;
    for (pugi::xml_node P : ChildrenNamed(*FData, FData->Body(), "p"))
        Out << ParagraphText(*FData, P);
    return Out;
}

// Gives one entry per footer, its paragraphs joined by line feeds. A footer without text still has
// its entry, so positions match the footer list.
QStringList Document::FooterTexts() const {
    QStringList Out;
    for (const auto& Footer : FData->Footers) {
        QStringList Lines;
        for (pugi::xml_node P : ChildrenNamed(*FData, Footer->Xml.document_element(), "p"))
            Lines << ParagraphText(*FData, P);
        Out << Lines.join(QLatin1Char('\n'));
    }
    return Out;
}

// ---------------------------------------------------------------- generated tables

namespace {
// The width of the text column in twips, from the body's section properties.
int TextWidthTwips(const TDocumentData& AData) {
    const pugi::xml_node Sect = AData.Body().child(AData.N("sectPr").c_str());
    const pugi::xml_node Size = Sect.child(AData.N("pgSz").c_str());
    const pugi::xml_node Margin = Sect.child(AData.N("pgMar").c_str());
    // Absent elements or attributes give the defaults through empty nodes, here 11906 - 1134 -
    // 1134 = 9638. The lower limit of 1440 keeps the width positive when the margins take up the
    // page, as BuildTable divides it into columns.
    const int Width = Size.attribute(AData.N("w").c_str()).as_int(11906);
    const int Left = Margin.attribute(AData.N("left").c_str()).as_int(1134);
    const int Right = Margin.attribute(AData.N("right").c_str()).as_int(1134);
    return std::max(1440, Width - Left - Right);
}

pugi::xml_node AddW(const TDocumentData& AData, pugi::xml_node AParent, const char* ALocal) {
    return AParent.append_child(AData.N(ALocal).c_str());
}
void SetVal(const TDocumentData& AData, pugi::xml_node ANode, const char* AAttr, const std::string& AValue) {
    const std::string Name = AData.N(AAttr);
    pugi::xml_attribute Attr = ANode.attribute(Name.c_str());
    if (!Attr) Attr = ANode.append_attribute(Name.c_str());
    Attr.set_value(AValue.c_str());
}

// Builds the table of ALines (cells split at TAB) in place of the empty element AAt.
pugi::xml_node BuildTable(const TDocumentData& AData, pugi::xml_node AAt, const QStringList& ALines) {
    // The line with the most tabs sets the number of columns; shorter lines are filled up with
    // empty cells. No lines at all give one column and no rows.
    int Columns = 1;
    for (const QString& Line : ALines)
        Columns = std::max(Columns, int(Line.count(QLatin1Char('\t'))) + 1);
    // Whole twips are used and the rest is dropped: 9638 over 3 columns gives 3212 each. The table
    // width is then written as 9636, so it equals the sum of its grid.
    const int ColWidth = TextWidthTwips(AData) / Columns;
    pugi::xml_node Tbl = AAt;
    // The caller has placed an unnamed element where the table belongs; naming it turns it into
    // the table without moving it.
    Tbl.set_name(AData.N("tbl").c_str());
    pugi::xml_node TblPr = AddW(AData, Tbl, "tblPr");
    pugi::xml_node TblW = AddW(AData, TblPr, "tblW");
    SetVal(AData, TblW, "w", std::to_string(ColWidth * Columns));
    SetVal(AData, TblW, "type", "dxa");
    // With a fixed layout Word keeps the stated widths instead of fitting the columns to their
    // content.
    SetVal(AData, AddW(AData, TblPr, "tblLayout"), "type", "fixed");
    pugi::xml_node Margins = AddW(AData, TblPr, "tblCellMar");
    for (const char* Side : {"left", "right"}) {
        pugi::xml_node M = AddW(AData, Margins, Side);
        SetVal(AData, M, "w", "70");
        SetVal(AData, M, "type", "dxa");
    }
    pugi::xml_node Grid = AddW(AData, Tbl, "tblGrid");
    for (int C = 0; C < Columns; ++C)
        SetVal(AData, AddW(AData, Grid, "gridCol"), "w", std::to_string(ColWidth));
    for (const QString& Line : ALines) {
        const QStringList Cells = Line.split(QLatin1Char('\t'));
        pugi::xml_node Tr = AddW(AData, Tbl, "tr");
        // Runs over the columns, not over the cells of this line, so each row covers the whole
        // grid.
        for (int C = 0; C < Columns; ++C) {
            pugi::xml_node Tc = AddW(AData, Tr, "tc");
            pugi::xml_node TcW = AddW(AData, AddW(AData, Tc, "tcPr"), "tcW");
            SetVal(AData, TcW, "w", std::to_string(ColWidth));
            SetVal(AData, TcW, "type", "dxa");
            // A cell must contain a paragraph, so it is made also when there is no text.
            pugi::xml_node P = AddW(AData, Tc, "p");
            pugi::xml_node PPr = AddW(AData, P, "pPr");
            pugi::xml_node Spacing = AddW(AData, PPr, "spacing");
            SetVal(AData, Spacing, "before", "0");
            SetVal(AData, Spacing, "after", "0");
            pugi::xml_node Mark = AddW(AData, PPr, "rPr");
            // Used for the paragraph mark and for the run. An empty cell thus keeps the formats in
            // its mark, where SetText later finds them. Sizes are in half points, so 18 is 9 pt.
            // The elements are simply appended, so their order here must follow RunPropertyOrder.
            auto Font = [&](pugi::xml_node ARPr) {
                pugi::xml_node Fonts = AddW(AData, ARPr, "rFonts");
                for (const char* A : {"ascii", "hAnsi", "cs"})
                    SetVal(AData, Fonts, A, "Calibri");
                SetVal(AData, AddW(AData, ARPr, "b"), "val", "0");
                SetVal(AData, AddW(AData, ARPr, "sz"), "val", "18");
                SetVal(AData, AddW(AData, ARPr, "szCs"), "val", "18");
            };
            Font(Mark);
            const QString Text = C < Cells.size() ? Cells[C] : QString();
            if (!Text.isEmpty()) {
                pugi::xml_node R = AddW(AData, P, "r");
                Font(AddW(AData, R, "rPr"));
                SetXmlText(AddW(AData, R, "t"), Text);
            }
        }
    }
    return Tbl;
}

// Word keeps a paragraph between two tables and after the last one in the body.
void KeepParagraphAfter(const TDocumentData& AData, pugi::xml_node ATable) {
    pugi::xml_node Next = ATable.next_sibling();
    // Whitespace between elements is kept as text nodes, which have to be passed over to see what
    // really follows.
    while (Next && Next.type() != pugi::node_element)
        Next = Next.next_sibling();
    // The body's section properties or another table may follow, or nothing at all; each of these
    // cases gets an empty paragraph.
    if (!Next || !IsW(AData, Next, "p")) ATable.parent().insert_child_after(AData.N("p").c_str(), ATable);
}
} // namespace

// Puts a new table into the main text after the paragraph with the bookmark; the bookmark itself
// stays. Names are compared with case, and of two equal names the last one counts.
Table Document::InsertTableAtBookmark(const QString& ABookmark, const QStringList& ALines) {
    std::vector<pugi::xml_node> Marks;
    CollectBookmarks(*FData, FData->Body(), Marks);
    pugi::xml_node Mark;
    for (pugi::xml_node M : Marks)
        if (FromUtf8(M.attribute(FData->N("name").c_str()).value()) == ABookmark) Mark = M;
    if (!Mark) throw EWordError(QStringLiteral("%1: bookmark %2 not found").arg(FData->Name, ABookmark));
    // The table follows the paragraph that holds the bookmark, at body level.
    pugi::xml_node Anchor = Mark;
    if (pugi::xml_node P = ParagraphOf(*FData, Mark)) Anchor = P;
    // A paragraph inside a table cell or text box is not a child of the body, so the climb goes on
    // to the outermost block. A bookmark in a cell thus puts the new table after the whole
    // surrounding table.
    while (Anchor.parent() != FData->Body())
        Anchor = Anchor.parent();
    pugi::xml_node Tbl =
        BuildTable(*FData, FData->Body().insert_child_after(pugi::node_element, Anchor), ALines);
    KeepParagraphAfter(*FData, Tbl);
    FData->Main.Modified = true;
    return Table(FData, HandleOf(Tbl));
}

Table Document::AppendTable(const QStringList& ALines) {
    pugi::xml_node Body = FData->Body();
    pugi::xml_node Sect = Body.child(FData->N("sectPr").c_str());
    // InsertParagraphAfter: a new paragraph after the content, which the table replaces.
    pugi::xml_node Last = Sect ? Sect.previous_sibling() : Body.last_child();
    // The last block has to be found before the placeholder goes in, which would otherwise be the
    // previous sibling itself.
    while (Last && Last.type() != pugi::node_element)
        Last = Last.previous_sibling();
    // The section properties must remain the last child of the body, so the table goes in before
    // them when they exist.
    pugi::xml_node Place =
        Sect ? Body.insert_child_before(pugi::node_element, Sect) : Body.append_child(pugi::node_element);
    // Two tables that touch are shown by Word as one, so an empty paragraph is put between them.
    if (Last && IsW(*FData, Last, "tbl")) Body.insert_child_before(FData->N("p").c_str(), Place);
    pugi::xml_node Tbl = BuildTable(*FData, Place, ALines);
    KeepParagraphAfter(*FData, Tbl);
    FData->Main.Modified = true;
    return Table(FData, HandleOf(Tbl));
}

// ---------------------------------------------------------------- tables

namespace {
std::vector<pugi::xml_node> RowsOf(const TDocumentData& AData, pugi::xml_node ATable) {
    return ChildrenNamed(AData, ATable, "tr");
}
std::vector<pugi::xml_node> CellsOf(const TDocumentData& AData, pugi::xml_node ARow) {
    return ChildrenNamed(AData, ARow, "tc");
}
pugi::xml_node TableOfRow(pugi::xml_node ARow) {
    return ARow.parent();
}

// The number of grid columns a cell covers. A missing, unreadable or smaller value counts as 1, so
// sums over a row always advance.
int SpanOf(const TDocumentData& AData, pugi::xml_node ATc) {
    const pugi::xml_node Span = ATc.child(AData.N("tcPr").c_str()).child(AData.N("gridSpan").c_str());
    return Span ? std::max(1, Span.attribute(AData.N("val").c_str()).as_int(1)) : 1;
}

std::vector<int> GridWidths(const TDocumentData& AData, pugi::xml_node ATable) {
    std::vector<int> Out;
    for (pugi::xml_node Col : ChildrenNamed(AData, ATable.child(AData.N("tblGrid").c_str()), "gridCol"))
        Out.push_back(Col.attribute(AData.N("w").c_str()).as_int(0));
    return Out;
}

// First grid column of each cell of a row (gridBefore counted).
int GridStart(const TDocumentData& AData, pugi::xml_node ARow, pugi::xml_node ATc) {
    // Columns are counted from 0 here. With gridBefore 1 and a first cell of span 2, the second
    // cell starts at 1 + 2 = 3. A cell that is not in the row gives the column after its last one.
    int Col = ARow.child(AData.N("trPr").c_str())
                  .child(AData.N("gridBefore").c_str())
                  .attribute(AData.N("val").c_str())
                  .as_int(0);
    for (pugi::xml_node Tc : CellsOf(AData, ARow)) {
        if (Tc == ATc) return Col;
        Col += SpanOf(AData, Tc);
    }
    return Col;
}

void SetCellWidth(const TDocumentData& AData, pugi::xml_node ATc, int ATwips) {
    pugi::xml_node TcW =
        EnsureChild(AData, EnsureChild(AData, ATc, "tcPr", {"tcPr"}), "tcW", CellPropertyOrder);
    SetVal(AData, TcW, "w", std::to_string(ATwips));
    SetVal(AData, TcW, "type", "dxa");
}

// The properties must be the first child of a cell, hence the prepend.
pugi::xml_node TcPr(const TDocumentData& AData, pugi::xml_node ATc) {
    pugi::xml_node Pr = ATc.child(AData.N("tcPr").c_str());
    return Pr ? Pr : ATc.prepend_child(AData.N("tcPr").c_str());
}

// The character formats of a cell's first run (else of its first paragraph mark),
// which text written into the cell takes.
pugi::xml_node FirstRunProperties(const TDocumentData& AData, pugi::xml_node ATc) {
    // Goes paragraph by paragraph: the first direct run with properties wins, then the mark of
    // that same paragraph, and only then the next paragraph. The node returned is still part of
    // the cell, so a caller that empties the cell must copy it first.
    for (pugi::xml_node P : ChildrenNamed(AData, ATc, "p")) {
        for (pugi::xml_node R : ChildrenNamed(AData, P, "r"))
            if (pugi::xml_node RPr = R.child(AData.N("rPr").c_str())) return RPr;
        if (pugi::xml_node Mark = P.child(AData.N("pPr").c_str()).child(AData.N("rPr").c_str())) return Mark;
    }
    return {};
}

// Empties a cell to one paragraph that keeps the first paragraph's and run's formats.
pugi::xml_node ClearCell(const TDocumentData& AData, pugi::xml_node ATc) {
    // A scratch document holds the copies, because the originals go when the paragraphs are
    // removed below.
    pugi::xml_document Keep;
    const pugi::xml_node OldPPr = ATc.child(AData.N("p").c_str()).child(AData.N("pPr").c_str());
    const pugi::xml_node OldRPr = FirstRunProperties(AData, ATc);
    pugi::xml_node PPr = OldPPr ? Keep.append_copy(OldPPr) : pugi::xml_node();
    pugi::xml_node RPr = OldRPr ? Keep.append_copy(OldRPr) : pugi::xml_node();
    for (pugi::xml_node Child = ATc.first_child(); Child;) {
        // Taken before the removal, after which Child no longer leads to a sibling.
        pugi::xml_node Next = Child.next_sibling();
        if (!IsW(AData, Child, "tcPr")) ATc.remove_child(Child);
        Child = Next;
    }
    pugi::xml_node P = AddW(AData, ATc, "p");
    if (!PPr && !RPr) return P;
    pugi::xml_node NewPPr = PPr ? P.append_copy(PPr) : AddW(AData, P, "pPr");
    if (RPr) {
        // The run's formats replace those of the old paragraph mark. A cleared cell has no run
        // left, so the mark carries the look on to whatever SetText writes next.
        if (pugi::xml_node Old = NewPPr.child(AData.N("rPr").c_str())) NewPPr.remove_child(Old);
        pugi::xml_node Mark = EnsureChild(AData, NewPPr, "rPr", ParagraphPropertyOrder);
        for (pugi::xml_node Prop : RPr.children())
            Mark.append_copy(Prop);
    }
    return P;
}

// In this format an on/off property is on when it is present without a value; only 0, false and
// off turn it off. An absent element counts as off here, without a look at styles.
bool OnOff(const TDocumentData& AData, pugi::xml_node AProp) {
    if (!AProp) return false;
    const std::string V = AProp.attribute(AData.N("val").c_str()).value();
    return !(V == "0" || V == "false" || V == "off");
}

// Writes only the formats that are set in AFormat and leaves the others as they are. ARPr may
// belong to a run or to a paragraph mark.
void ApplyRunFormat(const TDocumentData& AData, pugi::xml_node ARPr, const TCellFormat& AFormat) {
    if (AFormat.FontName) {
        pugi::xml_node Fonts = EnsureChild(AData, ARPr, "rFonts", RunPropertyOrder);
        for (const char* A : {"ascii", "hAnsi", "cs"})
            SetVal(AData, Fonts, A, Utf8(*AFormat.FontName));
        // A theme font named on the same element takes precedence over a plain font name, so the
        // new font would not show while these attributes remain.
        for (const char* A : {"asciiTheme", "hAnsiTheme", "cstheme"})
            Fonts.remove_attribute(AData.N(A).c_str());
    }
    if (AFormat.Bold) {
        // False is written as 0 and the element is not removed, so that it also overrides bold
        // coming from a style. The bCs element does the same for complex scripts.
        SetVal(AData, EnsureChild(AData, ARPr, "b", RunPropertyOrder), "val", *AFormat.Bold ? "1" : "0");
        SetVal(AData, EnsureChild(AData, ARPr, "bCs", RunPropertyOrder), "val", *AFormat.Bold ? "1" : "0");
    }
    if (AFormat.FontColor)
        SetVal(AData, EnsureChild(AData, ARPr, "color", RunPropertyOrder), "val",
               Utf8(WordColorToHex(*AFormat.FontColor)));
    if (AFormat.FontSize) {
        // The file counts sizes in half points: 10.5 pt is stored as 21, and other fractions are
        // rounded to the nearest half.
        const std::string Half = std::to_string(int(std::lround(*AFormat.FontSize * 2)));
        SetVal(AData, EnsureChild(AData, ARPr, "sz", RunPropertyOrder), "val", Half);
        SetVal(AData, EnsureChild(AData, ARPr, "szCs", RunPropertyOrder), "val", Half);
    }
    if (AFormat.Underline)
        SetVal(AData, EnsureChild(AData, ARPr, "u", RunPropertyOrder), "val",
               *AFormat.Underline == wdUnderlineSingle ? "single" : "none");
}

// Draws a single line on the named sides and leaves the others untouched. Border sizes are in
// eighths of a point, so 4 is half a point.
void SetBorders(const TDocumentData& AData, pugi::xml_node ATc, std::initializer_list<const char*> ASides) {
    pugi::xml_node Borders = EnsureChild(AData, TcPr(AData, ATc), "tcBorders", CellPropertyOrder);
    for (const char* Side : ASides) {
        pugi::xml_node B = EnsureChild(AData, Borders, Side, BorderOrder);
        SetVal(AData, B, "val", "single");
        SetVal(AData, B, "sz", "4");
        SetVal(AData, B, "space", "0");
        SetVal(AData, B, "color", "auto");
    }
}

void FormatCellNode(const TDocumentData& AData, pugi::xml_node ATc, const TCellFormat& AFormat,
                    bool ABox = true) {
    // Without a character format the loop below stops at the paragraph properties, so no empty run
    // properties are created.
    const bool Runs =
        AFormat.Bold || AFormat.Underline || AFormat.FontName || AFormat.FontSize || AFormat.FontColor;
    for (pugi::xml_node P : ChildrenNamed(AData, ATc, "p")) {
        pugi::xml_node PPr = EnsureChild(AData, P, "pPr", {"pPr"});
        if (AFormat.Alignment) {
            // The alignment value is used as the index, so it must be 0, 1 or 2.
            static const char* const Names[] = {"left", "center", "right"};
            SetVal(AData, EnsureChild(AData, PPr, "jc", ParagraphPropertyOrder), "val",
                   Names[*AFormat.Alignment]);
        }
        if (!Runs) continue;
        // The paragraph mark gets the formats too, which lets an empty cell pass them on to text
        // written into it later.
        ApplyRunFormat(AData, EnsureChild(AData, PPr, "rPr", ParagraphPropertyOrder), AFormat);
        std::vector<pugi::xml_node> Texts;
        CollectTexts(AData, P, Texts);
        for (pugi::xml_node T : Texts) {
            // A text node's parent is its run, also when the run sits inside a hyperlink. A run
            // with several text nodes is formatted once for each, with the same values.
            pugi::xml_node R = T.parent();
            ApplyRunFormat(AData, EnsureChild(AData, R, "rPr", {"rPr"}), AFormat);
        }
    }
    if (AFormat.Shading) {
        pugi::xml_node Shd = EnsureChild(AData, TcPr(AData, ATc), "shd", CellPropertyOrder);
        // The clear pattern shows nothing but the fill colour.
        SetVal(AData, Shd, "val", "clear");
        SetVal(AData, Shd, "color", "auto");
        SetVal(AData, Shd, "fill", Utf8(WordColorToHex(*AFormat.Shading)));
    }
    if (AFormat.VerticalCenter)
        SetVal(AData, EnsureChild(AData, TcPr(AData, ATc), "vAlign", CellPropertyOrder), "val", "center");
    // Row::Format passes false for ABox, because it draws one frame around the whole row and not
    // one around each cell.
    if (AFormat.Box && ABox) SetBorders(AData, ATc, {"top", "left", "bottom", "right"});
}

// Tables, rows and cells are reached from the body, so the main part is the one to flag. A method
// that edits without calling this would lose its change, since saving would write the old bytes.
void Touch(TDocumentData& AData) {
    AData.Main.Modified = true;
}

EWordError NoSuch(const TDocumentData& AData, const QString& AWhat) {
    return EWordError(QStringLiteral("%1: %2 does not exist").arg(AData.Name, AWhat));
}
} // namespace

int Table::RowsCount() const {
    return int(RowsOf(*FData, NodeOf(FNode)).size());
}

Row Table::Rows(int ARow) const {
    const auto All = RowsOf(*FData, NodeOf(FNode));
    if (ARow < 1 || ARow > int(All.size()))
        throw NoSuch(*FData, QStringLiteral("row %1 of table %2").arg(ARow).arg(Index()));
    return Row(FData, HandleOf(All[size_t(ARow - 1)]));
}

// ACell counts the cells present in the row, not the grid columns. Once the first two cells are
// merged, the cell in the third column is number 2.
Cell Table::CellAt(int ARow, int ACell) const {
    const auto All = RowsOf(*FData, NodeOf(FNode));
    if (ARow >= 1 && ARow <= int(All.size())) {
        const auto Cells = CellsOf(*FData, All[size_t(ARow - 1)]);
        if (ACell >= 1 && ACell <= int(Cells.size())) return Cell(FData, HandleOf(Cells[size_t(ACell - 1)]));
    }
    throw NoSuch(*FData, QStringLiteral("cell (%1,%2) of table %3").arg(ARow).arg(ACell).arg(Index()));
}

// Used for the error texts. Gives 0 for a table that is not a direct child of the body, or after
// Delete has cleared the handle.
int Table::Index() const {
    const auto All = BodyTables(*FData);
    for (size_t I = 0; I < All.size(); ++I)
        if (HandleOf(All[I]) == FNode) return int(I) + 1;
    return 0;
}

// Adds a row before row ABeforeRow, or after the last one when it is 0. The new row is a copy of
// its neighbour, emptied, so it takes over height, widths, borders and character formats. A table
// without rows has nothing to copy and is refused.
void Table::AddRow(int ABeforeRow) {
    pugi::xml_node Tbl = NodeOf(FNode);
    const auto All = RowsOf(*FData, Tbl);
    if (All.empty()) throw NoSuch(*FData, QStringLiteral("a row of table %1").arg(Index()));
    if (ABeforeRow < 0 || ABeforeRow > int(All.size()))
        throw NoSuch(*FData, QStringLiteral("row %1 of table %2").arg(ABeforeRow).arg(Index()));
    const pugi::xml_node Like = ABeforeRow ? All[size_t(ABeforeRow - 1)] : All.back();
    // AddRow(2) copies row 2 and puts the copy before it, so the old row 2 becomes row 3.
    pugi::xml_node New = ABeforeRow ? Tbl.insert_copy_before(Like, Like) : Tbl.insert_copy_after(Like, Like);
    for (pugi::xml_node Tc : CellsOf(*FData, New))
        ClearCell(*FData, Tc);
    Touch(*FData);
}

void Table::SetColumnWidth(int AColumn, double APoints) {
    const pugi::xml_node Tbl = NodeOf(FNode);
    pugi::xml_node Grid = Tbl.child(FData->N("tblGrid").c_str());
    const auto Cols = ChildrenNamed(*FData, Grid, "gridCol");
    if (AColumn < 1 || AColumn > int(Cols.size()))
        throw NoSuch(*FData, QStringLiteral("column %1 of table %2").arg(AColumn).arg(Index()));
    SetVal(*FData, Cols[size_t(AColumn - 1)], "w", std::to_string(int(std::lround(APoints * 20))));
    // Read after the new width is stored, so the sums below include it.
    const std::vector<int> Widths = GridWidths(*FData, Tbl);
    // Every cell's width follows the grid columns it covers.
    for (pugi::xml_node Tr : RowsOf(*FData, Tbl))
        for (pugi::xml_node Tc : CellsOf(*FData, Tr)) {
            // With widths 1000, 2000 and 3000, a cell that starts at column 1 and spans 2 gets
            // 2000 + 3000 = 5000. The second limit in the loop stops a row that claims more
            // columns than the grid has.
            const int From = GridStart(*FData, Tr, Tc), Span = SpanOf(*FData, Tc);
            int Sum = 0;
            for (int K = From; K < From + Span && K < int(Widths.size()); ++K)
                Sum += Widths[size_t(K)];
            SetCellWidth(*FData, Tc, Sum);
        }
    int Total = 0;
    for (int W : Widths)
        Total += W;
    pugi::xml_node TblPr = Tbl.child(FData->N("tblPr").c_str());
    if (TblPr) {
        // The stated table width has to follow the new sum, or it would contradict the grid.
        pugi::xml_node TblW = EnsureChild(*FData, TblPr, "tblW", TablePropertyOrder);
        SetVal(*FData, TblW, "w", std::to_string(Total));
        SetVal(*FData, TblW, "type", "dxa");
    }
    Touch(*FData);
}

void Table::Delete() {
    pugi::xml_node Tbl = NodeOf(FNode);
    Tbl.parent().remove_child(Tbl);
    // Index then answers 0. Row and Cell objects taken from this table earlier still refer to
    // removed nodes and must not be used.
    FNode = nullptr;
    Touch(*FData);
}

// The break is a paragraph property, so it is set on the first paragraph of the first cell and
// moves the table to a new page. A table without rows or cells is left as it is and not flagged.
void Table::PageBreakBefore() {
    const auto All = RowsOf(*FData, NodeOf(FNode));
    if (All.empty()) return;
    const auto Cells = CellsOf(*FData, All.front());
    if (Cells.empty()) return;
    pugi::xml_node P = Cells.front().child(FData->N("p").c_str());
    if (!P) P = AddW(*FData, Cells.front(), "p");
    EnsureChild(*FData, EnsureChild(*FData, P, "pPr", {"pPr"}), "pageBreakBefore", ParagraphPropertyOrder);
    Touch(*FData);
}

// In points; a row without a stated height gives 0.
double Row::Height() const {
    const pugi::xml_node H =
        NodeOf(FNode).child(FData->N("trPr").c_str()).child(FData->N("trHeight").c_str());
    return H.attribute(FData->N("val").c_str()).as_double(0) / 20.0;
}

void Row::SetHeight(double APoints) {
    pugi::xml_node Tr = NodeOf(FNode);
    pugi::xml_node TrPr = Tr.child(FData->N("trPr").c_str());
    if (!TrPr) {
        pugi::xml_node After = Tr.child(FData->N("tblPrEx").c_str());
        TrPr = After ? Tr.insert_child_after(FData->N("trPr").c_str(), After)
                     : Tr.prepend_child(FData->N("trPr").c_str());
    }
    pugi::xml_node H = TrPr.child(FData->N("trHeight").c_str());
    if (!H) H = AddW(*FData, TrPr, "trHeight");
    SetVal(*FData, H, "val", std::to_string(int(std::lround(APoints * 20))));
    // The height is a minimum: a row with more text still grows. 14.2 pt is stored as 284.
    SetVal(*FData, H, "hRule", "atLeast");
    Touch(*FData);
}

namespace {
const std::vector<const char*> RowPropertyOrder = {"cnfStyle",  "divId",          "gridBefore", "gridAfter",
                                                   "wBefore",   "wAfter",         "cantSplit",  "trHeight",
                                                   "tblHeader", "tblCellSpacing", "jc",         "hidden"};

// The row's properties must come before its cells but after the table exceptions, when the row has
// those.
pugi::xml_node RowProperties(const TDocumentData& AData, pugi::xml_node ATr) {
    if (pugi::xml_node TrPr = ATr.child(AData.N("trPr").c_str())) return TrPr;
    pugi::xml_node After = ATr.child(AData.N("tblPrEx").c_str());
    return After ? ATr.insert_child_after(AData.N("trPr").c_str(), After)
                 : ATr.prepend_child(AData.N("trPr").c_str());
}
} // namespace

// Word repeats a row marked this way at the top of each page the table runs over. A repeated row
// should stay whole, so it also may not split across pages.
void Row::SetHeadingFormat() {
    pugi::xml_node TrPr = RowProperties(*FData, NodeOf(FNode));
    EnsureChild(*FData, TrPr, "tblHeader", RowPropertyOrder);
    EnsureChild(*FData, TrPr, "cantSplit", RowPropertyOrder);
    Touch(*FData);
}

// Rows have no such setting of their own: Word keeps a row with the next one when its paragraphs
// are kept with the next. It is set on the paragraphs of all cells, and the row itself may not
// split.
void Row::KeepWithNext() {
    pugi::xml_node Tr = NodeOf(FNode);
    EnsureChild(*FData, RowProperties(*FData, Tr), "cantSplit", RowPropertyOrder);
    for (const pugi::xml_node& Tc : CellsOf(*FData, Tr))
        for (pugi::xml_node P = Tc.child(FData->N("p").c_str()); P; P = P.next_sibling(FData->N("p").c_str()))
            EnsureChild(*FData, EnsureChild(*FData, P, "pPr", {"pPr"}), "keepNext", ParagraphPropertyOrder);
    Touch(*FData);
}

int Row::CellsCount() const {
    return int(CellsOf(*FData, NodeOf(FNode)).size());
}

// Later rows move up by one, so a caller deleting several rows by number should go from the last
// to the first.
void Row::Delete() {
    pugi::xml_node Tr = NodeOf(FNode);
    Tr.parent().remove_child(Tr);
    FNode = nullptr;
    Touch(*FData);
}

void Row::Format(const TCellFormat& AFormat) {
    const auto Cells = CellsOf(*FData, NodeOf(FNode));
    for (size_t I = 0; I < Cells.size(); ++I) {
        FormatCellNode(*FData, Cells[I], AFormat, false);
        if (!AFormat.Box) continue;
        // Draws one frame around the row without lines between its cells. Of three cells the first
        // gets top, bottom and left, the second top and bottom, the third top, bottom and right; a
        // single cell gets all four.
        SetBorders(*FData, Cells[I], {"top", "bottom"});
        if (I == 0) SetBorders(*FData, Cells[I], {"left"});
        if (I + 1 == Cells.size()) SetBorders(*FData, Cells[I], {"right"});
    }
    Touch(*FData);
}

// A line break inside a paragraph also reads as a line feed, so the result does not tell it from
// the start of a new paragraph.
QString Cell::Text() const {
    QStringList Paragraphs;
    for (pugi::xml_node P : ChildrenNamed(*FData, NodeOf(FNode), "p"))
        Paragraphs << ParagraphText(*FData, P);
    return Paragraphs.join(QLatin1Char('\n'));
}

// Replaces the content while keeping the look of the first paragraph and run, which ClearCell
// leaves in the paragraph mark. A line feed starts a new paragraph and a tab becomes a tab
// element. An empty text leaves one empty paragraph.
void Cell::SetText(const QString& AText) {
    pugi::xml_node Tc = NodeOf(FNode);
    pugi::xml_node P = ClearCell(*FData, Tc);
    const pugi::xml_node Mark = P.child(FData->N("pPr").c_str()).child(FData->N("rPr").c_str());
    // Without this step the carriage return of a Windows line end would stay in the text, since
    // the XML filter lets it through.
    const QStringList Paragraphs =
        QString(AText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (qsizetype I = 0; I < Paragraphs.size(); ++I) {
        if (I > 0) {
            pugi::xml_node Next = Tc.append_child(FData->N("p").c_str());
            if (pugi::xml_node PPr = P.child(FData->N("pPr").c_str())) Next.append_copy(PPr);
            P = Next;
        }
        const QStringList Pieces = Paragraphs[I].split(QLatin1Char('\t'));
        for (qsizetype K = 0; K < Pieces.size(); ++K) {
            if (K == 0 && Pieces[K].isEmpty() && Pieces.size() == 1) break;
            pugi::xml_node R = AddW(*FData, P, "r");
            // The mark's properties have the same element name as a run's, so the copy serves as
            // they are; it goes in first, as a run's properties must precede its content.
            if (Mark) R.append_copy(Mark);
            // "a" tab "b" becomes a run with "a" and a run with the tab element followed by "b".
            if (K > 0) AddW(*FData, R, "tab");
            if (!Pieces[K].isEmpty()) SetXmlText(AddW(*FData, R, "t"), Pieces[K]);
        }
    }
    Touch(*FData);
}

// In points. Only a width in twips, or one without a type, is taken from the cell itself;
// percentages and automatic widths say nothing absolute, so they fall through to the grid.
double Cell::Width() const {
    const pugi::xml_node Tc = NodeOf(FNode);
    const pugi::xml_node TcW = Tc.child(FData->N("tcPr").c_str()).child(FData->N("tcW").c_str());
    const std::string Type = TcW.attribute(FData->N("type").c_str()).value();
    if (TcW && (Type == "dxa" || Type.empty()))
        return TcW.attribute(FData->N("w").c_str()).as_double(0) / 20.0;
    // Without a width of its own the cell is as wide as the grid columns it covers.
    const pugi::xml_node Tr = Tc.parent();
    const std::vector<int> Widths = GridWidths(*FData, TableOfRow(Tr));
    const int From = GridStart(*FData, Tr, Tc);
    int Sum = 0;
    for (int K = From; K < From + SpanOf(*FData, Tc) && K < int(Widths.size()); ++K)
        Sum += Widths[size_t(K)];
    return Sum / 20.0;
}

int Cell::Span() const {
    return SpanOf(*FData, NodeOf(FNode));
}

// Gives six hex digits in upper case, or an empty text when the cell has no shading or an
// automatic fill.
QString Cell::Fill() const {
    const pugi::xml_node Shd = NodeOf(FNode).child(FData->N("tcPr").c_str()).child(FData->N("shd").c_str());
    const QString Fill = FromUtf8(Shd.attribute(FData->N("fill").c_str()).value()).toUpper();
    return Fill == QLatin1String("AUTO") ? QString() : Fill;
}

// True when every piece of text sits in a run with bold set directly; one plain run is enough for
// false. Bold that comes from a style is not seen. A cell without text answers by the mark of its
// first paragraph.
bool Cell::Bold() const {
    const pugi::xml_node Tc = NodeOf(FNode);
    bool Any = false;
    for (pugi::xml_node P : ChildrenNamed(*FData, Tc, "p")) {
        std::vector<pugi::xml_node> Texts;
        CollectTexts(*FData, P, Texts);
        for (pugi::xml_node T : Texts) {
            if (!OnOff(*FData, T.parent().child(FData->N("rPr").c_str()).child(FData->N("b").c_str())))
                return false;
            Any = true;
        }
    }
    if (Any) return true;
    const pugi::xml_node Mark =
        Tc.child(FData->N("p").c_str()).child(FData->N("pPr").c_str()).child(FData->N("rPr").c_str());
    return OnOff(*FData, Mark.child(FData->N("b").c_str()));
}

// ACount is the number of cells to the right to take in, not the resulting total: Merge(2) on the
// first of three single cells gives one cell of span 3. The loop ends at the last cell of the row,
// so a larger count merges what is there.
void Cell::Merge(int ACount) {
    pugi::xml_node Tc = NodeOf(FNode);
    pugi::xml_node Tr = Tc.parent();
    const auto Cells = CellsOf(*FData, Tr);
    size_t At = 0;
    while (At < Cells.size() && Cells[At] != Tc)
        ++At;
    int Span = SpanOf(*FData, Tc);
    // Read before anything changes: the span and width of this cell are the start of the sums, and
    // the cells taken in are measured before they are removed.
    double Width = this->Width();
    bool HasText = !Text().isEmpty();
    for (int K = 1; K <= ACount && At + size_t(K) < Cells.size(); ++K) {
        pugi::xml_node Other = Cells[At + size_t(K)];
        Span += SpanOf(*FData, Other);
        Width += Cell(FData, HandleOf(Other)).Width();
        // Word keeps the merged cells' paragraphs that hold text, one after the other.
        for (pugi::xml_node P : ChildrenNamed(*FData, Other, "p")) {
            if (ParagraphText(*FData, P).isEmpty()) continue;
            if (!HasText) {
                // The cell's own empty paragraphs give way just before the first one with text is
                // moved in, so the cell is not left without a paragraph. If none of the cells has
                // text, this cell keeps its own.
                for (pugi::xml_node Old : ChildrenNamed(*FData, Tc, "p"))
                    Tc.remove_child(Old);
                HasText = true;
            }
            // The paragraph is moved, not copied, so it has to leave before the emptied cell is
            // removed below.
            Tc.append_move(P);
        }
        Tr.remove_child(Other);
    }
    pugi::xml_node Pr = TcPr(*FData, Tc);
    if (Span > 1)
        SetVal(*FData, EnsureChild(*FData, Pr, "gridSpan", CellPropertyOrder), "val", std::to_string(Span));
    // Width is a sum in points and goes back to twips here. It is written on the cell itself, so
    // its stated width agrees with the new span.
    SetCellWidth(*FData, Tc, int(std::lround(Width * 20)));
    Touch(*FData);
}

void Cell::Format(const TCellFormat& AFormat) {
    FormatCellNode(*FData, NodeOf(FNode), AFormat);
    Touch(*FData);
}
