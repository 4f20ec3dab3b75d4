/*
 * Keeps a workbook's style sheet twice, as an XML tree and as flat arrays, and keeps the two in
 * step: the place of a font, fill or cell format in its XML list is its index in FontBgr, FillBgr
 * or Xfs. Load fills both sides and has to run before the other methods. The With... methods
 * append a changed copy of a format instead of editing it, since other cells may share it, and
 * remember the result in Derived. CopyXfFrom brings a format over from another style sheet, and
 * Save writes the tree out. Colours are 0xBBGGRR integers, with -1 for none.
 */
#include "Unit_XlsxParts.h"

#include <algorithm>
#include <cstring>

using namespace xlsx;

namespace {

// Reads the last six hex digits, so a leading alpha pair is ignored, and swaps red and blue:
// "FF112233" gives Value 0x112233 and the result 0x332211. Another length, or digits that are not
// hex, give -1.
int ArgbToBgr(const char* AArgb) {
    const size_t Len = std::strlen(AArgb);
    if (Len != 8 && Len != 6) return -1;
    bool Ok = false;
    const uint Value = QString::fromLatin1(AArgb + (Len - 6)).toUInt(&Ok, 16);
    if (!Ok) return -1;
    return int(((Value & 0xFF) << 16) | (Value & 0xFF00) | ((Value >> 16) & 0xFF));
}
// The way back from ArgbToBgr, with the alpha fixed at opaque: 0x332211 becomes "FF112233".
std::string BgrToArgb(int ABgr) {
    char Buffer[16];
    std::snprintf(Buffer, sizeof Buffer, "FF%02X%02X%02X", ABgr & 0xFF, (ABgr >> 8) & 0xFF,
                  (ABgr >> 16) & 0xFF);
    return Buffer;
}

// Looks for a date or time letter that is really a placeholder. Quoted text, bracketed sections
// and the character after a backslash, "_" or "*" are passed over, so "[Red]0.00" is no date in
// spite of its "d", while "yyyy-mm-dd" is one at its first letter.
bool FormatCodeIsDate(const QString& ACode) {
    bool InQuote = false;
    bool InBracket = false;
    for (int I = 0; I < ACode.size(); ++I) {
        const QChar C = ACode[I];
        if (InQuote) {
            InQuote = C != QLatin1Char('"');
            continue;
        }
        if (InBracket) {
            InBracket = C != QLatin1Char(']');
            continue;
        }
        if (C == QLatin1Char('"'))
            InQuote = true;
        else if (C == QLatin1Char('['))
            InBracket = true;
        else if (C == QLatin1Char('\\') || C == QLatin1Char('_') || C == QLatin1Char('*'))
            ++I;
        else if (QStringLiteral("dmyhsDMYHS").contains(C))
            return true;
    }
    return false;
}
// Built-in formats are known by number alone, so there is no code to scan. The ranges include both
// ends; 14 is the format WithDateFormat sets.
bool BuiltInIsDate(int AId) {
    return (AId >= 14 && AId <= 22) || (AId >= 45 && AId <= 47) || (AId >= 27 && AId <= 36) ||
           (AId >= 50 && AId <= 58);
}

} // namespace

