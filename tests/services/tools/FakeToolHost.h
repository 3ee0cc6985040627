// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A tool host over a plain board value and a project folder, for the tools' own tests.

#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardError.h"
#include "domain/slides/SlideRenderOutputs.h"
#include "services/tools/BoardToolHost.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace wexly::test {

class FakeSlideOutputs final : public SlideRenderOutputs {
public:
    QHash<SlideRenderKey, SlideRenderOutput> outputs;
    std::optional<SlideRenderOutput> output(const SlideRenderKey& key) const override
    {
        const auto it = outputs.constFind(key);
        return it == outputs.cend() ? std::nullopt : std::optional<SlideRenderOutput>(*it);
    }
    std::optional<SlideRenderOutput> anyOutput(const QString&, int, int, DeckTheme, DeckAccent) const override
    {
        return std::nullopt;
    }
};

class FakeToolHost final : public BoardToolHost {
public:
    Board value;
    QList<QUuid> selected;
    QString root;
    Author human = Author::human(QStringLiteral("人"));
    QStringList patterns;
    QList<QList<QUuid>> focused;
    Rect visibleBoard{0, 0, 1000, 800};
    Rect visibleScreen{0, 0, 1000, 800};
    Point centre{500, 400};
    QHash<QString, QString> unsaved;
    const SlideRenderOutputs* outputs = nullptr;
    QList<SlideRenderKey> queued;
    int commentChanges = 0;
    QList<Activity> applied; // every activity the host applied, oldest first
    QList<BoardCommand> lastCommands; // the commands of the last apply, applied or not

    const Board& board() const override { return value; }
    const QList<QUuid>& selection() const override { return selected; }
    const QString& projectRoot() const override { return root; }
    const Author& humanAuthor() const override { return human; }
    const QStringList& excludedPatterns() const override { return patterns; }
    Expected<Activity, BoardError> apply(const QList<BoardCommand>& commands, const Author& author,
                                         const std::optional<QString>& summary, std::optional<qint64> expectedVersion,
                                         bool) override
    {
        lastCommands = commands;
        Expected<Activity, BoardError> result = value.apply(commands, author, summary, expectedVersion);
        if (result)
            applied.append(*result);
        return result;
    }
    void focus(const QList<QUuid>& ids) override { focused.append(ids); }
    Rect visibleBoardRect() const override { return visibleBoard; }
    Rect visibleScreenRect() const override { return visibleScreen; }
    Point visibleCenter() const override { return centre; }
    std::optional<QString> unsavedText(const QString& path) const override
    {
        const auto it = unsaved.constFind(path);
        return it == unsaved.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QHash<QString, QString> allUnsavedTexts() const override
    {
        QHash<QString, QString> out;
        for (auto it = unsaved.cbegin(); it != unsaved.cend(); ++it)
            out.insert(root + u'/' + it.key(), it.value());
        return out;
    }
    Expected<void, QString> writeProjectFile(const FileChange& change) override
    {
        const QString path = root + u'/' + change.path;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return unexpected(file.errorString());
        file.write(change.after.toUtf8());
        return {};
    }
    bool changeComments(const std::function<bool(Board&)>& edit) override
    {
        if (!edit(value))
            return false;
        ++commentChanges;
        return true;
    }
    std::optional<PlacedPDF> placePDF(const QString&, const QString&, Point, const Author&) override
    {
        return std::nullopt;
    }
    const SlideRenderOutputs* slideRenderOutputs() const override { return outputs; }
    void queueSlideRender(const SlideRenderKey& key) override { queued.append(key); }
};

} // namespace wexly::test
