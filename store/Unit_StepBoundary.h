#pragma once
// The boundaries between the steps of a closing and of a period change, where a test may end
// the process the way a crash or a power cut would.

#include <cstddef>
#include <iterator>

// Each boundary a closing ("afsluiting:…") or a period change ("aanpassing:…") passes, in the
// order they are passed. The last of each is passed once the fiscal-years row, the step's
// last write, names the new state. A period change passes "aanpassing:koppelingen" halfway
// through its rewrite of the links into the year folder: the meeting documents' links are
// rewritten, the invoices' are not yet; "aanpassing:koppelingen-klaargezet" just before, the
// meeting documents' new file staged beside the old one, not yet renamed over it. A save
// passes one of its own ("bewaren:…") for every workbook: its copy staged beside it, not yet
// renamed over it. A mailing passes "verzending:bewaard" for every owner once the record of
// his mail is on disk, before the next owner's mail goes out. A settlement run passes
// "afrekening:document-geplaatst" after each staged document went into place. A statement
// imported into a provisionally closed year passes "bewaren:tussen-de-jaren" once the closed
// year's account workbook is written, before the next year's is.
enum class TStepBoundary {
    ClosingSaved,
    ClosingMarked,
    ClosingFolder,
    ClosingTemplate,
    ClosingYearMade,
    ClosingNewYearSaved,
    ClosingFlag,
    ClosingRow,
    ChangeMarked,
    ChangeFolder,
    ChangeFiles,
    ChangeLinksStaged,
    ChangeLinks,
    ChangeRow,
    SaveStaged,
    MailRecorded,
    DocumentPlaced,
    YearsHalfSaved,
    Count
};
// The boundaries' names, in the order of TStepBoundary: the one list the program and the
// crash tests share.
inline constexpr const char* cStepBoundaryNames[] = {"afsluiting:bewaard",
                                                     "afsluiting:gemarkeerd",
                                                     "afsluiting:map",
                                                     "afsluiting:sjabloon",
                                                     "afsluiting:jaar-gemaakt",
                                                     "afsluiting:nieuw-jaar-bewaard",
                                                     "afsluiting:vlag",
                                                     "afsluiting:rij",
                                                     "aanpassing:gemarkeerd",
                                                     "aanpassing:map",
                                                     "aanpassing:bestanden",
                                                     "aanpassing:koppelingen-klaargezet",
                                                     "aanpassing:koppelingen",
                                                     "aanpassing:rij",
                                                     "bewaren:klaargezet",
                                                     "verzending:bewaard",
                                                     "afrekening:document-geplaatst",
                                                     "bewaren:tussen-de-jaren"};
static_assert(std::size(cStepBoundaryNames) == std::size_t(TStepBoundary::Count),
              "a boundary without a name");

inline const char* StepBoundaryName(TStepBoundary ABoundary) {
    return cStepBoundaryNames[std::size_t(ABoundary)];
}

// Called at every boundary. The program installs no hook, so a boundary does nothing there;
// the crash tests install one that kills their child process at the boundary they name.
using TStepBoundaryHook = void (*)(TStepBoundary);
void SetStepBoundaryHook(TStepBoundaryHook AHook);
void StepBoundary(TStepBoundary ABoundary);
