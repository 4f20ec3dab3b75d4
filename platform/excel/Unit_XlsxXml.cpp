/*
 * Parses the XML parts of a package within limits and gives the other code its tools for reading
 * and editing the tree. ParseXml counts tags in the raw bytes, builds the tree and then checks its
 * depth; a failure at any step leaves through Damaged as a TDamaged exception. Lookups go by local
 * name, so a file may use whatever namespace prefix it likes. Text is decoded on the way in by
 * StringItemText or AppendXmlText and escaped on the way out by AppendXmlEscaped.
 */
#include "Unit_XlsxParts.h"

#include <QRegularExpression>
#include <charconv>
#include <cstring>
#include <sstream>

namespace xlsx {

// Does not return, so callers go straight on after it without a return of their own.
void Damaged(const QString& AReason) {
    throw TDamaged{AReason};
}

// Counts every "<", closing tags and comments included, so "<a></a>" counts as 2. The number is an
// upper bound for the elements, had without parsing.
size_t CountTags(const char* AData, size_t ASize) {
    size_t Count = 0;
    for (const char* P = AData;
         (P = static_cast<const char*>(std::memchr(P, '<', size_t(AData + ASize - P)))); ++P)
        ++Count;
    return Count;
}

// The document's elements nested no deeper than MaxXmlDepth, walked without recursion.
void CheckDepth(const pugi::xml_document& ADoc, const QString& AWhat) {
    int Depth = 0;
    pugi::xml_node N = ADoc.first_child();
    while (N) {
        if (pugi::xml_node First = N.first_child()) {
            // Text nodes count as a level too: in "<a><b>x</b></a>" the "x" lies at depth 2.
            if (++Depth > MaxXmlDepth) Damaged(QStringLiteral("%1 nests too deep").arg(AWhat));
            N = First;
            continue;
        }
        // Climbs until a node has a next sibling. From the last node it passes the document
        // itself, whose parent is null, and that ends the outer loop.
        while (N && !N.next_sibling()) {
            N = N.parent();
            --Depth;
        }
        if (N) N = N.next_sibling();
    }
}

// Parses a part read from the file into ADoc, within the limits above.
void ParseXml(pugi::xml_document& ADoc, const char* AData, size_t ASize, const QString& AWhat,
              size_t AMaxTags) {
    // Comes before the parse, so that no memory is spent on a tree with too many nodes.
    if (CountTags(AData, ASize) > AMaxTags) Damaged(QStringLiteral("%1 has too many elements").arg(AWhat));
    if (!ADoc.load_buffer(AData, ASize, ParseFlags)) Damaged(QStringLiteral("malformed %1").arg(AWhat));
    CheckDepth(ADoc, AWhat);
}
void ParseXml(pugi::xml_document& ADoc, const QByteArray& AXml, const QString& AWhat, size_t AMaxTags) {
    ParseXml(ADoc, AXml.constData(), size_t(AXml.size()), AWhat, AMaxTags);
}

// Element names compared without their namespace prefix.
bool Is(const pugi::xml_node& ANode, const char* AName) {
    // "x:font" and "font" both match "font". Text nodes have an empty name and so match no element
    // name.
    const char* Name = ANode.name();
    const char* Colon = std::strchr(Name, ':');
    return std::strcmp(Colon ? Colon + 1 : Name, AName) == 0;
}
// The type test keeps out processing instructions, which have names as well. A null node is
// returned when nothing matches, and as pugixml lets a null node be queried, calls can be nested
// without checks between them.
pugi::xml_node Child(const pugi::xml_node& ANode, const char* AName) {
    for (pugi::xml_node C = ANode.first_child(); C; C = C.next_sibling())
        if (C.type() == pugi::node_element && Is(C, AName)) return C;
    return {};
}
// Matches by the ":id" ending because the file chooses the prefix. "r:id" is found, while a plain
// "id" is a different attribute and is passed over.
pugi::xml_attribute RelIdAttribute(const pugi::xml_node& ANode) {
    for (pugi::xml_attribute A = ANode.first_attribute(); A; A = A.next_attribute()) {
        const char* Name = A.name();
        const size_t Len = std::strlen(Name);
        if (Len > 3 && std::strcmp(Name + Len - 3, ":id") == 0) return A;
    }
    return {};
}
QString Text(const char* AText) {
    return QString::fromUtf8(AText);
}
// A missing attribute and an empty one both give an empty string.
QString Attr(const pugi::xml_node& ANode, const char* AName) {
    return Text(ANode.attribute(AName).value());
}
std::string Utf8(const QString& AText) {
    return AText.toStdString();
}

// Decodes the "_xHHHH_" escapes a spreadsheet uses for characters XML cannot carry.
QString DecodeEscapes(QString AText) {
    if (!AText.contains(QLatin1String("_x"))) return AText;
    QString Result;
    Result.reserve(AText.size());
    for (int I = 0; I < AText.size(); ++I) {
        // An escape takes seven characters, so the one at I + 6 must still lie inside the text.
        if (AText[I] == QLatin1Char('_') && I + 6 < AText.size() && AText[I + 1] == QLatin1Char('x') &&
            AText[I + 6] == QLatin1Char('_')) {
            bool Ok = false;
            const ushort Code = AText.mid(I + 2, 4).toUShort(&Ok, 16);
            if (Ok) {
                Result.append(QChar(Code));
                // Together with the loop's own step this passes all seven characters. The decoded
                // character is not looked at again, so "_x005F_x0041_" gives "_x0041_" and not
                // "A".
                I += 6;
                continue;
            }
        }
        Result.append(AText[I]);
    }
    return Result;
}

// A text that itself reads like an escape ("_x0041_") keeps its underscore escaped,
// so that reading it back gives the same text.
QString ProtectEscapes(const QString& AText) {
    if (!AText.contains(QLatin1String("_x"))) return AText;
    static const QRegularExpression Escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString Result = AText;
    // Only the underscore is replaced and the group puts the rest back: "_x0041_" becomes
    // "_x005F_x0041_".
    return Result.replace(Escape, QStringLiteral("_x005F_\\1"));
}

// The text of a string item: <t>, or the <t> of its rich-text runs (phonetic runs left out).
QString StringItemText(const pugi::xml_node& AItem) {
    pugi::xml_node T = Child(AItem, "t");
    // The common case of a single plain text; an item with runs has to be put together below.
    if (T && !Child(AItem, "r")) return DecodeEscapes(Text(T.child_value()));
    QString Result;
    for (pugi::xml_node R = AItem.first_child(); R; R = R.next_sibling()) {
        if (Is(R, "t"))
            Result += Text(R.child_value());
        else if (Is(R, "r"))
            Result += Text(Child(R, "t").child_value());
    }
    return DecodeEscapes(Result);
}

std::string ToStdString(const pugi::xml_document& ADoc) {
    std::ostringstream Out;
    // Raw format adds no indentation or line breaks to the parts.
    ADoc.save(Out, "", pugi::format_raw, pugi::encoding_utf8);
    return Out.str();
}

pugi::xml_node NthChild(pugi::xml_node AParent, const char* AName, int AIndex) {
    int I = 0;
    for (pugi::xml_node C = AParent.first_child(); C; C = C.next_sibling())
        if (Is(C, AName) && I++ == AIndex) return C;
    return {};
}
// Counts afresh instead of adding one, so a wrong count read from the file is put right as well.
void SetCount(pugi::xml_node AList, const char* AChild) {
    int N = 0;
    for (pugi::xml_node C = AList.first_child(); C; C = C.next_sibling())
        N += Is(C, AChild);
    if (!AList.attribute("count")) AList.append_attribute("count");
    AList.attribute("count") = N;
}
// Changes the attribute in place if there is one, since a second of the same name would make the
// XML malformed.
void SetAttr(pugi::xml_node ANode, const char* AName, const char* AValue) {
    if (!ANode.attribute(AName)) ANode.append_attribute(AName);
    ANode.attribute(AName) = AValue;
}
void SetAttr(pugi::xml_node ANode, const char* AName, int AValue) {
    if (!ANode.attribute(AName)) ANode.append_attribute(AName);
    ANode.attribute(AName) = AValue;
}

// Appends the text of the entity at AText (after its "&") to AOut and returns its
// length up to the ";"; an entity not known is kept as written (0).
size_t AppendEntity(std::string_view AText, std::string& AOut) {
    const size_t Semi = AText.find(';');
    // A ";" more than 12 characters away is not taken as the end of an entity, and the "&" then
    // stays plain text.
    if (Semi == std::string_view::npos || Semi > 12) return 0;
    const std::string_view Name = AText.substr(0, Semi);
    if (Name == "amp")
        AOut += '&';
    else if (Name == "lt")
        AOut += '<';
    else if (Name == "gt")
        AOut += '>';
    else if (Name == "quot")
        AOut += '"';
    else if (Name == "apos")
        AOut += '\'';
    else if (Name.size() > 1 && Name[0] == '#') {
        const bool Hex = Name[1] == 'x' || Name[1] == 'X';
        const std::string_view Digits = Name.substr(Hex ? 2 : 1);
        unsigned Code = 0;
        const auto R = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Code, Hex ? 16 : 10);
        // The digits must be used up to the last one, so "#12a" is refused, as are 0 and numbers
        // beyond the Unicode range.
        if (R.ec != std::errc() || R.ptr != Digits.data() + Digits.size() || Code == 0 || Code > 0x10FFFF)
            return 0;
        const char32_t Wide = char32_t(Code);
        // Qt turns the code point into UTF-8, which may take several bytes.
        AOut += QString::fromUcs4(&Wide, 1).toStdString();
    } else
        return 0;
    return Semi + 1;
}

