// Every failure the user reads that comes from the system or a library takes one form:
// a Dutch sentence saying what did not happen to which file, then on a line of its own
// "Technische reden: " and the system's own words. One table over the paths that build
// such texts, each made to fail for real.
#include "GTestQt.h"
#include "Unit_Application.h"
#include "Unit_Errors.h"
#include "Unit_Excel.h"
#include "Unit_ExcelConnection.h"
#include "Unit_ExcelErrors.h"
#include "Unit_IniFile.h"
#include "Unit_MessageService.h"
#include "Unit_WorkBooks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

QString SystemText(int ACode) {
    return QString::fromLocal8Bit(std::strerror(ACode));
}

void PutFile(const QString& APath, const QByteArray& AData) {
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << APath.toStdString();
    file.write(AData);
}

// The text an operation raised or showed, whichever it did.
QString TextOf(const std::function<void()>& AOperation, const TScriptedMessageService& AMessages) {
    try {
        AOperation();
    } catch (const std::exception& e) {
        return ReasonOf(e);
    }
    return AMessages.Requests().isEmpty() ? QString() : AMessages.Requests().last().Text;
}

} // namespace

TEST(FailureTexts, DutchFirstThenTheSystemsReason) {
    QTemporaryDir dir;
    const QString root = dir.path();
    TScriptedMessageService messages;
    ExcelApplication excel;
    const struct {
        const char* path;
        std::function<void()> fail;
        QString what;   // the Dutch sentence
        QString reason; // the system's words, as they came
    } cases[] = {
        // The central save's last step: the copy renamed over a workbook whose name a
        // folder took.
        {"save of a workbook",
         [&] {
             PutFile(root + "/copy.xlsx", "new");
             PutFile(root + "/DB_MainData.xlsx/x", "");
             ReplaceFileFromCopy(root + "/copy.xlsx", root + "/DB_MainData.xlsx");
         },
         "Het bestand \"" + root + "/DB_MainData.xlsx\" kan niet worden bewaard.", SystemText(EISDIR)},
        // The engine's own save, into a folder that is gone.
        {"workbook written by the engine",
         [&] {
             Workbook book = excel.Workbooks().Add();
             try {
                 book.SaveCopyAs(root + "/gone/Export.xlsx");
             } catch (...) {
                 book.Close();
                 throw;
             }
             book.Close();
         },
         "Het bestand \"" + root + "/gone/Export.xlsx\" kan niet worden bewaard.", SystemText(ENOENT)},
        // The period change renames the year's files.
        {"rename of a year's file",
         [&] {
             PutFile(root + "/year/A_2025.xlsx", "a");
             QDir().mkpath(root + "/year/A_2026.xlsx/blocker");
             RenameFilesInFolder(root + "/year", "2025", "2026");
         },
         "Het bestand " + root + "/year/A_2025.xlsx kan niet worden hernoemd naar " + root +
             "/year/A_2026.xlsx.",
         SystemText(EISDIR) + " (" + QString::number(EISDIR) + ")"},
        {"settings file",
         [&] { TIniFile(root + "/missing/Mervalo.ini").WriteString("General", "DefaultVME", "1"); },
         "Het bestand " + root + "/missing/Mervalo.ini kan niet worden geschreven.", SystemText(ENOENT)},
        // A library's own exception, which no step put in words.
        {"unexpected library error", [] { throw std::runtime_error(std::strerror(EPERM)); },
         "De opdracht werd afgebroken door een onverwachte fout.", SystemText(EPERM)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        messages.Clear();
        QString text = TextOf(c.fail, messages);
        // The application's box shows the program's texts as they are and puts the others
        // in the same form.
        if (QLatin1String(c.path) == QLatin1String("unexpected library error")) {
            text = ErrorBoxText(std::runtime_error(text.toStdString()));
        }
        EXPECT_EQ(text, c.what + "\nTechnische reden: " + c.reason);
    }
}

// A failure told inside a larger step keeps its own sentence under the step's, and the
// system's words stay last, once; a full disk is said in Dutch too.
TEST(FailureTexts, NestedAndFullDisk) {
    const QString save = SaveFailureText("/data/DB_MainData.xlsx", SystemText(EPERM));
    EXPECT_EQ(save, "Het bestand \"/data/DB_MainData.xlsx\" kan niet worden bewaard.\nTechnische reden: " +
                        SystemText(EPERM));
    EXPECT_EQ(FailureText("De boekhoudperiode kon niet worden aangepast.", save),
              "De boekhoudperiode kon niet worden aangepast.\n" + save);
    EXPECT_EQ(SaveFailureText("/data/DB_MainData.xlsx", SystemText(ENOSPC), ENOSPC),
              "Het bestand \"/data/DB_MainData.xlsx\" kan niet worden bewaard: de schijf is vol.\n"
              "Technische reden: " +
                  SystemText(ENOSPC));
    // A box whose heading says what failed holds the reason alone.
    EXPECT_EQ(FailureText(QString(), SystemText(EPERM)), "Technische reden: " + SystemText(EPERM));
    EXPECT_EQ(FailureText("Niets verzonden.", QString()), "Niets verzonden.");
}
