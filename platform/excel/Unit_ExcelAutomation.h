#pragma once
// The spreadsheet engine behind the small interface the bank library calls.
#include "Unit_Excel.h"
#include "Unit_ExcelInterface.h"

#include <memory>
#include <vector>

// The program's application object seen through the small automation interface
// that the bank-import library calls. Every open gives a workbook of its own, read
// from the file's bytes, so closing it never touches a workbook the program holds.
class TExcelAutomation : public IExcelApplication {
public:
    explicit TExcelAutomation(ExcelApplication& AApplication);
    ~TExcelAutomation();
    TExcelAutomation(const TExcelAutomation&) = delete;
    TExcelAutomation& operator=(const TExcelAutomation&) = delete;

    IExcelWorkbook* OpenReadOnly(const QString& AFileName) override;
    // Workbooks opened through this object and not closed yet.
    int OpenCount() const { return static_cast<int>(FOpen.size()); }

    class TWorkbookView;

private:
    friend class TWorkbookView;
    void Release(TWorkbookView* AView);
    ExcelApplication& FApplication;
    std::vector<std::unique_ptr<TWorkbookView>> FOpen;
};
