#include "Unit_DataFolders.h"

#include "Unit_Config.h"
#include "Unit_Errors.h"
#include "Unit_Helpers.h"
#include "Unit_MessageService.h"
#include "Unit_TableDB.h"
#include "Unit_VME.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The year file of a base name: "DB_MainData.xlsx" -> "DB_MainData_<dates>.xlsx".
QString YearFile(const QString& AYearDir, const QString& ABaseName) {
    return AYearDir + u'/' + IncludeBoekjaarinFileName(ABaseName, QFileInfo(AYearDir).fileName());
}

// Copies ATemplate to ATarget (which must not exist); raises with the system's reason.
void CopyTemplate(const QString& ATemplate, const QString& ATarget) {
    QFile source(ATemplate);
    if (!source.copy(ATarget))
        throw EMervaloError(source.errorString() + QStringLiteral(": ") + ATemplate + QStringLiteral(" -> ") +
                            ATarget);
}

} // namespace

QString IncludeBoekjaarinFileName(const QString& AFileName, const QString& ABoekjaarFolderName) {
    const QFileInfo info(AFileName);
    QString dates = ABoekjaarFolderName;
    dates.remove(u'-');
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return info.completeBaseName() + u'_' + dates + suffix;
}

QString DateToFolderName(const QString& ADir, TDate ABeginDate, TDate AEndDate) {
    const QString name = BoekjaarFolderName(ABeginDate, AEndDate);
    const QString dir = ADir.trimmed();
    if (dir.isEmpty()) return name;
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

void FolderNameToDate(const QString& AFolder, TDate& OVRDate, TDate& AFSDate) {
    const QString name = QFileInfo(QString(AFolder).replace(u'\\', u'/')).fileName();
    auto dateAt = [&name](int AStart) {
        bool okY = false, okM = false, okD = false;
        const int year = name.mid(AStart, 4).toInt(&okY);
        const int month = name.mid(AStart + 4, 2).toInt(&okM);
        const int day = name.mid(AStart + 6, 2).toInt(&okD);
        TDate date = 0;
        if (!okY || !okM || !okD || !TryEncodeDate(year, month, day, date))
            throw EConvertError(QStringLiteral("'") + name.mid(AStart, 8) +
                                QStringLiteral("' is not a valid date"));
        return date;
    };
    OVRDate = dateAt(0);
    AFSDate = dateAt(9);
}

bool CheckFolderFormat(const QString& ADir) {
    static const QRegularExpression pattern(QStringLiteral("[0-9]{8}(-)[0-9]{8}"));
    return ADir.size() == 17 && pattern.match(ADir).hasMatch();
}

void GetSubdirs(const QString& ABaseDir, QStringList& AList) {
    AList = QDir(ABaseDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QString TDataFolders::DBFolder() const {
    return QDir::cleanPath(FConfig ? FConfig->DBFolder() : FDBFolder);
}

QString TDataFolders::TemplateFile(const QString& AName) const {
    return FConfig ? FConfig->GetFileLocation(AName) : QDir::cleanPath(FTemplateDir) + u'/' + AName;
}

bool TDataFolders::CheckDataBase() const {
    const QString dir = DBFolder() + u'/';
    if (!QDir(dir).exists() && !QDir().mkdir(dir)) {
        ShowMessage(QStringLiteral("Error 001: Database ") + dir + QStringLiteral(" cannot be created + !"));
        return false;
    }
    struct TShared {
        QString File, Template, Error;
    };
    const TShared shared[] = {{cVMEFileName, cVMETemplate, QStringLiteral("Error 002: ")},
                              {cLeveranciersFileName, cLeveranciersTemplate, QStringLiteral("Error 003: ")}};
    for (const TShared& item : shared) {
        const QString target = dir + item.File;
        if (QFileInfo::exists(target)) continue;
        const QString source = TemplateFile(item.Template);
        if (source.isEmpty() || !QFileInfo::exists(source)) {
            ShowMessage(QStringLiteral("Error: ") + source +
                        QStringLiteral(" not available in Template Folder"));
            return false;
        }
        // QFile::copy never replaces an existing file.
        if (!QFile::copy(source, target)) {
            ShowMessage(item.Error + source + QStringLiteral(" cannot be copied to ") + target + u'!');
            return false;
        }
    }
    return true;
}

QString TDataFolders::VMEFolder(const QString& AVMENaam) const {
    return CheckedSubFolder(DBFolder(), AVMENaam);
}

QString TDataFolders::GetFullDBPath(TDataBaseFile ADataBase, const TVME* AVME,
                                    const TBoekjaar* ABoekjaar) const {
    switch (ADataBase) {
    case dbVMEs:
        return DBFolder() + u'/' + cVMEFileName;
    case dbLeveranciers:
        return DBFolder() + u'/' + cLeveranciersFileName;
    case dbBoekjaren:
        return AVME ? VMEFolder(AVME->Naam()) + u'/' + cBoekjarenFileName : QString();
    case dbBetalingsOverzicht:
    case dbRekeningOverzicht:
    case dbMaindata: {
        if (!AVME || !ABoekjaar) return QString();
        const QString yearDir = VMEFolder(AVME->Naam()) + u'/' + ABoekjaar->FolderName();
        const QString base = ADataBase == dbMaindata            ? cMainDataBaseName
                             : ADataBase == dbRekeningOverzicht ? cRekeningOverzichtBaseName
                                                                : cBetalingsOverzichtBaseName;
        return YearFile(yearDir, base);
    }
    }
    return QString();
}

QString TDataFolders::DBPath(const TVME* AVME) const {
    if (!AVME || !AVME->ActiveBoekjaar()) return QString();
    return VMEFolder(AVME->Naam()) + u'/' + AVME->ActiveBoekjaar()->FolderName();
}

bool TDataFolders::CreateNewBoekjaarFolder(const QString& AVMENaam, TDate AOVR, TDate AAFS) const {
    const QString assocDir = VMEFolder(AVMENaam);
    if (!QFileInfo(assocDir).isDir()) {
        ShowErrorBox(QStringLiteral("Error_081: Directory ") + assocDir + QStringLiteral(" bestaat niet!"));
        return false;
    }
    const QString yearDir = DateToFolderName(assocDir, AOVR, AAFS);
    if (QFileInfo::exists(yearDir)) {
        const QString aside = yearDir + QStringLiteral("_old_") + GetTimeStamp();
        if (!QDir().rename(yearDir, aside))
            throw EMervaloError(QStringLiteral("Folder ") + yearDir + QStringLiteral(" cannot be moved to ") +
                                aside);
    }
    if (!QDir().mkpath(yearDir + u'/' + cAfrekeningenFolderName))
        throw EMervaloError(QStringLiteral("Folder ") + yearDir + QStringLiteral(" cannot be created"));
    const std::pair<QString, QString> files[] = {{cBetalingsOverzichtTemplate, cBetalingsOverzichtBaseName},
                                                 {cRekeningOverzichtTemplate, cRekeningOverzichtBaseName},
                                                 {cMainDataTemplate, cMainDataBaseName}};
    for (const auto& [templ, base] : files)
        CopyTemplate(TemplateFile(templ), YearFile(yearDir, base));
    return true;
}
