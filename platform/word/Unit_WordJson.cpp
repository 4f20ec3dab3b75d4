/*
 * Turns a Word document into a JSON summary and builds a new .docx package from a JSON template.
 * DocumentToJson reads through the object model, while DocxFromJson builds fresh pugixml trees.
 * Each body entry passes through Block, which writes a bookmark or page break itself or hands the
 * entry to BuildTable or Paragraph; table cells end in Paragraph too, so text styling has one
 * source. The two JSON shapes differ, as the reader lists tables apart from the body, so a summary
 * cannot serve as a template. A form that cannot be built raises EWordError and the half-built
 * trees are dropped.
 */
#include "Unit_WordJson.h"

#include "Unit_WordXml.h"

#include <QJsonArray>
#include <cmath>
#include <cstring>
#include <sstream>

QJsonObject DocumentToJson(const Document& ADocument) {
    QJsonObject Out;
    Out[QStringLiteral("body")] = QJsonArray::fromStringList(ADocument.BodyParagraphs());
    Out[QStringLiteral("footers")] = QJsonArray::fromStringList(ADocument.FooterTexts());
    Out[QStringLiteral("bookmarks")] = QJsonArray::fromStringList(ADocument.Bookmarks());
    QJsonArray Tables;
    // Tables, rows and cells count from 1 in the object model, as in Word's own, hence the loops
    // that start at 1 and include the count.
    for (int T = 1; T <= ADocument.TablesCount(); ++T) {
        const Table Tbl = ADocument.Tables(T);
        QJsonArray Rows;
        for (int R = 1; R <= Tbl.RowsCount(); ++R) {
            QJsonArray Cells;
            // The cell count is asked per row, because merged cells leave some rows shorter than
            // others; the span given with each cell lets a reader work out the columns again.
            for (int C = 1; C <= Tbl.Rows(R).CellsCount(); ++C) {
                const Cell Cl = Tbl.CellAt(R, C);
                const QString Fill = Cl.Fill();
                // A cell without a fill gets an explicit JSON null, not an empty string, so the
                // key is there for each cell.
                Cells.append(
                    QJsonObject{{QStringLiteral("text"), Cl.Text()},
                                {QStringLiteral("span"), Cl.Span()},
                                {QStringLiteral("fill"), Fill.isEmpty() ? QJsonValue() : QJsonValue(Fill)},
                                {QStringLiteral("bold"), Cl.Bold()}});
            }
            Rows.append(Cells);
        }
        Tables.append(QJsonObject{{QStringLiteral("rows"), Rows}});
    }
    Out[QStringLiteral("tables")] = Tables;
    return Out;
}

// ---------------------------------------------------------------- building templates

