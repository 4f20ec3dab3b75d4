/*
 * Serialises a workbook held in memory into the bytes of a zip package. A save collects its
 * results in one shared TSaveState: cell XML comes first, built in parallel, then each rewritten
 * sheet, then tables, strings and styles. The relationships, the workbook part and the content
 * types follow, and that order matters, because each of them is derived from what the earlier
 * steps replaced, added or removed. At the end the source package is walked once, and its parts
 * are dropped, swapped for new content or copied raw. A second entry point builds a minimal
 * one-sheet package from constant text.
 */
#include "Unit_XlsxParts.h"

#include <QSet>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <set>

// Writing a package: sheets rebuilt from their cells, tables, shared strings, the
// workbook part and content types; every part not changed is copied as stored.

using namespace xlsx;

namespace {

// Writes the shortest digits that read back as the same double, with a point as decimal separator
// whatever the locale, as the file format requires. That form needs at most 24 characters, so the
// buffer cannot run out and the error code in R is not looked at.
void AppendNumber(std::string& AOut, double AValue) {
    char Buffer[32];
    const auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, AValue);
    AOut.append(Buffer, R.ptr);
}
// An int64_t takes at most 20 characters with its sign, so 24 are enough.
void AppendInt(std::string& AOut, int64_t AValue) {
    char Buffer[24];
    const auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, AValue);
    AOut.append(Buffer, R.ptr);
}
// Appends an address such as AB7. Rows and columns count from 1; a column of 0 would give no
// letters at all.
void AppendRef(std::string& AOut, int ARow, int AColumn) {
    char Letters[4];
    int N = 0;
    // Column letters are base 26 without a zero digit, hence the - 1 before both the remainder and
    // the division. Column 28: remainder 27 % 26 = 1 gives B, 27 / 26 = 1 is left, which gives A
    // and leaves 0.
    while (AColumn > 0) {
        const int Rem = (AColumn - 1) % 26;
        Letters[N++] = char('A' + Rem);
        AColumn = (AColumn - 1) / 26;
    }
    // The loop above found the last letter first, so they are taken out backwards: B, A becomes
    // AB.
    while (N > 0)
        AOut.push_back(Letters[--N]);
    AppendInt(AOut, ARow);
}

} // namespace

