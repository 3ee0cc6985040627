// SPDX-License-Identifier: GPL-3.0-or-later
// Task steps that act a moment after the step pass as a person would (a text size, a long
// prompt typed, a search's first match opened, the replace fields filled, the code editor
// scrolled) or check a service (the premium voice), and write what came of it.
#include "app/harness/DebugSnapshot.h"

#include "app/harness/HarnessTasks.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelStyles.h"
#include "models/navigator/ProjectSearchModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelReplace.h"
#include "services/account/WexlyAccount.h"
#include "services/account/WexlyServer.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtGui/QInputMethodEvent>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <memory>

namespace wexly::DebugSnapshot {

namespace {

// "(x, y, w, h)" with each number written as a decimal with a fraction.
QString frameText(const Rect& frame)
{
    // Seventeen significant digits are enough for a double to be read back exactly, so two frames
    // that differ at all are written differently.
    const auto number = [](double value) {
        QString text = QString::number(value, 'g', 17);
        // Only a bare whole number gets the ending: 420 becomes "420.0", while 0.5, 1e+20, inf and
        // nan stay as they are ('n' and 'i' catch the last two).
        if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
            text += QStringLiteral(".0");
        return text;
    };
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(number(frame.origin.x), number(frame.origin.y), number(frame.size.width), number(frame.size.height));
}

const BoardNode* firstTextNode(const Board& board)
{
    // The result points into `board.nodes`, so it holds only until the board changes; callers look
    // the node up again after a wait.
    for (const BoardNode& node : board.nodes)
        if (node.kind == NodeKind::text)
            return &node;
    return nullptr;
}

// Depth first from the window: the first shown text field, editable, under 400 points high.
QWidget* editableTextView(QWidget* top)
{
    if (!top)
        return nullptr;
    // The front of the list is the next widget to test, and the window itself is tested first.
    QList<QWidget*> stack{top};
    while (!stack.isEmpty()) {
        QWidget* widget = stack.takeFirst();
        // QTextEdit and QPlainTextEdit share no editable base class, so each is asked on its own;
        // a QLineEdit is never taken.
        const bool editable = (qobject_cast<QTextEdit*>(widget) && !static_cast<QTextEdit*>(widget)->isReadOnly())
                              || (qobject_cast<QPlainTextEdit*>(widget)
                                  && !static_cast<QPlainTextEdit*>(widget)->isReadOnly());
        if (editable && widget->isVisible() && widget->height() < 400)
            return widget;
        QList<QWidget*> children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Children go ahead of the widgets already waiting, which makes the walk depth first; put
        // at the end, they would make it go level by level.
        stack = children + stack;
    }
    return nullptr;
}

SourceEditorView* shownCodeEditor(QWidget* window)
{
    if (!window)
        return nullptr;
    // Several editors may exist with only one on screen, so hidden ones are passed over; null when
    // none is visible.
    for (SourceEditorView* view : window->findChildren<SourceEditorView*>())
        if (view->isVisible())
            return view;
    return nullptr;
}

QNetworkAccessManager& probeNetwork()
{
    // Made on first use and owned by the application object, so one manager serves every request
    // and qApp has to exist by then.
    static QNetworkAccessManager* manager = new QNetworkAccessManager(qApp);
    return *manager;
}

} // namespace

void textSizeLater(ProjectModel& model, const std::optional<QString>& argument)
{
    // The project may be closed before the timer fires; the QPointer then reads null and the step
    // ends without a line.
    QPointer<ProjectModel> guard(&model);
    const QString size = argument.value_or(QStringLiteral("heading"));
    HarnessTasks::after(2000, [guard, size] {
        BoardModel* board = guard ? guard->boards().boardModel() : nullptr;
        if (!board)
            return;
        const BoardNode* first = firstTextNode(board->board());
        // The frame is turned into text before the size is set, because `first` points into the
        // board that setTextSize works on.
        const QString before = first ? frameText(first->frame) : QStringLiteral("-");
        setTextSize(*board, size);
        // The second wait gives the new size time to reach the frame. Board and node are looked up
        // afresh, so the line tells of the first text node at that time, or "-" when there is
        // none.
        HarnessTasks::after(500, [guard, before] {
            BoardModel* board = guard ? guard->boards().boardModel() : nullptr;
            const BoardNode* node = board ? firstTextNode(board->board()) : nullptr;
            QString after = QStringLiteral("-");
            if (node) {
                const JSONValue* prop = node->props.find(u"size");
                after = frameText(node->frame) + QStringLiteral(" size=")
                        + (prop && prop->isString() ? prop->string() : QStringLiteral("-"));
            }
            log(QStringLiteral("[textSize] ") + before + QStringLiteral(" → ") + after + u'\n');
        });
    });
}

void typePromptLater(ProjectModel& model, const std::optional<QString>& argument)
{
    QPointer<ProjectModel> guard(&model);
    // The closing blank keeps the thirty repeats apart: the default of four characters becomes
    // five, so 150 characters are typed.
    const QString phrase = argument.value_or(QStringLiteral("依頼の文")) + u' ';
    HarnessTasks::after(800, [guard, phrase] {
        QWidget* view = guard ? editableTextView(projectWindow(*guard)) : nullptr;
        if (!view)
            return;
        view->setFocus(Qt::OtherFocusReason);
        // At the very start of the text, through the input method's path, as typed text.
        if (auto* edit = qobject_cast<QTextEdit*>(view))
            edit->moveCursor(QTextCursor::Start);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(view))
            plain->moveCursor(QTextCursor::Start);
        QInputMethodEvent event;
        // Only a commit string is set, with no text still being composed, so the whole prompt
        // arrives as one finished input. sendEvent delivers it before returning, which lets the
        // event live on the stack.
        event.setCommitString(phrase.repeated(30));
        QCoreApplication::sendEvent(view, &event);
    });
}