// Adds to the arrays without clearing them, so it expects a freshly made TStyles.
void TStyles::Load(const QByteArray& AXml) {
    ParseXml(Doc, AXml, QStringLiteral("styles"));
    const pugi::xml_node Root = Doc.document_element();
    // Filled before the cell formats are read, because each of them looks its number format up
    // here.
    std::map<int, bool> CustomDate;
    for (pugi::xml_node N = Child(Root, "numFmts").first_child(); N; N = N.next_sibling())
        if (Is(N, "numFmt"))
            CustomDate[N.attribute("numFmtId").as_int()] = FormatCodeIsDate(Attr(N, "formatCode"));
    for (pugi::xml_node F = Child(Root, "fonts").first_child(); F; F = F.next_sibling()) {
        if (!Is(F, "font")) continue;
        const pugi::xml_node Color = Child(F, "color");
        // A font without an rgb colour still gets an entry; leaving it out would shift the indexes
        // that fontId refers to.
        FontBgr.push_back(Color.attribute("rgb") ? ArgbToBgr(Color.attribute("rgb").value()) : -1);
    }
    for (pugi::xml_node F = Child(Root, "fills").first_child(); F; F = F.next_sibling()) {
        if (!Is(F, "fill")) continue;
        const pugi::xml_node Pattern = Child(F, "patternFill");
        const pugi::xml_node Fg = Child(Pattern, "fgColor");
        // Only a solid pattern shows its fgColor as the plain colour of the cell. Other fills are
        // entered as -1, again to keep the positions equal to fillId.
        const bool Solid = std::strcmp(Pattern.attribute("patternType").value(), "solid") == 0;
        FillBgr.push_back(Solid && Fg.attribute("rgb") ? ArgbToBgr(Fg.attribute("rgb").value()) : -1);
    }
    for (pugi::xml_node X = Child(Root, "cellXfs").first_child(); X; X = X.next_sibling()) {
        if (!Is(X, "xf")) continue;
        TXf Xf;
        Xf.NumFmt = X.attribute("numFmtId").as_int();
        Xf.Font = X.attribute("fontId").as_int();
        Xf.Fill = X.attribute("fillId").as_int();
        Xf.Border = X.attribute("borderId").as_int();
        const auto Custom = CustomDate.find(Xf.NumFmt);
        // A format code defined in the file wins over the built-in meaning of the same number.
        Xf.IsDate = Custom != CustomDate.end() ? Custom->second : BuiltInIsDate(Xf.NumFmt);
        Xfs.push_back(Xf);
        // Tested after the append, so exactly MaxCellFormats formats are still accepted.
        if (Xfs.size() > size_t(MaxCellFormats))
            Damaged(QStringLiteral("more than %1 cell formats").arg(MaxCellFormats));
    }
    // At least one format must exist: DeriveXf clamps to the last index, which would be -1 for an
    // empty list. The format is added to the tree and to Xfs alike.
    if (Xfs.empty()) {
        pugi::xml_node CellXfs = Child(Doc.document_element(), "cellXfs");
        if (!CellXfs) CellXfs = InsertOrdered(Doc.document_element(), "cellXfs", StyleSheetOrder);
        CellXfs.append_child("xf").append_attribute("numFmtId") = 0;
        Xfs.push_back(TXf());
        Dirty = true;
    }
}

