#pragma once
// The texts of the about box (versions, release year), without its window.
#include <QString>
#include <utility>
#include <vector>

class TConfig;

// The calendar year of the program's release date, as a number: the About box does not
// read it back from a date text, whose form depends on the user's settings.
inline constexpr int cProgramReleaseYear = 2026;

// The program version, followed by " - DLL " and the library's version text up to its
// first "(" when that is not empty.
QString AboutVersionText(const QString& AProgramVersion, const QString& ADLLVersion);
// "2024-" and the release year.
QString PublicationYears();

// The folder overview: a caption per row and the value the settings give (every value
// empty without settings).
std::vector<std::pair<QString, QString>> ConfigRows(const TConfig* AConfig);
