// What the demos share: running one with its failures reported, choosing
// the headless back-end or insisting on a display, drawing a form as PNG,
// and showing a form on the display for a while.
#pragma once

#include <functional>
#include <string>

namespace vcl {
class TCustomForm;
class TForm;
}  // namespace vcl

namespace demo {

// Runs `run` and answers its exit code; an error it raises is written as
// "NAME: message" to standard error and answers 1.
int Main(const char* name, const std::function<int()>& run);

// Windows are drawn in memory, on the standard headless screen.
void UseHeadless();
// Windows are shown on the X11 display of DISPLAY: false (with "no display:
// the reason" on standard error) when there is none.
bool UseDisplay();

// The form's window, painted afresh, written as PNG; false when nothing was
// painted.
bool SavePng(vcl::TCustomForm* form, const std::string& file);
// `file` with `suffix` before its ".png" ("a.png", "-menu": "a-menu.png").
std::string SiblingFile(const std::string& file, const char* suffix);

// Shows the form modally until it is closed, or for `seconds` (0: until it
// is closed).
void ShowModalFor(vcl::TForm* form, int seconds);
// Shows the form until it is hidden or `seconds` have passed.
void ShowFor(vcl::TForm* form, int seconds);

}  // namespace demo
