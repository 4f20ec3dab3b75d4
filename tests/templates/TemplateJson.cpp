/*
 * Turns the JSON form of a workbook into plain structs the template tests can query, and parses
 * cell, range and table references. LoadTemplateSource reads a source file and hands its bytes to
 * ParseWorkbook, which builds each sheet through ReadSheet. Faults in the content do not stop the
 * reading: they gather in the Problems list of the workbook, so a caller checks that list before
 * relying on the sheets. Lookups return pointers into the workbook's own containers, which stay
 * good only while that workbook lives unchanged.
 */
#include "TemplateJson.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace templates_test {

// Accepts capitals followed by a row without leading zeros; "a1", "$A$1" and "A0" give nothing.
std::optional<CellRef> ParseCellRef(const QString& ARef) {
    static const QRegularExpression re(QStringLiteral("^([A-Z]{1,3})([1-9][0-9]{0,6})$"));
    const auto m = re.match(ARef);
    if (!m.hasMatch()) return std::nullopt;
    int col = 0;
    // Letters count as base 26 with digits 1 to 26 and no zero: "AB" gives 1, then 1 * 26 + 2 =
    // 28.
    for (QChar ch : m.captured(1))
        col = col * 26 + (ch.unicode() - 'A' + 1);
    // Three letters can reach 18278 ("ZZZ"), but a sheet ends at column 16384, "XFD".
    if (col > 16384) return std::nullopt;
    return CellRef{m.captured(2).toInt(), col};
}

// The inverse of the letter sum in ParseCellRef. Taking 1 off before each division makes up for
// the missing zero digit: 28 gives remainder 1 (B) and carries 1, which gives A, so "AB"; 26 gives
// "Z" and carries 0. Zero or less gives an empty string.
QString ColumnLetters(int ACol) {
    QString s;
    while (ACol > 0) {
        const int r = (ACol - 1) % 26;
        s.prepend(QChar('A' + r));
        ACol = (ACol - 1) / 26;
    }
    return s;
}

std::optional<CellRange> ParseRange(const QString& ARange) {
    const QStringList parts = ARange.split(':');
    if (parts.size() > 2) return std::nullopt;
    // Without a colon the split has one part, so first and last are the same cell. An empty string
    // also gives one part, which ParseCellRef refuses.
    const auto first = ParseCellRef(parts.first());
    const auto last = ParseCellRef(parts.last());
    if (!first || !last || first->Row > last->Row || first->Col > last->Col) return std::nullopt;
    return CellRange{*first, *last};
}

void PrintTo(const Table& ATable, std::ostream* AOut) {
    *AOut << (ATable.Name + " " + ATable.Ref + " [" + ATable.Columns.join(", ") + "]").toStdString();
}

void PrintTo(const Link& ALink, std::ostream* AOut) {
    *AOut << (ALink.Ref + " -> " + ALink.Address + "#" + ALink.SubAddress + " '" + ALink.Text + "'")
                 .toStdString();
}

const QJsonObject* Sheet::Cell(const QString& ARef) const {
    const auto it = Cells.find(ARef);
    return it == Cells.end() ? nullptr : &it.value();
}

QString Sheet::Text(const QString& ARef) const {
    const QJsonObject* c = Cell(ARef);
    if (!c || c->value("t").toString() != "s") return {};
    return c->value("v").toString();
}

// Empty both for a missing cell and for one without a formula. The text carries no leading "=",
// which ReadSheet reports as a problem.
QString Sheet::Formula(const QString& ARef) const {
    const QJsonObject* c = Cell(ARef);
    return c ? c->value("f").toString() : QString();
}

const Table* Sheet::FindTable(const QString& AName) const {
    for (const Table& t : Tables)
        if (t.Name == AName) return &t;
    return nullptr;
}

