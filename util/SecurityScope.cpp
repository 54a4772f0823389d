#include "util/SecurityScope.h"

#include "util/MiscTool.h"

namespace {

// Only the main thread reaches files, so a plain counter serves.
int s_openCount = 0;

}  // namespace

bool SecurityScope::begin(const QUrl&)
{
    ++s_openCount;
    return true;
}

void SecurityScope::end(const QUrl& url)
{
    if (s_openCount > 0) {
        --s_openCount;
        return;
    }
    MiscTool::printMsg("SecurityScope", QStringLiteral("end"),
                       QStringLiteral("no access open for %1").arg(url.toDisplayString()));
}

int SecurityScope::openCount()
{
    return s_openCount;
}

SecurityScopeAccess::SecurityScopeAccess(const QUrl& url)
    : m_url(url), m_granted(SecurityScope::begin(url))
{
}

SecurityScopeAccess::~SecurityScopeAccess()
{
    if (m_granted)
        SecurityScope::end(m_url);
}
