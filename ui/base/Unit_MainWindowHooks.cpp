/*
 * Holds one pointer to the installed hooks and answers with a shared default object while it is
 * null; nothing here deletes hooks.
 */
#include "Unit_MainWindowHooks.h"

namespace {
IMainWindowHooks*& Installed() {
    static IMainWindowHooks* hooks = nullptr;
    return hooks;
}
} // namespace

IMainWindowHooks& MainWindowHooks() {
    static IMainWindowHooks defaults;
    return Installed() ? *Installed() : defaults;
}

IMainWindowHooks* SetMainWindowHooks(IMainWindowHooks* AHooks) {
    IMainWindowHooks* previous = Installed();
    Installed() = AHooks;
    return previous;
}