// Tables count as well as cells, since a table's range may reach further right than the listed
// cells. References that do not parse are passed over.
int Sheet::UsedColumns() const {
    int cols = 0;
    for (const QString& ref : CellOrder)
        if (const auto r = ParseCellRef(ref)) cols = std::max(cols, r->Col);
    for (const Table& t : Tables)
        if (const auto r = ParseRange(t.Ref)) cols = std::max(cols, r->Last.Col);
    return cols;
}

const Sheet* Workbook::FindSheet(const QString& AName) const {
    for (const Sheet& s : Sheets)
        if (s.Name == AName) return &s;
    return nullptr;
}

QStringList Workbook::SheetNames() const {
    QStringList names;
    for (const Sheet& s : Sheets)
        names << s.Name;
    return names;
}

std::pair<const Sheet*, const Table*> Workbook::FindTable(const QString& AName) const {
    for (const Sheet& s : Sheets)
        if (const Table* t = s.FindTable(AName)) return {&s, t};
    return {nullptr, nullptr};
}

namespace {

// Kinds "n" and "d" both need a JSON number, "s" and "e" a string. A missing or unknown kind fits
// nothing.
bool ValueFitsKind(const QJsonObject& ACell) {
    const QString t = ACell.value("t").toString();
    const QJsonValue v = ACell.value("v");
    if (t == "s" || t == "e") return v.isString();
    if (t == "n" || t == "d") return v.isDouble();
    if (t == "b") return v.isBool();
    return false;
}

QMap<QString, qint64> ReadColours(const QJsonObject& AObject, const QString& ASheet, const QString& AKey,
                                  QStringList& AProblems) {
    QMap<QString, qint64> colours;
    for (auto it = AObject.begin(); it != AObject.end(); ++it) {
        // A bad entry is reported and still stored; a value that is not a number is stored as 0.
        if (!ParseCellRef(it.key()) || !it.value().isDouble())
            AProblems << ASheet + ": bad " + AKey + " entry " + it.key();
        colours.insert(it.key(), it.value().toInteger());
    }
    return colours;
}

// Missing arrays and objects read as empty, so a sheet may leave out any part it does not use.
// Only the name is required, and a missing "visible" means visible.
Sheet ReadSheet(const QJsonObject& AObject, QStringList& AProblems) {
    Sheet sheet;
    sheet.Name = AObject.value("name").toString();
    if (sheet.Name.isEmpty()) AProblems << "a sheet without a name";
    sheet.Visible = AObject.value("visible").toBool(true);

    for (const QJsonValue& v : AObject.value("cells").toArray()) {
        const QJsonObject cell = v.toObject();
        const QString ref = cell.value("ref").toString();
        if (!ParseCellRef(ref)) AProblems << sheet.Name + ": bad cell reference '" + ref + "'";
        if (sheet.Cells.contains(ref)) AProblems << sheet.Name + ": cell " + ref + " given twice";
        if (!ValueFitsKind(cell)) AProblems << sheet.Name + ": cell " + ref + " value does not fit its kind";
        if (cell.contains("f") && cell.value("f").toString().startsWith('='))
            AProblems << sheet.Name + ": formula of " + ref + " must not start with '='";
        // For a reference given twice the map keeps the later cell, while CellOrder lists it both
        // times. Each entry of CellOrder therefore has a cell in the map.
        sheet.Cells.insert(ref, cell);
        sheet.CellOrder << ref;
    }
    for (const QJsonValue& v : AObject.value("tables").toArray()) {
        const QJsonObject t = v.toObject();
        Table table{t.value("name").toString(), t.value("ref").toString(), {}};
        for (const QJsonValue& c : t.value("columns").toArray())
            table.Columns << c.toString();
        sheet.Tables.push_back(table);
    }
    for (const QJsonValue& v : AObject.value("links").toArray()) {
        const QJsonObject l = v.toObject();
        sheet.Links.push_back({l.value("ref").toString(), l.value("address").toString(),
                               l.value("subaddress").toString(), l.value("text").toString()});
    }
    for (const QJsonValue& v : AObject.value("merges").toArray())
        sheet.Merges << v.toString();
    sheet.Fills = ReadColours(AObject.value("fills").toObject(), sheet.Name, "fills", AProblems);
    sheet.Fonts = ReadColours(AObject.value("fonts").toObject(), sheet.Name, "fonts", AProblems);
    const QJsonObject widths = AObject.value("widths").toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it) {
        // Widths are keyed by column letters alone; adding row 1 lets ParseCellRef check them, so
        // "AB" is tried as "AB1".
        if (!ParseCellRef(it.key() + "1") || !it.value().isDouble() || it.value().toDouble() <= 0)
            AProblems << sheet.Name + ": bad width entry " + it.key();
        sheet.Widths.insert(it.key(), it.value().toDouble());
    }
    return sheet;
}

} // namespace

