#include "util/Prompter.h"

Prompter::~Prompter() = default;