namespace {
using pugi::xml_node;

// A twip is 1/1440 inch and an inch is 25.4 mm, so 15 mm gives 850.39 and comes out as 850, and 20
// mm gives 1133.86 and comes out as 1134. lround takes the nearest whole twip where a plain cast
// would cut the fraction off.
int Twips(double AMillimetres) {
    return int(std::lround(AMillimetres * 1440.0 / 25.4));
}
std::string Num(long AValue) {
    return std::to_string(AValue);
}

// Gives template errors one common prefix; the caller throws the result, this function only makes
// it.
EWordError FormError(const QString& AWhy) {
    return EWordError(QStringLiteral("template form: %1").arg(AWhy));
}

xml_node Add(xml_node AParent, const char* AName) {
    return AParent.append_child(AName);
}
// Covers the many WordprocessingML elements that carry their whole setting in one w:val attribute.
// pugixml copies the string on assignment, so a temporary may be passed as AValue.
xml_node AddVal(xml_node AParent, const char* AName, const std::string& AValue) {
    xml_node N = AParent.append_child(AName);
    N.append_attribute("w:val") = AValue.c_str();
    return N;
}

// The children follow the order the schema sets for run properties: fonts, bold, italic, colour,
// size. Word can refuse a part whose properties stand out of order, so a new property belongs at
// its schema place and not simply at the end. A key that is missing writes nothing, which leaves
// the value to the document defaults from Styles.
void RunProperties(xml_node ARPr, const QJsonObject& AStyle) {
    if (AStyle.contains(QStringLiteral("font"))) {
        xml_node F = Add(ARPr, "w:rFonts");
        const std::string Name = Utf8(AStyle[QStringLiteral("font")].toString());
        // The font is named once per script class; a class left out would fall back to the default
        // font for its characters.
        for (const char* A : {"w:ascii", "w:hAnsi", "w:cs"})
            F.append_attribute(A) = Name.c_str();
    }
    if (AStyle[QStringLiteral("bold")].toBool()) {
        AddVal(ARPr, "w:b", "1");
        AddVal(ARPr, "w:bCs", "1");
    }
    if (AStyle[QStringLiteral("italic")].toBool()) AddVal(ARPr, "w:i", "1");
    if (AStyle.contains(QStringLiteral("color")))
        AddVal(ARPr, "w:color", Utf8(AStyle[QStringLiteral("color")].toString()));
    if (AStyle.contains(QStringLiteral("size"))) {
        // Word counts font sizes in half points: 9.5 becomes 19 and 10 becomes 20. Anything finer
        // is rounded, so 8.25 gives 16.5 and is written as 17.
        const std::string Half = Num(std::lround(AStyle[QStringLiteral("size")].toDouble() * 2));
        AddVal(ARPr, "w:sz", Half);
        AddVal(ARPr, "w:szCs", Half);
    }
}

// Lets a template write a plain string where an object is expected: "Total" becomes {"text":
// "Total"}, and the callers then handle one shape. Numbers, arrays, booleans and null raise
// EWordError.
QJsonObject AsObject(const QJsonValue& AValue) {
    if (AValue.isString()) return QJsonObject{{QStringLiteral("text"), AValue.toString()}};
    if (!AValue.isObject())
        throw FormError(QStringLiteral("a paragraph or cell must be a text or an object"));
    return AValue.toObject();
}

// Appends exactly one w:p, also when the style has no text. A table cell relies on that, since
// Word wants at least one paragraph in each cell. Within w:pPr the order is spacing, alignment,
// run properties, as the schema asks.
void Paragraph(xml_node AParent, const QJsonObject& AStyle, bool AInTable) {
    xml_node P = Add(AParent, "w:p");
    xml_node PPr = Add(P, "w:pPr");
    // One of the two distances is enough to write both, the missing one as 0. In a table the
    // element is written even when neither is given, so a cell states its own spacing.
    if (AStyle.contains(QStringLiteral("before")) || AStyle.contains(QStringLiteral("after")) || AInTable) {
        xml_node Spacing = Add(PPr, "w:spacing");
        // Points become twips by a factor of 20: 6 pt is written as 120.
        Spacing.append_attribute("w:before") =
            Num(std::lround(AStyle[QStringLiteral("before")].toDouble() * 20)).c_str();
        Spacing.append_attribute("w:after") =
            Num(std::lround(AStyle[QStringLiteral("after")].toDouble() * 20)).c_str();
    }
    const QString Align = AStyle[QStringLiteral("align")].toString();
    // WordprocessingML spells this value "center"; other alignments go through as the template
    // gives them, without a check.
    if (!Align.isEmpty()) AddVal(PPr, "w:jc", Align == QLatin1String("centre") ? "center" : Utf8(Align));
    // Run properties inside w:pPr format the paragraph mark. An empty paragraph has no run to take
    // a size from, so without them it would be as high as the default font makes it.
    RunProperties(Add(PPr, "w:rPr"), AStyle);
    QStringList Runs;
    // "runs" wins over "text" as soon as the key is there, even with an empty list. The else
    // belongs to this if, not to the loop.
    if (AStyle.contains(QStringLiteral("runs")))
        for (const QJsonValue& R : AStyle[QStringLiteral("runs")].toArray())
            Runs << R.toString();
    else if (!AStyle[QStringLiteral("text")].toString().isEmpty())
        Runs << AStyle[QStringLiteral("text")].toString();
    for (const QString& Text : Runs) {
        // A line feed inside a run becomes w:br, because a raw one in w:t would show as mere white
        // space. "a\n\nb" splits into "a", "" and "b" and gives text, break, break, text: the
        // break comes before each line but the first, and the empty line adds no w:t.
        const QStringList Lines = Text.split(QLatin1Char('\n'));
        xml_node R = Add(P, "w:r");
        // The runs of a paragraph share the one style, repeated on each, as a run does not take
        // over the properties of the paragraph mark.
        RunProperties(Add(R, "w:rPr"), AStyle);
        for (qsizetype I = 0; I < Lines.size(); ++I) {
            if (I > 0) Add(R, "w:br");
            if (Lines[I].isEmpty()) continue;
            xml_node T = Add(R, "w:t");
            // Without this attribute Word drops spaces at the start and end of the text, which
            // would join words across runs.
            T.append_attribute("xml:space") = "preserve";
            T.text().set(Utf8(Lines[I]).c_str());
        }
    }
}

// The width is in eighths of a point, so 4 draws half a point. With "nil" as the value no line is
// drawn and the width has no effect.
void Border(xml_node ABorders, const char* ASide, const char* AValue) {
    xml_node B = Add(ABorders, ASide);
    B.append_attribute("w:val") = AValue;
    B.append_attribute("w:sz") = "4";
    B.append_attribute("w:space") = "0";
    B.append_attribute("w:color") = "auto";
}

// Builds a fixed-layout table: the widths in mm give the column grid, and each cell then takes its
// width from the columns it spans. The grid must be known before the first row, which is why
// missing widths raise an error at once. The children of w:tblPr and w:tcPr are added in schema
// order, so new ones need their proper place.
void BuildTable(xml_node ABody, const QJsonObject& AForm) {
    const QJsonArray Widths = AForm[QStringLiteral("widths")].toArray();
    if (Widths.isEmpty()) throw FormError(QStringLiteral("a table needs its column widths"));
    std::vector<int> Grid;
    int Total = 0;
    // The total adds up the rounded columns, so it agrees with the grid to the twip. Two columns
    // of 15 mm give 850 + 850 = 1700, while 30 mm rounded in one go would give 1701.
    for (const QJsonValue& W : Widths)
        Total += Grid.emplace_back(Twips(W.toDouble()));
    xml_node Tbl = Add(ABody, "w:tbl");
    xml_node TblPr = Add(Tbl, "w:tblPr");
    xml_node TblW = Add(TblPr, "w:tblW");
    TblW.append_attribute("w:w") = Num(Total).c_str();
    TblW.append_attribute("w:type") = "dxa";
    xml_node Borders = Add(TblPr, "w:tblBorders");
    const bool GridLines = AForm[QStringLiteral("borders")].toString() == QLatin1String("grid");
    // A value other than "grid", or none, gives a table without lines. The six sides are still
    // written out, as "nil".
    for (const char* Side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"})
        Border(Borders, Side, GridLines ? "single" : "nil");
    // Fixed layout makes Word keep the given widths; otherwise it may resize columns to fit their
    // content.
    Add(TblPr, "w:tblLayout").append_attribute("w:type") = "fixed";
    xml_node Margins = Add(TblPr, "w:tblCellMar");
    // These margins replace the 108 twips that the TableNormal style from Styles sets left and
    // right.
    for (const char* Side : {"w:left", "w:right"}) {
        xml_node M = Add(Margins, Side);
        M.append_attribute("w:w") = "70";
        M.append_attribute("w:type") = "dxa";
    }
    xml_node GridNode = Add(Tbl, "w:tblGrid");
    for (int W : Grid)
        Add(GridNode, "w:gridCol").append_attribute("w:w") = Num(W).c_str();
    for (const QJsonValue& RowValue : AForm[QStringLiteral("rows")].toArray()) {
        const QJsonObject RowForm = RowValue.toObject();
        xml_node Tr = Add(Tbl, "w:tr");
        if (RowForm.contains(QStringLiteral("height"))) {
            xml_node H = Add(Add(Tr, "w:trPr"), "w:trHeight");
            H.append_attribute("w:val") =
                Num(std::lround(RowForm[QStringLiteral("height")].toDouble() * 20)).c_str();
            // The height is a minimum: a row with more text than fits still grows.
            H.append_attribute("w:hRule") = "atLeast";
        }
        // The index of the next free grid column. It moves by the span of each cell, not by one,
        // and also serves below to tell that a row had no cells.
        size_t Col = 0;
        for (const QJsonValue& CellValue : RowForm[QStringLiteral("cells")].toArray()) {
            const QJsonObject CellForm = AsObject(CellValue);
            // A span that is missing, zero, negative or not a whole number counts as 1, so Col
            // moves on with each cell.
            const int Span = std::max(1, CellForm[QStringLiteral("span")].toInt(1));
            // Checked before the widths are added up, as the loop below would otherwise read past
            // the end of Grid. With three columns, two cells of span 2 fail at the second: 2 + 2
            // is more than 3. A row that stops short of the last column passes.
            if (Col + size_t(Span) > Grid.size())
                throw FormError(QStringLiteral("a row has more cells than columns"));
            int Width = 0;
            for (int K = 0; K < Span; ++K)
                Width += Grid[Col + size_t(K)];
            Col += size_t(Span);
            xml_node Tc = Add(Tr, "w:tc");
            xml_node TcPr = Add(Tc, "w:tcPr");
            xml_node TcW = Add(TcPr, "w:tcW");
            TcW.append_attribute("w:w") = Num(Width).c_str();
            TcW.append_attribute("w:type") = "dxa";
            if (Span > 1) AddVal(TcPr, "w:gridSpan", Num(Span));
            if (CellForm[QStringLiteral("box")].toBool()) {
                xml_node B = Add(TcPr, "w:tcBorders");
                // A boxed cell draws its own four sides, which win over the table's borders; this
                // is how one cell gets a frame in a table without lines.
                for (const char* Side : {"w:top", "w:left", "w:bottom", "w:right"})
                    Border(B, Side, "single");
            }
            if (CellForm.contains(QStringLiteral("fill"))) {
                xml_node Shd = Add(TcPr, "w:shd");
                // "clear" means no pattern, so the cell shows just the w:fill colour behind its
                // text.
                Shd.append_attribute("w:val") = "clear";
                Shd.append_attribute("w:color") = "auto";
                Shd.append_attribute("w:fill") = Utf8(CellForm[QStringLiteral("fill")].toString()).c_str();
            }
            if (CellForm.contains(QStringLiteral("valign")))
                AddVal(TcPr, "w:vAlign", Utf8(CellForm[QStringLiteral("valign")].toString()));
            Paragraph(Tc, CellForm, true);
        }
        // This also catches a row entry that is not an object, since it reads as an object without
        // cells.
        if (Col == 0) throw FormError(QStringLiteral("a table row without cells"));
    }
}

// Picks the kind of block by its key, in the order table, bookmark, page break; the first one
// found decides and text keys beside it are ignored. What is left is a paragraph, so an object
// with unknown keys gives an empty paragraph and no error.
void Block(xml_node ABody, const QJsonValue& AValue) {
    const QJsonObject Form = AsObject(AValue);
    if (Form.contains(QStringLiteral("table")))
        return BuildTable(ABody, Form[QStringLiteral("table")].toObject());
    if (Form.contains(QStringLiteral("bookmark"))) {
        xml_node P = Add(ABody, "w:p");
        Add(Add(P, "w:pPr"), "w:spacing").append_attribute("w:after") = "0";
        // Start and end adjoin, so the bookmark marks a place and holds no text. Its paragraph has
        // no run either.
        xml_node Start = Add(P, "w:bookmarkStart");
        Start.append_attribute("w:id") = "0";
        Start.append_attribute("w:name") = Utf8(Form[QStringLiteral("bookmark")].toString()).c_str();
        Add(P, "w:bookmarkEnd").append_attribute("w:id") = "0";
        return;
    }
    if (Form[QStringLiteral("pagebreak")].toBool()) {
        Add(Add(Add(ABody, "w:p"), "w:r"), "w:br").append_attribute("w:type") = "page";
        return;
    }
    Paragraph(ABody, Form, false);
}

// Must be called on the root before the part is saved, as the w: and r: prefixes used below it are
// not valid XML without their declarations.
void Namespaces(xml_node ARoot) {
    ARoot.append_attribute("xmlns:w") = WordNamespace;
    ARoot.append_attribute("xmlns:r") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
}

QByteArray Bytes(const pugi::xml_document& ADoc) {
    std::ostringstream Out;
    // Raw output adds no indentation or line breaks, so the part holds no white space that the
    // builder did not put there.
    ADoc.save(Out, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(Out.str());
}

// The declaration is added by hand because the one pugixml writes by itself would lack the
// encoding and standalone attributes.
pugi::xml_document NewXml() {
    pugi::xml_document Doc;
    xml_node Decl = Doc.append_child(pugi::node_declaration);
    Decl.append_attribute("version") = "1.0";
    Decl.append_attribute("encoding") = "UTF-8";
    Decl.append_attribute("standalone") = "yes";
    return Doc;
}

// Paragraph and BuildTable name no style, so what they leave open comes from the defaults made
// here. Without keys in the template the font is Calibri and the size 10, written as 20 half
// points.
QByteArray Styles(const QJsonObject& AForm) {
    pugi::xml_document Doc = NewXml();
    xml_node Root = Add(Doc, "w:styles");
    Namespaces(Root);
    xml_node Defaults = Add(Root, "w:docDefaults");
    xml_node RPr = Add(Add(Defaults, "w:rPrDefault"), "w:rPr");
    const std::string Font = Utf8(AForm[QStringLiteral("font")].toString(QStringLiteral("Calibri")));
    xml_node Fonts = Add(RPr, "w:rFonts");
    for (const char* A : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
        Fonts.append_attribute(A) = Font.c_str();
    const std::string Half = Num(std::lround(AForm[QStringLiteral("size")].toDouble(10) * 2));
    AddVal(RPr, "w:sz", Half);
    AddVal(RPr, "w:szCs", Half);
    AddVal(RPr, "w:lang", "nl-BE");
    xml_node Spacing = Add(Add(Add(Defaults, "w:pPrDefault"), "w:pPr"), "w:spacing");
    Spacing.append_attribute("w:after") = "0";
    // With the rule "auto" the line height is in 240ths of a line, so 240 is single spacing.
    Spacing.append_attribute("w:line") = "240";
    Spacing.append_attribute("w:lineRule") = "auto";
    xml_node Normal = Add(Root, "w:style");
    Normal.append_attribute("w:type") = "paragraph";
    Normal.append_attribute("w:default") = "1";
    Normal.append_attribute("w:styleId") = "Normal";
    AddVal(Normal, "w:name", "Normal");
    xml_node TableNormal = Add(Root, "w:style");
    TableNormal.append_attribute("w:type") = "table";
    TableNormal.append_attribute("w:default") = "1";
    TableNormal.append_attribute("w:styleId") = "TableNormal";
    AddVal(TableNormal, "w:name", "Normal Table");
    xml_node Mar = Add(Add(TableNormal, "w:tblPr"), "w:tblCellMar");
    for (const char* Side : {"w:top", "w:left", "w:bottom", "w:right"}) {
        xml_node M = Add(Mar, Side);
        M.append_attribute("w:w") =
            (std::strcmp(Side, "w:left") == 0 || std::strcmp(Side, "w:right") == 0) ? "108" : "0";
        M.append_attribute("w:type") = "dxa";
    }
    return Bytes(Doc);
}

QByteArray SimpleXml(const char* AText) {
    return QByteArray(AText);
}
} // namespace

// Makes the main part and the footer first, as trees, and then lists the parts of the package. The
// names in that list, the content types and the relationship targets must agree; a part that is
// renamed or added needs all of them changed.
QByteArray DocxFromJson(const QJsonObject& AForm) {
    pugi::xml_document Main = NewXml();
    xml_node Root = Add(Main, "w:document");
    Namespaces(Root);
    xml_node Body = Add(Root, "w:body");
    // An empty node is false, so the first block never gets a separator before it.
    xml_node Previous;
    for (const QJsonValue& B : AForm[QStringLiteral("body")].toArray()) {
        // Word joins two tables that touch; a paragraph keeps them apart.
        if (Previous && std::strcmp(Previous.name(), "w:tbl") == 0 &&
            AsObject(B).contains(QStringLiteral("table")))
            Add(Body, "w:p");
        Block(Body, B);
        // Read back from the tree and not from the form, so it shows what Block really added last.
        Previous = Body.last_child();
    }
    // An empty body or one that ends in a table gets a closing paragraph. It must come before
    // w:sectPr, which has to be the last child of the body.
    if (!Body.last_child() || std::strcmp(Body.last_child().name(), "w:p") != 0) Add(Body, "w:p");
    const QJsonObject Page = AForm[QStringLiteral("page")].toObject();
    xml_node Sect = Add(Body, "w:sectPr");
    Add(Sect, "w:footerReference").append_attribute("w:type") = "default";
    // This id has to be the one in word/_rels/document.xml.rels, which ties it to footer1.xml.
    Sect.child("w:footerReference").append_attribute("r:id") = "rIdFooter1";
    xml_node Size = Add(Sect, "w:pgSz");
    Size.append_attribute("w:w") = "11906"; // A4
    Size.append_attribute("w:h") = "16838";
    xml_node Margin = Add(Sect, "w:pgMar");
    // Margins are in mm, with a default for each side that is missing: 15 mm gives 850 twips, and
    // the 20 mm on the left gives 1134.
    Margin.append_attribute("w:top") = Num(Twips(Page[QStringLiteral("top")].toDouble(15))).c_str();
    Margin.append_attribute("w:right") = Num(Twips(Page[QStringLiteral("right")].toDouble(15))).c_str();
    Margin.append_attribute("w:bottom") = Num(Twips(Page[QStringLiteral("bottom")].toDouble(15))).c_str();
    Margin.append_attribute("w:left") = Num(Twips(Page[QStringLiteral("left")].toDouble(20))).c_str();
    // Header and footer distances are already in twips and fixed: 567 is 10 mm and 454 is 8 mm.
    Margin.append_attribute("w:header") = "567";
    Margin.append_attribute("w:footer") = "454";
    Margin.append_attribute("w:gutter") = "0";

    pugi::xml_document Footer = NewXml();
    xml_node FooterRoot = Add(Footer, "w:ftr");
    Namespaces(FooterRoot);
    // Footer entries go straight to Paragraph and not through Block, so a table, bookmark or page
    // break key has no effect here.
    for (const QJsonValue& P : AForm[QStringLiteral("footer")].toArray())
        Paragraph(FooterRoot, AsObject(P), false);
    // A w:ftr needs some block content, so a template without a footer still gets an empty
    // paragraph.
    if (!FooterRoot.first_child()) Add(FooterRoot, "w:p");

    std::vector<TDocxPart> Parts;
    // Paths in the content types start with a slash while the part names do not. The .rels parts
    // need no Override, as the Default for their extension covers them.
    Parts.push_back({QStringLiteral("[Content_Types].xml"),
                     SimpleXml(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/><Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/><Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/><Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/><Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/></Types>)")});
    Parts.push_back(
        {QStringLiteral("_rels/.rels"), SimpleXml(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/></Relationships>)")});
    Parts.push_back({QStringLiteral("word/_rels/document.xml.rels"),
                     SimpleXml(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rIdStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rIdSettings" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/><Relationship Id="rIdFooter1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer" Target="footer1.xml"/></Relationships>)")});
    Parts.push_back({QStringLiteral("word/document.xml"), Bytes(Main)});
    Parts.push_back({QStringLiteral("word/styles.xml"), Styles(AForm)});
    // Compatibility mode 15 is that of Word 2013 and later; without the setting Word would open
    // the document in compatibility mode.
    Parts.push_back({QStringLiteral("word/settings.xml"),
                     SimpleXml(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:defaultTabStop w:val="708"/><w:characterSpacingControl w:val="doNotCompress"/><w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat></w:settings>)")});
    Parts.push_back({QStringLiteral("word/footer1.xml"), Bytes(Footer)});
    Parts.push_back({QStringLiteral("docProps/core.xml"),
                     SimpleXml(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:creator>Mervalo</dc:creator></cp:coreProperties>)")});
    Parts.push_back({QStringLiteral("docProps/app.xml"),
                     SimpleXml(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><Application>Mervalo</Application></Properties>)")});
    return WriteDocxPackage(Parts);
}