void TStyles::LoadDefault() {
    static const char Default[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
        "xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";
    // Going through Load builds the arrays from the text above just as for a sheet read from a
    // file.
    Load(QByteArray(Default));
}

std::string TStyles::Save() const {
    return ToStdString(Doc);
}

// Goes from the format to its fill and from there to the colour. Both indexes are checked, as the
// second comes from the file; -1 stands for a bad index as well as for no solid colour.
int TStyles::FillColor(int AXf) const {
    if (AXf < 0 || AXf >= int(Xfs.size()) || Xfs[AXf].Fill < 0 || Xfs[AXf].Fill >= int(FillBgr.size()))
        return -1;
    return FillBgr[Xfs[AXf].Fill];
}
int TStyles::FontColor(int AXf) const {
    if (AXf < 0 || AXf >= int(Xfs.size()) || Xfs[AXf].Font < 0 || Xfs[AXf].Font >= int(FontBgr.size()))
        return -1;
    return FontBgr[Xfs[AXf].Font];
}

namespace {
// A workbook holds as many cell formats as a spreadsheet program allows, and no more.
void CheckRoomForXf(const TStyles& AStyles) {
    // Asked before a format is appended, so a list that has reached the limit is already full.
    if (AStyles.Xfs.size() >= size_t(MaxCellFormats))
        throw EExcelError(QStringLiteral("too many different cell formats (at most %1)").arg(MaxCellFormats));
}

// Appends a copy of format AXf with one id replaced, to the tree and to Xfs, and returns its
// index. AAttr has to be "fillId", "fontId" or "numFmtId", as whatever is not one of the first two
// is taken as a number format.
int DeriveXf(TStyles& AStyles, int AXf, const char* AAttr, int AValue, const char* AApply) {
    // Comes before the tree is touched, so that a throw leaves cellXfs and Xfs equally long.
    CheckRoomForXf(AStyles);
    pugi::xml_node CellXfs = Child(AStyles.Doc.document_element(), "cellXfs");
    // An index out of range is pulled to the nearest format: -1 becomes 0, and 9 of 5 formats
    // becomes 4. The same clamp below picks the matching entry of Xfs.
    const pugi::xml_node Base = NthChild(CellXfs, "xf", std::clamp(AXf, 0, int(AStyles.Xfs.size()) - 1));
    pugi::xml_node Copy = CellXfs.append_copy(Base);
    SetAttr(Copy, AAttr, AValue);
    SetAttr(Copy, AApply, "1");
    SetCount(CellXfs, "xf");
    TStyles::TXf Xf = AStyles.Xfs[std::clamp(AXf, 0, int(AStyles.Xfs.size()) - 1)];
    if (std::strcmp(AAttr, "fillId") == 0)
        Xf.Fill = AValue;
    else if (std::strcmp(AAttr, "fontId") == 0)
        Xf.Font = AValue;
    else {
        Xf.NumFmt = AValue;
        // The copied flag belongs to the old number format and has to be worked out again.
        Xf.IsDate = BuiltInIsDate(AValue);
    }
    AStyles.Xfs.push_back(Xf);
    AStyles.Dirty = true;
    return int(AStyles.Xfs.size()) - 1;
}
} // namespace

int TStyles::WithDateFormat(int AXf) {
    // The second half of the key holds the kind of change from bit 40 up (1 fill, 2 font, 3 date)
    // and the colour below it, so a fill and a font of the same colour get different keys.
    const auto Key = std::make_pair(AXf, int64_t(3) << 40);
    if (auto It = Derived.find(Key); It != Derived.end()) return It->second;
    // The right side is evaluated first, so if DeriveXf throws, no entry with index 0 stays behind
    // in Derived.
    return Derived[Key] = DeriveXf(*this, AXf, "numFmtId", 14, "applyNumberFormat");
}

int TStyles::WithFill(int AXf, int ABgr) {
    // A format that already has the colour is used as it is, which saves one of the limited
    // formats.
    if (FillColor(AXf) == ABgr) return AXf;
    const auto Key = std::make_pair(AXf, (int64_t(1) << 40) | ABgr);
    if (auto It = Derived.find(Key); It != Derived.end()) return It->second;
    int Fill = -1;
    // Starts at 2 because spreadsheet programs reserve the first two fills for "none" and
    // "gray125", the pair LoadDefault writes.
    for (int I = 2; I < int(FillBgr.size()); ++I)
        if (FillBgr[I] == ABgr) Fill = I;
    if (Fill < 0) {
        pugi::xml_node Root = Doc.document_element();
        pugi::xml_node Fills = Child(Root, "fills");
        if (!Fills) Fills = InsertOrdered(Root, "fills", StyleSheetOrder);
        pugi::xml_node Pattern = Fills.append_child("fill").append_child("patternFill");
        Pattern.append_attribute("patternType") = "solid";
        Pattern.append_child("fgColor").append_attribute("rgb") = BgrToArgb(ABgr).c_str();
        Pattern.append_child("bgColor").append_attribute("indexed") = 64;
        SetCount(Fills, "fill");
        // Must go with the append above: the new fill's index is taken from the length of this
        // array.
        FillBgr.push_back(ABgr);
        Fill = int(FillBgr.size()) - 1;
    }
    return Derived[Key] = DeriveXf(*this, AXf, "fillId", Fill, "applyFill");
}

// Does not search for a font of the same colour as WithFill does for fills: FontBgr knows only
// colours, and a match could differ in name or size. The format's own font is copied instead and
// recoloured.
int TStyles::WithFont(int AXf, int ABgr) {
    if (FontColor(AXf) == ABgr) return AXf;
    const auto Key = std::make_pair(AXf, (int64_t(2) << 40) | ABgr);
    if (auto It = Derived.find(Key); It != Derived.end()) return It->second;
    pugi::xml_node Root = Doc.document_element();
    pugi::xml_node Fonts = Child(Root, "fonts");
    if (!Fonts) Fonts = InsertOrdered(Root, "fonts", StyleSheetOrder);
    const int BaseFont = AXf >= 0 && AXf < int(Xfs.size()) ? Xfs[AXf].Font : 0;
    pugi::xml_node Base = NthChild(Fonts, "font", BaseFont);
    pugi::xml_node Font = Base ? Fonts.append_copy(Base) : Fonts.append_child("font");
    // The copy brings its old colour along, perhaps as a theme colour, so it is removed before the
    // new one goes in.
    while (pugi::xml_node Old = Child(Font, "color"))
        Font.remove_child(Old);
    InsertOrdered(Font, "color", FontOrder).append_attribute("rgb") = BgrToArgb(ABgr).c_str();
    SetCount(Fonts, "font");
    FontBgr.push_back(ABgr);
    return Derived[Key] = DeriveXf(*this, AXf, "fontId", int(FontBgr.size()) - 1, "applyFont");
}

// AXf must be a valid index of AFrom.Xfs. Results are not remembered in Derived, so each call
// appends another format.
int TStyles::CopyXfFrom(const TStyles& AFrom, int AXf) {
    CheckRoomForXf(*this);
    const pugi::xml_node FromRoot = AFrom.Doc.document_element();
    pugi::xml_node Root = Doc.document_element();
    const TXf& Source = AFrom.Xfs[size_t(AXf)];
    // Copies one item to the end of the same list here and returns its new position, found by
    // counting the AItem elements after the append.
    auto CopyItem = [&](const char* AList, const char* AItem, int AIndex) {
        const pugi::xml_node Item = NthChild(Child(FromRoot, AList), AItem, AIndex);
        if (!Item) return 0;
        pugi::xml_node List = Child(Root, AList);
        if (!List) List = InsertOrdered(Root, AList, StyleSheetOrder);
        List.append_copy(Item);
        SetCount(List, AItem);
        int N = 0;
        for (pugi::xml_node C = List.first_child(); C; C = C.next_sibling())
            N += Is(C, AItem);
        return N - 1;
    };
    TXf Xf = Source;
    Xf.Font = CopyItem("fonts", "font", Source.Font);
    FontBgr.resize(size_t(Xf.Font) + 1, -1);
    FontBgr[size_t(Xf.Font)] = AFrom.FontColor(AXf);
    Xf.Fill = CopyItem("fills", "fill", Source.Fill);
    FillBgr.resize(size_t(Xf.Fill) + 1, -1);
    FillBgr[size_t(Xf.Fill)] = AFrom.FillColor(AXf);
    Xf.Border = CopyItem("borders", "border", Source.Border);
    // Custom formats are numbered from 164, and each workbook hands these numbers out for itself,
    // so they are matched by code. Lower numbers are built in and stay as they are.
    if (Source.NumFmt >= 164) {
        const QString Code = [&] {
            for (pugi::xml_node N = Child(Child(FromRoot, "numFmts"), "numFmt"); N; N = N.next_sibling())
                if (N.attribute("numFmtId").as_int() == Source.NumFmt) return Attr(N, "formatCode");
            return QStringLiteral("General");
        }();
        pugi::xml_node Formats = Child(Root, "numFmts");
        if (!Formats) Formats = InsertOrdered(Root, "numFmts", StyleSheetOrder);
        // Starting at 163 makes the first custom id 164. If the highest id here is 166 and the
        // code is new, it gets 167; if the code is already listed, its id is reused.
        int Id = 0, Max = 163;
        for (pugi::xml_node N = Formats.first_child(); N; N = N.next_sibling()) {
            Max = std::max(Max, N.attribute("numFmtId").as_int());
            if (Attr(N, "formatCode") == Code) Id = N.attribute("numFmtId").as_int();
        }
        if (!Id) {
            Id = Max + 1;
            pugi::xml_node N = Formats.append_child("numFmt");
            N.append_attribute("numFmtId") = Id;
            N.append_attribute("formatCode") = Utf8(Code).c_str();
            SetCount(Formats, "numFmt");
        }
        // IsDate can stay as copied, because the new id stands for the same format code.
        Xf.NumFmt = Id;
    }
    pugi::xml_node CellXfs = Child(Root, "cellXfs");
    // The copied element keeps its alignment and other children, but its ids still count in the
    // other workbook's lists, so each is overwritten below.
    pugi::xml_node Copy = CellXfs.append_copy(NthChild(Child(FromRoot, "cellXfs"), "xf", AXf));
    SetAttr(Copy, "numFmtId", Xf.NumFmt);
    SetAttr(Copy, "fontId", Xf.Font);
    SetAttr(Copy, "fillId", Xf.Fill);
    SetAttr(Copy, "borderId", Xf.Border);
    // The named styles of the other workbook are not copied, so the format is tied to the first
    // one here.
    SetAttr(Copy, "xfId", 0);
    SetCount(CellXfs, "xf");
    Xfs.push_back(Xf);
    Dirty = true;
    return int(Xfs.size()) - 1;
}