Workbook ParseWorkbook(const QByteArray& AJson) {
    Workbook book;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(AJson, &error);
    if (error.error != QJsonParseError::NoError) {
        book.Problems << "JSON error at offset " + QString::number(error.offset) + ": " + error.errorString();
        return book;
    }
    // A root that is not an object, or has no "sheets" array, ends up here as an empty array and
    // is reported as such.
    const QJsonArray sheets = doc.object().value("sheets").toArray();
    if (sheets.isEmpty()) book.Problems << "no sheets";
    for (const QJsonValue& v : sheets)
        book.Sheets.push_back(ReadSheet(v.toObject(), book.Problems));
    return book;
}

// The environment variable wins over the folder compiled in, and an empty value counts as unset.
QString SourceDir() {
    const QString dir = qEnvironmentVariable("MERVALO_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(MERVALO_SOURCE_DIR_DEFAULT) : dir;
}

QString TemplateSourcePath(const QString& ABaseName) {
    return SourceDir() + "/templates/" + ABaseName + ".json";
}

// An unreadable file gives a workbook without sheets and one problem, so callers test Problems the
// same way for a missing file as for bad JSON.
Workbook LoadTemplateSource(const QString& ABaseName) {
    QFile file(TemplateSourcePath(ABaseName));
    if (!file.open(QIODevice::ReadOnly)) {
        Workbook book;
        book.Problems << "cannot read " + file.fileName();
        return book;
    }
    return ParseWorkbook(file.readAll());
}

// Gives one entry per reference, in formula order, so a table named twice appears twice.
std::vector<StructuredRef> StructuredRefs(const QString& AFormula) {
    std::vector<StructuredRef> refs;
    static const QRegularExpression tableName(QStringLiteral("(tbl_\\w+)\\["));
    static const QRegularExpression inner(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    auto it = tableName.globalMatch(AFormula);
    while (it.hasNext()) {
        const auto m = it.next();
        // The bracketed part after the table name, nested brackets included.
        const qsizetype open = m.capturedEnd(1);
        // The match ends its first group just before the bracket, so the count starts on "[" and
        // returns to 0 at its partner. Without a partner, close stops at the end of the formula
        // and the body is all that remains.
        qsizetype depth = 0, close = open;
        for (; close < AFormula.size(); ++close) {
            if (AFormula[close] == '[')
                ++depth;
            else if (AFormula[close] == ']' && --depth == 0)
                break;
        }
        const QString body = AFormula.mid(open + 1, close - open - 1);
        StructuredRef ref{m.captured(1), {}};
        // "tbl_X[A]" has the body "A", the column itself. "tbl_X[[#This Row],[A]]" has the body
        // "[#This Row],[A]", whose inner brackets are read one by one; names starting with "#"
        // select rows and are dropped, leaving A.
        if (!body.contains('[')) {
            ref.Columns << body;
        } else {
            auto cols = inner.globalMatch(body);
            while (cols.hasNext()) {
                const QString name = cols.next().captured(1);
                if (!name.startsWith('#')) ref.Columns << name;
            }
        }
        refs.push_back(ref);
    }
    return refs;
}

} // namespace templates_test
