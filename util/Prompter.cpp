#include "util/Prompter.h"

Prompter::~Prompter() = default;

Prompter::OpenTransactionChoice Prompter::askAboutOpenTransaction(QWidget*)
{
    return OpenTransactionChoice::RollBack;
}
