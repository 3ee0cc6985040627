// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A project with a login shell whose PATH puts a stand-in agent tool, a node script on the
// official MCP SDK, first under the tool's own name; for tests that run real peers in tabs.

#include "models/project/ProjectModelSupport.h"
#include "services/mcp/MCPExternalAccess.h"
#include "services/platform/AppSupport.h"
#include "services/platform/Keychain.h"
#include "services/terminal/TerminalScreen.h"
#include "support/BuildPaths.h"
#include "ui/terminal/TerminalSurface.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <optional>

namespace wexly::terminal_peer {

// The tab's whole text, scrollback first.
inline QString screenText(const TerminalSurface& surface)
{
    QStringList lines;
    const TerminalScreen& screen = surface.screen();
    for (int i = -screen.scrollbackCount(); i < screen.rows(); ++i)
        lines << screen.text(i);
    return lines.join(QLatin1Char('\n'));
}

// An environment variable set for a scope.
struct EnvScope {
    QByteArray name;
    std::optional<QByteArray> old;
    EnvScope(const char* n, const QByteArray& value) : name(n)
    {
        if (qEnvironmentVariableIsSet(n))
            old = qgetenv(n);
        qputenv(n, value);
    }
    ~EnvScope()
    {
        if (old)
            qputenv(name.constData(), *old);
        else
            qunsetenv(name.constData());
    }
};

inline bool writeFile(const QString& path, const QByteArray& text, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.setPermissions(permissions);
}

class TerminalPeerFixture : public project_test::ProjectFixture {
protected:
    // `standIn`: the node script the login shell's "claude" runs.
    explicit TerminalPeerFixture(QString standIn) : m_standIn(std::move(standIn)) {}
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(home.isValid());
        AppSupport::setOverride(home.path() + QStringLiteral("/data/Tessary"));
        previousStore = Keychain::setStore(&secrets);
        MCPExternalAccess::forgetKnownTokens();
        // The stand-in is the first claude on the login shell's PATH.
        ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/bin")));
        const QString peers = build::testData("/../third_party/mcp-peers/node_modules");
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        ASSERT_TRUE(writeFile(home.path() + QStringLiteral("/bin/claude"),
                              "#!/bin/sh\nWEXLY_MCP_PEERS='" + peers.toUtf8() + "' exec node '" + m_standIn.toUtf8() +
                                  "' \"$@\"\n",
                              owner));
        ASSERT_TRUE(writeFile(home.path() + QStringLiteral("/.profile"), "PATH=\"$HOME/bin:$PATH\"\nexport PATH\n",
                              QFile::ReadOwner | QFile::WriteOwner));
    }
    void TearDown() override
    {
        AppSupport::setOverride(std::nullopt);
        Keychain::setStore(previousStore);
        MCPExternalAccess::forgetKnownTokens();
        ProjectFixture::TearDown();
    }
    QTemporaryDir home;
    MemorySecretStore secrets;
    SecretStore* previousStore = nullptr;

private:
    QString m_standIn;
};

} // namespace wexly::terminal_peer
