#pragma once

#include <QUrl>

// Access to a file the user picked in an earlier run. This platform grants it
// without any sandbox permission, but every place that reaches such a file
// still brackets the access with begin() and end() so the pairs stay visible.
class SecurityScope final
{
public:
    SecurityScope() = delete;

    static bool begin(const QUrl& url);
    static void end(const QUrl& url);
    // Number of begin() calls not yet ended.
    static int openCount();
};

// Holds access to one URL for its own lifetime, so no return path can skip end().
class SecurityScopeAccess final
{
public:
    explicit SecurityScopeAccess(const QUrl& url);
    ~SecurityScopeAccess();
    SecurityScopeAccess(const SecurityScopeAccess&) = delete;
    SecurityScopeAccess& operator=(const SecurityScopeAccess&) = delete;

private:
    QUrl m_url;
    bool m_granted;
};