void searchLater(ProjectModel& model)
{
    QPointer<ProjectModel> guard(&model);
    // Nothing here waits for the search to finish: the line tells whatever results are there after
    // two seconds.
    HarnessTasks::after(2000, [guard] {
        if (!guard)
            return;
        const ProjectSearchModel& search = guard->search();
        QStringList entries;
        // At most five files are named, each with its match count, while the totals in the line
        // cover all results.
        for (const ProjectSearch::FileMatches& group : search.results().mid(0, 5))
            entries.append(group.path + u'(' + QString::number(group.matches.size()) + u')');
        // The three texts go in with one arg call, so a "%1" inside a path is not taken for a
        // placeholder.
        log(QStringLiteral("[search] %1 件 / %2 ファイル: %3\n")
                .arg(QString::number(search.total()), QString::number(search.results().size()), printedEntries(entries)));
    });
}

void openFirstMatchLater(ProjectModel& model)
{
    QPointer<ProjectModel> guard(&model);
    // Half a second later than searchLater, so when both are started in one script the result line
    // comes before the match is opened.
    HarnessTasks::after(2500, [guard] {
        if (!guard)
            return;
        const QList<ProjectSearch::FileMatches>& results = guard->search().results();
        if (results.isEmpty() || results.first().matches.isEmpty())
            return;
        // The match is copied out first, so the two calls below do not depend on the result list
        // staying as it is.
        const ProjectSearch::Match match = results.first().matches.first();
        guard->search().setSelected(match);
        guard->tabs().openFile(match.path, match.line, match.column, int(match.range.length));
    });
}

void replaceUILater(ProjectModel& model, const std::optional<QString>& argument)
{
    QPointer<ProjectModel> guard(&model);
    const QString query = argument.value_or(QStringLiteral("demo"));
    HarnessTasks::after(1000, [guard, query] {
        if (!guard)
            return;
        // The replace fields are shown first, then both texts are set, and only then is the search
        // scheduled. Nothing here asks for a replacement to be carried out.
        showReplace(*guard);
        guard->search().setQuery(query);
        guard->search().setReplacement(QStringLiteral("sample"));
        guard->search().schedule();
    });
}

void scrollRightLater(ProjectModel& model)
{
    QPointer<ProjectModel> guard(&model);
    HarnessTasks::after(2000, [guard] {
        if (!guard || !guard->tabs().activeTabPath())
            return;
        // The offset is absolute and in pixels, so running the step twice leaves the editor at
        // 300, not at 600.
        if (SourceEditorView* editor = shownCodeEditor(projectWindow(*guard)))
            editor->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 300UL);
    });
}