// Text as XML carries it: entities decoded, line ends made "\n".
void AppendXmlText(std::string_view AText, std::string& AOut) {
    for (size_t I = 0; I < AText.size(); ++I) {
        const char C = AText[I];
        if (C == '&') {
            if (const size_t Length = AppendEntity(AText.substr(I + 1), AOut)) {
                // Lands on the ";", and the loop steps past it: for "&amp;" at 0 the length is 4
                // and reading goes on at 5. With length 0 the "&" is copied like any other
                // character.
                I += Length;
                continue;
            }
        } else if (C == '\r') {
            // Both "\r\n" and a lone "\r" become one "\n". A "\r" written as "&#13;" comes through
            // AppendEntity and is kept, as XML asks.
            AOut += '\n';
            if (I + 1 < AText.size() && AText[I + 1] == '\n') ++I;
            continue;
        }
        AOut += C;
    }
}

} // namespace xlsx

std::string XmlEscape(const QString& AText, bool AAttribute) {
    std::string Out;
    AppendXmlEscaped(Out, AText, AAttribute);
    return Out;
}

void AppendXmlEscaped(std::string& AOut, const QString& AText, bool AAttribute) {
    const QByteArray Utf8Text = AText.toUtf8();
    // Going byte by byte is enough, because the bytes of a longer UTF-8 sequence are all 0x80 or
    // above and cannot be mistaken for markup.
    for (const char C : Utf8Text) {
        switch (C) {
        case '&':
            AOut += "&amp;";
            break;
        case '<':
            AOut += "&lt;";
            break;
        case '>':
            AOut += "&gt;";
            break;
        case '"':
            if (AAttribute)
                AOut += "&quot;";
            else
                AOut += C;
            break;
        default:
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would pass for control characters.
            if (static_cast<unsigned char>(C) < 0x20 && C != '\t' && C != '\n' && C != '\r') {
                char Buffer[10];
                // XML 1.0 cannot carry these characters even as references, so 0x01 is written as
                // "_x0001_", which DecodeEscapes turns back. Text that merely looks like such an
                // escape is left alone here; ProtectEscapes deals with that.
                std::snprintf(Buffer, sizeof Buffer, "_x%04X_", unsigned(C));
                AOut += Buffer;
            } else if (AAttribute && (C == '\n' || C == '\r' || C == '\t')) {
                char Buffer[8];
                // A parser turns raw line breaks and tabs in an attribute into spaces; written as
                // "&#10;" they survive.
                std::snprintf(Buffer, sizeof Buffer, "&#%d;", int(C));
                AOut += Buffer;
            } else
                AOut += C;
        }
    }
}
