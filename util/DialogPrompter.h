#pragma once

// The prompter with Qt's own dialogs lives with the application now; this keeps the
// includes of its old place compiling.
#include "app/DialogPrompter.h"
