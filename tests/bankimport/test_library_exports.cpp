// The built libMVBankDLL.so as the program sees it: loaded with dlopen, its nine
// exports bound by name.

#include "FakeExcel.h"
#include "GTestQt.h"
#include "ImportRecorder.h"
#include "Processes.h"
#include "Unit_PlugInAPI.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <set>

namespace {

// MERVALO_BIN_DIR must name the directory holding the built library. If it is unset the path
// becomes "/libMVBankDLL.so", and a failed load then stops each test in SetUp.
QString LibraryPath() {
    return qEnvironmentVariable("MERVALO_BIN_DIR") + QStringLiteral("/libMVBankDLL.so");
}

// A failed run is recorded with a non-fatal check and the output is returned anyway, so the
// caller's own comparison still runs and shows what the tool printed. The run is limited to 30
// seconds.
QString ToolOutput(const QString& AProgram, const QStringList& AArguments) {
    const TProcessResult result = RunProgram(AProgram, AArguments, {.TimeoutMs = 30000});
    EXPECT_TRUE(PeerSucceeded(result));
    return QString::fromLocal8Bit(result.Out);
}

// A null pointer becomes the visible text "<null>". Without that, a null result would compare
// equal to an expected empty text.
QString Str(const char16_t* AText) {
    return AText ? QString::fromUtf16(AText) : QStringLiteral("<null>");
}

// The field types carry the signatures of the exports. Each pointer stays null until Bind finds
// its symbol.
struct TExports {
    TDLLTestProc DLLTest = nullptr;
    TGetDLLVersionFunc GetDLLVersion = nullptr;
    TGetBanksFunc GetBanks = nullptr;
    TBankExistsFunc BankExists = nullptr;
    TGetFileExtensionsFunc GetFileExtensions = nullptr;
    TImportBankFileFunc ImportBankFile = nullptr;
    TSetDateInBoekjaarCallBackProc SetDateInBoekjaarCallBack = nullptr;
    TSetProgressCallBackProc SetProgressCallBack = nullptr;
    TSetValidVerrichtingFoundCallBackProc SetValidVerrichtingFoundCallBack = nullptr;
};

// Runs DLLTest under a widget application and answers its box as a user would;
// exits 0 when the box showed the greeting.
[[noreturn]] void AnswerDLLTestBox(TDLLTestProc ADLLTest) {
    // QApplication keeps references to argc and argv, so both are locals that live at least as
    // long as app.
    int argc = 1;
    char name[] = "test_bankimport";
    char* argv[] = {name, nullptr};
    // The platform plugin is chosen while QApplication is constructed, so this must come first;
    // with "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString shown;
    QTimer timer;
    // A modal box runs its own event loop inside the DLLTest call, and this handler fires from
    // that loop. Ticks before the box is visible find nothing and simply wait for the next one.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shown = box->text();
                box->accept();
            }
        }
    });
    // Started before the call, because a modal box would hold ADLLTest until something answers it.
    timer.start(10);
    ADLLTest();
    // If no box was ever seen, shown is still empty and the exit code is 1.
    std::exit(shown == "Hello From the DLL!" ? 0 : 1);
}

