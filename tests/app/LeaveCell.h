#pragma once
// The three ways a user leaves a grid cell he typed in, for the tests that go all three.

// Return, Tab, or a click on another cell.
enum class TLeaveCell { Return, Tab, Click };

inline const char* LeaveName(TLeaveCell ALeave) {
    switch (ALeave) {
    case TLeaveCell::Return:
        return "Return";
    case TLeaveCell::Tab:
        return "Tab";
    case TLeaveCell::Click:
        return "click elsewhere";
    }
    return "";
}
