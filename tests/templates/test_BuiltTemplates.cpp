// The built workbooks, read back with `mvxl dump`, hold what their sources
// say, and open only with the data-workbook password when they are protected.
// The build makes the tool and the workbooks before it links this program: a missing one fails.

#include "TemplateJson.h"

#include "GTestQt.h"
#include "Processes.h"

#include <QFileInfo>

using namespace templates_test;

namespace {

// Looks for the tool directly in the tools folder, then inside a subfolder of the same name. In
// the second layout the first candidate is a directory, which isFile turns down. An empty result
// means not found, and SetUp fails on it.
QString MvxlPath() {
    const QString tools = qEnvironmentVariable("MERVALO_TOOLS_DIR");
    if (tools.isEmpty()) return {};
    for (const QString& candidate : {tools + "/mvxl", tools + "/mvxl/mvxl"}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return candidate;
    }
    return {};
}

// The countries workbook is built into a different folder from the templates.
QString BuiltPath(const QString& ABaseName) {
    const QString folder = ABaseName == cCountriesName ? "Repository" : "Templates";
    return qEnvironmentVariable("MERVALO_BIN_DIR") + "/" + folder + "/" + ABaseName + ".xlsx";
}

TProcessResult Dump(const QString& AFile, const QStringList& AExtra) {
    return RunProgram(MvxlPath(), QStringList{"dump", AFile} + AExtra, {.TimeoutMs = 60000});
}

// Empty when the templates are built without protection, so the same Dump call serves both kinds
// of build.
QStringList PasswordArgs() {
    if (!MERVALO_TEMPLATES_ENCRYPTED) return {};
    return {"--password", QStringLiteral(MERVALO_DATA_PASSWORD_DEFAULT)};
}

// Each case takes one workbook's base name as its parameter. A fatal failure in SetUp keeps the
// test body from running, so the tests can count on the tool and the file being there.
class BuiltWorkbook : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        ASSERT_FALSE(MvxlPath().isEmpty()) << "mvxl is not built";
        ASSERT_TRUE(QFileInfo::exists(BuiltPath(GetParam())))
            << "the build made no " << BuiltPath(GetParam()).toStdString();
    }
};

// Walks the cells of the source and looks each one up in the built sheet. The fatal checks leave
// only this function: a missing cell skips the rest of its sheet, and the caller goes on with the
// next one.
void ExpectSameSheet(const Sheet& ASource, const Sheet& ABuilt) {
    SCOPED_TRACE(ASource.Name.toStdString());
    EXPECT_EQ(ABuilt.Visible, ASource.Visible);
    EXPECT_EQ(ABuilt.Tables, ASource.Tables);
    EXPECT_EQ(ABuilt.Links, ASource.Links);
    for (const QString& ref : ASource.CellOrder) {
        // Safe to dereference, because ReadSheet puts each reference in the map and in CellOrder
        // together.
        const QJsonObject& expected = *ASource.Cell(ref);
        const QJsonObject* built = ABuilt.Cell(ref);
        // For a formula cell only the formula text is compared, not its kind or value.
        if (expected.contains("f")) {
            ASSERT_NE(built, nullptr) << ref.toStdString();
            EXPECT_EQ(built->value("f").toString(), expected.value("f").toString()) << ref.toStdString();
            continue;
        }
        ASSERT_NE(built, nullptr) << ref.toStdString();
        EXPECT_EQ(built->value("t"), expected.value("t")) << ref.toStdString();
        EXPECT_EQ(built->value("v"), expected.value("v")) << ref.toStdString();
    }
    EXPECT_EQ(ABuilt.Merges, ASource.Merges);
    EXPECT_EQ(ABuilt.Fills, ASource.Fills);
}

} // namespace

TEST_P(BuiltWorkbook, HoldsItsSource) {
    const TProcessResult dump = Dump(BuiltPath(GetParam()), PasswordArgs());
    ASSERT_TRUE(PeerSucceeded(dump));
    const Workbook built = ParseWorkbook(dump.Out);
    ASSERT_TRUE(built.Problems.isEmpty()) << built.Problems.join("\n").toStdString();
    const Workbook source = LoadTemplateSource(GetParam());
    // Equal name lists also mean equal sheet counts, which the loop below needs to index both
    // workbooks with one i.
    ASSERT_EQ(built.SheetNames(), source.SheetNames());
    for (size_t i = 0; i < source.Sheets.size(); ++i)
        ExpectSameSheet(source.Sheets[i], built.Sheets[i]);
}

// Tries no password and then a wrong one; HoldsItsSource covers opening with the right one.
TEST_P(BuiltWorkbook, OpensOnlyWithThePassword) {
    if (!MERVALO_TEMPLATES_ENCRYPTED) GTEST_SKIP() << "templates are built without a password";
    EXPECT_TRUE(PeerSucceeded(Dump(BuiltPath(GetParam()), {}), 3));
    EXPECT_TRUE(PeerSucceeded(Dump(BuiltPath(GetParam()), {"--password", "wrong"}), 3));
}

// Runs both tests for the six templates and the countries workbook, with the base name as the case
// name.
INSTANTIATE_TEST_SUITE_P(AllWorkbooks, BuiltWorkbook,
                         ::testing::ValuesIn(cTemplateNames + QStringList{cCountriesName}), ParamName);