QString ttsUserLine(const QString& token)
{
    // The token is read as dot-separated pieces with the JSON payload second. With fewer than two
    // pieces the payload is empty, no object comes out of it and the result is an empty line.
    const QStringList pieces = token.split(u'.', Qt::SkipEmptyParts);
    QString payload = pieces.size() >= 2 ? pieces[1] : QString();
    // Tokens use the URL form of base64 without padding. The two differing characters are mapped
    // back and "=" is added up to a multiple of four: 10 characters get two, 12 get none.
    payload.replace(u'-', u'+').replace(u'_', u'/');
    while (payload.size() % 4)
        payload += u'=';
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(*decoded);
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    // "user_id" wins over "sub" whenever the key is there; with neither key the value is undefined
    // and the line ends in "?".
    const QJsonValue user = object.contains(u"user_id") ? object.value(u"user_id") : object.value(u"sub");
    QString uid = QStringLiteral("?");
    if (user.isString())
        uid = user.toString();
    else if (user.isDouble())
        uid = QString::number(user.toDouble(), 'g', 17);
    else if (!user.isUndefined())
        uid = QString::fromUtf8(QJsonDocument(QJsonArray{user}).toJson(QJsonDocument::Compact)).chopped(1).mid(1);
    // The uid is told only as the start of its digest.
    if (uid != u"?")
        uid = QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    return QStringLiteral("[tts] uid ") + uid + u'\n';
}

QString ttsReplyLine(int status, const QByteArray& body, double seconds)
{
    // Cut or invalid sequences read as U+FFFD.
    const QString start = QString::fromUtf8(body.left(160));
    return QStringLiteral("[tts] %1 %2 bytes %3s %4\n")
        .arg(QString::number(status), QString::number(body.size()), QString::asprintf("%.2f", seconds), start);
}

void ttsCheck()
{
    HarnessTasks::after(0, [] {
        WexlyAccount* account = WexlyAccount::shared();
        const std::optional<WexlyServer> server = account ? account->server() : std::nullopt;
        if (!server) {
            log(QStringLiteral("[tts] サーバーなし\n"));
            return;
        }
        const QUrl url = server->function(QStringLiteral("ttsProxy"));
        // The callback may run after this function has returned, so the address and the verdict on
        // it are worked out now and captured by value rather than through the local `server`.
        account->currentIDToken([url, allowed = server->allows(url)](Expected<QString, AccountError> token) {
            if (!token) {
                log(QStringLiteral("[tts] 失敗 ") + token.error().message + u'\n');
                return;
            }
            // Written before the address is checked, so the uid line appears even when no request
            // follows.
            if (const QString line = ttsUserLine(token.value()); !line.isEmpty())
                log(line);
            // The token goes to the configured service's own address only.
            if (!allowed) {
                log(QStringLiteral("[tts] 失敗 ") + url.host() + QStringLiteral(" は設定のサーバではない\n"));
                return;
            }
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            request.setRawHeader("Authorization", "Bearer " + token.value().toUtf8());
            // A redirect is not followed, so the Authorization header goes to no second address;
            // the redirect's own status is what gets reported.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            request.setTransferTimeout(60000);
            const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("text"), QStringLiteral("投稿は書いた人に結びついています。")}})
                                        .toJson(QJsonDocument::Compact);
            // Shared because the reply finishes long after this function has returned; the
            // handler's copy keeps the timer alive.
            auto started = std::make_shared<QElapsedTimer>();
            started->start();
            QNetworkReply* reply = probeNetwork().post(request, body);
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, started] {
                // The network manager does not delete its replies. deleteLater takes effect only
                // back in the event loop, so the reply can still be read below.
                reply->deleteLater();
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                // An HTTP error such as 404 also sets error() but carries a status, and is
                // reported with its status and body. Only a request that got no HTTP answer counts
                // as failed here.
                if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
                    log(QStringLiteral("[tts] 失敗 ") + reply->errorString() + u'\n');
                    return;
                }
                log(ttsReplyLine(status.toInt(), reply->readAll(), double(started->elapsed()) / 1000.0));
            });
        });
    });
}

} // namespace wexly::DebugSnapshot
