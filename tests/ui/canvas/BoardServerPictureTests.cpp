// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures asked for over the board's local server come from the shown canvas.
#include "ui/canvas/CanvasTestSupport.h"

#include "models/board/CanvasInteraction.h"
#include "models/project/ProjectModel.h"
#include "services/mcp/MCPExternalAccess.h"
#include "services/mcp/MCPServer.h"
#include "services/mcp/MCPService.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Keychain.h"
#include "ui/canvas/BoardImageCapture.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtGui/QImage>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_server_picture_tests {

using namespace wexly;
using namespace wexly::canvas_test;

// Sends render_board calls to the project's MCP service and checks the content blocks that come
// back: one text block with the reason when nothing can be drawn, or a text block with the range
// and then a PNG. The fixture swaps in a fake clock and an in-memory secret store, and puts both
// back afterwards. Its render helper makes the call and runs the picture wait if needed, and
// content digs the blocks out of the reply. The canvas must be installed before a picture can
// come.
class BoardServerPictureTest : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        clockScope = std::make_unique<SharedClockScope>(clock);
        previousStore = Keychain::setStore(&secrets);
        MCPExternalAccess::forgetKnownTokens();
        setNodes({node(1, NodeKind::note, {}, {40, 40, 160, 90}, JSONObject{{QStringLiteral("text"), JSONValue(QStringLiteral("絵の付箋"))}})});
    }
    void TearDown() override
    {
        // The canvas and project go before the clock and the secret store are switched back. The
        // old store must return before the secrets member is destroyed, as the keychain was given
        // a pointer to it.
        CanvasFixture::TearDown();
        clockScope.reset();
        Keychain::setStore(previousStore);
        MCPExternalAccess::forgetKnownTokens();
    }
    // One render_board call through the service as the transport makes it.
    std::optional<JSONValue> render(MCPService& service)
    {
        std::optional<JSONValue> reply;
        // Kept apart from reply, since the service may also answer with an empty optional.
        bool answered = false;
        const auto call = JSONValue::parse(QStringLiteral(
            R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"render_board","arguments":{"ids":["%1"]}}})")
                                               .arg(uuidString(id(1))));
        service.handle(*call, Project{QStringLiteral("/")}, std::nullopt, std::nullopt, [&](std::optional<JSONValue> r) {
            reply = std::move(r);
            answered = true;
        });
        if (!answered)
            clock.advance(BoardImageCapture::pictureWaitMs);
        // An ASSERT cannot be used in a function that returns a value, so a missing answer is
        // recorded and the empty reply returned.
        EXPECT_TRUE(answered);
        return reply;
    }
    static JSONArray content(const std::optional<JSONValue>& reply)
    {
        // A missing reply, result or content gives an empty array, so the callers' size checks
        // fail before they index into it. The array is returned by value because the reply is
        // often a temporary.
        const JSONValue* result = reply ? reply->find(u"result") : nullptr;
        const JSONValue* blocks = result ? result->find(u"content") : nullptr;
        return blocks && blocks->isArray() ? blocks->array() : JSONArray{};
    }
    FakeClock clock;
    std::unique_ptr<SharedClockScope> clockScope;
    MemorySecretStore secrets;
    SecretStore* previousStore = nullptr;
};

TEST_F(BoardServerPictureTest, renderBoardDrawsTheShownCanvasOrSaysWhyNot)
{
    BoardCanvasView& canvas = makeView({700, 500});
    canvas.show();
    ProjectModel& project = model->root();
    bool started = false;
    project.startMCP([&](const std::optional<QString>&) { started = true; });
    // The start reports back through the callback, and the service is fetched only after that.
    ASSERT_TRUE(waitFor([&] { return started; }));
    MCPService& service = project.mcp()->service();

    // No canvas hands pictures over yet.
    JSONArray blocks = content(render(service));
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].find(u"text")->string(), QStringLiteral("描けませんでした：") + message(BoardExportError::noWindow));

    BoardImageCapture::install(canvas);
    blocks = content(render(service));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_TRUE(blocks[0].find(u"text")->string().startsWith(QStringLiteral("範囲 x 40 y 40 幅 160 高さ 90")));
    EXPECT_EQ(blocks[1].find(u"type")->string(), QStringLiteral("image"));
    EXPECT_EQ(blocks[1].find(u"mimeType")->string(), QStringLiteral("image/png"));
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(QByteArray::fromBase64(blocks[1].find(u"data")->string().toLatin1()), "PNG"));
    // The range text gives the note's own frame, but the picture adds 32 points on each side: 160
    // + 64 by 90 + 64.
    EXPECT_EQ(picture.size(), QSize(224, 154));

    // While the person pans, the server gets the busy reason instead of a picture.
    shown().interaction()->setPhase({CanvasInteraction::Phase::Panning{}});
    blocks = content(render(service));
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].find(u"text")->string(), QStringLiteral("描けませんでした：") + message(BoardRenderError::busy));
}

} // namespace board_server_picture_tests