// The library is loaded once for the whole suite, so the callback slots inside it keep their
// values from one test to the next. The temporary directory and the fake Excel are new for each
// test.
class LibraryExports : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // RTLD_NOW resolves every function reference at load time, so an unresolved symbol fails
        // here and not at some later call. RTLD_LOCAL keeps the library's symbols from satisfying
        // references in libraries loaded afterwards.
        Handle = dlopen(LibraryPath().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        // Nothing is reported here; the null Handle makes SetUp fail with the loader's message.
        if (!Handle) {
            return;
        }
        Bind(Api.DLLTest, "DLLTest");
        Bind(Api.GetDLLVersion, "GetDLLVersion");
        Bind(Api.GetBanks, "GetBanks");
        Bind(Api.BankExists, "BankExists");
        Bind(Api.GetFileExtensions, "GetFileExtensions");
        Bind(Api.ImportBankFile, "ImportBankFile");
        Bind(Api.SetDateInBoekjaarCallBack, "SetDateInBoekjaarCallBack");
        Bind(Api.SetProgressCallBack, "SetProgressCallBack");
        Bind(Api.SetValidVerrichtingFoundCallBack, "SetValidVerrichtingFoundCallBack");
    }
    static void TearDownTestSuite() {
        if (Handle) {
            dlclose(Handle);
        }
    }
    // The symbol is cast to the type of the field it is stored in. The loader knows only names, so
    // a wrong signature in TExports would go unnoticed until the call. Missing names are
    // collected, so one run lists them all.
    template <typename T> static void Bind(T& AFunction, const char* AName) {
        AFunction = reinterpret_cast<T>(dlsym(Handle, AName));
        if (!AFunction) {
            Missing << AName;
        }
    }

    void SetUp() override {
        // Handle is checked before Missing: after a failed load Bind never ran, so Missing would
        // be empty and look like success.
        ASSERT_NE(Handle, nullptr) << dlerror();
        ASSERT_TRUE(Missing.isEmpty()) << Missing.join(", ").toStdString();
        // The recorder and the slots are set again for each test, since an earlier test may have
        // emptied a slot or left recorded lines behind.
        TImportRecorder::Reset();
        Api.SetDateInBoekjaarCallBack(&TImportRecorder::DateInBoekjaar);
        Api.SetProgressCallBack(&TImportRecorder::OnProgress);
        Api.SetValidVerrichtingFoundCallBack(&TImportRecorder::OnFound);
    }

    // The application pointer is first an IExcelApplication* and only then a void*, because a
    // void* can be cast back only to the type it came from. The text from AFile.utf16() belongs to
    // AFile and lasts for the call.
    TImportResult* Import(TImportResult* AResult, const char16_t* ABank, const QString& AFile,
                          IExcelApplication* AExcel, const char16_t* AAccount = u"BE68 5390 0754 7034") {
        return Api.ImportBankFile(AResult, ABank, static_cast<void*>(AExcel),
                                  reinterpret_cast<const char16_t*>(AFile.utf16()), AAccount);
    }

    static inline void* Handle = nullptr;
    static inline TExports Api;
    static inline QStringList Missing;
    QTemporaryDir FDir;
    fake::TFakeExcelApplication FExcel;
};

TEST_F(LibraryExports, OnlyTheNineExportsAreVisibleAndNoSpreadsheetCodeIsLinked) {
    std::set<QString> names;
    for (const QString& line :
         ToolOutput("nm", {"-D", "--defined-only", LibraryPath()}).split('\n', Qt::SkipEmptyParts)) {
        // The name is the last field on a line of nm, after the address and the type letter.
        // Comparing whole sets makes an extra export fail as well as a missing one.
        names.insert(line.split(' ', Qt::SkipEmptyParts).last());
    }
    EXPECT_EQ(names, (std::set<QString>{"BankExists", "DLLTest", "GetBanks", "GetDLLVersion",
                                        "GetFileExtensions", "ImportBankFile", "SetDateInBoekjaarCallBack",
                                        "SetProgressCallBack", "SetValidVerrichtingFoundCallBack"}));
    const QString dynamic = ToolOutput("readelf", {"-d", LibraryPath()});
    // This positive check shows that readelf really listed the needed libraries; on empty output
    // the absence checks below would pass without proving anything.
    EXPECT_TRUE(dynamic.contains("libQt6Core")) << dynamic.toStdString();
    for (const char* engineLibrary : {"libzip", "pugixml", "libcrypto", "libssl"}) {
        EXPECT_FALSE(dynamic.contains(engineLibrary)) << engineLibrary;
    }
}

TEST_F(LibraryExports, AnswerQuestionsAboutTheRegistry) {
    EXPECT_EQ(Str(Api.GetDLLVersion()), "Version 1.0 (27/01/2026)");
    EXPECT_EQ(Str(Api.GetBanks()), "Argenta;Fortis");
    const std::pair<const char16_t*, const char*> extensions[] = {
        {u"Argenta", ".xlsx;.csv"}, {u"Fortis", ".csv"}, {u"argenta", ""}, {u"", ""}, {nullptr, ""}};
    // An empty expected text stands for an unknown bank, so BankExists must then return 0. Names
    // are case-sensitive: "argenta" is unknown, and so are the empty and the null name.
    for (const auto& [bank, text] : extensions) {
        EXPECT_EQ(Str(Api.GetFileExtensions(bank)), text) << Str(bank).toStdString();
        EXPECT_EQ(Api.BankExists(bank), *text ? 1 : 0) << Str(bank).toStdString();
    }
    // The returned text stays until the next call of that export.
    const char16_t* banks = Api.GetBanks();
    Api.GetFileExtensions(u"Argenta");
    EXPECT_EQ(Str(banks), "Argenta;Fortis");
}

TEST_F(LibraryExports, DLLTestWithoutAWidgetApplicationWritesToStandardError) {
    ::testing::internal::CaptureStderr();
    Api.DLLTest();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Hello From the DLL!\n");
}

