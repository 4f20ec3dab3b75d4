#pragma once
// The ways a user leaves a grid cell he typed in, for the tests that go over them.

// Return, Tab, a click on another cell, or none before the click that confirms the form (its
// button, or Save All).
enum class TLeaveCell { Return, Tab, Click, Confirm };

inline const char* LeaveName(TLeaveCell ALeave) {
    switch (ALeave) {
    case TLeaveCell::Return:
        return "Return";
    case TLeaveCell::Tab:
        return "Tab";
    case TLeaveCell::Click:
        return "click elsewhere";
    case TLeaveCell::Confirm:
        return "confirmed at once";
    }
    return "";
}
