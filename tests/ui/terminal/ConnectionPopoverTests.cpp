// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "services/mcp/MCPExternalAccess.h"
#include "services/mcp/MCPServer.h"
#include "services/mcp/MCPService.h"
#include "services/platform/Keychain.h"
#include "ui/terminal/ConnectionButton.h"
#include "ui/terminal/ConnectionPopover.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QTime>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace connection_popover_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// The tests drive the connection chip and its popover with a loaded project, keeping secrets in
// memory instead of the real keychain. started() starts the server and hands back its activity
// log, where the tests enter clients and calls by hand; the chip and the popover then have to show
// them. texts() reads the popover's labels by object name. The snippet test follows external
// access from off to on, then through copying and a renewed token.
class ConnectionTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // setStore() hands back the store that was in place, which TearDown needs to restore.
        previous = Keychain::setStore(&secrets);
        // Known tokens are held outside the fixture, so one from an earlier test could otherwise
        // stand beside this test's new store.
        MCPExternalAccess::forgetKnownTokens();
    }
    void TearDown() override
    {
        // The base goes down first, so whatever it does on the way still meets the in-memory
        // store. Only then is the previous store put back, which must happen before the secrets
        // member is destroyed.
        ProjectFixture::TearDown();
        Keychain::setStore(previous);
        MCPExternalAccess::forgetKnownTokens();
    }
    // Starts the server and waits until the start has reported back. The reported text is not
    // looked at, so done means finished, not succeeded. The returned log belongs to the model's
    // service and must not be used after the model is gone.
    MCPActivity& started(ProjectModel& model)
    {
        bool done = false;
        model.startMCP([&](const std::optional<QString>&) { done = true; });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return model.mcp()->service().activity();
    }
    // Searches all descendants, not just direct children. A null name, QString(), matches labels
    // of any name, which the tests use to look through the whole popover.
    static QStringList texts(const QWidget& widget, const QString& name)
    {
        QStringList out;
        for (const QLabel* label : widget.findChildren<QLabel*>(name))
            out.append(label->text());
        return out;
    }
    MemorySecretStore secrets;
    // Not owned here; it is only kept to be put back.
    SecretStore* previous = nullptr;
};

TEST_F(ConnectionTest, theChipCountsClients)
{
    ProjectHandle& model = loaded();
    ConnectionButton chip(model);
    EXPECT_EQ(chip.labelText(), QStringLiteral("未接続"));
    EXPECT_EQ(chip.toolTip(), QStringLiteral("ボードへの接続（Claude Code・Codex）"));
    // Readers hear what the chip shows, never its automation id.
    EXPECT_EQ(chip.objectName(), QStringLiteral("terminal.connection"));
    EXPECT_EQ(chip.accessibleName(), QStringLiteral("ボードへの接続、未接続"));
    EXPECT_EQ(chip.sizeHint().height(), 20);
    // The chip was made before the server started, so the labels below also show that it picks up
    // a log that begins later.
    MCPActivity& activity = started(model);
    for (const char* name : {"claude", "codex", "cursor"})
        activity.noteClient(QString::fromUtf8(name), MCPActivity::Origin::appTerminal);
    EXPECT_EQ(chip.labelText(), QStringLiteral("接続中 3"));
    EXPECT_EQ(chip.accessibleName(), QStringLiteral("ボードへの接続、接続中 3"));
    // The server keeps running here, so the label depends on the clients noted and not on the
    // server's state.
    activity.clear();
    EXPECT_EQ(chip.labelText(), QStringLiteral("未接続"));

    // Clicking opens a fresh popover, which starts the server; again closes it.
    chip.click();
    // An assertion, because the popover is dereferenced two lines further on.
    ASSERT_NE(chip.popover(), nullptr);
    EXPECT_TRUE(chip.isOpen());
    EXPECT_EQ(chip.popover()->width(), ConnectionPopover::popoverWidth);
    chip.click();
    EXPECT_FALSE(chip.isOpen());
}

