#include "app/WindowFeedback.h"

#include "util/MiscTool.h"
#include "views/WindowEffects.h"

void WindowFeedback::install()
{
    MiscTool::setFeedbackHooks({&WindowEffects::shake, &WindowEffects::beep, &WindowEffects::flash});
}

namespace {

// Installs the effects while the program loads, before main() runs; it only stores three
// function pointers, so the order among other static objects does not matter.
const bool installed = (WindowFeedback::install(), true);

}  // namespace

// Named in the library's link options, so that every program linking the library takes
// this file, and with it the installation above, from the archive.
extern "C" const int herondeskWindowFeedback = 1;