// The last matcher looks at the child's standard error: the greeting must appear in the box
// instead of there, not in both places.
TEST_F(LibraryExports, DLLTestInAWidgetApplicationShowsAMessageBox) {
    // In a child process, so that this program keeps running without a widget
    // application; the child answers the box as a user would.
    EXPECT_EXIT(AnswerDLLTestBox(Api.DLLTest), ::testing::ExitedWithCode(0),
                ::testing::Not(::testing::HasSubstr("Hello From the DLL!")));
}

TEST_F(LibraryExports, ImportFillsTheCallersRecordOnEveryCall) {
    const QString good = WriteFixture(FDir, "fortis.csv", FortisCsv(3));
    // The nines make an unwritten field visible, since none of the expected values is 9.
    TImportResult result{9, 9, 9, 9, 9};
    EXPECT_EQ(Import(&result, u"Fortis", good, &FExcel), &result);
    EXPECT_EQ(result.NumLines, 3);
    EXPECT_EQ(result.NumValid, 3);
    EXPECT_EQ(result.NumInvalid, 0);
    EXPECT_EQ(result.Reserved1 + result.Reserved2, 0);
    ASSERT_EQ(TImportRecorder::Found.size(), 3u);
    EXPECT_EQ(TImportRecorder::Found[0].Referentie, "2026-1");
    // Amounts arrive in cents, so -125 is -1,25.
    EXPECT_EQ(TImportRecorder::Found[0].Bedrag, -125);
    for (const TFoundLine& line : TImportRecorder::Found) {
        EXPECT_EQ(line.TarvoDocNumber, 0);
    }

    // A refused file leaves this call's zeros, not the previous counts.
    const QString refused = WriteFixture(FDir, "fortis.txt", FortisCsv(3));
    EXPECT_EQ(Import(&result, u"Fortis", refused, &FExcel), &result);
    EXPECT_EQ(result.NumLines + result.NumValid, 0);
    EXPECT_EQ(TImportRecorder::Log().last(),
              QString("Bestand \"%1\" is geen geldig bestand - extensie (.txt) niet Ok").arg(refused));

    result = {9, 9, 9, 9, 9};
    // Without an Excel application nothing can be read, yet the record must still be cleared. Any
    // single field left alone would add 9 to the sum.
    Import(&result, u"Fortis", good, nullptr);
    EXPECT_EQ(result.NumLines + result.NumInvalid + result.NumValid + result.Reserved1 + result.Reserved2, 0);
    result = {9, 9, 9, 9, 9};
    Api.ImportBankFile(&result, nullptr, &FExcel, nullptr, nullptr);
    EXPECT_EQ(result.NumLines + result.NumInvalid + result.NumValid + result.Reserved1 + result.Reserved2, 0);
    // The return value is the caller's own pointer, so a null record comes back as null and must
    // not be written to.
    EXPECT_EQ(Import(nullptr, u"Fortis", good, &FExcel), nullptr);
    // Checked last, so that it covers the finished imports as well as the refused ones.
    EXPECT_TRUE(FExcel.Open.empty());
}

TEST_F(LibraryExports, EmptiedSlotsStopTheirCalls) {
    const QString good = WriteFixture(FDir, "fortis.csv", FortisCsv(2));
    TImportResult result{};
    Api.SetProgressCallBack(nullptr);
    Api.SetValidVerrichtingFoundCallBack(nullptr);
    Import(&result, u"Fortis", good, &FExcel);
    // Counting does not depend on the callbacks: both lines are valid although nobody is told
    // about them.
    EXPECT_EQ(result.NumValid, 2);
    EXPECT_TRUE(TImportRecorder::Progress.empty());
    EXPECT_TRUE(TImportRecorder::Found.empty());

    // A replaced slot calls the new callback; an empty date slot lets no line pass.
    TImportRecorder::Reset();
    Api.SetProgressCallBack(&TImportRecorder::OnProgress);
    // With nothing to confirm the date, both lines count as invalid and each leaves one message in
    // the log. DateCalls staying 0 shows that the earlier callback is really gone.
    Api.SetDateInBoekjaarCallBack(nullptr);
    Import(&result, u"Fortis", good, &FExcel);
    EXPECT_EQ(result.NumValid, 0);
    EXPECT_EQ(result.NumInvalid, 2);
    EXPECT_EQ(TImportRecorder::Log().size(), 2);
    EXPECT_EQ(TImportRecorder::DateCalls, 0);
}

} // namespace
