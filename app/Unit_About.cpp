/*
 * Composes the texts of the about box from version strings and the settings. The functions keep no
 * state and only read what they are given, so they can be called in any order.
 */
#include "Unit_About.h"

#include "Unit_Config.h"

// With program version "5.0", a library text "3.1 (x64)" is cut at the bracket and trimmed to
// "3.1", giving "5.0 - DLL 3.1". A library text without a bracket, or with nothing before it,
// leaves just "5.0".
QString AboutVersionText(const QString& AProgramVersion, const QString& ADLLVersion) {
    const qsizetype bracket = ADLLVersion.indexOf(QLatin1Char('('));
    const QString dll = bracket < 0 ? QString() : ADLLVersion.left(bracket).trimmed();
    return dll.isEmpty() ? AProgramVersion : AProgramVersion + QStringLiteral(" - DLL ") + dll;
}

QString PublicationYears() {
    return QStringLiteral("2024-%1").arg(cProgramReleaseYear);
}

std::vector<std::pair<QString, QString>> ConfigRows(const TConfig* AConfig) {
    const TConfig* c = AConfig;
    // The null test sits here once for all rows: without settings no getter is called, and the
    // captions still appear with empty values. "Local Install" is then blank too, not "No".
    auto value = [c](auto AGet) { return c ? AGet(*c) : QString(); };
    return {
        {QStringLiteral("InstallDir"), value([](const TConfig& x) { return x.InstallDir(); })},
        {QStringLiteral("DataDir (Algemeen)"), value([](const TConfig& x) { return x.DataDir(); })},
        {QStringLiteral("ConfigDir (.ini)"), value([](const TConfig& x) { return x.ConfigDir(); })},
        {QStringLiteral("TemplateDir"), value([](const TConfig& x) { return x.TemplateDir(); })},
        {QStringLiteral("RepositoryDir"), value([](const TConfig& x) { return x.repositoryDir(); })},
        {QStringLiteral("OutputDir"), value([](const TConfig& x) { return x.OutputFolder(); })},
        {QStringLiteral("DBFolderDir"), value([](const TConfig& x) { return x.DBFolder(); })},
        {QStringLiteral("Removed VMEDir"), value([](const TConfig& x) { return x.RemovedVMEDir(); })},
        {QStringLiteral("Local Install"), value([](const TConfig& x) {
             return x.LocalInstall() ? QStringLiteral("Yes") : QStringLiteral("No");
         })},
        {QStringLiteral("Local user"), value([](const TConfig& x) { return x.LocalUser(); })},
        {QStringLiteral("IniFile"),
         value([](const TConfig& x) { return x.ConfigDir() + QStringLiteral("/Mervalo.ini"); })},
    };
}
