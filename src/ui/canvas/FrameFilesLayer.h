// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Chips of the files attached to frames: a row above each frame's top edge, aligned to its
// right edge, in the room the frame's title tab leaves; files that do not fit gather in one
// overflow chip. The chips are child widgets of the canvas (they take clicks); nothing is
// shown while the board is zoomed out to its group titles.

#include "domain/core/IdHash.h"
#include "ui/canvas/BoardContentSeen.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/FileChip.h"
#include "ui/canvas/FramePlaces.h"
#include "ui/canvas/FrameStateWatch.h"
#include "ui/design/PopUpMenu.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

namespace wexly {



class FrameFilesLayer final : public CanvasLayer {
public:
    explicit FrameFilesLayer(const CanvasContext& context);
    ~FrameFilesLayer() override;

    void paint(QPainter& painter) override;

    // Brings the rows up to date now (changes arrive batched once per event-loop turn;
    // viewport moves at once).
    void sync() override;

    // How many file chips fit in `available` points, keeping room for an overflow chip
    // while more paths follow.
    static int fittingCount(const QStringList& paths, double available);
    // The width a file chip takes when fitting: its name's width, rounded up, plus 30.
    static double chipWidth(const QString& path);
    // The last path component.
    static QString fileName(const QString& path);

    // A file chip, a child of the canvas: a click opens the file, its menu opens or detaches it.
    FileChip* chip(const QString& path, const QUuid& frame);
    // The overflow chip for paths, with a title and optionally the paperclip symbol.
    FileChip* overflow(const QStringList& paths, const QString& title, bool symbol);
    // The items of a file chip's menu and of an overflow chip's menu.
    QList<PopUpItem> chipMenu(const QString& path, const QUuid& frame) const;
    QList<PopUpItem> overflowMenu(const QStringList& paths) const;

    // The chips of a frame's row, in order; empty without a row.
    QList<FileChip*> row(const QUuid& frame) const;
    QList<QUuid> rowFrames() const { return m_order; }

    // Paths and names are cut to this many characters before they are measured.
    static constexpr qsizetype nameLimit = 1000;

private:
    struct Row {
        QStringList paths;
        int fitting = 0;
        QList<QPointer<FileChip>> chips;
    };

    void open(const QString& path) const;
    static void dropRow(Row& row);

    FrameStateWatch m_watch;
    BoardContentSeen m_content;
    quint64 m_watchedKinds = 0; // the model's kind index the watched frames came from
    FramePlaces m_places;
    IdMap<Row> m_rows;
    QList<QUuid> m_order;
};

} // namespace wexly
