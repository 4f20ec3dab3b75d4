#pragma once
// The document engine's inside: the XML of a document's body.
#include "Unit_DocxPackage.h"

#include <QString>
#include <pugixml.hpp>
#include <string>
#include <vector>

// The engine's inside: the package, its parsed main part and footers, and the XML
// helpers the object model and the template builder share.

struct TXmlPart {
    size_t PartIndex = 0;
    pugi::xml_document Xml;
    bool Modified = false;
};

struct TDocumentData {
    QString Name;
    std::vector<TDocxPart> Parts;
    TXmlPart Main;
    std::vector<std::unique_ptr<TXmlPart>> Footers;
    std::string Prefix = "w"; // the prefix of the main namespace in the main part

    std::string N(const char* ALocal) const { return Prefix + ":" + ALocal; }
    pugi::xml_node Body() const { return Main.Xml.document_element().child(N("body").c_str()); }
};

inline pugi::xml_node NodeOf(const void* AHandle) {
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(AHandle)));
}
inline const void* HandleOf(pugi::xml_node ANode) {
    return ANode.internal_object();
}

std::string Utf8(const QString& AText);
QString FromUtf8(const char* AText);

// The child ALocal of ANode, made when missing at its place in the schema order
// AOrder (Word refuses parts whose property elements stand out of order).
pugi::xml_node EnsureChild(const TDocumentData& AData, pugi::xml_node ANode, const char* ALocal,
                           const std::vector<const char*>& AOrder);
extern const std::vector<const char*> RunPropertyOrder;
extern const std::vector<const char*> ParagraphPropertyOrder;
extern const std::vector<const char*> CellPropertyOrder;
extern const std::vector<const char*> BorderOrder;
extern const std::vector<const char*> TablePropertyOrder;

// Text of one paragraph: its own w:t, w:tab and w:br, not those of nested paragraphs.
QString ParagraphText(const TDocumentData& AData, pugi::xml_node AParagraph);

// The WordprocessingML namespace.
constexpr const char* WordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
