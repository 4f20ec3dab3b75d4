/*
 * Converts relationships parts between XML and TRel records and does the arithmetic on part names
 * that goes with them. On reading, RelsPartOf names the relationships part, ReadRels parses it and
 * ResolveTarget turns a target into a package name. On writing, RelativeTarget, TRelIds and
 * WriteRels go the other way. The path functions work on text alone and do not check that a part
 * exists.
 */
#include "Unit_XlsxParts.h"

#include <QStringList>
#include <algorithm>

namespace xlsx {

namespace {
// Keeps the trailing slash, so a target can be appended directly: "xl/workbook.xml" gives "xl/", a
// name at the root gives an empty string.
QString PartFolder(const QString& APart) {
    const int Slash = APart.lastIndexOf(QLatin1Char('/'));
    return Slash < 0 ? QString() : APart.left(Slash + 1);
}
} // namespace

// "../tables/table1.xml" named by "xl/worksheets/sheet1.xml" gives "xl/tables/table1.xml".
QString ResolveTarget(const QString& ASource, const QString& ATarget) {
    QString Path = ATarget.startsWith(QLatin1Char('/')) ? ATarget.mid(1) : PartFolder(ASource) + ATarget;
    QStringList Out;
    for (const QString& Piece : Path.split(QLatin1Char('/'))) {
        if (Piece == QLatin1String("..")) {
            // A ".." at the root is dropped, so the result cannot climb out of the package.
            if (!Out.isEmpty()) Out.removeLast();
        } else if (!Piece.isEmpty() && Piece != QLatin1String("."))
            Out.append(Piece);
    }
    return Out.join(QLatin1Char('/'));
}
QString RelsPartOf(const QString& APart) {
    // Without a slash this is -1, so the folder is empty and the whole text the name; an empty
    // APart gives "_rels/.rels".
    const int Slash = APart.lastIndexOf(QLatin1Char('/'));
    return APart.left(Slash + 1) + QLatin1String("_rels/") + APart.mid(Slash + 1) + QLatin1String(".rels");
}
// ATarget written relative to the folder of ASource.
QString RelativeTarget(const QString& ASource, const QString& ATarget) {
    const QStringList From = PartFolder(ASource).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList To = ATarget.split(QLatin1Char('/'));
    int Common = 0;
    // The last piece of ATarget is its file name, so it is not matched as a folder.
    while (Common < From.size() && Common < To.size() - 1 && From[Common] == To[Common])
        ++Common;
    QString Result;
    for (int I = Common; I < From.size(); ++I)
        Result += QLatin1String("../");
    return Result + To.mid(Common).join(QLatin1Char('/'));
}

std::vector<TRel> ReadRels(const std::string& AXml) {
    std::vector<TRel> Result;
    // Empty text stands for a part without relationships; it is not handed to the parser.
    if (AXml.empty()) return Result;
    pugi::xml_document Doc;
    ParseXml(Doc, AXml.data(), AXml.size(), QStringLiteral("relationships"));
    for (pugi::xml_node R = Doc.document_element().first_child(); R; R = R.next_sibling()) {
        if (!Is(R, "Relationship")) continue;
        Result.push_back({Attr(R, "Id"), Attr(R, "Type"), Attr(R, "Target"),
                          QString::fromUtf8(R.attribute("TargetMode").value()) == QLatin1String("External")});
    }
    return Result;
}
std::string WriteRels(const std::vector<TRel>& ARels) {
    std::string Out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"";
    Out += NsPkgRel;
    Out += "\">";
    for (const TRel& R : ARels) {
        Out += "<Relationship Id=\"" + XmlEscape(R.Id, true) + "\" Type=\"" + XmlEscape(R.Type, true) +
               "\" Target=\"" + XmlEscape(R.Target, true) + "\"";
        if (R.External) Out += " TargetMode=\"External\"";
        Out += "/>";
    }
    Out += "</Relationships>";
    return Out;
}
TRelIds::TRelIds(const std::vector<TRel>& ARels) {
    FUsed.reserve(qsizetype(ARels.size()));
    for (const TRel& R : ARels)
        FUsed.insert(R.Id);
}

QString TRelIds::Next() {
    for (;;) {
        const QString Id = QStringLiteral("rId%1").arg(++FCounter);
        if (!FUsed.contains(Id)) {
            FUsed.insert(Id);
            return Id;
        }
    }
}

} // namespace xlsx