// Builds the smallest package with one empty sheet: content types, root relationships, workbook,
// its relationships and the sheet. It has no shared strings or styles part; SavePackage creates
// those when they are first needed.
QByteArray NewWorkbookPackage() {
    TZipWriter Zip;
    static const char Types[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "</Types>";
    static const char RootRels[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    // The r:id of the sheet entry must equal an Id in BookRels below, since that pair is what
    // leads from the workbook to the sheet's part.
    static const char Book[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView/></bookViews>"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets><calcPr "
        "calcId=\"191029\"/></workbook>";
    // Targets here are relative to the folder of the workbook part, so worksheets/sheet1.xml means
    // xl/worksheets/sheet1.xml.
    static const char BookRels[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "</Relationships>";
    static const char Sheet[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/></worksheet>";
    // The - 1 leaves out the terminating zero of each literal, which would otherwise end up inside
    // the XML part.
    Zip.Add(QStringLiteral("[Content_Types].xml"), Types, sizeof Types - 1);
    Zip.Add(QStringLiteral("_rels/.rels"), RootRels, sizeof RootRels - 1);
    Zip.Add(QStringLiteral("xl/workbook.xml"), Book, sizeof Book - 1);
    Zip.Add(QStringLiteral("xl/_rels/workbook.xml.rels"), BookRels, sizeof BookRels - 1);
    Zip.Add(QStringLiteral("xl/worksheets/sheet1.xml"), Sheet, sizeof Sheet - 1);
    return Zip.Finish();
}

namespace {

// The rows AFirst .. ALast - 1 of ASheet as the content of <sheetData>.
void AppendSheetData(const TWorkbookData& AData, const TSheetData& ASheet, size_t AFirst, size_t ALast,
                     std::string& AOut) {
    // Works on a half-open range of positions in Rows, not on row numbers, and changes nothing but
    // AOut. That lets SavePackage run it for several blocks at once and join the pieces in order.
    for (size_t I = AFirst; I < ALast; ++I) {
        const TRowData& Row = ASheet.Rows[I];
        // A row with neither cells nor attributes says nothing and is left out. The row numbers
        // written on the others keep the gaps.
        if (Row.Cells.empty() && !Row.HasAttributes()) continue;
        AOut += "<row r=\"";
        AppendInt(AOut, Row.Row);
        AOut += '"';
        // A negative style means none. Index 0 is written here, unlike for cells below, because a
        // row can carry the first style explicitly.
        if (Row.Style >= 0) {
            AOut += " s=\"";
            AppendInt(AOut, Row.Style);
            AOut += "\" customFormat=\"1\"";
        }
        // A negative height means not set. customHeight goes out only together with ht.
        if (Row.Height >= 0) {
            AOut += " ht=\"";
            AppendNumber(AOut, Row.Height);
            AOut += '"';
            if (Row.CustomHeight) AOut += " customHeight=\"1\"";
        }
        if (Row.Hidden) AOut += " hidden=\"1\"";
        if (Row.OutlineLevel) {
            AOut += " outlineLevel=\"";
            AppendInt(AOut, Row.OutlineLevel);
            AOut += '"';
        }
        if (Row.Cells.empty()) {
            AOut += "/>";
            continue;
        }
        AOut += '>';
        for (const TCell& Cell : Row.Cells) {
            AOut += "<c r=\"";
            AppendRef(AOut, Row.Row, Cell.Col);
            AOut += '"';
            // A cell without s has style 0, so leaving out the zero saves space and changes
            // nothing.
            if (Cell.Style > 0) {
                AOut += " s=\"";
                AppendInt(AOut, Cell.Style);
                AOut += '"';
            }
            // Formula is an index into the formulas of this sheet, negative for a cell without
            // one.
            const TFormulaData* Formula =
                Cell.Formula >= 0 ? &ASheet.Formulas[size_t(Cell.Formula)] : nullptr;
            // The type attribute decides how the value below is read. Plain text is a shared
            // string index (s), while the text result of a formula is written in place (str).
            // Numbers are the default and need no attribute.
            switch (Cell.Kind) {
            case ckString:
                AOut += Formula ? " t=\"str\"" : " t=\"s\"";
                break;
            case ckBool:
                AOut += " t=\"b\"";
                break;
            case ckError:
                AOut += " t=\"e\"";
                break;
            default:
                break;
            }
            // Nothing but position and style is left to write. An empty cell that has a formula
            // goes on, and gets an f element without a v.
            if (Cell.Kind == ckEmpty && !Formula) {
                AOut += "/>";
                continue;
            }
            AOut += '>';
            if (Formula) {
                AOut += "<f";
                // An ordinary formula has no type and goes out as bare f; ref and si are written
                // only when a type is present.
                if (!Formula->Type.isEmpty()) {
                    AOut += " t=\"" + XmlEscape(Formula->Type, true) + "\"";
                    if (!Formula->Ref.isEmpty()) AOut += " ref=\"" + XmlEscape(Formula->Ref, true) + "\"";
                    if (Formula->Si >= 0) {
                        AOut += " si=\"";
                        AppendInt(AOut, Formula->Si);
                        AOut += '"';
                    }
                }
                // A formula may have no text of its own, such as a further cell of a shared
                // formula, which refers to its group by si alone.
                if (Formula->Text.isEmpty())
                    AOut += "/>";
                else {
                    AOut += '>';
                    AppendXmlEscaped(AOut, Formula->Text, false);
                    AOut += "</f>";
                }
            }
            switch (Cell.Kind) {
            case ckNumber:
                AOut += "<v>";
                AppendNumber(AOut, Cell.Num);
                AOut += "</v>";
                break;
            case ckBool:
                AOut += Cell.Num != 0 ? "<v>1</v>" : "<v>0</v>";
                break;
            // Without a formula Str is written as the index itself, so the strings part must hold
            // the strings in the same order as AData.Strings; SaveStrings sees to that. A string
            // at index 5 gives a v of 5.
            case ckString:
                AOut += "<v>";
                if (Formula)
                    AppendXmlEscaped(AOut, AData.Strings[size_t(Cell.Str)], false);
                else
                    AppendInt(AOut, Cell.Str);
                AOut += "</v>";
                break;
            // Error values are held as text in the same string list, but written out as that text,
            // not as an index.
            case ckError:
                AOut += "<v>";
                AppendXmlEscaped(AOut, AData.Strings[size_t(Cell.Str)], false);
                AOut += "</v>";
                break;
            case ckEmpty:
                break;
            }
            AOut += "</c>";
        }
        AOut += "</row>";
    }
}

// What one save has decided so far, by part name. It starts empty for each save and AData.Parts is
// not touched, so the final pass of SavePackage can compare it with the package as read.
struct TSaveState {
    std::map<QString, std::string> Replaced; // part name -> new content
    // Parts to leave out. The final pass looks here first, so a name in this set is not written
    // even if it also has new content.
    std::set<QString> Removed;
    std::vector<QString> Added;          // in Replaced too; parts new to the package
    std::map<QString, QString> NewTypes; // part -> content type for new parts
    // Sets the new content of a part. The last call for a name wins and also takes back an earlier
    // removal. A null AType means that no override is asked for, as for relationship parts, which
    // the content types cover by their extension.
    void Put(const TWorkbookData& AData, const QString& AName, std::string AContent, const char* AType) {
        // This test has to come before Replaced is changed: a new part put twice must enter Added
        // once, or it would be written to the zip twice.
        if (!AData.FindPart(AName) && !Replaced.count(AName)) {
            Added.push_back(AName);
            if (AType) NewTypes[AName] = QString::fromLatin1(AType);
        }
        Removed.erase(AName);
        Replaced[AName] = std::move(AContent);
    }
};

// Builds a table part from scratch. The part as read is not consulted, so whatever is to survive
// has to be held in ATable.
std::string TableXml(const TTableData& ATable) {
    std::string Out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<table xmlns=\"";
    Out += NsMain;
    // A table without rows keeps one empty row in the file, as spreadsheet programs want it.
    TRect Whole = ATable.Ref;
    // Example: a table at row 5 with one header row, no totals and no body gets R2 = 5 + 1 + 0 =
    // 6, that is the header and one empty row. With a totals row it would end at row 7.
    if (ATable.BodyRows() <= 0) Whole.R2 = Whole.R1 + ATable.HeaderRowCount + ATable.TotalsRowCount;
    const std::string Ref = Utf8(RectAddress(Whole));
    Out += "\" id=\"" + std::to_string(ATable.Id) + "\" name=\"" + XmlEscape(ATable.Name, true) +
           "\" displayName=\"" + XmlEscape(ATable.Name, true) + "\" ref=\"" + Ref + "\"";
    // One header row is the default of the format and is not written; 0 has to be.
    if (ATable.HeaderRowCount != 1)
        Out += " headerRowCount=\"" + std::to_string(ATable.HeaderRowCount) + "\"";
    if (ATable.TotalsRowCount > 0)
        Out += " totalsRowCount=\"" + std::to_string(ATable.TotalsRowCount) + "\"";
    else
        Out += " totalsRowShown=\"0\"";
    Out += ">";
    // The filter covers header and body but not the totals rows, which would otherwise be filtered
    // along with the data. It needs a header row to sit on.
    if (ATable.AutoFilter && ATable.HeaderRowCount > 0) {
        TRect Filter = Whole;
        Filter.R2 -= ATable.TotalsRowCount;
        Out += "<autoFilter ref=\"" + Utf8(RectAddress(Filter)) + "\"/>";
    }
    Out += "<tableColumns count=\"" + std::to_string(ATable.Columns.size()) + "\">";
    for (const TTableColumn& C : ATable.Columns) {
        // ExtraAttributes is appended as it stands, right after a closing quote, so it must be
        // finished XML that brings its own leading space.
        Out += "<tableColumn id=\"" + std::to_string(C.Id) + "\" name=\"" + XmlEscape(C.Name, true) + "\"" +
               Utf8(C.ExtraAttributes);
        if (C.CalculatedFormula.isEmpty())
            Out += "/>";
        else
            Out += "><calculatedColumnFormula>" + XmlEscape(C.CalculatedFormula, false) +
                   "</calculatedColumnFormula></tableColumn>";
    }
    Out += "</tableColumns>";
    // A style element that was kept is written back unchanged; a table without one gets a default
    // look.
    Out += ATable.StyleInfoXml.empty()
               ? std::string(
                     "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" "
                     "showRowStripes=\"1\" showColumnStripes=\"0\"/>")
               : ATable.StyleInfoXml;
    Out += "</table>";
    return Out;
}

// Puts 1, 2, 3 and so on into APattern and returns the first name not in use. With table1.xml and
// table3.xml taken, the result is table2.xml.
QString FreePartName(const TWorkbookData& AData, const TSaveState& AState, const QString& APattern) {
    // The names in use gathered once: a workbook of many new sheets asks for many names.
    QSet<QString> Used;
    for (const TPart& Part : AData.Parts)
        if (!AState.Removed.count(Part.Name)) Used.insert(Part.Name);
    for (const auto& [Name, Content] : AState.Replaced)
        Used.insert(Name);
    // Names in the model count too. A table named a moment ago has no content in AState yet,
    // because table parts are written after the sheets, and without this the next table would get
    // the same name.
    for (const auto& S : AData.Sheets) {
        Used.insert(S->PartName);
        for (const auto& T : S->Tables)
            Used.insert(T->PartName);
    }
    for (int N = 1;; ++N) {
        const QString Name = APattern.arg(N);
        if (!Used.contains(Name)) return Name;
    }
}

// ACells: the sheet's <sheetData> content in pieces (AppendSheetData).
void SaveSheet(TWorkbookData& AData, TSheetData& ASheet, TSaveState& AState,
               const std::vector<const std::string*>& ACells) {
    pugi::xml_document Doc;
    // Shell is the sheet's XML around its cells. If it cannot be parsed, the save stops here,
    // before anything of this sheet has entered AState.
    if (!Doc.load_buffer(ASheet.Shell.data(), ASheet.Shell.size(), ParseFlags))
        throw EExcelError(QStringLiteral("sheet %1 cannot be written").arg(ASheet.Name));
    pugi::xml_node Root = Doc.document_element();
    // The prefix of the relationships namespace on the root, declared when missing.
    std::string RelPrefix;
    // The prefix is looked up by namespace, since a file may bind another one than r. If several
    // prefixes are bound to it, the last one is used.
    for (pugi::xml_attribute A = Root.first_attribute(); A; A = A.next_attribute())
        if (std::strcmp(A.value(), NsRel) == 0 && std::strncmp(A.name(), "xmlns:", 6) == 0)
            RelPrefix = A.name() + 6;
    if (RelPrefix.empty()) {
        RelPrefix = "r";
        // r may already stand for another namespace, so rr, rrr and so on are tried until one is
        // free.
        while (Root.attribute(("xmlns:" + RelPrefix).c_str()))
            RelPrefix += "r";
        Root.append_attribute(("xmlns:" + RelPrefix).c_str()) = NsRel;
    }
    const std::string RelId = RelPrefix + ":id";
    // The engine writes its elements without a prefix: a sheet written with prefixes
    // gets the main namespace as default, which leaves its own elements as they were.
    if (std::strchr(Root.name(), ':') && !Root.attribute("xmlns")) Root.append_attribute("xmlns") = NsMain;

    // Hyperlink and table relationships are dropped, because they are created again below from
    // Links and Tables. The others keep their ids, since elements left in the shell still refer to
    // them.
    std::vector<TRel> Rels;
    for (const TRel& R : ReadRels(ASheet.RelsXml))
        if (R.Type != QLatin1String(RelHyperlink) && R.Type != QLatin1String(RelTable)) Rels.push_back(R);
    TRelIds Ids(Rels);

    TRect Used;
    pugi::xml_node Dimension = InsertOrdered(Root, "dimension", WorksheetOrder);
    // A sheet without used cells still gets a valid reference, A1. The temporary string lives
    // until the end of the statement, and pugixml copies it.
    Dimension.append_attribute("ref") = ASheet.UsedRect(Used) ? Utf8(RectAddress(Used)).c_str() : "A1";

    if (!ASheet.Cols.empty()) {
        pugi::xml_node Cols = InsertOrdered(Root, "cols", WorksheetOrder);
        for (const TColumnInfo& Info : ASheet.Cols) {
            pugi::xml_node Col = Cols.append_child("col");
            Col.append_attribute("min") = Info.Min;
            Col.append_attribute("max") = Info.Max;
            // A negative width means not set, and the default width of the sheet is written in its
            // place. customWidth below follows the same test, so a width that was set is marked as
            // custom even without the flag.
            Col.append_attribute("width") = Info.Width >= 0 ? Info.Width : ASheet.DefaultColWidth;
            if (Info.Style >= 0) Col.append_attribute("style") = Info.Style;
            if (Info.Hidden) Col.append_attribute("hidden") = 1;
            if (Info.BestFit) Col.append_attribute("bestFit") = 1;
            if (Info.CustomWidth || Info.Width >= 0) Col.append_attribute("customWidth") = 1;
            if (Info.OutlineLevel) Col.append_attribute("outlineLevel") = Info.OutlineLevel;
        }
    }
    if (!ASheet.Merges.empty()) {
        pugi::xml_node Merges = InsertOrdered(Root, "mergeCells", WorksheetOrder);
        Merges.append_attribute("count") = int(ASheet.Merges.size());
        for (const TRect& M : ASheet.Merges)
            Merges.append_child("mergeCell").append_attribute("ref") = Utf8(RectAddress(M)).c_str();
    }
    if (!ASheet.Links.empty()) {
        pugi::xml_node Links = InsertOrdered(Root, "hyperlinks", WorksheetOrder);
        for (const THyperlinkData& L : ASheet.Links) {
            pugi::xml_node H = Links.append_child("hyperlink");
            H.append_attribute("ref") = Utf8(RectAddress(L.Ref)).c_str();
            // An outside address goes into a relationship, marked external by the last field, and
            // the element holds just its id. A place inside the workbook is written as location
            // and needs no relationship. A link may have both.
            if (!L.Address.isEmpty()) {
                const QString Id = Ids.Next();
                Rels.push_back({Id, QString::fromLatin1(RelHyperlink), L.Address, true});
                H.append_attribute(RelId.c_str()) = Utf8(Id).c_str();
            }
            if (!L.SubAddress.isEmpty()) H.append_attribute("location") = Utf8(L.SubAddress).c_str();
            if (!L.Tooltip.isEmpty()) H.append_attribute("tooltip") = Utf8(L.Tooltip).c_str();
            if (!L.Display.isEmpty()) H.append_attribute("display") = Utf8(L.Display).c_str();
        }
    }
    if (!ASheet.Tables.empty()) {
        pugi::xml_node Parts = InsertOrdered(Root, "tableParts", WorksheetOrder);
        Parts.append_attribute("count") = int(ASheet.Tables.size());
        for (const auto& Table : ASheet.Tables) {
            // A new table gets its part name here, and this runs for dirty sheets only. So adding
            // a table must also mark its sheet dirty, or SavePackage would have no name to write
            // the table under.
            if (Table->PartName.isEmpty())
                Table->PartName = FreePartName(AData, AState, QStringLiteral("xl/tables/table%1.xml"));
            const QString Id = Ids.Next();
            Rels.push_back(
                {Id, QString::fromLatin1(RelTable), RelativeTarget(ASheet.PartName, Table->PartName), false});
            Parts.append_child("tablePart").append_attribute(RelId.c_str()) = Utf8(Id).c_str();
        }
    }
    // The cells do not go through the XML tree, which would be slow and large. A marker text is
    // set into sheetData, the tree is written out, and the finished cell XML takes the place of
    // the marker. The shell must therefore have a sheetData element.
    pugi::xml_node SheetData = Child(Root, "sheetData");
    SheetData.append_child(pugi::node_pcdata).set_value(Marker_);
    std::string Shell = ToStdString(Doc);
    const size_t Marker = Shell.rfind(Marker_);
    std::string Out;
    size_t Size = Shell.size();
    for (const std::string* Piece : ACells)
        Size += Piece->size();
    // Reserved in one go, so that a large sheet is not copied again and again while it grows. The
    // size still includes the marker and is a little more than needed.
    Out.reserve(Size);
    Out.append(Shell, 0, Marker);
    for (const std::string* Piece : ACells)
        Out += *Piece;
    Out.append(Shell, Marker + std::strlen(Marker_), std::string::npos);
    AState.Put(AData, ASheet.PartName, std::move(Out), CtWorksheet);

    const QString RelsName = RelsPartOf(ASheet.PartName);
    // A sheet without relationships gets no relationships part. The old one, if the package has
    // it, is marked for removal, or the final pass would copy it with links and tables that are
    // gone.
    if (Rels.empty()) {
        if (AData.FindPart(RelsName)) AState.Removed.insert(RelsName);
        AState.Replaced.erase(RelsName);
    } else
        AState.Put(AData, RelsName, WriteRels(Rels), nullptr);
}

// Adds the new strings to the end of the shared strings part. The entries as read stay as they
// are, with any formatting inside them, and so do their indexes, which the sheets copied unchanged
// rely on.
void SaveStrings(TWorkbookData& AData, TSaveState& AState) {
    pugi::xml_document Doc;
    const TPart* Part = AData.FindPart(AData.SharedStringsPart);
    if (Part) {
        const QByteArray Xml = PartBytes(AData, *Part);
        if (!Doc.load_buffer(Xml.constData(), size_t(Xml.size()), ParseFlags))
            throw EExcelError(QStringLiteral("shared strings cannot be written"));
    } else {
        // The name is stored in AData, where SavePackage picks it up for the relationship and the
        // content type.
        AData.SharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
        Doc.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
        Doc.first_child().append_attribute("encoding") = "UTF-8";
        Doc.first_child().append_attribute("standalone") = "yes";
        Doc.append_child("sst").append_attribute("xmlns") = NsMain;
    }
    pugi::xml_node Root = Doc.document_element();
    std::string Tail;
    for (size_t I = size_t(AData.OriginalStringCount); I < AData.Strings.size(); ++I) {
        const QString& S = AData.Strings[I];
        Tail += "<si><t";
        // XML readers may drop spaces at the ends of a text unless told to keep them. The test for
        // an empty string comes first because front and back need a character.
        if (!S.isEmpty() && (S.front().isSpace() || S.back().isSpace())) Tail += " xml:space=\"preserve\"";
        Tail += ">";
        AppendXmlEscaped(Tail, ProtectEscapes(S), false);
        Tail += "</t></si>";
    }
    SetAttr(Root, "count", int(AData.Strings.size()));
    SetAttr(Root, "uniqueCount", int(AData.Strings.size()));
    if (!Root.first_child()) Root.append_child(pugi::node_pcdata);
    // Same method as in SaveSheet: the marker is the last child of the root, so the new entries
    // land behind those already there.
    Root.append_child(pugi::node_pcdata).set_value(Marker_);
    std::string Text = ToStdString(Doc);
    const size_t Marker = Text.rfind(Marker_);
    Text.replace(Marker, std::strlen(Marker_), Tail);
    AState.Put(AData, AData.SharedStringsPart, std::move(Text), CtStrings);
}

} // namespace

// Returns the finished package. Sheets must come with their part names set. Names and ids given to
// new tables, strings, styles and sheets are stored back into AData, so that a later save uses
// them again.
QByteArray SavePackage(TWorkbookData& AData) {
    // Receives the workbook for writing, so it must be finished before the threads below start to
    // read it.
    for (const auto& Sheet : AData.Sheets)
        if (Sheet->Dirty) FixTableHeaders(AData, *Sheet);
    TSaveState State;
    bool AnySheetRewritten = false;
    // Recorded once for all sheets, as it decides about the shared strings, the calculation chain
    // and the recalculation mark.
    for (const auto& Sheet : AData.Sheets)
        AnySheetRewritten = AnySheetRewritten || Sheet->Dirty;
    bool StructureChanged = AData.WorkbookDirty;

    // The cells of the rewritten sheets, which cost most, are written out on several
    // threads (that only read the workbook), in blocks of rows; the rest of each sheet
    // after that, in order.
    struct TBlock {
        size_t Sheet, First, Last;
        std::string Xml;
    };
    constexpr size_t cBlockRows = 8192;
    std::vector<TBlock> Blocks;
    // First == 0 gives a sheet without rows one empty block; without it the sheet would have no
    // block and SaveSheet would not be called for it. 20000 rows give the blocks 0 to 8192, 8192
    // to 16384 and 16384 to 20000, each end excluded.
    for (size_t I = 0; I < AData.Sheets.size(); ++I)
        if (AData.Sheets[I]->Dirty)
            for (size_t First = 0; First == 0 || First < AData.Sheets[I]->Rows.size(); First += cBlockRows)
                Blocks.push_back({I, First, std::min(First + cBlockRows, AData.Sheets[I]->Rows.size()), {}});
    // Each call writes to its own block alone, and Blocks does not change its size meanwhile, so
    // no lock is needed.
    ParallelFor(Blocks.size(), [&](size_t I) {
        TBlock& B = Blocks[I];
        const TSheetData& Sheet = *AData.Sheets[B.Sheet];
        size_t Cells = 0;
        for (size_t R = B.First; R < B.Last; ++R)
            Cells += Sheet.Rows[R].Cells.size();
        // A rough guess to avoid regrowth, not a limit: 10 rows with 50 cells in all reserve 10 *
        // 24 + 50 * 40 = 2240 bytes.
        B.Xml.reserve((B.Last - B.First) * 24 + Cells * 40);
        AppendSheetData(AData, Sheet, B.First, B.Last, B.Xml);
    });
    for (size_t I = 0; I < Blocks.size();) {
        std::vector<const std::string*> Cells;
        size_t J = I;
        for (; J < Blocks.size() && Blocks[J].Sheet == Blocks[I].Sheet; ++J)
            Cells.push_back(&Blocks[J].Xml);
        SaveSheet(AData, *AData.Sheets[Blocks[I].Sheet], State, Cells);
        // The cell XML has been copied into State by now. Swapping with an empty string gives the
        // memory back at once, where clear could keep it, so the blocks and the finished sheets do
        // not all exist twice.
        for (size_t K = I; K < J; ++K)
            std::string().swap(Blocks[K].Xml);
        I = J;
    }
    // Comes after the sheets, since SaveSheet names the new tables. A table with no part in the
    // source package is written even when it is not marked dirty.
    for (const auto& Sheet : AData.Sheets)
        for (const auto& Table : Sheet->Tables)
            if (Table->Dirty || !AData.FindPart(Table->PartName))
                State.Put(AData, Table->PartName, TableXml(*Table), CtTable);

    bool NeedStrings = false;
    // New strings matter only if a sheet written now can refer to them. With no sheet rewritten,
    // the part as stored still fits the indexes in use.
    if (int(AData.Strings.size()) > AData.OriginalStringCount && AnySheetRewritten) NeedStrings = true;
    if (NeedStrings) {
        // Must be read before SaveStrings, which fills in the name.
        const bool Created = AData.SharedStringsPart.isEmpty();
        SaveStrings(AData, State);
        StructureChanged = StructureChanged || Created;
    }
    if (AData.Styles.Dirty) {
        if (AData.StylesPart.isEmpty()) {
            AData.StylesPart = QStringLiteral("xl/styles.xml");
            StructureChanged = true;
        }
        State.Put(AData, AData.StylesPart, AData.Styles.Save(), CtStyles);
    }

    // Parts of sheets and tables that are gone.
    std::set<QString> Live;
    // Covers unchanged sheets and their tables as well, since a part missing from this set counts
    // as gone below.
    for (const auto& Sheet : AData.Sheets) {
        Live.insert(Sheet->PartName);
        for (const auto& Table : Sheet->Tables)
            Live.insert(Table->PartName);
    }
    std::vector<TRel> BookRels = ReadRels(AData.WorkbookRelsXml);
    std::vector<TRel> KeptRels;
    QString CalcChain;
    // Sorts the workbook's relationships into those to keep and those to drop. A worksheet
    // relationship goes, with the sheet's part and its relationships part, only if neither its
    // target nor its id belongs to a sheet that is left.
    for (const TRel& R : BookRels) {
        const QString Target = ResolveTarget(AData.WorkbookPart, R.Target);
        if (R.Type == QLatin1String(RelWorksheet) && !Live.count(Target)) {
            bool Remains = false;
            for (const auto& S : AData.Sheets)
                Remains = Remains || S->RelId == R.Id;
            if (!Remains) {
                State.Removed.insert(Target);
                State.Removed.insert(RelsPartOf(Target));
                StructureChanged = true;
                continue;
            }
        }
        // The calculation chain lists the cells that have formulas and may no longer match once
        // cells are rewritten. Spreadsheet programs build it anew when it is absent, so part and
        // relationship are both dropped.
        if (R.Type == QLatin1String(RelCalcChain) && AnySheetRewritten) {
            State.Removed.insert(Target);
            StructureChanged = true;
            continue;
        }
        KeptRels.push_back(R);
    }
    // Tables hang on sheets, not on the workbook, so the loop above does not meet them. Leftover
    // ones are found by their folder instead.
    for (const TPart& Part : AData.Parts)
        if (Part.Name.startsWith(QLatin1String("xl/tables/")) && Part.Name.endsWith(QLatin1String(".xml")) &&
            !Live.count(Part.Name) && !Part.Name.contains(QLatin1String("_rels"))) {
            State.Removed.insert(Part.Name);
            StructureChanged = true;
        }

    TRelIds Ids(KeptRels);
    // Adds a workbook relationship unless there is one of that type to that part. Targets are
    // compared after resolving, so different spellings of the same path count as equal.
    auto EnsureRel = [&](const QString& AType, const QString& ATarget) {
        for (const TRel& R : KeptRels)
            if (R.Type == AType && ResolveTarget(AData.WorkbookPart, R.Target) == ATarget) return;
        KeptRels.push_back({Ids.Next(), AType, RelativeTarget(AData.WorkbookPart, ATarget), false});
        StructureChanged = true;
    };
    // Every sheet has its relationship: new sheets (and those an earlier save of this
    // workbook added, which the relationships as read do not know) get one.
    for (const auto& Sheet : AData.Sheets) {
        // Searched again for each sheet, as the push_back below may move the elements and make an
        // older iterator invalid.
        const auto Rel = std::find_if(KeptRels.begin(), KeptRels.end(),
                                      [&](const TRel& R) { return R.Id == Sheet->RelId; });
        if (Rel != KeptRels.end() && Rel->Type == QLatin1String(RelWorksheet) &&
            ResolveTarget(AData.WorkbookPart, Rel->Target) == Sheet->PartName)
            continue;
        // A sheet without an id, or whose id belongs to a relationship that does not lead to it,
        // gets a new one. An id nobody else holds is kept and reported to Ids, so that it is not
        // handed out again.
        if (Sheet->RelId.isEmpty() || Rel != KeptRels.end())
            Sheet->RelId = Ids.Next();
        else
            Ids.Take(Sheet->RelId);
        KeptRels.push_back({Sheet->RelId, QString::fromLatin1(RelWorksheet),
                            RelativeTarget(AData.WorkbookPart, Sheet->PartName), false});
        StructureChanged = true;
    }
    if (!AData.SharedStringsPart.isEmpty())
        EnsureRel(QString::fromLatin1(RelStrings), AData.SharedStringsPart);
    if (!AData.StylesPart.isEmpty()) EnsureRel(QString::fromLatin1(RelStyles), AData.StylesPart);

    // The workbook part: sheet list, and full calculation on load when formulas changed.
    const bool MarkCalc = AData.HasFormulas && AnySheetRewritten;
    // Otherwise the workbook part and its relationships are copied as stored.
    if (StructureChanged || MarkCalc) {
        pugi::xml_document Doc;
        Doc.load_buffer(AData.WorkbookXml.data(), AData.WorkbookXml.size(), ParseFlags);
        pugi::xml_node Root = Doc.document_element();
        std::string RelPrefix = "r";
        for (pugi::xml_attribute A = Root.first_attribute(); A; A = A.next_attribute())
            if (std::strcmp(A.value(), NsRel) == 0 && std::strncmp(A.name(), "xmlns:", 6) == 0)
                RelPrefix = A.name() + 6;
        if (!Root.attribute(("xmlns:" + RelPrefix).c_str()))
            Root.append_attribute(("xmlns:" + RelPrefix).c_str()) = NsRel;
        pugi::xml_node Sheets = Child(Root, "sheets");
        if (!Sheets) Sheets = InsertOrdered(Root, "sheets", WorkbookOrder);
        // Keep entries of sheets the engine does not read (chart sheets) in place at the end.
        std::vector<pugi::xml_node> Foreign;
        // The comparison uses the relationships as read, not the kept ones. The entry of a deleted
        // sheet is thus still recognised as a worksheet and disappears, instead of being carried
        // along as foreign.
        for (pugi::xml_node S = Sheets.first_child(); S; S = S.next_sibling()) {
            const QString Id = Text(RelIdAttribute(S).value());
            bool Ours = false;
            for (const TRel& R : BookRels)
                Ours = Ours || (R.Id == Id && R.Type == QLatin1String(RelWorksheet));
            if (!Ours) Foreign.push_back(S);
        }
        // -1 means gone. If the second of three sheets was deleted, this ends up as 0, -1, 1.
        std::vector<int> NewIndexOf; // old position -> new position
        int OldCount = 0;
        for (pugi::xml_node S = Sheets.first_child(); S; S = S.next_sibling())
            ++OldCount;
        NewIndexOf.assign(size_t(OldCount), -1);
        // The foreign entries are copied into a document of their own, because removing them from
        // Sheets destroys the nodes that Foreign points to. The root k is just a holder and is not
        // written.
        pugi::xml_document Keep;
        pugi::xml_node KeepRoot = Keep.append_child("k");
        for (const pugi::xml_node& F : Foreign)
            KeepRoot.append_copy(F);
        while (Sheets.first_child())
            Sheets.remove_child(Sheets.first_child());
        // Sheet ids must be unique among foreign entries too. With 1 and 4 in use and 7 on a
        // foreign entry, a new sheet gets 8.
        int MaxId = 0;
        for (const auto& S : AData.Sheets)
            MaxId = std::max(MaxId, S->SheetId);
        for (pugi::xml_node F = KeepRoot.first_child(); F; F = F.next_sibling())
            MaxId = std::max(MaxId, F.attribute("sheetId").as_int());
        int Position = 0;
        for (const auto& S : AData.Sheets) {
            if (S->SheetId <= 0) S->SheetId = ++MaxId;
            pugi::xml_node N = Sheets.append_child("sheet");
            N.append_attribute("name") = Utf8(S->Name).c_str();
            N.append_attribute("sheetId") = S->SheetId;
            if (!S->State.isEmpty()) N.append_attribute("state") = Utf8(S->State).c_str();
            N.append_attribute((RelPrefix + ":id").c_str()) = Utf8(S->RelId).c_str();
            // OrigIndex is the position in the list as read. A sheet whose value lies outside that
            // list has no old position to map.
            if (S->OrigIndex >= 0 && S->OrigIndex < OldCount) NewIndexOf[size_t(S->OrigIndex)] = Position;
            ++Position;
        }
        for (pugi::xml_node F = KeepRoot.first_child(); F; F = F.next_sibling())
            Sheets.append_copy(F);
        // Names local to a sheet follow their sheet, and go with it.
        if (pugi::xml_node Names = Child(Root, "definedNames")) {
            for (pugi::xml_node N = Names.first_child(); N;) {
                // Taken before N may be removed, since a removed node no longer leads to its
                // neighbour.
                pugi::xml_node Next = N.next_sibling();
                if (pugi::xml_attribute Local = N.attribute("localSheetId")) {
                    // localSheetId is a position in the sheet list, not a sheet id, so it shifts
                    // when sheets are deleted or moved. With the mapping 0, -1, 1 a name of sheet
                    // 2 moves to 1, and a name of sheet 1 is removed.
                    const int Old = Local.as_int(-1);
                    const int New = Old >= 0 && Old < OldCount ? NewIndexOf[size_t(Old)] : -1;
                    if (New < 0)
                        Names.remove_child(N);
                    else
                        Local = New;
                }
                N = Next;
            }
            if (!Names.first_child()) Root.remove_child(Names);
        }
        // The active and first tabs must name a sheet that is still there, and is visible.
        for (pugi::xml_node View = Child(Child(Root, "bookViews"), "workbookView"); View;
             View = View.next_sibling()) {
            const int Count = int(AData.Sheets.size());
            for (const char* Name : {"activeTab", "firstSheet"})
                if (pugi::xml_attribute A = View.attribute(Name)) {
                    // With three sheets a stored tab of 4 becomes 2. If that sheet is hidden, the
                    // search goes on to (2 + 1) % 3 = 0. K ends it after one round, even if no
                    // sheet is visible. The inner max keeps the upper bound of clamp from falling
                    // below the lower one when there are no sheets.
                    int Tab = std::clamp(A.as_int(), 0, std::max(0, Count - 1));
                    for (int K = 0; K < Count && !AData.Sheets[size_t(Tab)]->State.isEmpty() &&
                                    AData.Sheets[size_t(Tab)]->State != QLatin1String("visible");
                         ++K)
                        Tab = (Tab + 1) % Count;
                    A = Tab;
                }
        }
        if (MarkCalc) {
            pugi::xml_node Calc = Child(Root, "calcPr");
            if (!Calc) Calc = InsertOrdered(Root, "calcPr", WorkbookOrder);
            SetAttr(Calc, "fullCalcOnLoad", "1");
        }
        // Written after the loops above, which may still have given ids to new sheets.
        State.Put(AData, AData.WorkbookPart, ToStdString(Doc), CtWorkbook);
        State.Put(AData, RelsPartOf(AData.WorkbookPart), WriteRels(KeptRels), nullptr);
    }

    // Content types: an override for every part the engine knows (some writers leave
    // them out), none for removed ones.
    std::map<QString, QString> Types = State.NewTypes;
    Types.emplace(AData.WorkbookPart, QString::fromLatin1(CtWorkbook));
    for (const auto& Sheet : AData.Sheets) {
        Types.emplace(Sheet->PartName, QString::fromLatin1(CtWorksheet));
        for (const auto& Table : Sheet->Tables)
            Types.emplace(Table->PartName, QString::fromLatin1(CtTable));
    }
    if (!AData.SharedStringsPart.isEmpty())
        Types.emplace(AData.SharedStringsPart, QString::fromLatin1(CtStrings));
    if (!AData.StylesPart.isEmpty()) Types.emplace(AData.StylesPart, QString::fromLatin1(CtStyles));
    bool TypesMissing = false;
    // A quick search in the raw text that spares parsing in the usual case. The slash in front and
    // the quote behind make it match a whole part name. A file using single quotes is reported as
    // missing here, which costs a rewrite but adds no duplicates, because Known is checked below.
    for (const auto& [Part, Type] : Types)
        TypesMissing =
            TypesMissing || AData.ContentTypesXml.find("/" + Utf8(Part) + "\"") == std::string::npos;
    if (StructureChanged || !State.Added.empty() || TypesMissing) {
        State.NewTypes = Types;
        pugi::xml_document Doc;
        Doc.load_buffer(AData.ContentTypesXml.data(), AData.ContentTypesXml.size(), ParseFlags);
        pugi::xml_node Root = Doc.document_element();
        QSet<QString> Known; // the parts with an override that stays
        for (pugi::xml_node O = Root.first_child(); O;) {
            pugi::xml_node Next = O.next_sibling();
            if (Is(O, "Override")) {
                // Part names start with a slash here but not in the rest of the code, so
                // /xl/workbook.xml becomes xl/workbook.xml.
                const QString Part = Attr(O, "PartName").mid(1);
                if (State.Removed.count(Part))
                    Root.remove_child(O);
                else
                    Known.insert(Part);
            }
            O = Next;
        }
        // Adds what is missing and leaves present overrides alone. A workbook part declared with
        // another type, such as that of a macro-enabled file, therefore keeps it.
        for (const auto& [Part, Type] : State.NewTypes) {
            if (!Known.contains(Part)) {
                pugi::xml_node O = Root.append_child("Override");
                O.append_attribute("PartName") = Utf8(QLatin1Char('/') + Part).c_str();
                O.append_attribute("ContentType") = Utf8(Type).c_str();
            }
        }
        // Has to be the last Put, as it sums up which parts were added and removed before it.
        State.Put(AData, QStringLiteral("[Content_Types].xml"), ToStdString(Doc), nullptr);
    }

    TZipWriter Zip;
    // Parts keep the order of the source package. ZipIndex is a position in SourceZip, so the two
    // must still belong together when saving.
    for (const TPart& Part : AData.Parts) {
        if (State.Removed.count(Part.Name)) continue;
        const auto It = State.Replaced.find(Part.Name);
        if (It != State.Replaced.end())
            Zip.Add(Part.Name, It->second.data(), It->second.size());
        else
            Zip.AddRaw(Part.Name, AData.SourceZip, Part.ZipIndex);
    }
    // New parts follow in the order they were first put. They are not in AData.Parts, so the loop
    // above has not written them.
    for (const QString& Name : State.Added) {
        if (State.Removed.count(Name)) continue;
        const std::string& Content = State.Replaced[Name];
        Zip.Add(Name, Content.data(), Content.size());
    }
    QByteArray Result = Zip.Finish();
    return Result;
}