TEST_F(ConnectionTest, thePopoverShowsTheServerClientsAndCalls)
{
    ProjectHandle& model = loaded();
    {
        // Built before started() runs, so it shows the stopped server and an empty log. The block
        // ends its life before the second popover is made.
        ConnectionPopover stopped(model, {});
        EXPECT_EQ(texts(stopped, QString()).contains(QStringLiteral("MCP サーバー 停止中")), true);
        EXPECT_TRUE(texts(stopped, QString()).contains(QStringLiteral("まだありません")));
    }
    MCPActivity& activity = started(model);
    // The same name from two origins counts as two clients. The calls recorded below add codex as
    // the third without a noteClient() of its own.
    activity.noteClient(QStringLiteral("claude-code"), MCPActivity::Origin::externalTerminal);
    activity.noteClient(QStringLiteral("claude-code"), MCPActivity::Origin::appTerminal);
    // Nine calls, tool0 to tool8, are one more than the popover lists: it shows the newest eight,
    // newest first, so tool0 drops out. The last argument is true for i == 8 alone, which gives
    // the single failed label.
    for (int i = 0; i < 9; ++i)
        activity.record(QStringLiteral("tool%1").arg(i), QStringLiteral("codex"), MCPActivity::Origin::app, i == 8);
    ConnectionPopover popover(model, {});
    const QStringList all = texts(popover, QString());
    EXPECT_TRUE(all.contains(QStringLiteral("MCP サーバー 実行中")));
    const auto* status = popover.findChild<QWidget*>(QStringLiteral("connection.status"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->toolTip(), QStringLiteral("127.0.0.1:%1").arg(*model.root().mcp()->port()));
    EXPECT_EQ(texts(popover, QStringLiteral("connection.client")).size(), 3);
    EXPECT_TRUE(all.contains(QStringLiteral("外部ターミナル")));
    EXPECT_TRUE(all.contains(QStringLiteral("このアプリのターミナル")));
    EXPECT_EQ(texts(popover, QStringLiteral("connection.call")),
              (QStringList{"tool8", "tool7", "tool6", "tool5", "tool4", "tool3", "tool2", "tool1"}));
    EXPECT_EQ(popover.findChildren<QLabel*>(QStringLiteral("connection.callFailed")).size(), 1);
    auto* clear = popover.findChild<QAbstractButton*>(QStringLiteral("connection.clear"));
    ASSERT_NE(clear, nullptr);
    // One click empties both calls and clients, and the popover that is already open must follow.
    clear->click();
    EXPECT_TRUE(texts(popover, QStringLiteral("connection.call")).isEmpty());
    EXPECT_TRUE(texts(popover, QString()).contains(QStringLiteral("まだありません")));
    EXPECT_TRUE(texts(popover, QStringLiteral("connection.client")).isEmpty());
}

TEST_F(ConnectionTest, outsideSnippetsAreCopiedOneAtATime)
{
    ProjectHandle& model = loaded();
    started(model);
    int opened = 0;
    {
        // With external access off there is no snippet to copy; the button offered instead runs
        // the callback given as the second argument.
        ConnectionPopover off(model, [&] { ++opened; });
        EXPECT_EQ(off.copyButton(QStringLiteral("claude")), nullptr);
        auto* open = off.findChild<QAbstractButton*>(QStringLiteral("connection.openSettings"));
        ASSERT_NE(open, nullptr);
        open->click();
        EXPECT_EQ(opened, 1);
    }
    // The preference is written first and then applied to the root, so that the server takes up
    // the new value.
    preferences.setBool(QStringLiteral("mcp.externalAllowed"), true);
    model.root().applyExternalMCPAccess();
    ConnectionPopover popover(model, {});
    // The snippets may appear some time after access is applied. Once the button is there, the
    // address and token can be read below.
    ASSERT_TRUE(waitFor([&] { return popover.copyButton(QStringLiteral("codex")) != nullptr; }));
    const QString url = *model.root().mcp()->url();
    const QString token = *MCPExternalAccess::knownToken(model.project());
    EXPECT_EQ(*model.root().mcp()->externalToken(), token);

    popover.copyButton(QStringLiteral("codex"))->click();
    EXPECT_EQ(popover.copied(), QStringLiteral("codex"));
    EXPECT_EQ(popover.copyButton(QStringLiteral("codex"))->text(), QStringLiteral("コピーしました"));
    EXPECT_EQ(popover.copyButton(QStringLiteral("claude"))->text(), QStringLiteral("コピー"));
    // The codex snippet is made from the address alone; the token goes into the separate export
    // snippet. The claude command holds both.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), MCPExternalAccess::codexConfig(url));
    // Copying another snippet moves the mark: codex goes back to its plain label as export takes
    // over.
    popover.copyButton(QStringLiteral("export"))->click();
    EXPECT_EQ(popover.copyButton(QStringLiteral("codex"))->text(), QStringLiteral("コピー"));
    EXPECT_EQ(popover.copyButton(QStringLiteral("export"))->text(), QStringLiteral("コピーしました"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), MCPExternalAccess::codexExport(token));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // This format tells KDE's clipboard tools that the text is a secret, so that they can keep it
    // out of their history. It has to be set along with the plain text.
    EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));

    // A new token replaces the old one at once and clears the mark.
    popover.findChild<QAbstractButton*>(QStringLiteral("connection.regenerate"))->click();
    EXPECT_FALSE(popover.copied());
    const QString renewed = *MCPExternalAccess::knownToken(model.project());
    EXPECT_NE(renewed, token);
    EXPECT_EQ(model.root().mcp()->externalToken(), renewed);
    // The snippet must be made from the token now in force, not from the one the popover was
    // opened with.
    popover.copyButton(QStringLiteral("claude"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), MCPExternalAccess::claudeCommand(url, renewed));
}

TEST(ConnectionTimes, showSeconds)
{
    // Only the digits of the minutes and seconds are looked for, so the form of the hour and the
    // separators may vary.
    EXPECT_TRUE(timeWithSeconds(QTime(13, 4, 5)).contains(QStringLiteral("05")));
    EXPECT_TRUE(timeWithSeconds(QTime(13, 4, 5)).contains(QStringLiteral("04")));
}

} // namespace
} // namespace connection_popover_tests
