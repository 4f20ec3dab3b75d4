#pragma once
// The program's message service and its command-line options for scripts.
#include <QStringList>

class TFormMain;

// Message boxes on screen for the running program.
void InstallProgramMessageService();

// Options of the command line, for scripts and measurements:
//   --screenshot FILE   once the window shows its summary, save it as a PNG, print the
//                       file's path and close the program;
//   --quit-when-shown   close the program as soon as the summary is shown, printing
//                       the milliseconds since the process started.
void ApplyStartupOptions(TFormMain& AForm, const QStringList& AArguments);
